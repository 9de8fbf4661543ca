// Drawable records: a textured axis-aligned rectangle, and a sprite that picks cells of an atlas
// grid.
#pragma once

#include <cstdint>

class RenderQueue;

// A rectangle given by its centre and size in logical units, showing a rectangle of one texture.
// Owners delete drawables through their own type; the destructor is virtual all the same, so
// that a deletion through a base pointer can never skip a derived part.
class Quad {
public:
    Quad(float x, float y, float width, float height, const char* textureName);
    virtual ~Quad() = default;

    // Puts this quad on the queue; composite drawables push their parts as well.
    virtual void submit(RenderQueue& queue);
    // Arguments come left, top, right, bottom; storage keeps both horizontal edges first.
    virtual void setTexRect(float left, float top, float right, float bottom);

    float x;
    float y;
    float width;
    float height;
    float texLeft;
    float texRight;
    float texTop;
    float texBottom;
    // -1 until the renderer resolves textureName; 0 draws a solid white rectangle.
    int32_t texture;
    // Not owned; must outlive the run, because the texture cache keeps the pointer as its key.
    const char* textureName;
};

// A quad whose texture is a regular grid of equal cells.
class Sprite : public Quad {
public:
    Sprite(float x, float y, float width, float height, const char* textureName, int32_t columns,
           int32_t rows);
    // The untextured sprite (texture 0) used for shots and bombs.
    Sprite(float x, float y, float width, float height);

    // Indices beyond the grid show the last cell, negative ones the first.
    void setFrame(int column, int row)
    {
        column = column < columns - 1 ? column : columns - 1;
        column = column > 0 ? column : 0;
        row = row < rows - 1 ? row : rows - 1;
        row = row > 0 ? row : 0;
        setTexRect(float(column) / float(columns), float(row) / float(rows),
                   float(column + 1) / float(columns), float(row + 1) / float(rows));
    }

    int32_t columns;
    int32_t rows;
};

// The game's explosion: pieces that fly out, fall, bounce on the bottom edge and fade one by one.
#pragma once

#include "gfx/Quad.h"

#include <SDL.h>

class RenderQueue;

class ShatterPiece final : public Sprite {
public:
    ShatterPiece(float x, float y);

    // Velocities in pixels per 50 ms.
    float vx;
    float vy;
    // Milliseconds for which the piece is still drawn; drawn while above 0.
    float timer;
};

class Shatter {
public:
    // speed: largest piece speed in pixels per 50 ms; direction and spread in degrees
    // (0 down, 90 right, 180 up); lifeMs must be above 0.
    Shatter(float x, float y, float speed, float direction, float spread, int lifeMs, int count);
    ~Shatter();
    Shatter(const Shatter&) = delete;
    Shatter& operator=(const Shatter&) = delete;

    void update(Uint32 elapsedMs);
    // Submits every piece whose timer is above 0, in index order.
    void draw(RenderQueue& queue);
    // Gives every piece that cell of its 16 x 16 grid, clamped into the grid.
    void setFrame(int column, int row);

    bool finished;
    ShatterPiece** pieces;
    int count;
};

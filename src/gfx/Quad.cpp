// Construction and the two virtual operations of the drawable records.
#include "gfx/Quad.h"

#include "gfx/RenderQueue.h"

// Sets up the drawable records and queues them by pointer, so a submitted quad must stay alive
// until the queue has been drained.
Quad::Quad(float x, float y, float width, float height, const char* textureName)
    : x(x), y(y), width(width), height(height), texLeft(0.0f), texRight(1.0f), texTop(0.0f),
      texBottom(1.0f), texture(-1), textureName(textureName)
{
}

void Quad::submit(RenderQueue& queue)
{
    queue.push(this);
}

void Quad::setTexRect(float left, float top, float right, float bottom)
{
    texLeft = left;
    texTop = top;
    texRight = right;
    texBottom = bottom;
}

Sprite::Sprite(float x, float y, float width, float height, const char* textureName,
               int32_t columns, int32_t rows)
    : Quad(x, y, width, height, textureName), columns(columns), rows(rows)
{
    // A sheet starts on its top left cell: 4 columns give a right edge of 0.25.
    texRight = 1.0f / float(columns);
    texBottom = 1.0f / float(rows);
}

Sprite::Sprite(float x, float y, float width, float height)
    : Quad(x, y, width, height, nullptr), columns(1), rows(1)
{
    // Being other than -1, this keeps the null name from ever being looked up.
    texture = 0;
}

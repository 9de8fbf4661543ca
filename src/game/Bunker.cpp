// The arch of 38 blocks and the block-by-block hit test of a bunker.
#include "game/Bunker.h"

#include "game/Overlap.h"
#include "gfx/RenderQueue.h"

namespace {

// Block centres relative to the bunker, in units of 2 pixels, row by row from the top,
// each row from the left.
const int kBlockOffsetX[Bunker::kBlockCount] = {
    2, 4, 6, 8, 10, 12,                 // row 0
    0, 2, 4, 6, 8, 10, 12, 14,          // row 1
    0, 2, 4, 6, 8, 10, 12, 14,          // row 2
    0, 2, 4, 6, 8, 10, 12, 14,          // row 3
    0, 2, 12, 14,                       // row 4
    0, 2, 12, 14,                       // row 5
};
const int kBlockOffsetY[Bunker::kBlockCount] = {
    1, 1, 0, 0, 1, 1,
    3, 3, 3, 2, 2, 3, 3, 3,
    5, 5, 5, 4, 4, 5, 5, 5,
    7, 7, 7, 6, 6, 7, 7, 7,
    9, 9, 9, 9,
    11, 11, 11, 11,
};
const float kOffsetUnit = 2.0f;

const float kBlockSize = 4.0f;
const char* const kBlockTexture = "sprites.png";
const int kAtlasCells = 16;
// Cell (3, 3) of the 16 x 16 atlas.
const float kBlockTexLeft = 0.1875f;
const float kBlockTexTop = 0.1875f;
const float kBlockTexRight = 0.25f;
const float kBlockTexBottom = 0.25f;

} // namespace

BunkerBlock::BunkerBlock(float x, float y)
    : Sprite(x, y, kBlockSize, kBlockSize, kBlockTexture, kAtlasCells, kAtlasCells), alive(true)
{
    setTexRect(kBlockTexLeft, kBlockTexTop, kBlockTexRight, kBlockTexBottom);
}

Bunker::Bunker(float x, float y)
{
    for (int i = 0; i < kBlockCount; ++i) {
        blocks[i] = new BunkerBlock(x + kOffsetUnit * float(kBlockOffsetX[i]),
                                    y + kOffsetUnit * float(kBlockOffsetY[i]));
    }
}

Bunker::~Bunker()
{
    for (BunkerBlock* block : blocks) {
        delete block;
    }
}

// Walking from the last block down makes the lowest row, and within a row the rightmost
// block, the one that goes when a sprite overlaps several.
bool Bunker::hit(const Sprite& sprite)
{
    for (int i = kBlockCount - 1; i >= 0; --i) {
        BunkerBlock* block = blocks[i];
        if (block->alive && overlaps(*block, sprite)) {
            block->alive = false;
            return true;
        }
    }
    return false;
}

void Bunker::draw(RenderQueue& queue)
{
    for (BunkerBlock* block : blocks) {
        if (block->alive) {
            block->submit(queue);
        }
    }
}

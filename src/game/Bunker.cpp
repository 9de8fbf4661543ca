// The arch of 38 blocks and the block-by-block hit test of a bunker.
#include "game/Bunker.h"

#include "game/Overlap.h"
#include "gfx/RenderQueue.h"

#include <algorithm>

namespace {

// Block centres relative to the bunker, in units of 2 pixels, row by row from the top,
// each row from the left.
// clang-format off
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
// clang-format on
const float kOffsetUnit = 2.0f;

const float kBlockSize = 4.0f;
const char* const kBlockTexture = "sprites.png";
const int kAtlasCells = 16;
const int kBlockColumn = 3;
const int kBlockRow = 3;

} // namespace

BunkerBlock::BunkerBlock(float x, float y)
    : Sprite(x, y, kBlockSize, kBlockSize, kBlockTexture, kAtlasCells, kAtlasCells), alive(true)
{
    setFrame(kBlockColumn, kBlockRow);
}

Bunker::Bunker(float x, float y)
{
    for (int i = 0; i < kBlockCount; ++i) {
        blocks[i] = new BunkerBlock(x + kOffsetUnit * float(kBlockOffsetX[i]),
                                    y + kOffsetUnit * float(kBlockOffsetY[i]));
    }
    // Computed exactly as the overlap rule computes each block's edges, so that the outline
    // test never rules out a block that the rule would count as hit.
    const BunkerBlock& first = *blocks[0];
    outlineLeft = first.x - first.width / 2.0f;
    outlineRight = first.x + first.width / 2.0f;
    outlineTop = first.y - first.width / 2.0f;
    outlineBottom = first.y + first.width / 2.0f;
    for (const BunkerBlock* block : blocks) {
        const float half = block->width / 2.0f;
        outlineLeft = std::min(outlineLeft, block->x - half);
        outlineRight = std::max(outlineRight, block->x + half);
        outlineTop = std::min(outlineTop, block->y - half);
        outlineBottom = std::max(outlineBottom, block->y + half);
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
    // Nearly every projectile is nowhere near this bunker; one test spares thirty-eight.
    if (!touchesOutline(sprite)) {
        return false;
    }
    for (int i = kBlockCount - 1; i >= 0; --i) {
        BunkerBlock* block = blocks[i];
        if (block->alive && overlaps(*block, sprite)) {
            block->alive = false;
            return true;
        }
    }
    return false;
}

bool Bunker::touchesOutline(const Sprite& sprite) const
{
    const float halfWidth = sprite.width / 2.0f;
    const float halfHeight = sprite.height / 2.0f;
    return outlineLeft <= sprite.x + halfWidth && sprite.x - halfWidth <= outlineRight &&
           outlineTop <= sprite.y + halfHeight && sprite.y - halfHeight <= outlineBottom;
}

void Bunker::draw(RenderQueue& queue)
{
    for (BunkerBlock* block : blocks) {
        if (block->alive) {
            block->submit(queue);
        }
    }
}

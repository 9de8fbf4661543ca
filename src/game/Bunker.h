// One of the four arch-shaped shields of 38 blocks between the cannon and the alien.
#pragma once

#include "gfx/Quad.h"

class RenderQueue;

class BunkerBlock final : public Sprite {
public:
    BunkerBlock(float x, float y);

    // A dead block is neither drawn nor hit, but stays in its bunker.
    bool alive;
};

class Bunker {
public:
    static const int kBlockCount = 38;

    Bunker(float x, float y);
    ~Bunker();
    Bunker(const Bunker&) = delete;
    Bunker& operator=(const Bunker&) = delete;

    // Removes at most one alive block that the sprite overlaps, the one with the highest index.
    bool hit(const Sprite& sprite);
    // Submits the alive blocks in index order.
    void draw(RenderQueue& queue);

    BunkerBlock* blocks[kBlockCount];

private:
    // Whether the sprite reaches into the box around all blocks; false rules out every block.
    bool touchesOutline(const Sprite& sprite) const;

    // The box around all blocks, edges included, as the overlap rule sees them.
    float outlineLeft;
    float outlineTop;
    float outlineRight;
    float outlineBottom;
};

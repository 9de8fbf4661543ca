// A satellite on the ring that the alien launches in its orbit patterns.
#pragma once

#include "gfx/Quad.h"

#include <cstdint>

class Satellite final : public Sprite {
public:
    Satellite(float x, float y, float width, float height, int32_t columns, int32_t rows,
              int32_t slot, int32_t hitPoints);

    // Place on the ring, 0..5.
    int32_t slot;
    // Shots it can still take.
    int32_t hitPoints;
};

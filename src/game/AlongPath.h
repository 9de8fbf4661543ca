// Looks along the last move of a sprite every 16 ms, so that a collision does not depend on the
// length of the frame in which the sprite moved.
#pragma once

#include "gfx/Quad.h"

#include <SDL.h>

// The sprite went in a straight line at (vxPerMs, vyPerMs) for the last `ms` milliseconds.
// It is placed at points of that move 16 ms apart, from the earliest to where it stands, and
// `meets` is asked at each; it stays at the first point that meets, and true comes back.
// Otherwise it is put back where it stood. A move of 16 ms or less is looked at only where the
// sprite stands.
template <class Meets>
bool metAlongPath(Sprite& sprite, float vxPerMs, float vyPerMs, Uint32 ms, Meets meets)
{
    const Uint32 kLookMs = 16;
    const float endX = sprite.x;
    const float endY = sprite.y;
    for (Uint32 back = ms > kLookMs ? (ms - 1) / kLookMs * kLookMs : 0;; back -= kLookMs) {
        sprite.x = endX - vxPerMs * float(back);
        sprite.y = endY - vyPerMs * float(back);
        if (meets()) {
            return true;
        }
        if (back == 0) {
            break;
        }
    }
    sprite.x = endX;
    sprite.y = endY;
    return false;
}

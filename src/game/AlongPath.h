// Looks along the last move of a sprite at the moments of its flight at which a game in frames of
// one step looks at it, so that what it meets does not depend on the length of the frame.
#pragma once

#include "game/GameStep.h"
#include "gfx/Quad.h"

#include <SDL.h>

// A part of a frame, as how many ms before the frame's end it begins and ends, both included.
struct FramePart {
    Uint32 firstBackMs;
    Uint32 lastBackMs;
};
const FramePart kWholeFrame = {0xffffffffu, 0};

// The sprite went in a straight line at (vxPerMs, vyPerMs) for the last `movedMs` ms of the
// frame, which brought the clock of its own flight to `clockMs`. It is placed where it was at
// each multiple of the step that its clock passed in that move and in the part of the frame, from
// the earliest on, and `meets` is asked at each, with how many ms before the end of the frame the
// sprite was there. A game in frames of one step looks at it at exactly these points, at the end
// of each frame. A sprite that stands still is looked at where it stands, at the frame's end. It
// stays at the first point that meets, and true comes back; otherwise it is put back where it
// stood.
template <class Meets>
bool metAlongPath(Sprite& sprite, float vxPerMs, float vyPerMs, Uint32 movedMs, Uint32 clockMs,
                  FramePart part, Meets meets)
{
    if (movedMs == 0 || (vxPerMs == 0.0f && vyPerMs == 0.0f)) {
        return part.lastBackMs == 0 && meets(Uint32(0));
    }
    const Uint32 step = kStepMs;
    const float endX = sprite.x;
    const float endY = sprite.y;
    // From the first multiple of the step after the move's start.
    for (Uint32 at = (clockMs - movedMs) / step * step + step; at <= clockMs; at += step) {
        const Uint32 back = clockMs - at;
        if (back > part.firstBackMs) {
            continue;
        }
        if (back < part.lastBackMs) {
            break;
        }
        sprite.x = endX - vxPerMs * float(back);
        sprite.y = endY - vyPerMs * float(back);
        if (meets(back)) {
            return true;
        }
    }
    sprite.x = endX;
    sprite.y = endY;
    return false;
}

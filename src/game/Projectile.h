// A small untextured sprite flying in a straight line for a partly random lifetime.
#pragma once

#include "game/AlongPath.h"
#include "gfx/Quad.h"

#include <SDL.h>

class Projectile final : public Sprite {
public:
    // Velocities are in tenths of a logical unit per millisecond. The life lies between
    // lifeBase and 2 x lifeBase - 1 ms, from exactly one rand() call; lifeBase must be above 0.
    Projectile(float x, float y, float vx, float vy, int lifeBase);

    void move(Uint32 elapsedMs);
    // Asks `meets` along the last move, at each step of the flight in the part of the frame
    // (see metAlongPath).
    template <class Meets> bool metAlongLastMove(FramePart part, Meets meets)
    {
        return metAlongPath(*this, vx * kVelocityScale, vy * kVelocityScale, lastMoveMs, flightMs,
                            part, meets);
    }

    // Velocities are in tenths of a unit per millisecond.
    static constexpr float kVelocityScale = 0.1f;

    // Milliseconds left; the owner deletes the projectile once this is below 0.
    int32_t life;
    float vx;
    float vy;
    // The milliseconds of the latest move; 0 before the first.
    Uint32 lastMoveMs;
    // The milliseconds of all its moves since it was made.
    Uint32 flightMs;
};

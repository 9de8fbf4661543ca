// Straight-line flight and the random lifetime of shots and bombs.
#include "game/Projectile.h"

#include <cstdlib>

namespace {

const float kWidth = 1.0f;
const float kHeight = 6.0f;

} // namespace

Projectile::Projectile(float x, float y, float vx, float vy, int lifeBase)
    : Sprite(x, y, kWidth, kHeight), life(lifeBase + std::rand() % lifeBase), vx(vx), vy(vy),
      lastMoveMs(0), flightMs(0)
{
}

void Projectile::move(Uint32 elapsedMs)
{
    life -= int32_t(elapsedMs);
    // Replaced, not summed: metAlongLastMove passes it on with the new position, so it must cover
    // this move alone.
    lastMoveMs = elapsedMs;
    flightMs += elapsedMs;
    x += vx * kVelocityScale * float(elapsedMs);
    // A vy of -4 over 16 ms adds -4 x 0.1 x 16 = -6.4, which is upwards.
    y += vy * kVelocityScale * float(elapsedMs);
}

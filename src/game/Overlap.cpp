// The overlap test shared by the alien, its projectiles, the shots and the bunkers.
#include "game/Overlap.h"

#include "gfx/Quad.h"

bool overlaps(const Sprite& a, const Sprite& b)
{
    const float aHalf = a.width / 2.0f;
    const float bHalfWidth = b.width / 2.0f;
    const float bHalfHeight = b.height / 2.0f;
    return a.x - aHalf <= b.x + bHalfWidth && b.x - bHalfWidth <= a.x + aHalf &&
           a.y - aHalf <= b.y + bHalfHeight && b.y - bHalfHeight <= a.y + aHalf;
}

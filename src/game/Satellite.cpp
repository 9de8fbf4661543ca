// The satellites of the orbit patterns: sprites of the atlas with a ring slot and hit points.
#include "game/Satellite.h"

namespace {

const char* const kSatelliteTexture = "sprites.png";

} // namespace

Satellite::Satellite(float x, float y, float width, float height, int32_t columns, int32_t rows,
                     int32_t slot, int32_t hitPoints)
    : Sprite(x, y, width, height, kSatelliteTexture, columns, rows), slot(slot),
      hitPoints(hitPoints)
{
}

// The game's colours, shared by every picture so the sprites and the title belong together.
#pragma once

#include "PixelArt.h"

namespace colour {
const Rgba kOutline = {20, 12, 36, 255};
const Rgba kWhite = {250, 250, 255, 255};
const Rgba kYellow = {255, 216, 64, 255};
const Rgba kGold = {255, 168, 32, 255};
const Rgba kOrange = {240, 104, 24, 255};
const Rgba kRed = {208, 32, 40, 255};
const Rgba kDarkRed = {110, 14, 30, 255};
const Rgba kViolet = {138, 56, 196, 255};
const Rgba kLilac = {206, 150, 248, 255};
const Rgba kDarkViolet = {66, 24, 100, 255};
const Rgba kTeal = {40, 176, 192, 255};
const Rgba kCyan = {150, 240, 240, 255};
const Rgba kDarkTeal = {16, 90, 110, 255};
const Rgba kGreen = {56, 168, 72, 255};
const Rgba kLightGreen = {150, 230, 120, 255};
const Rgba kDarkGreen = {22, 88, 44, 255};
const Rgba kSteel = {128, 140, 160, 255};
const Rgba kDarkSteel = {62, 68, 90, 255};
const Rgba kLightSteel = {200, 208, 224, 255};
} // namespace colour

// Keys used by the hand-drawn grids.
extern const Palette kSpritePalette;

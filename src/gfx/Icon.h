// The window's built-in icon: a small XPM picture, scaled up to 32 x 32 and handed to SDL.
#pragma once

#include <array>
#include <cstdint>

const int kIconSize = 32;

// One value per pixel, rows top first: red in bits 24-31, green 16-23, blue 8-15, alpha 0-7.
using IconPixels = std::array<uint32_t, kIconSize * kIconSize>;

// Header, colour lines, pixel rows.
extern const char* const kIconXpm[21];

// Reads XPM lines of the built-in shape only: sizes that divide 32, one character per pixel,
// colour values from position 5 of their line. Source pixels are repeated to fill 32 x 32.
IconPixels readXpmIcon(const char* const* lines);

// Sets the built-in icon on the window; needs SDL video to be running.
void setWindowIcon();

// Pixel art kept as text grids: one character per pixel, looked up in a palette.
#pragma once

#include <vector>

#include "Image.h"

struct PaletteEntry {
    char key;
    Rgba colour;
};
using Palette = std::vector<PaletteEntry>;

// '.' is always transparent. Rows are separated by newlines; blank lines and leading
// spaces are ignored so grids can be indented in raw string literals. A ragged grid or
// a character missing from the palette is a mistake in the art and stops the tool.
Image parseGrid(const char* text, const Palette& palette);

// Same, but each row holds only the left half of a symmetric picture.
Image parseMirroredGrid(const char* text, const Palette& palette);

// Several equal-sized frames side by side in one grid, separated by single spaces.
std::vector<Image> parseFrames(const char* text, int frameWidth, const Palette& palette);

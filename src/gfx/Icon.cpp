// The built-in icon picture, its minimal XPM reader and the hand-over to SDL.
#include "gfx/Icon.h"

#include <SDL.h>

#include <cstdio>
#include <vector>

// One line per pixel row, so the picture stays readable.
// clang-format off
const char* const kIconXpm[21] = {
    "16 16 4 1",
    " \tc None",
    ".\tc #000000",
    "+\tc #FFFC00",
    "@\tc #FF0000",
    "................",
    ".....++++++.....",
    "...++......++...",
    "..+..........+..",
    "..+..@....@..+..",
    ".+.@..@..@..@.+.",
    ".+.@.@@@@@@.@.+.",
    ".+.@@@+@@+@@@.+.",
    ".+.@@@@@@@@@@.+.",
    ".+..@@@@@@@@..+.",
    ".+...@....@...+.",
    "..+.@......@.+..",
    "..+..........+..",
    "...++......++...",
    ".....++++++.....",
    "................",
};
// clang-format on

namespace {

// Counted from the key: key, tab, 'c', space, then '#' or 'N' at 4. Position 5 therefore holds the
// first hex digit, or the 'o' of None.
const int kColourValueColumn = 5;
const Uint32 kOpaque = 0xFF;

struct XpmColour {
    char key;
    uint32_t pixel;
};

// "None" is the only colour value with an 'o' at the value column.
XpmColour readColour(const char* line)
{
    if (line[kColourValueColumn] == 'o') {
        return XpmColour{line[0], 0};
    }
    unsigned int rgb = 0;
    std::sscanf(line + kColourValueColumn, "%x", &rgb);
    // The shift makes room for alpha in the low byte: FFFC00 becomes 0xFFFC00FF.
    return XpmColour{line[0], (uint32_t(rgb) << 8) | kOpaque};
}

uint32_t lookUpColour(const std::vector<XpmColour>& colours, char key)
{
    for (const XpmColour& colour : colours) {
        if (colour.key == key) {
            return colour.pixel;
        }
    }
    // A key without a colour line gives the same transparent pixel as None.
    return 0;
}

} // namespace

IconPixels readXpmIcon(const char* const* lines)
{
    int width = 0;
    int height = 0;
    int colourCount = 0;
    int charsPerPixel = 0;
    std::sscanf(lines[0], "%d %d %d %d", &width, &height, &colourCount, &charsPerPixel);

    std::vector<XpmColour> colours;
    for (int i = 1; i <= colourCount; ++i) {
        colours.push_back(readColour(lines[i]));
    }

    IconPixels pixels{};
    // Each source pixel covers a stepX by stepY block; a width of 16 gives a step of 2. A zero
    // size in the header would divide by zero here.
    const int stepX = kIconSize / width;
    const int stepY = kIconSize / height;
    for (int y = 0; y < kIconSize; ++y) {
        // Pixel rows follow the header and the colour lines. With 4 colours and a step of 2, y = 0
        // and 1 read lines[5], and y = 31 reads lines[20], the last one.
        const char* row = lines[colourCount + 1 + y / stepY];
        for (int x = 0; x < kIconSize; ++x) {
            pixels[size_t(y * kIconSize + x)] = lookUpColour(colours, row[x / stepX]);
        }
    }
    return pixels;
}

void setWindowIcon()
{
    IconPixels pixels = readXpmIcon(kIconXpm);
    // The surface uses the array's memory without copying it, so `pixels` must outlive the
    // surface. The masks repeat the IconPixels bit layout, and the pitch is 4 bytes per pixel.
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceFrom(pixels.data(), kIconSize, kIconSize, 32, kIconSize * 4, 0xFF000000,
                                 0x00FF0000, 0x0000FF00, 0x000000FF);
    if (icon == nullptr) {
        return;
    }
    SDL_WM_SetIcon(icon, nullptr);
    SDL_FreeSurface(icon);
}

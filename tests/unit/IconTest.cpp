// The built-in window icon, read from its XPM lines into 32 x 32 RGBA values.
#include <gtest/gtest.h>

#include "gfx/Icon.h"

namespace {

// Checks readXpmIcon on the built-in picture and on a tiny one written in the test, by comparing
// chosen pixels with packed colours. A colour has red in its top byte and alpha in its lowest, so
// opaque black is 0x000000FF and a transparent pixel is 0.
const uint32_t kBlack = 0x000000FF;
const uint32_t kYellow = 0xFFFC00FF;
const uint32_t kRed = 0xFF0000FF;

uint32_t pixelAt(const IconPixels& pixels, int x, int y)
{
    // Pixels lie row after row: (11, 8) is at 8 * 32 + 11 = 267.
    return pixels[size_t(y * kIconSize + x)];
}

struct PixelCase {
    int x;
    int y;
    uint32_t expected;
};

TEST(IconTest, BuiltInPictureAtDoubleSize)
{
    const IconPixels pixels = readXpmIcon(kIconXpm);

    const PixelCase cases[] = {
        {0, 0, kBlack},  {31, 31, kBlack}, {10, 2, kYellow},  {11, 3, kYellow},
        {10, 8, kRed},   {11, 8, kRed},    {10, 9, kRed},     {11, 9, kRed},
        {12, 8, kBlack}, {9, 2, kBlack},   {28, 12, kYellow},
    };
    for (const PixelCase& c : cases) {
        EXPECT_EQ(pixelAt(pixels, c.x, c.y), c.expected) << "(" << c.x << ", " << c.y << ")";
    }
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            ASSERT_EQ(pixelAt(pixels, x, y) & 0xFF, 0xFFu) << "transparent at " << x << ", " << y;
            // Clearing the lowest bit gives the block's top-left pixel, so (11, 9) is compared
            // with (10, 8).
            ASSERT_EQ(pixelAt(pixels, x, y), pixelAt(pixels, x & ~1, y & ~1))
                << "2 x 2 block broken at " << x << ", " << y;
        }
    }
}

TEST(IconTest, NoneIsTransparentAndSmallPicturesFillTheIcon)
{
    // The header means 2 wide, 2 high, 2 colours and 1 character per pixel. Each source pixel
    // fills 16 x 16 of the icon, so the colour changes between x = 15 and x = 16.
    const char* const lines[] = {"2 2 2 1", " \tc None", "#\tc #123456", " #", "# "};

    const IconPixels pixels = readXpmIcon(lines);

    const PixelCase cases[] = {
        {0, 0, 0},           {15, 15, 0}, {16, 0, 0x123456FF}, {31, 15, 0x123456FF},
        {0, 16, 0x123456FF}, {16, 16, 0}, {31, 31, 0},
    };
    for (const PixelCase& c : cases) {
        EXPECT_EQ(pixelAt(pixels, c.x, c.y), c.expected) << "(" << c.x << ", " << c.y << ")";
    }
}

} // namespace

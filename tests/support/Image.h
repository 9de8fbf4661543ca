// An RGB picture read back from the X server, with the region checks the screen tests make.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A rectangle in pixels: x and y of the top-left corner, then width and height.
struct PixelRect {
    int x;
    int y;
    int width;
    int height;
};

struct Rgb {
    uint8_t r;
    uint8_t g;
    uint8_t b;

    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// A window's icon as the window manager would take it: pixels 0xAARRGGBB, row by row.
struct IconPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};

class Image {
public:
    Image() = default;
    Image(int width, int height);

    int width() const { return w; }
    int height() const { return h; }
    bool empty() const { return w == 0 || h == 0; }

    Rgb at(int x, int y) const { return pixels[size_t(y) * size_t(w) + size_t(x)]; }
    void set(int x, int y, Rgb c) { pixels[size_t(y) * size_t(w) + size_t(x)] = c; }

    // Pixels inside `rect` (clipped to the image) for which the test holds, and how many were
    // looked at.
    int countNonBlack(PixelRect rect) const;
    int countWhite(PixelRect rect) const;
    int area(PixelRect rect) const;
    // Share of pixels in `rect` that are non-black, or white: 0 to 1.
    double nonBlackFraction(PixelRect rect) const;
    double whiteFraction(PixelRect rect) const;

    // Pixels of `rect` that differ between this image and `other` (same size expected).
    int countDifferent(const Image& other, PixelRect rect) const;
    // Mean absolute difference per colour channel over `rect`, 0 to 255.
    double meanDifference(const Image& other, PixelRect rect) const;

    // A copy of `rect`.
    Image crop(PixelRect rect) const;

    // Writes the picture as an 8-bit RGB PNG; false if the file cannot be written.
    bool savePng(const std::string& path) const;

private:
    PixelRect clip(PixelRect rect) const;
    template <typename Pred> int count(PixelRect rect, Pred pred) const;

    int w = 0;
    int h = 0;
    std::vector<Rgb> pixels;
};

inline bool isBlack(Rgb c)
{
    return c.r == 0 && c.g == 0 && c.b == 0;
}

// White with a little tolerance, so that a driver's rounding does not matter.
inline bool isWhite(Rgb c)
{
    return c.r >= 250 && c.g >= 250 && c.b >= 250;
}

// Region checks on read-back pictures, and saving them as PNG screenshots.
#include "Image.h"

#include "PngEncoder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

// Holds a picture as rows of RGB pixels and measures rectangles of it. The region checks,
// comparisons and crop first cut their rectangle to the picture through clip, so at, which checks
// no range, stays inside the buffer. The pixel counts share one loop, count, and differ in the
// test passed to it. Saving hands the samples to encodePng.
const int kRgbColourType = 2;

} // namespace

Image::Image(int width, int height) : w(width), h(height), pixels(size_t(width) * size_t(height)) {}

// Works on edges, not sizes: in a picture 100 wide, x -5 with width 20 becomes x 0 and width 15. A
// rectangle wholly outside gets size 0, not a negative one.
PixelRect Image::clip(PixelRect r) const
{
    int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    int x1 = std::min(r.x + r.width, w), y1 = std::min(r.y + r.height, h);
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

template <typename Pred> int Image::count(PixelRect rect, Pred pred) const
{
    PixelRect r = clip(rect);
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            if (pred(x, y))
                ++n;
    return n;
}

int Image::countNonBlack(PixelRect rect) const
{
    return count(rect, [this](int x, int y) { return !isBlack(at(x, y)); });
}

int Image::countWhite(PixelRect rect) const
{
    return count(rect, [this](int x, int y) { return isWhite(at(x, y)); });
}

int Image::area(PixelRect rect) const
{
    PixelRect r = clip(rect);
    return r.width * r.height;
}

double Image::nonBlackFraction(PixelRect rect) const
{
    int a = area(rect);
    return a == 0 ? 0.0 : double(countNonBlack(rect)) / a;
}

double Image::whiteFraction(PixelRect rect) const
{
    int a = area(rect);
    return a == 0 ? 0.0 : double(countWhite(rect)) / a;
}

int Image::countDifferent(const Image& other, PixelRect rect) const
{
    return count(rect, [&](int x, int y) {
        // The size tests come first: a pixel that other lacks counts as different and is not read.
        return x >= other.w || y >= other.h || !(at(x, y) == other.at(x, y));
    });
}

double Image::meanDifference(const Image& other, PixelRect rect) const
{
    PixelRect r = clip(rect);
    // With nothing to compare, the largest difference is returned, so an empty picture cannot pass
    // for a match.
    if (r.width == 0 || r.height == 0 || other.w < w || other.h < h)
        return 255.0;
    double sum = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            Rgb a = at(x, y), b = other.at(x, y);
            sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        }
    return sum / (3.0 * r.width * r.height);
}

Image Image::crop(PixelRect rect) const
{
    PixelRect r = clip(rect);
    Image out(r.width, r.height);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            out.set(x, y, at(r.x + x, r.y + y));
    return out;
}

bool Image::savePng(const std::string& path) const
{
    PngImage png{w, h, kRgbColourType, 8, {}, {}, {}};
    png.samples.reserve(size_t(h) * size_t(w) * 3);
    for (const Rgb& c : pixels) {
        png.samples.insert(png.samples.end(), {c.r, c.g, c.b});
    }
    std::ofstream out(path, std::ios::binary);
    // If the file did not open, the stream has already failed, this writes nothing and the result
    // is false.
    out << encodePng(png);
    return bool(out);
}

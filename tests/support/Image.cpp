// Region checks on read-back pictures, and a small PNG encoder for screenshots.
#include "Image.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

// Stored (uncompressed) deflate blocks hold at most this many bytes each.
constexpr size_t kStoredBlockMax = 65535;

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0)
{
    static uint32_t table[256];
    static bool built = false;
    if (!built) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        built = true;
    }
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void putBigEndian(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    putBigEndian(out, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    putBigEndian(out, crc32(body.data(), body.size()));
}

// A zlib stream of stored blocks: larger than compressed data, but needs no library.
std::vector<uint8_t> zlibStored(const std::vector<uint8_t>& raw)
{
    std::vector<uint8_t> out = {0x78, 0x01};
    size_t pos = 0;
    do {
        size_t n = std::min(kStoredBlockMax, raw.size() - pos);
        bool last = pos + n == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(uint8_t(n));
        out.push_back(uint8_t(n >> 8));
        out.push_back(uint8_t(~n));
        out.push_back(uint8_t(~n >> 8));
        out.insert(out.end(), raw.begin() + long(pos), raw.begin() + long(pos + n));
        pos += n;
    } while (pos < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBigEndian(out, (b << 16) | a);
    return out;
}

} // namespace

Image::Image(int width, int height) : w(width), h(height), pixels(size_t(width) * size_t(height)) {}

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
        return x >= other.w || y >= other.h || !(at(x, y) == other.at(x, y));
    });
}

double Image::meanDifference(const Image& other, PixelRect rect) const
{
    PixelRect r = clip(rect);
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
    std::vector<uint8_t> raw;
    raw.reserve(size_t(h) * (size_t(w) * 3 + 1));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0); // filter type: none
        for (int x = 0; x < w; ++x) {
            Rgb c = at(x, y);
            raw.insert(raw.end(), {c.r, c.g, c.b});
        }
    }
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBigEndian(header, uint32_t(w));
    putBigEndian(header, uint32_t(h));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, deflate, no interlace
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", zlibStored(raw));
    putChunk(file, "IEND", {});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return bool(out);
}

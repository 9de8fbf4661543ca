// RGBA canvas that the artwork is painted on before it is encoded as PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

inline bool operator==(Rgba x, Rgba y)
{
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
inline bool operator!=(Rgba x, Rgba y)
{
    return !(x == y);
}

// Integer blend so that every machine produces the same bytes.
Rgba mix(Rgba from, Rgba to, int num, int den);

class Image {
public:
    Image() = default;
    Image(int width, int height);

    int width() const { return w; }
    int height() const { return h; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }

    Rgba get(int x, int y) const;
    // Writes outside the canvas are dropped so callers can draw near the edges freely.
    void set(int x, int y, Rgba c);
    // Source-over compositing, for glow and shadow layers.
    void blend(int x, int y, Rgba c);
    void fillRect(int x, int y, int rw, int rh, Rgba c);

    // Copies src with every pixel repeated sx times across and sy times down; transparent
    // source pixels leave the destination untouched.
    void blitScaled(const Image& src, int x, int y, int sx, int sy);

    // Rows of RGBA bytes, top row first.
    const std::vector<uint8_t>& bytes() const { return px; }

private:
    int w = 0, h = 0;
    std::vector<uint8_t> px;
};

// Rings every opaque pixel with `colour` where the neighbour (8-connected) is transparent.
Image outlined(const Image& art, Rgba colour);

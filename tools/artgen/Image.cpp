// RGBA canvas operations: pixel access, compositing, scaling and outlines.
#include "Image.h"

// Pixels live in one row-major array, four bytes each, and get() and set() guard its bounds, so
// the drawing operations built on them clip at the edges. set(), fillRect() and blitScaled()
// replace what is there, alpha included, while blend() composites. outlined() returns a new,
// larger picture and leaves its input alone.
Rgba mix(Rgba from, Rgba to, int num, int den)
{
    // The division truncates towards zero: 255 to 176 at 3 of 7 gives 255 - 33 = 222. den must not
    // be 0, and a num outside 0..den can wrap the byte.
    auto lerp = [&](int a, int b) { return static_cast<uint8_t>(a + (b - a) * num / den); };
    return {lerp(from.r, to.r), lerp(from.g, to.g), lerp(from.b, to.b), lerp(from.a, to.a)};
}

Image::Image(int width, int height)
    : w(width), h(height), px(static_cast<size_t>(width) * height * 4, 0)
{
}

Rgba Image::get(int x, int y) const
{
    if (!inside(x, y))
        return {};
    const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::set(int x, int y, Rgba c)
{
    if (!inside(x, y))
        return;
    uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void Image::blend(int x, int y, Rgba c)
{
    if (!inside(x, y) || c.a == 0)
        return;
    Rgba d = get(x, y);
    int outA = c.a + d.a * (255 - c.a) / 255;
    if (outA == 0)
        return;
    // Colours are not premultiplied, so the weighted sum is divided by the resulting alpha; over a
    // fully transparent pixel this gives back c's own colour.
    auto channel = [&](int s, int t) {
        return static_cast<uint8_t>((s * c.a + t * d.a * (255 - c.a) / 255) / outA);
    };
    set(x, y,
        {channel(c.r, d.r), channel(c.g, d.g), channel(c.b, d.b), static_cast<uint8_t>(outA)});
}

void Image::fillRect(int x, int y, int rw, int rh, Rgba c)
{
    for (int j = y; j < y + rh; ++j)
        for (int i = x; i < x + rw; ++i)
            set(i, j, c);
}

void Image::blitScaled(const Image& src, int x, int y, int sx, int sy)
{
    for (int j = 0; j < src.height(); ++j)
        for (int i = 0; i < src.width(); ++i) {
            Rgba c = src.get(i, j);
            if (c.a == 0)
                continue;
            for (int v = 0; v < sy; ++v)
                for (int u = 0; u < sx; ++u)
                    set(x + i * sx + u, y + j * sy + v, c);
        }
}

Image outlined(const Image& art, Rgba colour)
{
    Image out(art.width() + 2, art.height() + 2);
    out.blitScaled(art, 1, 1, 1, 1);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            if (out.get(x, y).a != 0)
                continue;
            bool touches = false;
            // Reads art rather than out, so that ring pixels already written do not make the ring
            // grow further.
            for (int dy = -1; dy <= 1 && !touches; ++dy)
                for (int dx = -1; dx <= 1 && !touches; ++dx)
                    touches = art.get(x - 1 + dx, y - 1 + dy).a != 0;
            if (touches)
                out.set(x, y, colour);
        }
    return out;
}

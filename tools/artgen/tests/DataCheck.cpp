// Checks that the files in data/ are what the game can load: PNG layout and cells, WAV format and
// levels, and music the game can loop and layer.
//
// Decodes the files with its own small PNG/zlib/WAV readers, independent of the generator's
// encoders, so a fault in either shows up as a mismatch here. The music is decoded as the game
// decodes it, with libvorbisfile.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <vorbis/vorbisfile.h>

namespace {

int failures = 0;

void check(bool ok, const std::string& what)
{
    if (!ok) {
        ++failures;
        std::printf("FAIL: %s\n", what.c_str());
    }
}

std::vector<uint8_t> readFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

uint32_t be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint32_t le32(const uint8_t* p)
{
    return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t crc(const uint8_t* p, size_t n)
{
    static uint32_t table[256];
    if (!table[1])
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i)
        c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Inflate for stored and fixed-Huffman blocks, which is all the generator writes.
class Inflater {
public:
    explicit Inflater(const std::vector<uint8_t>& in) : in(in) {}

    bool run(std::vector<uint8_t>& out)
    {
        if (in.size() < 6 || (in[0] & 0x0F) != 8 || ((in[0] << 8) | in[1]) % 31 != 0 ||
            (in[1] & 0x20))
            return false;
        pos = 2;
        for (bool last = false; !last;) {
            last = bits(1);
            int type = static_cast<int>(bits(2));
            if (type == 0) {
                bitCount = 0;
                if (pos + 4 > in.size())
                    return false;
                unsigned len = in[pos] | (in[pos + 1] << 8),
                         nlen = in[pos + 2] | (in[pos + 3] << 8);
                pos += 4;
                if ((len ^ 0xFFFF) != nlen || pos + len > in.size())
                    return false;
                out.insert(out.end(), in.begin() + long(pos), in.begin() + long(pos + len));
                pos += len;
            } else if (type == 1) {
                if (!fixedBlock(out))
                    return false;
            } else {
                std::printf("note: block type %d is not expected from the generator\n", type);
                return false;
            }
            if (overrun)
                return false;
        }
        bitCount = 0;
        if (pos + 4 > in.size())
            return false;
        uint32_t a = 1, b = 0;
        for (uint8_t v : out) {
            a = (a + v) % 65521;
            b = (b + a) % 65521;
        }
        return be32(&in[pos]) == ((b << 16) | a);
    }

private:
    uint32_t bits(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= bit() << i;
        return v;
    }
    uint32_t bit()
    {
        if (bitCount == 0) {
            if (pos >= in.size()) {
                overrun = true;
                return 0;
            }
            current = in[pos++];
            bitCount = 8;
        }
        uint32_t b = current & 1;
        current >>= 1;
        --bitCount;
        return b;
    }
    int literal()
    {
        int code = 0;
        for (int len = 1; len <= 9; ++len) {
            code = (code << 1) | static_cast<int>(bit());
            if (len == 7 && code <= 0x17)
                return 256 + code;
            if (len == 8 && code >= 0x30 && code <= 0xBF)
                return code - 0x30;
            if (len == 8 && code >= 0xC0 && code <= 0xC7)
                return 280 + code - 0xC0;
            if (len == 9 && code >= 0x190)
                return 144 + code - 0x190;
        }
        return -1;
    }
    bool fixedBlock(std::vector<uint8_t>& out)
    {
        static const int lbase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const int lextra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                     2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static const int dbase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static const int dextra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                     6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (;;) {
            int sym = literal();
            if (sym < 0 || sym > 285 || overrun)
                return false;
            if (sym < 256) {
                out.push_back(static_cast<uint8_t>(sym));
                continue;
            }
            if (sym == 256)
                return true;
            int len = lbase[sym - 257] + static_cast<int>(bits(lextra[sym - 257]));
            int dcode = 0;
            for (int i = 0; i < 5; ++i)
                dcode = (dcode << 1) | static_cast<int>(bit());
            if (dcode > 29)
                return false;
            size_t dist = dbase[dcode] + bits(dextra[dcode]);
            if (dist > out.size())
                return false;
            for (int i = 0; i < len; ++i)
                out.push_back(out[out.size() - dist]);
        }
    }

    const std::vector<uint8_t>& in;
    size_t pos = 0;
    uint32_t current = 0;
    int bitCount = 0;
    bool overrun = false;
};

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    uint8_t alpha(int x, int y) const { return rgba[(size_t(y) * w + x) * 4 + 3]; }
    uint32_t pixel(int x, int y) const { return le32(&rgba[(size_t(y) * w + x) * 4]); }
};

bool powerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

int paeth(int a, int b, int c)
{
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
}

// Reads an 8-bit RGBA PNG the way the game's loader expects it; anything else is reported.
bool loadPng(const std::string& path, Picture& pic)
{
    const std::string name = path.substr(path.find_last_of('/') + 1);
    std::vector<uint8_t> d = readFile(path);
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const bool isPng = d.size() > 8 && std::equal(signature, signature + 8, d.begin());
    check(isPng, name + ": PNG signature");
    if (!isPng)
        return false;
    std::vector<uint8_t> idat;
    bool sawHeader = false, sawEnd = false;
    for (size_t p = 8; p + 12 <= d.size() && !sawEnd;) {
        uint32_t len = be32(&d[p]);
        std::string type(d.begin() + long(p + 4), d.begin() + long(p + 8));
        if (p + 12 + len > d.size()) {
            check(false, name + ": chunk " + type + " runs past the end");
            return false;
        }
        check(crc(&d[p + 4], len + 4) == be32(&d[p + 8 + len]), name + ": CRC of chunk " + type);
        const uint8_t* body = &d[p + 8];
        if (!sawHeader) {
            check(type == "IHDR" && len == 13, name + ": IHDR comes first");
            pic.w = static_cast<int>(be32(body));
            pic.h = static_cast<int>(be32(body + 4));
            check(body[8] == 8, name + ": 8 bits per channel");
            check(body[9] == 6, name + ": colour type 6 (RGBA)");
            check(body[10] == 0 && body[11] == 0 && body[12] == 0,
                  name + ": standard compression, filters, no interlace");
            check(powerOfTwo(pic.w) && powerOfTwo(pic.h), name + ": power-of-two sides");
            sawHeader = true;
        } else if (type == "IDAT") {
            idat.insert(idat.end(), body, body + len);
        } else if (type == "IEND") {
            sawEnd = true;
        }
        p += 12 + len;
    }
    check(sawEnd, name + ": IEND present");
    std::vector<uint8_t> raw;
    bool inflated = Inflater(idat).run(raw);
    check(inflated, name + ": zlib stream decodes with a matching Adler-32");
    const size_t stride = size_t(pic.w) * 4;
    check(raw.size() == (stride + 1) * pic.h, name + ": pixel data size");
    if (!inflated || raw.size() != (stride + 1) * pic.h)
        return false;

    pic.rgba.assign(stride * pic.h, 0);
    for (int y = 0; y < pic.h; ++y) {
        int filter = raw[(stride + 1) * y];
        check(filter <= 4, name + ": row filter type");
        for (size_t i = 0; i < stride; ++i) {
            int x = raw[(stride + 1) * y + 1 + i];
            int a = i >= 4 ? pic.rgba[stride * y + i - 4] : 0;
            int b = y > 0 ? pic.rgba[stride * (y - 1) + i] : 0;
            int c = (i >= 4 && y > 0) ? pic.rgba[stride * (y - 1) + i - 4] : 0;
            int predictor[5] = {0, a, b, (a + b) / 2, paeth(a, b, c)};
            pic.rgba[stride * y + i] = static_cast<uint8_t>(x + predictor[filter % 5]);
        }
    }
    return true;
}

struct Rect {
    int x, y, w, h;
};

bool overlaps(const Rect& a, const Rect& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

int opaqueCount(const Picture& pic, const Rect& r, int minAlpha = 1)
{
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            n += pic.alpha(x, y) >= minAlpha;
    return n;
}

bool sameContent(const Picture& pic, const Rect& a, const Rect& b)
{
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x)
            if (pic.pixel(a.x + x, a.y + y) != pic.pixel(b.x + x, b.y + y))
                return false;
    return true;
}

// Every cell the game reads from sprites.png, as the game names it: atlas grid and cell.
struct SpriteCell {
    const char* what;
    int columns, rows, column, row;
};
const SpriteCell kSpriteCells[] = {
    {"cannon", 2, 8, 0, 0},
    {"alien slow 1", 2, 8, 0, 2},
    {"alien slow 2", 2, 8, 1, 2},
    {"alien fast 1", 2, 8, 0, 3},
    {"alien fast 2", 2, 8, 1, 3},
    {"shield", 2, 4, 0, 3},
    {"health bar", 16, 16, 2, 2},
    {"explosion piece", 16, 16, 3, 2},
    {"shield-hit piece", 16, 16, 2, 3},
    {"bunker block", 16, 16, 3, 3},
    {"small satellite", 4, 8, 1, 1},
    {"big satellite", 2, 8, 1, 1},
    {"tall beam", 2, 16, 1, 0},
    {"sweep segment", 2, 16, 1, 1},
};

Rect cellRect(const Picture& pic, int columns, int rows, int column, int row)
{
    int w = pic.w / columns, h = pic.h / rows;
    return {column * w, row * h, w, h};
}

Rect cellNamed(const Picture& pic, const std::string& what)
{
    for (const SpriteCell& c : kSpriteCells)
        if (what == c.what)
            return cellRect(pic, c.columns, c.rows, c.column, c.row);
    std::printf("FAIL: no cell named %s\n", what.c_str());
    std::exit(1);
}

void checkSprites(const std::string& dir)
{
    Picture pic;
    if (!loadPng(dir + "/img/sprites.png", pic))
        return;
    check(pic.w % 16 == 0 && pic.h % 16 == 0, "sprites.png: divides into the 16 x 16 grid");

    std::vector<Rect> used;
    for (const SpriteCell& c : kSpriteCells) {
        Rect r = cellRect(pic, c.columns, c.rows, c.column, c.row);
        check(opaqueCount(pic, r) > 0, std::string("sprites.png: ") + c.what + " is drawn");
        for (size_t i = 0; i < used.size(); ++i)
            check(!overlaps(r, used[i]),
                  std::string("sprites.png: ") + c.what + " overlaps " + kSpriteCells[i].what);
        used.push_back(r);
    }
    int stray = 0;
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x) {
            bool inCell = false;
            for (const Rect& r : used)
                inCell = inCell || overlaps(r, {x, y, 1, 1});
            stray += !inCell && pic.alpha(x, y) != 0;
        }
    check(stray == 0, "sprites.png: transparent outside the used cells");

    // Pieces that must cover their whole quad.
    for (const char* solid : {"bunker block", "health bar"}) {
        Rect r = cellNamed(pic, solid);
        check(opaqueCount(pic, r, 255) == r.w * r.h,
              std::string("sprites.png: ") + solid + " is fully opaque");
    }

    // Animation frames must differ, and the fast march must look unlike the slow one.
    const char* distinct[][2] = {{"alien slow 1", "alien slow 2"},
                                 {"alien fast 1", "alien fast 2"},
                                 {"alien slow 1", "alien fast 1"},
                                 {"alien slow 2", "alien fast 2"}};
    for (auto& pair : distinct)
        check(!sameContent(pic, cellNamed(pic, pair[0]), cellNamed(pic, pair[1])),
              std::string("sprites.png: ") + pair[0] + " differs from " + pair[1]);

    // Beams are stretched fifteenfold down the screen: one row repeated shows no bands. Across,
    // 128 texels make 32 units, so runs of four equal texels mirrored about the centre keep the
    // profile clean and symmetric at every whole scale.
    Rect beam = cellNamed(pic, "tall beam");
    bool sameRows = true, runsOfFour = true, mirrored = true;
    for (int y = beam.y; y < beam.y + beam.h; ++y)
        for (int x = beam.x; x < beam.x + beam.w; ++x) {
            sameRows = sameRows && pic.pixel(x, y) == pic.pixel(x, beam.y);
            runsOfFour = runsOfFour && pic.pixel(x, y) == pic.pixel(x - (x - beam.x) % 4, y);
            mirrored = mirrored && pic.pixel(x, y) == pic.pixel(2 * beam.x + beam.w - 1 - x, y);
        }
    check(sameRows, "sprites.png: tall beam rows are identical");
    check(runsOfFour, "sprites.png: tall beam columns come in runs of four texels");
    check(mirrored, "sprites.png: tall beam is symmetric");

    // Nine sweep segments of two widths stand side by side: where they meet, one segment's last
    // column faces the next one's first.
    Rect sweep = cellNamed(pic, "sweep segment");
    bool endsMatch = true;
    for (int y = sweep.y; y < sweep.y + sweep.h; ++y)
        endsMatch = endsMatch && pic.pixel(sweep.x, y) == pic.pixel(sweep.x + sweep.w - 1, y);
    check(endsMatch, "sprites.png: sweep segment end columns match");
    check(opaqueCount(pic, {sweep.x, sweep.y, 1, sweep.h}, 255) > 0,
          "sprites.png: sweep segment's core reaches its ends");

    // The cannon sits on the screen's bottom edge, where the border line covers the last unit
    // of its 8: it must stand whole on a base in the unit above, with nothing below.
    Rect cannon = cellNamed(pic, "cannon");
    const int unitRows = cannon.h / 8;
    check(opaqueCount(pic, {cannon.x, cannon.y + cannon.h - unitRows, cannon.w, unitRows}, 1) == 0,
          "sprites.png: nothing in the cannon's last unit, under the border line");
    const int baseRow = cannon.y + cannon.h - unitRows - 1;
    check(opaqueCount(pic, {cannon.x, baseRow, cannon.w, 1}, 255) >= cannon.w * 3 / 4,
          "sprites.png: the cannon stands on a base one unit above its cell's bottom");

    // The arch's middle columns sit half a block higher than the others, so a block's top half
    // must match its bottom half for the blocks to join without seams.
    Rect block = cellNamed(pic, "bunker block");
    check(sameContent(pic, {block.x, block.y, block.w, block.h / 2},
                      {block.x, block.y + block.h / 2, block.w, block.h / 2}),
          "sprites.png: bunker block's halves match");

    // The shield is drawn twice as high as the alien over its centre at every size, and both
    // cells have 8 x 4 texels per unit: alien texel (x, y) lies under shield texel (x, y + 16).
    Rect shieldCell = cellNamed(pic, "shield");
    for (const char* frame : {"alien slow 1", "alien slow 2", "alien fast 1", "alien fast 2"}) {
        Rect alien = cellNamed(pic, frame);
        int uncovered = 0;
        for (int y = 0; y < alien.h; ++y)
            for (int x = 0; x < alien.w; ++x)
                uncovered += pic.alpha(alien.x + x, alien.y + y) > 0 &&
                             pic.alpha(shieldCell.x + x, shieldCell.y + alien.h / 2 + y) == 0;
        check(uncovered == 0, std::string("sprites.png: the shield covers ") + frame);
    }

    // Characters need an edge that shows against the black screen, not one that melts into it.
    for (const char* character : {"cannon", "alien slow 1", "alien slow 2", "alien fast 1",
                                  "alien fast 2", "small satellite", "big satellite"}) {
        Rect r = cellNamed(pic, character);
        int dark = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                if (pic.alpha(x, y) == 0)
                    continue;
                bool edge = x == r.x || y == r.y || x == r.x + r.w - 1 || y == r.y + r.h - 1 ||
                            pic.alpha(x - 1, y) == 0 || pic.alpha(x + 1, y) == 0 ||
                            pic.alpha(x, y - 1) == 0 || pic.alpha(x, y + 1) == 0;
                const uint8_t* p = &pic.rgba[(size_t(y) * pic.w + x) * 4];
                dark += edge && std::max({p[0], p[1], p[2]}) < 96;
            }
        check(dark == 0,
              std::string("sprites.png: ") + character + " has an edge that reads on black");
    }

    // The alien sits in the middle half of the shield; it must show through there.
    Rect shield = cellNamed(pic, "shield");
    Rect middle = {shield.x + shield.w / 4, shield.y + shield.h / 4, shield.w / 2, shield.h / 2};
    int seeThrough = 0;
    for (int y = middle.y; y < middle.y + middle.h; ++y)
        for (int x = middle.x; x < middle.x + middle.w; ++x)
            seeThrough += pic.alpha(x, y) > 0 && pic.alpha(x, y) < 160;
    check(seeThrough * 2 > middle.w * middle.h,
          "sprites.png: the shield is mostly see-through over the alien");
}

void checkFont(const std::string& dir)
{
    Picture pic;
    if (!loadPng(dir + "/img/font.png", pic))
        return;
    check(pic.w % 16 == 0 && pic.h % 8 == 0, "font.png: divides into 16 x 8 cells");
    const int cw = pic.w / 16, ch = pic.h / 8;
    // Glyphs are placed 0.8 cell widths apart, so each needs a clear margin on both sides.
    const int margin = cw / 8;

    auto cell = [&](int code) {
        return Rect{((code - 32) % 16) * cw, ((code - 32) / 16) * ch, cw, ch};
    };
    check(opaqueCount(pic, cell(' ')) == 0, "font.png: space is blank");
    for (int code = 33; code <= 126; ++code) {
        Rect r = cell(code);
        std::string name = std::string("font.png: '") + char(code) + "'";
        check(opaqueCount(pic, r) > 0, name + " is drawn");
        check(opaqueCount(pic, {r.x, r.y, margin, r.h}) == 0, name + " keeps a left margin");
        check(opaqueCount(pic, {r.x + r.w - margin, r.y, margin, r.h}) == 0,
              name + " keeps a right margin");
        for (int other = 33; other < code; ++other)
            check(!sameContent(pic, r, cell(other)), name + " differs from '" + char(other) + "'");
    }
    // Code 127 is the pause screen's shade, stretched over the whole screen: one dark colour
    // that lets the game show through.
    Rect shade = cell(127);
    bool even = true;
    for (int y = shade.y; y < shade.y + shade.h; ++y)
        for (int x = shade.x; x < shade.x + shade.w; ++x) {
            const uint8_t* p = &pic.rgba[(size_t(y) * pic.w + x) * 4];
            even = even && std::max({p[0], p[1], p[2]}) < 32 && p[3] >= 96 && p[3] <= 208 &&
                   p[3] == pic.alpha(shade.x, shade.y);
        }
    check(even, "font.png: the shade (code 127) is one dark, see-through colour");
}

void checkTitle(const std::string& dir)
{
    Picture pic;
    if (!loadPng(dir + "/img/title.png", pic))
        return;
    check(pic.h == 2 * pic.w, "title.png: twice as high as wide");
    // Strips as fractions of the height, in eighths: picture, prompt, won banner, lost banner.
    const struct {
        const char* what;
        int from, to;
    } strips[] = {{"title picture", 0, 4},
                  {"press-space prompt", 4, 5},
                  {"won banner", 5, 6},
                  {"lost banner", 6, 8}};
    for (auto& s : strips) {
        Rect r = {0, pic.h * s.from / 8, pic.w, pic.h * (s.to - s.from) / 8};
        const std::string name = std::string("title.png: ") + s.what;
        check(opaqueCount(pic, r) > 0, name + " is drawn");
        // Nearest sampling at a strip's edge may pick the neighbouring row, so edges stay clear.
        check(opaqueCount(pic, {r.x, r.y, r.w, 1}) == 0, name + " leaves its first row clear");
        check(opaqueCount(pic, {r.x, r.y + r.h - 1, r.w, 1}) == 0,
              name + " leaves its last row clear");
    }
    // Both banners fill their strips, leaving margins of at most a sixteenth of the won strip's
    // height above and below (the lost strip is twice as high).
    const int strip = pic.h / 8;
    auto litRows = [&](int from, int to) {
        int first = -1, last = -1;
        for (int y = from; y < to; ++y)
            if (opaqueCount(pic, {0, y, pic.w, 1}) > 0) {
                first = first < 0 ? y : first;
                last = y;
            }
        return std::make_pair(first - from, to - 1 - last);
    };
    const auto won = litRows(5 * strip, 6 * strip);
    check(won.first >= 0 && won.first <= strip / 16 && won.second <= strip / 16,
          "title.png: won banner fills its strip");
    const auto lost = litRows(6 * strip, 8 * strip);
    check(lost.first >= 0 && lost.first <= strip / 8 && lost.second <= strip / 8,
          "title.png: lost banner fills its strip");
}

struct SoundBounds {
    const char* file;
    double minSeconds, maxSeconds;
};
const SoundBounds kSounds[] = {
    {"shoot.wav", 0.05, 0.4},  {"hit1.wav", 0.05, 0.6},  {"ouch.wav", 0.1, 1.0},
    {"die.wav", 0.3, 1.2},     {"move1.wav", 0.03, 0.3}, {"move2.wav", 0.03, 0.3},
    {"bang.wav", 0.3, 1.2},    {"hit2.wav", 0.05, 0.8},  {"grow.wav", 0.2, 1.0},
    {"shoot2.wav", 0.05, 0.6}, {"l1.wav", 0.2, 1.2},     {"l2.wav", 0.6, 0.8},
};

const double kFullScale = 32767.0;
const int kSampleRate = 44100;

// Mono samples of one file, as SDL_mixer plays them on every channel of the device.
using Samples = std::vector<int16_t>;

int peakOf(const Samples& samples)
{
    int peak = 0;
    for (int16_t s : samples)
        peak = std::max(peak, std::abs(int(s)));
    return peak;
}

// RMS over [from, to) as a fraction of full scale.
double rmsOf(const Samples& samples, size_t from, size_t to)
{
    to = std::min(to, samples.size());
    if (from >= to)
        return 0.0;
    double energy = 0.0;
    for (size_t i = from; i < to; ++i)
        energy += double(samples[i]) * samples[i];
    return std::sqrt(energy / double(to - from)) / kFullScale;
}

// How loud a sound is heard: the RMS of its loudest 50 ms.
double loudnessOf(const Samples& samples)
{
    const size_t window = kSampleRate / 20, hop = kSampleRate / 100;
    double best = rmsOf(samples, 0, window);
    for (size_t start = hop; start + window <= samples.size(); start += hop)
        best = std::max(best, rmsOf(samples, start, start + window));
    return best;
}

double decibels(double fraction)
{
    return 20.0 * std::log10(std::max(fraction, 1e-9));
}

// One sound of a burst: how many copies start together, and how many mixer buffers after the
// burst's first sound they start.
struct Start {
    const char* file;
    int copies;
    int buffersLater;
};

// SDL_mixer starts every sound asked for between two of its buffers on the next buffer's first
// sample, and the game opens it with buffers of 2048 frames (46 ms).
const size_t kMixBuffer = 2048;

// The largest magnitude of the sample-by-sample sum of a burst, as SDL_mixer adds its channels.
int peakOfBurst(const std::map<std::string, Samples>& sounds, const std::vector<Start>& starts)
{
    size_t length = 0;
    for (const Start& s : starts)
        length = std::max(length, s.buffersLater * kMixBuffer + sounds.at(s.file).size());
    std::vector<int> sum(length, 0);
    for (const Start& s : starts) {
        const Samples& samples = sounds.at(s.file);
        const size_t offset = s.buffersLater * kMixBuffer;
        for (size_t i = 0; i < samples.size(); ++i)
            sum[offset + i] += s.copies * samples[i];
    }
    int peak = 0;
    for (int v : sum)
        peak = std::max(peak, std::abs(v));
    return peak;
}

Samples checkSound(const std::string& dir, const SoundBounds& bounds)
{
    const std::string name = bounds.file;
    std::vector<uint8_t> d = readFile(dir + "/snd/" + name);
    check(d.size() >= 12 && std::string(d.begin(), d.begin() + 4) == "RIFF" &&
              std::string(d.begin() + 8, d.begin() + 12) == "WAVE",
          name + ": RIFF/WAVE file");
    if (d.size() < 12)
        return {};
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples;
    for (size_t p = 12; p + 8 <= d.size();) {
        std::string id(d.begin() + long(p), d.begin() + long(p + 4));
        uint32_t len = le32(&d[p + 4]);
        if (p + 8 + len > d.size()) {
            check(false, name + ": chunk " + id + " runs past the end");
            return {};
        }
        if (id == "fmt " && len >= 16) {
            format = le16(&d[p + 8]);
            channels = le16(&d[p + 10]);
            rate = static_cast<int>(le32(&d[p + 12]));
            bits = le16(&d[p + 22]);
        } else if (id == "data") {
            for (uint32_t i = 0; i + 1 < len; i += 2)
                samples.push_back(static_cast<int16_t>(le16(&d[p + 8 + i])));
        }
        p += 8 + len + (len & 1);
    }
    check(format == 1, name + ": PCM");
    check(rate == 44100, name + ": 44100 Hz");
    check(bits == 16, name + ": 16-bit");
    check(channels == 1, name + ": mono");
    if (samples.empty() || channels != 1) {
        check(false, name + ": has samples");
        return {};
    }
    // An offset wastes headroom and clicks when the sound starts or is halted.
    double sum = 0.0;
    for (int16_t s : samples)
        sum += s;
    check(std::abs(sum / double(samples.size())) <= 0.002 * kFullScale,
          name + ": mean within 0.2 % of full scale");
    const int quiet = 64; // fades leave no click at either end
    check(std::abs(int(samples.front())) <= quiet, name + ": starts at silence");
    check(std::abs(int(samples.back())) <= quiet, name + ": ends at silence");
    double seconds = double(samples.size()) / channels / 44100.0;
    check(seconds >= bounds.minSeconds && seconds <= bounds.maxSeconds,
          name + ": duration within bounds");
    return samples;
}

// The loudest bursts the game's rules allow, each summed as the mixer adds it. A game frame
// takes 16 ms at the least, so up to three share a mixer buffer; at most 8 sounds play at once.
// The player fires at most every other frame, as the scripted player does, since Space must be
// let go between shots: two shots a buffer. The cannon takes at most one hit a frame. Bunkers and
// the alien take any number of hits in a frame, each with its sound.
struct Burst {
    const char* what;
    std::vector<Start> starts;
};
const Burst kBursts[] = {
    // The first row of sixteen rain bombs meets an untouched bunker in one frame: six blocks of
    // its top row and the two raised blocks under them.
    {"rain: eight bunker blocks in one frame", {{"hit1.wav", 8, 0}}},
    {"rain on a bunker as the player fires", {{"hit1.wav", 6, 0}, {"shoot.wav", 2, 0}}},
    // The tenth hit that starts the rain raises the shield for 1.5 s; the rain lands 0.8 s in.
    {"rain on a bunker as shots glance off the shield",
     {{"hit1.wav", 4, 0}, {"shoot.wav", 2, 0}, {"hit2.wav", 2, 0}}},
    // Sixteen bombs 2 units apart come down on the 16 units of the cannon: one hit a frame.
    {"rain on the cannon", {{"ouch.wav", 3, 0}, {"ouch.wav", 3, 1}, {"ouch.wav", 2, 2}}},
    {"rain on the cannon as it fires",
     {{"ouch.wav", 3, 0}, {"ouch.wav", 3, 1}, {"shoot.wav", 2, 1}}},
    // The line reaches the bunkers 33 frames after its hum starts, the cannon 5 frames later.
    {"the sweep line takes a block of each bunker, then hits the cannon",
     {{"l2.wav", 1, 0}, {"hit1.wav", 4, 11}, {"shoot.wav", 2, 11}, {"ouch.wav", 1, 13}}},
    // Shots fired every other frame at the shielded alien: each pings for 0.4 s.
    {"shots glance off the shield",
     {{"hit2.wav", 2, 0}, {"hit2.wav", 2, 1}, {"hit2.wav", 2, 2}, {"hit2.wav", 2, 3}}},
    {"shots glance off the shield as the player fires",
     {{"hit2.wav", 2, 0}, {"hit2.wav", 2, 1}, {"hit2.wav", 2, 2}, {"shoot.wav", 2, 2}}},
    // A march or grow step brings the alien over shots in flight, the tenth hit among them.
    {"shots hit the alien in one frame, the tenth among them",
     {{"hit1.wav", 3, 0}, {"bang.wav", 1, 0}, {"hit2.wav", 2, 0}, {"shoot.wav", 2, 0}}},
    // The grow and the beams start on the frames after the tenth hit.
    {"the alien grows over the tenth hit's blast",
     {{"bang.wav", 1, 0},
      {"grow.wav", 1, 0},
      {"hit1.wav", 2, 0},
      {"hit2.wav", 2, 0},
      {"shoot.wav", 2, 0}}},
    {"the beams appear over the tenth hit's blast",
     {{"bang.wav", 1, 0},
      {"l1.wav", 1, 0},
      {"hit1.wav", 2, 0},
      {"hit2.wav", 2, 0},
      {"shoot.wav", 2, 0}}},
    // A march step drops a bomb while shots hit the alien, a bunker or the cannon is hit.
    {"a step drops a bomb as shots hit",
     {{"move1.wav", 1, 0},
      {"shoot2.wav", 1, 0},
      {"hit1.wav", 3, 0},
      {"shoot.wav", 2, 0},
      {"ouch.wav", 1, 0}}},
    {"the other step drops a bomb as shots hit",
     {{"move2.wav", 1, 0},
      {"shoot2.wav", 1, 0},
      {"hit1.wav", 3, 0},
      {"shoot.wav", 2, 0},
      {"ouch.wav", 1, 0}}},
    // Six satellites each drop a bomb with a chance of 1 in 100 a frame.
    {"satellites drop bombs together as shots hit them",
     {{"shoot2.wav", 3, 0}, {"hit1.wav", 3, 0}, {"shoot.wav", 2, 0}}},
    // The alien comes down in the frame its hit points run out: the game-over sound twice.
    {"the game ends twice in one frame as shots hit",
     {{"die.wav", 2, 0}, {"hit1.wav", 3, 0}, {"bang.wav", 1, 0}, {"shoot.wav", 2, 0}}},
};

// SDL_mixer adds its channels and clips the sum at full scale.
void checkMix(const std::map<std::string, Samples>& sounds)
{
    for (const auto& s : sounds)
        std::printf("%-12s peak %6.1f dBFS, loudest 50 ms %6.1f dBFS RMS\n", s.first.c_str(),
                    decibels(peakOf(s.second) / kFullScale), decibels(loudnessOf(s.second)));
    for (const Burst& burst : kBursts) {
        int channels = 0;
        for (const Start& s : burst.starts)
            channels += s.copies;
        check(channels <= 8, std::string(burst.what) + ": fits the mixer's 8 channels");
        const int peak = peakOfBurst(sounds, burst.starts);
        std::printf("%-68s peak %6.1f dBFS\n", burst.what, decibels(peak / kFullScale));
        check(peak < kFullScale, std::string(burst.what) + ": stays below full scale");
    }

    for (auto a = sounds.begin(); a != sounds.end(); ++a)
        for (auto b = a; b != sounds.end(); ++b)
            check(peakOfBurst(sounds, {{a->first.c_str(), 1, 0}, {b->first.c_str(), 1, 0}}) <
                      kFullScale,
                  a->first + " and " + b->first + " together stay below full scale");

    // Balanced around the player's shot: none louder by more than 2 dB, which would drown it,
    // and none more than 7 dB under, which would be lost under the shots in a busy fight.
    const double shot = decibels(loudnessOf(sounds.at("shoot.wav")));
    for (const auto& s : sounds) {
        const double level = decibels(loudnessOf(s.second)) - shot;
        check(level <= 2.0 && level >= -7.0,
              s.first + ": from 7 dB under to 2 dB over the shot's loudness");
    }

    // The sweep's hum is halted when the line is gone, 0.72 s after it starts at the fastest
    // frame rate: it must carry the sweep until shortly before and be silent from 0.7 s.
    const Samples& sweep = sounds.at("l2.wav");
    const size_t silentFrom = size_t(0.7 * kSampleRate);
    int tail = 0;
    for (size_t i = silentFrom; i < sweep.size(); ++i)
        tail = std::max(tail, std::abs(int(sweep[i])));
    check(decibels(tail / kFullScale) < -40.0, "l2.wav: below -40 dBFS from 0.7 s on");
    const double hum = loudnessOf(sweep);
    const size_t window = kSampleRate / 20;
    for (size_t start = window; start + window <= size_t(0.55 * kSampleRate); start += window)
        check(rmsOf(sweep, start, start + window) > hum / 2,
              "l2.wav: carries the sweep at " + std::to_string(start * 1000 / kSampleRate) + " ms");
}

// The music: what the player needs of the files (src/audio/Music.cpp) and what the score
// promises (tools/artgen/Music.cpp).
const char* const kFightLayers[] = {"fight1.ogg", "fight2.ogg", "fight3.ogg"};
const char* const kCues[] = {"won.ogg", "landed.ogg"};
const long kBarFrames = 70560;
const long kLoopBars = 16;
// The page may grow by this much for all the music together.
const long kMusicBytesAllowed = 600 * 1024;
// An upper layer is this quiet in the last 2 ms before every bar line, where the game brings it
// in: the end of a release, not a note cut off.
const double kQuietBeforeBarLine = 0.004;
// The march's two notes (A2 and E2) stand clear of the music by at least this much.
const double kMarchClearanceDb = 22.0;

// Interleaved stereo samples as the game decodes them, as fractions of full scale.
std::vector<double> decodeOgg(const std::string& path, long& rate, int& channels)
{
    std::vector<double> out;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0)
        return out;
    const vorbis_info* info = ov_info(&file, -1);
    rate = info->rate;
    channels = info->channels;
    char buffer[8192];
    int section = 0;
    long got;
    while ((got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) {
        for (long i = 0; i + 1 < got; i += 2)
            out.push_back(
                int16_t(uint16_t(uint8_t(buffer[i])) | uint16_t(uint8_t(buffer[i + 1]) << 8)) /
                32768.0);
    }
    ov_clear(&file);
    return out;
}

// Power of one frequency over the whole of a mono signal (Goertzel).
double powerAt(const std::vector<double>& mono, double hertz, long rate)
{
    const double w = 2.0 * 3.14159265358979323846 * hertz / rate;
    const double k = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (double x : mono) {
        const double s0 = x + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return (s1 * s1 + s2 * s2 - k * s1 * s2) / double(mono.size());
}

double largestStep(const std::vector<double>& samples, size_t from, size_t to)
{
    double step = 0.0;
    for (size_t i = from + 2; i < to; ++i)
        step = std::max(step, std::fabs(samples[i] - samples[i - 2]));
    return step;
}

void checkMusic(const std::string& dir)
{
    long bytes = 0;
    std::vector<std::vector<double>> layers;
    for (const char* name : kFightLayers) {
        const std::string path = dir + "/music/" + name;
        bytes += long(readFile(path).size());
        long rate = 0;
        int channels = 0;
        std::vector<double> samples = decodeOgg(path, rate, channels);
        check(!samples.empty(), std::string(name) + " decodes");
        if (samples.empty())
            return;
        check(rate == kSampleRate && channels == 2, std::string(name) + " is 44100 Hz stereo");
        check(long(samples.size()) == 2 * kBarFrames * kLoopBars,
              std::string(name) + " is sixteen bars long");
        layers.push_back(samples);
    }
    for (const char* name : kCues) {
        const std::string path = dir + "/music/" + name;
        bytes += long(readFile(path).size());
        long rate = 0;
        int channels = 0;
        const std::vector<double> samples = decodeOgg(path, rate, channels);
        check(rate == kSampleRate && channels == 2, std::string(name) + " is 44100 Hz stereo");
        check(samples.size() > 2 * size_t(kSampleRate) && samples.size() < 8 * size_t(kSampleRate),
              std::string(name) + " is a cue of one to four seconds");
        check(!samples.empty() && std::fabs(samples.back()) < 0.001,
              std::string(name) + " ends in silence");
    }
    check(bytes <= kMusicBytesAllowed,
          "the music takes " + std::to_string(bytes) + " bytes, more than the page may grow by");
    if (layers.size() != 3 || layers[1].size() != layers[0].size() ||
        layers[2].size() != layers[0].size())
        return;

    // The upper layers come in at bar lines, where none of their notes sounds.
    const size_t quietFrames = kSampleRate / 500;
    for (size_t layer = 1; layer < layers.size(); ++layer) {
        for (long bar = 0; bar < kLoopBars; ++bar) {
            const size_t line = size_t(bar == 0 ? kLoopBars : bar) * kBarFrames;
            double peak = 0.0;
            for (size_t f = line - quietFrames; f < line; ++f)
                for (int c = 0; c < 2; ++c)
                    peak = std::max(peak, std::fabs(layers[layer][2 * f + c]));
            check(peak < kQuietBeforeBarLine,
                  std::string(kFightLayers[layer]) + " sounds before the line of bar " +
                      std::to_string(bar + 1) + ": " + std::to_string(peak));
        }
    }

    // The loop's seam is no larger a step than the music takes within itself, in every mix
    // the game plays: the last frames run on into the first.
    std::vector<double> mix(layers[0].size(), 0.0);
    for (size_t heard = 0; heard < layers.size(); ++heard) {
        for (size_t i = 0; i < mix.size(); ++i)
            mix[i] += layers[heard][i];
        const size_t n = mix.size();
        const size_t seamFrames = 64;
        std::vector<double> seam(mix.end() - 2 * seamFrames, mix.end());
        seam.insert(seam.end(), mix.begin(), mix.begin() + 2 * seamFrames);
        const double within = largestStep(mix, 0, n);
        const double across = largestStep(seam, 0, seam.size());
        check(across <= within, "the loop of " + std::to_string(heard + 1) +
                                    " layers jumps at its seam: " + std::to_string(across) +
                                    " against " + std::to_string(within) + " within");
        // No gap either: the last and the first 20 ms are both sound.
        const size_t edge = kSampleRate / 50;
        double endEnergy = 0.0, startEnergy = 0.0;
        for (size_t i = 0; i < 2 * edge; ++i) {
            endEnergy += mix[n - 1 - i] * mix[n - 1 - i];
            startEnergy += mix[i] * mix[i];
        }
        check(endEnergy > 0.0 && startEnergy > 0.0 && startEnergy / endEnergy < 100.0 &&
                  endEnergy / startEnergy < 100.0,
              "the loop of " + std::to_string(heard + 1) + " layers has a gap at its seam");
    }

    // The march's notes are clear: the music's own lowest note, A3, is far louder than
    // anything at A2 or E2.
    std::vector<double> mono(mix.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = mix[2 * i] + mix[2 * i + 1];
    const double own = powerAt(mono, 220.0, kSampleRate);
    for (double march : {82.41, 110.0}) {
        const double below =
            decibels(std::sqrt(own / std::max(powerAt(mono, march, kSampleRate), 1e-30)));
        check(below >= kMarchClearanceDb, "the music sounds at the march's " +
                                              std::to_string(march) + " Hz, only " +
                                              std::to_string(below) + " dB under its A3");
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::printf("usage: artgen_check <data dir>\n");
        return 2;
    }
    const std::string dir = argv[1];
    checkSprites(dir);
    checkFont(dir);
    checkTitle(dir);
    std::map<std::string, Samples> sounds;
    for (const SoundBounds& s : kSounds)
        sounds[s.file] = checkSound(dir, s);
    bool allRead = true;
    for (const auto& s : sounds)
        allRead = allRead && !s.second.empty();
    if (allRead)
        checkMix(sounds);
    checkMusic(dir);
    if (failures)
        std::printf("%d check(s) failed\n", failures);
    else
        std::printf("all data checks passed\n");
    return failures ? 1 : 0;
}

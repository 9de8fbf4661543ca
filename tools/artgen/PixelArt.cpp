// Parsing of palette-indexed text grids into images.
#include "PixelArt.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Treats the closing null like one more newline, so a last row without a line break is kept. Each
// line is trimmed of spaces at both ends, and a line of nothing but spaces adds no row. Spaces
// inside a row stay, because parseFrames relies on them as the gaps between frames.
std::vector<std::string> rowsOf(const char* text)
{
    std::vector<std::string> rows;
    std::string line;
    for (const char* p = text;; ++p) {
        if (*p == '\n' || *p == '\0') {
            size_t start = line.find_first_not_of(' ');
            if (start != std::string::npos) {
                size_t end = line.find_last_not_of(' ');
                rows.push_back(line.substr(start, end - start + 1));
            }
            line.clear();
            if (*p == '\0')
                break;
        } else {
            line += *p;
        }
    }
    return rows;
}

// Since this does not return, lookup can end in a call to it without giving back a colour.
[[noreturn]] void fail(const char* what, const std::string& row)
{
    std::fprintf(stderr, "artgen: %s in art row \"%s\"\n", what, row.c_str());
    std::exit(1);
}

Rgba lookup(char key, const Palette& palette, const std::string& row)
{
    if (key == '.')
        return {};
    for (const PaletteEntry& e : palette)
        if (e.key == key)
            return e.colour;
    fail("colour key not in palette", row);
}

Image fromRows(const std::vector<std::string>& rows, const Palette& palette)
{
    // The width comes from the first row, so an empty grid has to leave before that row is read.
    if (rows.empty())
        return {};
    Image img(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y) {
        if (rows[y].size() != rows[0].size())
            fail("ragged grid", rows[y]);
        for (size_t x = 0; x < rows[y].size(); ++x)
            img.set(static_cast<int>(x), static_cast<int>(y), lookup(rows[y][x], palette, rows[y]));
    }
    return img;
}

} // namespace

Image parseGrid(const char* text, const Palette& palette)
{
    return fromRows(rowsOf(text), palette);
}

Image parseMirroredGrid(const char* text, const Palette& palette)
{
    std::vector<std::string> rows = rowsOf(text);
    // "abc" becomes "abccba": the middle column is doubled and the width is even. The reversed
    // copy is complete before the append changes the row.
    for (std::string& r : rows)
        r += std::string(r.rbegin(), r.rend());
    return fromRows(rows, palette);
}

std::vector<Image> parseFrames(const char* text, int frameWidth, const Palette& palette)
{
    std::vector<std::string> rows = rowsOf(text);
    std::vector<Image> frames;
    if (rows.empty())
        return frames;
    // The last frame has no gap after it, so one is added before dividing: frames 8 wide in a row
    // of 17 give (17 + 1) / 9 = 2, starting at columns 0 and 9.
    size_t count = (rows[0].size() + 1) / (frameWidth + 1);
    for (size_t f = 0; f < count; ++f) {
        std::vector<std::string> frameRows;
        for (const std::string& r : rows) {
            if (r.size() != rows[0].size())
                fail("ragged frame strip", r);
            frameRows.push_back(r.substr(f * (frameWidth + 1), frameWidth));
        }
        frames.push_back(fromRows(frameRows, palette));
    }
    return frames;
}

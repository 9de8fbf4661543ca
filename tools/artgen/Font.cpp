// Builds glyph pictures from the strips, the font atlas and outlined, shaded banner text.
#include "Font.h"

#include <vector>

#include "PixelArt.h"

namespace {

// Glyph strips are parsed once into a shared table, which glyph() indexes by character code.
// drawText() composes a line at one pixel per glyph pixel, then enlarges it onto the target in two
// passes: rim and shadow first, gradient ink over them. makeFont() enlarges the same glyphs into a
// fixed grid instead, and fills one extra cell with a translucent shade.
const Palette kInk = {{'#', {255, 255, 255, 255}}};

const int kFontCell = 16;
const int kFontScale = 2;
const Rgba kFontTop = {255, 255, 255, 255};
const Rgba kFontBottom = {176, 200, 236, 255};
// The cell of code 127, which has no glyph, is a shade: stretched over the screen, it dims the
// paused game beneath.
const int kShadeCode = 127;
const Rgba kShade = {0, 0, 0, 160};

const std::vector<Image>& glyphTable()
{
    // Filled on the first call and kept for the run. The order of glyphs across the strips decides
    // their codes, entry 0 being code 33.
    static std::vector<Image> table;
    if (table.empty())
        for (int s = 0; s < kGlyphStripCount; ++s)
            for (Image& g : parseFrames(kGlyphStrips[s], kGlyphWidth, kInk))
                table.push_back(g);
    return table;
}

} // namespace

Image glyph(char c)
{
    const std::vector<Image>& table = glyphTable();
    // 'A' (65) gives entry 32; space gives -1 and so falls to the blank picture.
    int index = static_cast<unsigned char>(c) - 33;
    if (index < 0 || index >= static_cast<int>(table.size()))
        return Image(kGlyphWidth, kGlyphHeight);
    return table[index];
}

int textWidth(const std::string& text, int scale)
{
    // The gap after the last character is left off: two characters at scale 2 span (2 * 6 - 1) * 2
    // = 22 texels. Without its own case, empty text would come out as -scale.
    return text.empty() ? 0 : (static_cast<int>(text.size()) * kGlyphAdvance - 1) * scale;
}

void drawText(Image& dst, const std::string& text, int centreX, int top, const TextStyle& style)
{
    Image ink(static_cast<int>(text.size()) * kGlyphAdvance, kGlyphHeight);
    for (size_t i = 0; i < text.size(); ++i)
        ink.blitScaled(glyph(text[i]), static_cast<int>(i) * kGlyphAdvance, 0, 1, 1);

    const int s = style.scale;
    const int left = centreX - textWidth(text, s) / 2;
    if (style.outline.a != 0 || style.shadow.a != 0) {
        Image rim = outlined(ink, {255, 255, 255, 255});
        for (int y = 0; y < rim.height(); ++y)
            for (int x = 0; x < rim.width(); ++x) {
                if (rim.get(x, y).a == 0)
                    continue;
                for (int v = 0; v < s; ++v)
                    for (int u = 0; u < s; ++u) {
                        // The rim canvas has one more pixel on each side than the ink, hence the -
                        // 1. With a positive offset the shadow lands on texels this scan reaches
                        // later, so the outline overwrites it where they overlap.
                        int px = left + (x - 1) * s + u, py = top + (y - 1) * s + v;
                        if (style.shadow.a != 0)
                            dst.blend(px + style.shadowOffset, py + style.shadowOffset,
                                      style.shadow);
                        if (style.outline.a != 0)
                            dst.set(px, py, style.outline);
                    }
            }
    }
    const int capHeight = 7 * s;
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x) {
            if (ink.get(x, y).a == 0)
                continue;
            bool topEdge = ink.get(x, y - 1).a == 0;
            for (int v = 0; v < s; ++v)
                for (int u = 0; u < s; ++u) {
                    int row = y * s + v;
                    // Rows below the cap height keep the bottom colour: at scale 2, rows 14 and 15
                    // both mix at 14 of 14.
                    Rgba c =
                        mix(style.top, style.bottom, row < capHeight ? row : capHeight, capHeight);
                    // The highlight takes a third of the pixel's rows, rounded up: one row at
                    // scale 3, two at scale 4.
                    if (topEdge && v < (s + 2) / 3 && style.highlight.a != 0)
                        c = style.highlight;
                    dst.set(left + x * s + u, top + row, c);
                }
        }
}

Image makeFont()
{
    Image font(16 * kFontCell, 8 * kFontCell);
    const int inset = (kFontCell - kGlyphWidth * kFontScale) / 2;
    for (int code = 33; code < 127; ++code) {
        int cell = code - 32;
        // Code 65 is cell 33, in column 1 of row 2, so its corner is at (16, 32).
        int cx = (cell % 16) * kFontCell, cy = (cell / 16) * kFontCell;
        Image g = glyph(static_cast<char>(code));
        for (int y = 0; y < g.height(); ++y)
            for (int x = 0; x < g.width(); ++x) {
                if (g.get(x, y).a == 0)
                    continue;
                Rgba c = mix(kFontTop, kFontBottom, y, kGlyphHeight - 1);
                font.fillRect(cx + inset + x * kFontScale, cy + y * kFontScale, kFontScale,
                              kFontScale, c);
            }
    }
    const int shadeCell = kShadeCode - 32;
    font.fillRect((shadeCell % 16) * kFontCell, (shadeCell / 16) * kFontCell, kFontCell, kFontCell,
                  kShade);
    return font;
}

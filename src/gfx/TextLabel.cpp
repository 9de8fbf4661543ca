// Formatting a label's text and laying out one font-cell quad per character.
#include "gfx/TextLabel.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gfx/Quad.h"

namespace {

const int kTextBufferSize = 256;
const char kFontImage[] = "font.png";
// The font image is a 16 x 8 grid of cells; cell 0 holds the space, code 32.
const int kFontColumns = 16;
const int kFirstCharacter = 32;
const float kCellWidth = 0.0625f;
const float kCellHeight = 0.125f;
// Start offset per character and advance, in glyph widths.
const float kStartPerCharacter = -0.4f;
const float kAdvance = 0.8f;

} // namespace

TextLabel::TextLabel(float x, float y, float glyphWidth, float glyphHeight, const char* format, ...)
{
    char text[kTextBufferSize];
    text[0] = '\0';
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    count = int32_t(std::strlen(text));
    glyphs = new Quad*[size_t(count)];

    float cx = x + float(count) * kStartPerCharacter * glyphWidth;
    const float advance = kAdvance * glyphWidth;
    for (int32_t i = 0; i < count; ++i) {
        Quad* glyph = new Quad(cx, y, glyphWidth, glyphHeight, kFontImage);
        // Signed char and truncating division: codes above 127 give negative cells.
        const int cell = int(static_cast<signed char>(text[i])) - kFirstCharacter;
        const int column = cell % kFontColumns;
        const int row = cell / kFontColumns;
        glyph->setTexRect(float(column) * kCellWidth, float(row) * kCellHeight,
                          float(column + 1) * kCellWidth, float(row + 1) * kCellHeight);
        glyphs[i] = glyph;
        cx = std::trunc(cx + advance);
    }
}

TextLabel::~TextLabel()
{
    for (int32_t i = 0; i < count; ++i) {
        delete glyphs[i];
    }
    delete[] glyphs;
}

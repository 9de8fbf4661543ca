// The bitmap font: its glyph shapes, the font atlas and styled text for banners.
#pragma once

#include <string>

#include "Image.h"

const int kGlyphWidth = 5;
const int kGlyphHeight = 8;
const int kGlyphAdvance = 6;

extern const char* const kGlyphStrips[];
extern const int kGlyphStripCount;

// Ink of one character as a white kGlyphWidth x kGlyphHeight picture; blank for space and
// for codes without a glyph.
Image glyph(char c);

struct TextStyle {
    int scale = 1;        // texels per glyph pixel
    Rgba top, bottom;     // ink gradient over the cap height
    Rgba outline;         // one glyph pixel wide; alpha 0 for none
    Rgba shadow;          // outline-shaped shadow; alpha 0 for none
    int shadowOffset = 0; // in texels, down and right
    Rgba highlight;       // top edge of every stroke; alpha 0 for none
};

int textWidth(const std::string& text, int scale);
// Draws one line centred on centreX with its cap line (not its outline) at `top`.
void drawText(Image& dst, const std::string& text, int centreX, int top, const TextStyle& style);

// 256 x 128: a 16 x 8 grid of 16 x 16 cells, code c in cell c - 32, glyphs at twice their size.
Image makeFont();

// A line of printf-formatted text drawn as one font-cell quad per character.
#pragma once

#include <cstdint>

class Quad;

// Immutable after construction; to show other text, build a new label.
class TextLabel {
public:
    // (x, y) is the reference point: the line starts 0.4 glyph widths per character left of it.
    TextLabel(float x, float y, float glyphWidth, float glyphHeight, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    ~TextLabel();
    TextLabel(const TextLabel&) = delete;
    TextLabel& operator=(const TextLabel&) = delete;

    // Owned; the owning scene pushes glyphs[0..count-1] onto the render queue itself.
    Quad** glyphs;
    int32_t count;
};

// Text labels: glyph positions, font cells, and the limits of the formatted text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/Quad.h"
#include "gfx/TextLabel.h"

namespace {

// The list of centres also gives the number of glyphs expected, one for each character of the
// formatted text.
struct LayoutCase {
    float x;
    float y;
    float glyphSize;
    int score;
    std::vector<float> centres;
};

TEST(TextLabelTest, FirstGlyphStartsLeftOfTheReferenceAndTheRestSitOnWholeUnits)
{
    // The first centre is x - 0.4 * length * size: "Score: 0" has 8 characters, so 50 - 25.6 =
    // 24.4. The later ones fit adding 0.75 * size and a half, then cutting to a whole number: 24.4
    // + 6.5 gives 30, and 99.6 + 12.5 gives 112. For -28.8 the sum -22.3 is cut to -22, and -22 +
    // 6.5 = -15.5 to -15.
    const LayoutCase cases[] = {
        {50, 20, 8, 0, {24.4f, 30, 36, 42, 48, 54, 60, 66}},
        {170, 120, 16, 1234, {99.6f, 112, 124, 136, 148, 160, 172, 184, 196, 208, 220}},
        // Left of 0, truncation towards zero makes steps of 7.
        {0, 5, 8, -7, {-28.8f, -22, -15, -8, -1, 5, 11, 17, 23}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "score " << c.score);
        TextLabel label(c.x, c.y, c.glyphSize, c.glyphSize, "Score: %d", c.score);

        // Stops the test on a wrong count, before the loop could read past the end of the centres.
        ASSERT_EQ(label.count, int32_t(c.centres.size()));
        for (int32_t i = 0; i < label.count; ++i) {
            const Quad& glyph = *label.glyphs[i];
            EXPECT_FLOAT_EQ(glyph.x, c.centres[size_t(i)]) << "glyph " << i;
            EXPECT_EQ(glyph.y, c.y);
            EXPECT_EQ(glyph.width, c.glyphSize);
            EXPECT_EQ(glyph.height, c.glyphSize);
            EXPECT_EQ(glyph.texture, -1);
            EXPECT_STREQ(glyph.textureName, "font.png");
        }
    }
}

struct CellCase {
    const char* text;
    float left;
    float top;
    float right;
    float bottom;
};

TEST(TextLabelTest, EachCharacterShowsItsFontCell)
{
    // The font grid has 16 columns and 8 rows, so a cell is 0.0625 x 0.125. Column and row are the
    // remainder and quotient of (code - 32) by 16. Codes below 32 give negative cells, which are
    // kept as they are, whereas Sprite::setFrame clamps.
    const CellCase cases[] = {
        {" ", 0, 0, 0.0625f, 0.125f},              // space is cell 0
        {"S", 0.1875f, 0.375f, 0.25f, 0.5f},       // 83 - 32 = 51: column 3, row 3
        {"~", 0.875f, 0.625f, 0.9375f, 0.75f},     // 94: column 14, row 5
        {"\x7f", 0.9375f, 0.625f, 1.0f, 0.75f},    // 95: the last cell in use
        {"\xc8", -0.5f, -0.625f, -0.4375f, -0.5f}, // signed: -56 - 32 = -88, column -8, row -5
        {"\x1f", -0.0625f, 0, 0, 0.125f},          // -1: column -1, row 0 (truncation)
    };
    for (const CellCase& c : cases) {
        // The cast prints the byte as 200 where a signed char would print -56.
        SCOPED_TRACE(::testing::Message() << "code " << int(static_cast<unsigned char>(c.text[0])));
        TextLabel label(0, 0, 8, 8, "%s", c.text);
        ASSERT_EQ(label.count, 1);
        const Quad& glyph = *label.glyphs[0];
        EXPECT_EQ(glyph.texLeft, c.left);
        EXPECT_EQ(glyph.texTop, c.top);
        EXPECT_EQ(glyph.texRight, c.right);
        EXPECT_EQ(glyph.texBottom, c.bottom);
    }
}

TEST(TextLabelTest, EmptyTextHasNoGlyphsAndLongTextIsCutTo255)
{
    TextLabel empty(100, 100, 8, 8, "%s", "");
    EXPECT_EQ(empty.count, 0);

    const std::string longText(300, 'x');
    // The start is computed from the 255 characters that are kept. With all 300 it would be 1100 -
    // 960 = 140.
    TextLabel cut(1100, 100, 8, 8, "%s", longText.c_str());
    ASSERT_EQ(cut.count, 255);
    // 1100 - 0.4 * 255 * 8 = 284, then steps of 6.
    EXPECT_FLOAT_EQ(cut.glyphs[0]->x, 284.0f);
    EXPECT_FLOAT_EQ(cut.glyphs[254]->x, 284.0f + 254 * 6);
}

} // namespace

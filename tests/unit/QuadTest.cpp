// Quads and sprites: the rectangles they start with, cell selection on the atlas grid, submit.
#include <gtest/gtest.h>

#include "gfx/Quad.h"
#include "gfx/RenderQueue.h"

namespace {

struct Rect {
    float left;
    float top;
    float right;
    float bottom;
};

// Compares with plain equality, not a tolerance. That works because the expected fractions in this
// file are all multiples of 1/8, which a float holds exactly.
void expectRect(const Quad& quad, const Rect& expected)
{
    EXPECT_EQ(quad.texLeft, expected.left);
    EXPECT_EQ(quad.texTop, expected.top);
    EXPECT_EQ(quad.texRight, expected.right);
    EXPECT_EQ(quad.texBottom, expected.bottom);
}

TEST(QuadTest, TexturedDrawablesStartUnresolvedOnTheWholeImageOrTheFirstCell)
{
    const char* const name = "sprites.png";
    const Quad quad(10, 20, 8, 4, name);
    EXPECT_EQ(quad.texture, -1);
    // Two const char pointers are compared by address here, so the quad must keep the caller's
    // pointer and the name has to outlive it.
    EXPECT_EQ(quad.textureName, name);
    expectRect(quad, {0, 0, 1, 1});

    // One column and eight rows: the first cell is the full width and 1/8 = 0.125 of the height.
    const Sprite title(160, 200, 128, 32, "title.png", 1, 8);
    EXPECT_EQ(title.texture, -1);
    expectRect(title, {0, 0, 1, 0.125f});

    const Sprite untextured(5, 6, 2, 3);
    // Without a name the texture is 0 rather than -1, so there is nothing left to resolve, and the
    // grid falls back to a single cell.
    EXPECT_EQ(untextured.texture, 0);
    EXPECT_EQ(untextured.textureName, nullptr);
    EXPECT_EQ(untextured.columns, 1);
    EXPECT_EQ(untextured.rows, 1);
    expectRect(untextured, {0, 0, 1, 1});
}

TEST(QuadTest, SetTexRectTakesLeftTopRightBottom)
{
    Sprite title(160, 200, 128, 32, "title.png", 1, 8);
    title.setTexRect(0, 0.5f, 1, 0.625f);
    expectRect(title, {0, 0.5f, 1, 0.625f});
}

struct FrameCase {
    int column;
    int row;
    Rect expected;
};

TEST(QuadTest, SetFrameClampsTheCellIntoTheGrid)
{
    // With 2 columns and 8 rows a cell measures 0.5 x 0.125. Cell (1, 3) starts at 1 * 0.5 and 3 *
    // 0.125 = 0.375 and ends one cell further on, at 1 and 0.5.
    const FrameCase cases[] = {
        {1, 3, {0.5f, 0.375f, 1, 0.5f}},
        {5, 9, {0.5f, 0.875f, 1, 1}},  // beyond the grid: the last column and row
        {-1, 0, {0, 0, 0.5f, 0.125f}}, // negative: the first column
        {0, -4, {0, 0, 0.5f, 0.125f}}, // negative: the first row
        {0, 7, {0, 0.875f, 0.5f, 1}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "setFrame(" << c.column << ", " << c.row << ")");
        Sprite sprite(0, 0, 16, 16, "sprites.png", 2, 8);
        sprite.setFrame(c.column, c.row);
        expectRect(sprite, c.expected);
    }
}

TEST(QuadTest, SubmitPutsTheQuadItselfOnTheQueue)
{
    RenderQueue queue;
    Sprite sprite(0, 0, 16, 16, "sprites.png", 2, 8);
    sprite.submit(queue);
    ASSERT_EQ(queue.count, 1);
    EXPECT_EQ(queue.front(), &sprite);
}

} // namespace

// Bunkers: the arch of blocks, the hit that removes one block, and drawing what is left.
#include "game/Bunker.h"

#include "gfx/RenderQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

const float kBunkerX = 104.0f;
const float kBunkerY = 200.0f;

class BunkerTest : public ::testing::Test {
protected:
    Bunker bunker{kBunkerX, kBunkerY};

    std::vector<int> aliveIndices() const
    {
        std::vector<int> alive;
        for (int i = 0; i < Bunker::kBlockCount; ++i) {
            if (bunker.blocks[i]->alive) {
                alive.push_back(i);
            }
        }
        return alive;
    }

    std::vector<Quad*> drawn()
    {
        RenderQueue queue(8);
        bunker.draw(queue);
        std::vector<Quad*> quads;
        while (!queue.empty()) {
            quads.push_back(queue.front());
            queue.pop();
        }
        return quads;
    }
};

TEST_F(BunkerTest, BlocksFormTheArch)
{
    const struct {
        int index;
        float dx;
        float dy;
    } cases[] = {
        {0, 4, 2},               // row 0 starts at column 1: rounded corner
        {2, 12, 0},              // middle columns sit 2 higher
        {5, 24, 2},   {6, 0, 6}, // row 1, column 0
        {13, 28, 6},  {21, 28, 10}, {26, 16, 12}, {30, 0, 18}, // the left leg
        {32, 24, 18},                                          // the right leg, after the opening
        {37, 28, 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "block " << c.index);
        const BunkerBlock* block = bunker.blocks[c.index];
        EXPECT_FLOAT_EQ(block->x, kBunkerX + c.dx);
        EXPECT_FLOAT_EQ(block->y, kBunkerY + c.dy);
    }
}

TEST_F(BunkerTest, EveryBlockStartsAliveAsAFourUnitCell)
{
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const BunkerBlock* block : bunker.blocks) {
        EXPECT_TRUE(block->alive);
        EXPECT_FLOAT_EQ(block->width, 4.0f);
        EXPECT_FLOAT_EQ(block->height, 4.0f);
        EXPECT_STREQ(block->textureName, "sprites.png");
        EXPECT_EQ(block->texture, -1);
        EXPECT_FLOAT_EQ(block->texLeft, 0.1875f);
        EXPECT_FLOAT_EQ(block->texTop, 0.1875f);
        EXPECT_FLOAT_EQ(block->texRight, 0.25f);
        EXPECT_FLOAT_EQ(block->texBottom, 0.25f);
        left = std::min(left, block->x - 2.0f);
        right = std::max(right, block->x + 2.0f);
        top = std::min(top, block->y - 2.0f);
        bottom = std::max(bottom, block->y + 2.0f);
    }
    EXPECT_FLOAT_EQ(left, kBunkerX - 2.0f);
    EXPECT_FLOAT_EQ(right, kBunkerX + 30.0f);
    EXPECT_FLOAT_EQ(top, kBunkerY - 2.0f);
    EXPECT_FLOAT_EQ(bottom, kBunkerY + 24.0f);
}

// Block 6 covers x - 2 .. x + 2 and y + 4 .. y + 8 around the bunker origin (x, y).
TEST_F(BunkerTest, TouchingEdgesCountAsAHit)
{
    const struct {
        const char* what;
        float x;
        float y;
        float width;
        float height;
        bool hit;
    } cases[] = {
        {"touching the left edge", kBunkerX - 2.5f, kBunkerY + 6.0f, 1.0f, 1.0f, true},
        {"just left of it", kBunkerX - 2.51f, kBunkerY + 6.0f, 1.0f, 1.0f, false},
        {"touching the top of block 6 with its full height", kBunkerX, kBunkerY + 1.0f, 1.0f, 6.0f,
         true},
        {"over the rounded corner", kBunkerX, kBunkerY - 5.0f, 1.0f, 6.0f, false},
        {"touching the top of block 2", kBunkerX + 12.0f, kBunkerY - 5.0f, 1.0f, 6.0f, true},
        {"just above block 2", kBunkerX + 12.0f, kBunkerY - 5.01f, 1.0f, 6.0f, false},
        {"touching the right edge of block 37", kBunkerX + 30.5f, kBunkerY + 22.0f, 1.0f, 6.0f,
         true},
        {"touching the bottom edge of block 37", kBunkerX + 28.0f, kBunkerY + 27.0f, 1.0f, 6.0f,
         true},
        {"just below block 37", kBunkerX + 28.0f, kBunkerY + 27.01f, 1.0f, 6.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bunker fresh(kBunkerX, kBunkerY);
        const Sprite sprite(c.x, c.y, c.width, c.height);
        EXPECT_EQ(fresh.hit(sprite), c.hit);
    }
}

// Of the alive blocks a sprite overlaps, the one with the highest index goes, one per call.
TEST_F(BunkerTest, SeveralOverlappedBlocksLoseTheHighestIndexFirst)
{
    // This sprite covers the left end of rows 1 and 2: blocks 6, 7, 14 and 15.
    const Sprite sprite(kBunkerX + 1.5f, kBunkerY + 8.0f, 8.0f, 7.8f);
    const int expectedOrder[] = {15, 14, 7, 6};
    for (size_t n = 0; n < 4; ++n) {
        SCOPED_TRACE(testing::Message() << "hit " << n + 1);
        ASSERT_TRUE(bunker.hit(sprite));
        EXPECT_FALSE(bunker.blocks[expectedOrder[n]]->alive);
        EXPECT_EQ(aliveIndices().size(), Bunker::kBlockCount - 1 - n);
    }
    EXPECT_FALSE(bunker.hit(sprite));
}

// A player's shot rising through the opening under the arch passes the legs and stops in row 3.
TEST_F(BunkerTest, ShotThroughTheOpeningTakesABlockOfRowThree)
{
    const struct {
        float dx;
        int removed;
    } cases[] = {
        {6.6f, 24},  // just right of the left leg: column 2
        {14.0f, 26}, // between the middle columns: both touched, the right one goes
        {21.4f, 27}, // just left of the right leg: column 5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "shot at x + " << c.dx);
        Bunker fresh(kBunkerX, kBunkerY);
        Sprite shot(kBunkerX + c.dx, kBunkerY + 40.0f, 1.0f, 6.0f);
        bool hit = false;
        while (!hit && shot.y > kBunkerY - 20.0f) {
            shot.y -= 0.25f;
            hit = fresh.hit(shot);
        }
        ASSERT_TRUE(hit);
        EXPECT_FALSE(fresh.blocks[c.removed]->alive);
        for (int i = 30; i < Bunker::kBlockCount; ++i) {
            EXPECT_TRUE(fresh.blocks[i]->alive) << "leg block " << i;
        }
    }
}

TEST_F(BunkerTest, DrawQueuesTheAliveBlocksInIndexOrder)
{
    bunker.blocks[0]->alive = false;
    bunker.blocks[20]->alive = false;

    const std::vector<Quad*> quads = drawn();

    std::vector<Quad*> expected;
    for (int i : aliveIndices()) {
        expected.push_back(bunker.blocks[i]);
    }
    EXPECT_EQ(quads.size(), size_t(Bunker::kBlockCount - 2));
    EXPECT_EQ(quads, expected);
}

TEST_F(BunkerTest, AWornAwayBunkerStopsNothingAndDrawsNothing)
{
    const Sprite everything(kBunkerX + 14.0f, kBunkerY + 11.0f, 40.0f, 40.0f);
    for (int i = 0; i < Bunker::kBlockCount; ++i) {
        ASSERT_TRUE(bunker.hit(everything)) << "hit " << i;
    }

    EXPECT_FALSE(bunker.hit(everything));
    EXPECT_TRUE(aliveIndices().empty());
    EXPECT_TRUE(drawn().empty());
}

} // namespace

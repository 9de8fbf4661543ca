// The shatter effect: how pieces are launched from rand(), how they fall and bounce, and when it
// ends.
#include "game/Shatter.h"

#include "gfx/RenderQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Seeding twice with this value replays the same rand() stream: once for the constructor, once for
// the expected values.
const unsigned kSeed = 777u;
const double kPi = 3.14159265358979323846;

// Drains a queue filled by draw alone, without an update, so the timers stay as the test set them.
// The pointers are the shatter's own pieces and must not outlive it.
std::vector<Quad*> drawnPieces(Shatter& shatter)
{
    RenderQueue queue(4);
    shatter.draw(queue);
    std::vector<Quad*> quads;
    while (!queue.empty()) {
        quads.push_back(queue.front());
        queue.pop();
    }
    return quads;
}

// Each piece draws three values, for its angle, its lifetime and its speed in that order; the
// expected values are worked out in double precision from the same stream.
TEST(ShatterTest, PiecesAreLaunchedFromThreeRandValuesEach)
{
    const struct {
        float speed;
        float direction;
        float spread;
        int lifeMs;
        int count;
    } cases[] = {
        {7.0f, 0.0f, 360.0f, 1000, 12},
        {7.0f, 10.0f, 50.0f, 3000, 12},
        {3.0f, 180.0f, 90.0f, 125, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << ", spread " << c.spread
                                        << ", life " << c.lifeMs);
        std::srand(kSeed);
        Shatter shatter(100.0f, 80.0f, c.speed, c.direction, c.spread, c.lifeMs, c.count);
        // Taken straight after construction, this value shows where the constructor left the
        // stream; the replay below must arrive at the same one.
        const int afterShatter = std::rand();

        std::srand(kSeed);
        ASSERT_EQ(shatter.count, c.count);
        for (int i = 0; i < c.count; ++i) {
            SCOPED_TRACE(testing::Message() << "piece " << i);
            // Separate statements fix the order of the three draws, which a single expression
            // would leave to the compiler.
            const int r1 = std::rand();
            const int r2 = std::rand();
            const int r3 = std::rand();
            // The spread is centred on the direction: direction 10 and spread 50 run from -15
            // degrees at remainder 0 to 34.95 at 999. As vx is the sine and vy the cosine, 0
            // degrees points straight down and 90 to the right.
            const double degrees = c.direction - c.spread / 2.0 + (r1 % 1000) * c.spread / 1000.0;
            // The factor runs from 0.4 to 0.9994, so a speed of 7 gives pieces between 2.8 and
            // just under 7.
            const double speed = c.speed * (0.4 + (r3 % 1000) * 0.0006);
            // The halving is an integer division and the 0.8 share is cut to whole milliseconds. A
            // life of 1000 gives remainder - 500 + 800, so 300 to 1299.
            const double timer = r2 % c.lifeMs - c.lifeMs / 2 + std::trunc(c.lifeMs * 0.8);
            const ShatterPiece* piece = shatter.pieces[i];

            EXPECT_NEAR(piece->vx, std::sin(degrees * kPi / 180.0) * speed, 1e-4);
            EXPECT_NEAR(piece->vy, std::cos(degrees * kPi / 180.0) * speed, 1e-4);
            EXPECT_FLOAT_EQ(piece->timer, float(timer));
            EXPECT_GE(piece->timer, float(c.lifeMs * 3 / 10));
            EXPECT_LT(piece->timer, float(c.lifeMs * 13 / 10));
            EXPECT_FLOAT_EQ(piece->x, 100.0f);
            EXPECT_FLOAT_EQ(piece->y, 80.0f);
        }
        EXPECT_EQ(afterShatter, std::rand()) << "three values per piece, no more";
    }
}

TEST(ShatterTest, PiecesAreTwoUnitCellsOfTheAtlas)
{
    Shatter shatter(10.0f, 20.0f, 7.0f, 0.0f, 360.0f, 1000, 3);
    for (int i = 0; i < shatter.count; ++i) {
        const ShatterPiece* piece = shatter.pieces[i];
        EXPECT_FLOAT_EQ(piece->width, 2.0f);
        EXPECT_FLOAT_EQ(piece->height, 2.0f);
        EXPECT_STREQ(piece->textureName, "sprites.png");
        EXPECT_EQ(piece->columns, 16);
        EXPECT_EQ(piece->rows, 16);
        // In a grid of 16 by 16 these edges are column 3 (3/16 to 4/16) and row 2 (2/16 to 3/16).
        EXPECT_FLOAT_EQ(piece->texLeft, 0.1875f);
        EXPECT_FLOAT_EQ(piece->texTop, 0.125f);
        EXPECT_FLOAT_EQ(piece->texRight, 0.25f);
        EXPECT_FLOAT_EQ(piece->texBottom, 0.1875f);
    }
    EXPECT_FALSE(shatter.finished);
}

// One piece at a chosen place and speed: gravity first, then the move with the new speed;
// a piece below the floor before the move is put back on it with its fall reversed and cut.
TEST(ShatterTest, PiecesFallAndBounceOnTheBottomEdge)
{
    // Gravity adds 0.01 to vy per millisecond, and a piece moves 0.02 units per millisecond for
    // each unit of speed, so 16 ms give 0.16 and a factor of 0.32. In the bounce case 3 * -0.35 =
    // -1.05, gravity makes it -0.89, and y ends at 240 - 0.2848. The test for the floor is strict:
    // exactly 240 does not bounce.
    const struct {
        const char* what;
        float y;
        float vx;
        float vy;
        Uint32 elapsedMs;
        float yAfter;
        float vyAfter;
        float xAfter;
    } cases[] = {
        {"at rest, 50 ms of gravity", 100.0f, 0.0f, 0.0f, 50, 100.5f, 0.5f, 50.0f},
        {"sideways", 100.0f, 4.0f, 0.0f, 16, 100.0f + 0.16f * 0.32f, 0.16f, 51.28f},
        {"on the floor: no bounce", 240.0f, 0.0f, 3.0f, 16, 240.0f + 3.16f * 0.32f, 3.16f, 50.0f},
        {"below the floor: bounce", 241.0f, 0.0f, 3.0f, 16, 240.0f + (-1.05f + 0.16f) * 0.32f,
         -1.05f + 0.16f, 50.0f},
        {"no time passes", 245.0f, 0.0f, 2.0f, 0, 240.0f, -0.7f, 50.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Shatter shatter(50.0f, c.y, 1.0f, 0.0f, 0.0f, 1000, 1);
        ShatterPiece* piece = shatter.pieces[0];
        // Overwriting the launch velocity removes the random speed, so no seed is needed here.
        piece->vx = c.vx;
        piece->vy = c.vy;

        shatter.update(c.elapsedMs);

        EXPECT_FLOAT_EQ(piece->vy, c.vyAfter);
        EXPECT_FLOAT_EQ(piece->y, c.yAfter);
        EXPECT_FLOAT_EQ(piece->x, c.xAfter);
    }
}

TEST(ShatterTest, APieceFallingPastTheFloorIsDrawnThereForOneFrame)
{
    Shatter shatter(50.0f, 239.0f, 1.0f, 0.0f, 0.0f, 1000, 1);
    ShatterPiece* piece = shatter.pieces[0];
    piece->vy = 10.0f;

    // The piece starts above the floor, so nothing stops this move: vy becomes 10.16 and y 239 +
    // 3.2512 = 242.2512. Only the next update sees it below 240 and bounces it.
    shatter.update(16);
    EXPECT_GT(piece->y, 240.0f);
    const float fallSpeed = piece->vy;

    shatter.update(16);
    EXPECT_FLOAT_EQ(piece->vy, fallSpeed * -0.35f + 0.16f);
    EXPECT_FLOAT_EQ(piece->y, 240.0f + piece->vy * 0.32f);

    // Each bounce keeps 0.35 of the speed, so the hops die out quickly; 200 frames are 3.2
    // seconds, enough to leave only a jitter around the floor.
    for (int i = 0; i < 200; ++i) {
        shatter.update(16);
    }
    EXPECT_NEAR(piece->y, 240.0f, 0.5f);
}

TEST(ShatterTest, TimersCountDownToTheirLastNegativeRemainder)
{
    Shatter shatter(50.0f, 50.0f, 1.0f, 0.0f, 0.0f, 1000, 3);
    shatter.pieces[0]->timer = 5.0f;
    shatter.pieces[1]->timer = 16.0f;
    shatter.pieces[2]->timer = 500.0f;

    // One step covers the three outcomes: 5 - 16 passes zero and stays negative, 16 - 16 lands on
    // zero, and 500 - 16 stays positive. Zero already counts as spent, so only the last piece is
    // drawn.
    shatter.update(16);
    EXPECT_FLOAT_EQ(shatter.pieces[0]->timer, -11.0f);
    EXPECT_FLOAT_EQ(shatter.pieces[1]->timer, 0.0f);
    EXPECT_FLOAT_EQ(shatter.pieces[2]->timer, 484.0f);
    EXPECT_EQ(drawnPieces(shatter), std::vector<Quad*>{shatter.pieces[2]});

    // Spent timers must stay put from here on. If they kept falling, their growing negative
    // remainders would pull down the sum that decides when the effect ends.
    shatter.update(16);
    EXPECT_FLOAT_EQ(shatter.pieces[0]->timer, -11.0f);
    EXPECT_FLOAT_EQ(shatter.pieces[1]->timer, 0.0f);
    EXPECT_FLOAT_EQ(shatter.pieces[2]->timer, 468.0f);
}

TEST(ShatterTest, DrawQueuesTheLivePiecesInIndexOrder)
{
    Shatter shatter(50.0f, 50.0f, 1.0f, 0.0f, 0.0f, 1000, 4);
    shatter.pieces[0]->timer = 1.0f;
    shatter.pieces[1]->timer = 0.0f;
    shatter.pieces[2]->timer = -3.0f;
    shatter.pieces[3]->timer = 7.0f;

    const std::vector<Quad*> expected{shatter.pieces[0], shatter.pieces[3]};
    EXPECT_EQ(drawnPieces(shatter), expected);
}

// The timers are summed into an integer that is truncated after every addition, with the
// negative remainders of spent pieces included; the effect ends when the sum is 0 or less.
TEST(ShatterTest, FinishesWhenTheTruncatedSumOfTimersIsNotPositive)
{
    // Truncating after each addition makes the order matter. 0.5 and 0.5 both leave the sum at 0,
    // so the effect ends although they add up to 1. -0.5 then 1.0 goes to 0 and then 1, so it goes
    // on, while the reverse order would give 1 and then 0.
    const struct {
        const char* what;
        std::vector<float> timers;
        bool finished;
    } cases[] = {
        {"no pieces", {}, true},
        {"one piece left", {1.0f}, false},
        {"all spent", {0.0f, -4.0f}, true},
        {"remainders cancel the last piece", {10.0f, -10.0f}, true},
        {"remainders fall short", {10.0f, -9.0f}, false},
        {"fractions truncated one by one", {0.5f, 0.5f}, true},
        {"a negative fraction truncated to 0", {-0.5f, 1.0f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Shatter shatter(50.0f, 50.0f, 1.0f, 0.0f, 0.0f, 1000, int(c.timers.size()));
        for (size_t i = 0; i < c.timers.size(); ++i) {
            shatter.pieces[i]->timer = c.timers[i];
        }

        // An update of 0 ms takes nothing off the timers, so the sum is made from exactly the
        // values in the table.
        shatter.update(0);

        EXPECT_EQ(shatter.finished, c.finished);
    }
}

TEST(ShatterTest, SetFrameClampsIntoTheGrid)
{
    // Column and row are clamped separately into 0 to 15: row 40 becomes 15 while column 5 is
    // kept, and column -2 becomes 0 while row 3 is kept.
    const struct {
        int column;
        int row;
        float left;
        float top;
    } cases[] = {
        {5, 40, 5.0f / 16.0f, 15.0f / 16.0f},
        {-2, 3, 0.0f, 3.0f / 16.0f},
        {15, 0, 15.0f / 16.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell (" << c.column << ", " << c.row << ")");
        // Two pieces show that setFrame changes every piece and not just the first.
        Shatter shatter(50.0f, 50.0f, 1.0f, 0.0f, 0.0f, 1000, 2);
        shatter.setFrame(c.column, c.row);
        for (int i = 0; i < shatter.count; ++i) {
            EXPECT_FLOAT_EQ(shatter.pieces[i]->texLeft, c.left);
            EXPECT_FLOAT_EQ(shatter.pieces[i]->texTop, c.top);
            EXPECT_FLOAT_EQ(shatter.pieces[i]->texRight, c.left + 1.0f / 16.0f);
            EXPECT_FLOAT_EQ(shatter.pieces[i]->texBottom, c.top + 1.0f / 16.0f);
        }
    }
}

} // namespace

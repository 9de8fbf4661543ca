// The alien's attack patterns played update by update: march, grow, the orbits, rain and sweep,
// and the grow counter that one game leaves behind for the next.
#include "AlienHarness.h"

#include "game/Alien.h"
#include "game/Projectile.h"
#include "game/Satellite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Tests that depend on chance do not mock rand(). They seed it, let the alien draw, then seed it
// again with the same value and draw in the same order to work out what should have happened. This
// holds only while the test makes the same draws in the same sequence as the alien, so an extra
// rand() call on either side shifts every value after it.
const unsigned kSeed = 4242u;
const double kPi = 3.14159265358979323846;

// These numbers are the values held in the alien's pattern field and in its patternSequence, so
// they must stay in step with the game code. They are plain int32_t enumerators so that they
// compare directly with that field.
enum : int32_t {
    kSlowMarch = 0,
    kFastMarch = 1,
    kGrow = 2,
    kSmallOrbit = 3,
    kBigOrbit = 4,
    kRain = 5
};

// The first seed whose rand() stream starts with a value of the given remainder.
unsigned seedStartingWithRemainder(int modulus, int remainder)
{
    // The search has no upper bound and ends only at a match, so remainder must lie in 0 ..
    // modulus - 1. It leaves rand() with one value already drawn, which is why a caller has to
    // call srand() with the returned seed again before using the stream.
    for (unsigned seed = 1;; ++seed) {
        std::srand(seed);
        if (std::rand() % modulus == remainder) {
            return seed;
        }
    }
}

// Adds step counting, forced march steps and recording of size changes to the harness. The tests
// set up a pattern through enterPattern or marchStep and then count updates, mostly of 16 ms.
class AlienPatternsTest : public AlienHarness {
protected:
    void SetUp() override
    {
        // The harness goes first because it resets the pattern counters and builds the alien.
        // Seeding afterwards starts each test's stream at kSeed whatever that setup drew.
        AlienHarness::SetUp();
        std::srand(kSeed);
    }

    // A march step plays exactly one of the two sounds, so their sum is the number of steps taken.
    // nextGame() installs new recorders, and the count starts again from 0.
    int steps() const { return move1->plays + move2->plays; }

    // Forces one march step now, whatever the clock held.
    void marchStep(bool fast)
    {
        // 751 ms is past the slow interval and therefore past the shorter fast one too. The update
        // adds 0 ms, so the step comes from the preset clock alone and one call gives one step.
        alien->pattern = fast ? kFastMarch : kSlowMarch;
        alien->patternClock = 751;
        alien->update(0);
    }

    // One change of size: the number of the update that made it, counted from 1 at the start of
    // the pattern, and the sizes right after it.
    struct SizeStep {
        int update;
        float width;
        float height;
        float shieldWidth;
    };

    // Runs a grow pattern to its end and records every change of size.
    std::vector<SizeStep> runGrow(int32_t sequencePos)
    {
        // The pattern is entered with its clock at 0, so the first size change falls on update 7:
        // 6 x 16 = 96 ms is too little, 7 x 16 = 112 ms is past 100.
        enterPattern(kGrow, sequencePos);
        return finishGrow(1);
    }

    // Goes on with the current grow pattern from the given update number.
    std::vector<SizeStep> finishGrow(int firstUpdate)
    {
        // A caller that has already run some updates by hand passes the next number, so the
        // recorded numbers still count from the start of the pattern. Only a change of width is
        // noticed; the height is recorded along with it.
        std::vector<SizeStep> changes;
        // The limit of 100 updates keeps a grow that never ends from hanging the test. The longest
        // grow expected here takes 35.
        for (int update = firstUpdate; update <= 100 && alien->pattern == kGrow; ++update) {
            const float widthBefore = alien->width;
            alien->update(16);
            if (alien->width != widthBefore) {
                changes.push_back({update, alien->width, alien->height, alien->shield->width});
                // The shield stays a square as wide as the alien, although the alien is only half
                // as high as it is wide.
                EXPECT_FLOAT_EQ(alien->shield->height, alien->shield->width);
            }
        }
        return changes;
    }

    void expectSizeSteps(const std::vector<SizeStep>& actual, const std::vector<SizeStep>& expected)
    {
        // The sizes must match before the loop indexes both vectors. A failed ASSERT leaves only
        // this helper, not the test that called it, so the caller goes on with its later checks.
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "size step " << i + 1);
            EXPECT_EQ(actual[i].update, expected[i].update);
            EXPECT_FLOAT_EQ(actual[i].width, expected[i].width);
            EXPECT_FLOAT_EQ(actual[i].height, expected[i].height);
            EXPECT_FLOAT_EQ(actual[i].shieldWidth, expected[i].shieldWidth);
        }
    }
};

// --- march -----------------------------------------------------------------------------------

TEST_F(AlienPatternsTest, SlowMarchCrossesTheScreenAndDropsAtEachTurn)
{
    // 46 updates make 736 ms, still within the 750 ms interval; the 47th makes 752 and triggers
    // the step. The clock then restarts at 0 and drops the 2 ms left over, which is why the count
    // is the same for every later step.
    run(46);
    EXPECT_EQ(steps(), 0);
    EXPECT_FLOAT_EQ(alien->x, 32.0f);
    run(1);
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(alien->patternClock, 0);
    EXPECT_FLOAT_EQ(alien->x, 42.0f);

    // Every further step takes another 47 updates of 16 ms.
    for (int step = 2; step <= 60; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        run(46);
        ASSERT_EQ(steps(), step - 1);
        run(1);
        ASSERT_EQ(steps(), step);
        // Step 28 brings x to 32 + 280 = 312, past the right limit of 310 for a 16 wide alien, so
        // it turns there. Step 59 brings x to 2, below the step of 10, and it turns again. The
        // position at step 59 is left to the final check, one step later.
        if (step <= 28) {
            EXPECT_FLOAT_EQ(alien->x, 32.0f + 10.0f * float(step));
        } else if (step <= 59) {
            EXPECT_FLOAT_EQ(alien->x, 312.0f - 10.0f * float(step - 28));
        }
        // A drop happens in the same step as the turn and is worth 8 >> 2 = 2 units, giving 34
        // from step 28 and 36 from step 59.
        const float expectedY = step < 28 ? 32.0f : (step < 59 ? 34.0f : 36.0f);
        EXPECT_FLOAT_EQ(alien->y, expectedY);
        EXPECT_EQ(alien->marchDirection, (step >= 28 && step < 59) ? -1 : 1);
    }
    // Step 60 is the first one to the right again: 2 + 10 = 12.
    EXPECT_FLOAT_EQ(alien->x, 12.0f);
}

TEST_F(AlienPatternsTest, MarchStepsOnTheFirstUpdatePastItsInterval)
{
    // The coarse updates land exactly on the interval: 3 x 250 = 750 for the slow march, and 3 x
    // 50 or 1 x 150 = 150 for the fast one. None of these may step yet, which pins the comparison
    // as strictly greater.
    const struct {
        bool fast;
        Uint32 elapsedMs;
        int updates;
    } cases[] = {
        {false, 16, 47}, {false, 250, 4}, {false, 751, 1},
        {true, 16, 10},  {true, 50, 4},   {true, 150, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.fast ? "fast" : "slow") << ", " << c.elapsedMs << " ms");
        // A new alien per case starts with an unused clock and with recorders at 0 plays.
        nextGame();
        enterPattern(c.fast ? kFastMarch : kSlowMarch, c.fast ? 1 : 0);
        const int before = steps();
        run(c.updates - 1, c.elapsedMs);
        EXPECT_EQ(steps(), before);
        run(1, c.elapsedMs);
        EXPECT_EQ(steps(), before + 1);
    }
}

// Step = (width >> 3) + 8; turns past 312 - (width >> 3) or below the step; drop = height >> 2.
TEST_F(AlienPatternsTest, MarchStepAndDropFollowTheAliensSize)
{
    // The cases come in pairs around a limit. For a 16 wide alien the step is 10 and the right
    // limit 310: from 300 it lands on 310 and goes on, from 301 it lands on 311 and turns. On the
    // left, landing on 10 goes on and landing on 9 turns. The last case starts beyond the limit
    // and shows that x is not clamped: it still moves by a full step to 340.
    const struct {
        float width;
        float height;
        float x;
        int32_t direction;
        float xAfter;
        int32_t directionAfter;
        float drop;
    } cases[] = {
        {16, 8, 300, 1, 310, 1, 0},   {16, 8, 301, 1, 311, -1, 2}, {16, 8, 20, -1, 10, -1, 0},
        {16, 8, 19, -1, 9, 1, 2},     {32, 16, 296, 1, 308, 1, 0}, {32, 16, 297, 1, 309, -1, 4},
        {64, 32, 289, 1, 305, -1, 8}, {64, 32, 31, -1, 15, 1, 8},  {128, 64, 273, 1, 297, -1, 16},
        {128, 64, 47, -1, 23, 1, 16}, {8, 4, 303, 1, 312, -1, 1},  {16, 8, 330, 1, 340, -1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << " wide at x " << c.x << ", direction " << c.direction);
        // One alien serves all cases, so everything that the step reads for its movement is set
        // afresh here. The frame toggle carries over from case to case, but it does not affect the
        // position.
        alien->width = c.width;
        alien->height = c.height;
        alien->x = c.x;
        alien->y = 50.0f;
        alien->marchDirection = c.direction;

        marchStep(false);

        EXPECT_FLOAT_EQ(alien->x, c.xAfter);
        EXPECT_EQ(alien->marchDirection, c.directionAfter);
        EXPECT_FLOAT_EQ(alien->y, 50.0f + c.drop);
    }
}

TEST_F(AlienPatternsTest, MarchFramesAndSoundsAlternateAndCarryOverBetweenMarches)
{
    // The alien's picture is one of 2 columns and 8 rows, so a frame is 0.5 wide and 0.125 high in
    // texture units. The slow march uses the row at 0.25 and the fast march the row at 0.375.
    // Column 1 goes with move1 and column 0 with move2 in both.
    const struct {
        bool fast;
        float texLeft;
        float texTop;
        int move1Plays;
        int move2Plays;
    } steps[] = {
        {false, 0.5f, 0.25f, 1, 0}, // a new alien's first step shows column 1
        {false, 0.0f, 0.25f, 1, 1}, {false, 0.5f, 0.25f, 2, 1},
        {true, 0.0f, 0.375f, 2, 2}, // the toggle carries over into the fast march
        {true, 0.5f, 0.375f, 3, 2}, {true, 0.0f, 0.375f, 3, 3},
    };
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i + 1);
        marchStep(steps[i].fast);
        EXPECT_FLOAT_EQ(alien->texLeft, steps[i].texLeft);
        EXPECT_FLOAT_EQ(alien->texRight, steps[i].texLeft + 0.5f);
        EXPECT_FLOAT_EQ(alien->texTop, steps[i].texTop);
        EXPECT_FLOAT_EQ(alien->texBottom, steps[i].texTop + 0.125f);
        EXPECT_EQ(move1->plays, steps[i].move1Plays);
        EXPECT_EQ(move2->plays, steps[i].move2Plays);
    }

    // The new alien begins with move1 and column 1 even when its first march is a fast one.
    nextGame();
    marchStep(true);
    EXPECT_FLOAT_EQ(alien->texLeft, 0.5f);
    EXPECT_EQ(move1->plays, 1);
}

// One rand() per step decides the bomb; the bomb's own life is the next value of the stream.
TEST_F(AlienPatternsTest, MarchDropsABombAtItsCentreOnOneStepInThree)
{
    // The stream as the steps will use it: a bomb on a remainder of 0, then the bomb's life.
    const int kSteps = 40;
    // -1 stands for a step without a bomb. It cannot be mistaken for a life, since those lie
    // between 1500 and 2999.
    std::vector<int32_t> expectedLives(kSteps, -1);
    std::srand(kSeed);
    for (int32_t& life : expectedLives) {
        // The life is drawn only when a bomb falls, so a step uses one or two values. The whole
        // run has to be replayed in order; the value for step 20, say, depends on how many bombs
        // fell before it.
        if (std::rand() % 3 == 0) {
            life = 1500 + std::rand() % 1500;
        }
    }

    enterPattern(kFastMarch, 1);
    // Seeding again puts the alien at the start of the stream just replayed. The nine updates that
    // follow reach 144 ms, short of a step, so each later tenth update is a step.
    std::srand(kSeed);
    run(9);
    int bombsExpected = 0;
    for (int step = 1; step <= kSteps; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        // The position is taken before the step because the bomb leaves from where the alien
        // stood, not from where the step puts it.
        const float xBefore = alien->x;
        const float yBefore = alien->y;
        run(1);
        ASSERT_EQ(steps(), step);
        if (expectedLives[step - 1] >= 0) {
            ++bombsExpected;
            ASSERT_EQ(shoot2->plays, bombsExpected);
            // New bombs are appended, so the latest is at the back. Its position and full life
            // also show that a bomb is neither moved nor aged in the update that launches it.
            const Projectile* bomb = alien->bombs.back();
            EXPECT_FLOAT_EQ(bomb->x, xBefore);
            EXPECT_FLOAT_EQ(bomb->y, yBefore);
            EXPECT_FLOAT_EQ(bomb->vx, 0.0f);
            EXPECT_FLOAT_EQ(bomb->vy, 2.0f);
            EXPECT_EQ(bomb->life, expectedLives[step - 1]);
        }
        // The launch sound is counted rather than the bombs in the list, because bombs run out of
        // life: at 16 ms per update the run of about 400 updates outlasts even a life of 2999.
        ASSERT_EQ(shoot2->plays, bombsExpected);
        run(9);
    }
    // Guards the test itself: with a seed that gave hardly any bombs, the checks in the loop would
    // prove little.
    EXPECT_GT(bombsExpected, 5);
}

// --- grow ------------------------------------------------------------------------------------

TEST_F(AlienPatternsTest, FirstGrowDoublesTheAlienAndMovesTheSequenceOn)
{
    // Position 2 is the first grow entry of the sequence. When the pattern ends, the alien moves
    // to position 3, which holds the fast march.
    enterPattern(kGrow, 2);
    alien->update(16);
    // The sound and the drop of 8 >> 2 = 2 units come on the first update, well before the first
    // change of size on the seventh.
    EXPECT_EQ(growSound->plays, 1);
    EXPECT_FLOAT_EQ(alien->y, 34.0f);
    EXPECT_FLOAT_EQ(alien->width, 16.0f);

    // The update above was number 1, so the count goes on from 2. The size flickers between old
    // and new, and five changes are needed to end on the doubled one.
    const std::vector<SizeStep> sizes = finishGrow(2);
    expectSizeSteps(sizes, {
                               {7, 32, 16, 32},
                               {14, 16, 8, 16},
                               {21, 32, 16, 32},
                               {28, 16, 8, 16},
                               {35, 32, 16, 32},
                           });
    EXPECT_EQ(growSound->plays, 1);
    EXPECT_FLOAT_EQ(alien->y, 34.0f) << "dropped once, by height >> 2";
    EXPECT_EQ(alien->pattern, kFastMarch);
    EXPECT_EQ(alien->sequencePos, 3);
    EXPECT_EQ(alien->patternClock, 0);
    EXPECT_EQ(patternGrowStep(), 0);
}

// A size step needs more than 100 ms on the clock since the pattern began or the last step.
TEST_F(AlienPatternsTest, GrowStepsComeOnlyPastAHundredMilliseconds)
{
    // 2 x 50, 4 x 25 and 1 x 100 all reach exactly 100 ms without a step, so one more update is
    // needed. A single update of 101 ms is enough.
    const struct {
        Uint32 elapsedMs;
        int firstStepUpdate;
    } cases[] = {{50, 3}, {25, 5}, {100, 2}, {101, 1}, {16, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.elapsedMs << " ms updates");
        // Each case stops after one size step and leaves the grow counter part of the way through.
        // nextGame() does not clear it, so without this reset the next case would start from the
        // wrong step.
        resetPatternCounters();
        nextGame();
        enterPattern(kGrow, 2);
        run(c.firstStepUpdate - 1, c.elapsedMs);
        EXPECT_FLOAT_EQ(alien->width, 16.0f);
        run(1, c.elapsedMs);
        EXPECT_FLOAT_EQ(alien->width, 32.0f);
        EXPECT_EQ(alien->patternClock, 0);
    }
}

TEST_F(AlienPatternsTest, ThirdGrowReachesFullSizeAndHandsOverToTheSmallOrbit)
{
    // Each grow starts from the size the last one left, so the second flickers between 32 and 64
    // instead of 16 and 32.
    expectSizeSteps(
        runGrow(2),
        {{7, 32, 16, 32}, {14, 16, 8, 16}, {21, 32, 16, 32}, {28, 16, 8, 16}, {35, 32, 16, 32}});
    expectSizeSteps(
        runGrow(2),
        {{7, 64, 32, 64}, {14, 32, 16, 32}, {21, 64, 32, 64}, {28, 32, 16, 32}, {35, 64, 32, 64}});
    // The drop is taken from the height before growing: 8 >> 2 = 2 in the first grow and 16 >> 2 =
    // 4 in the second.
    EXPECT_FLOAT_EQ(alien->y, 32.0f + 2.0f + 4.0f);

    // The third grow starts at 64 x 32, drops by 32 >> 2 = 8 and reaches 128 with its first size
    // change. It does not flicker back.
    enterPattern(kGrow, 2);
    run(7);
    EXPECT_EQ(growSound->plays, 3);
    EXPECT_FLOAT_EQ(alien->y, 38.0f + 8.0f);
    EXPECT_FLOAT_EQ(alien->width, 128.0f);
    EXPECT_FLOAT_EQ(alien->height, 64.0f);
    EXPECT_FLOAT_EQ(alien->shield->width, 128.0f);
    EXPECT_EQ(alien->pattern, kGrow);

    run(1);
    // The switch leaves sequencePos alone, so the small orbit takes the place of the grow entry,
    // and it is the end of the orbit that moves the sequence on. The counter stays at 1 because
    // this grow was cut short.
    EXPECT_EQ(alien->pattern, kSmallOrbit);
    EXPECT_EQ(alien->sequencePos, 2);
    EXPECT_EQ(alien->patternClock, 0);
    EXPECT_EQ(patternGrowStep(), 1);

    // Every later grow of this alien is the small orbit from its first update.
    enterPattern(kGrow, 6);
    run(1);
    EXPECT_EQ(alien->pattern, kSmallOrbit);
    EXPECT_EQ(alien->sequencePos, 6);
    // No sound, drop or change of size this time: the pattern is handed over before any of the
    // grow's usual effects.
    EXPECT_EQ(growSound->plays, 3);
    EXPECT_FLOAT_EQ(alien->width, 128.0f);
    EXPECT_FLOAT_EQ(alien->y, 46.0f);
}

// The grow counter outlives the alien: the next game's first grow starts at its second size step.
TEST_F(AlienPatternsTest, NextGamesFirstGrowStartsHalfwayAfterAFullSizeAlien)
{
    // Two full grows take the alien to 64. In the third, seven updates reach 128 and the eighth
    // hands over to the orbit, leaving the counter at 1.
    runGrow(2);
    runGrow(2);
    enterPattern(kGrow, 2);
    run(8);
    ASSERT_EQ(patternGrowStep(), 1);

    nextGame();
    // Starting at the second step means halving first: 16 to 8, back to 16, and so on. With one
    // change fewer than usual the grow ends at 16, so this alien has gained nothing from it.
    expectSizeSteps(runGrow(2), {{7, 8, 4, 8}, {14, 16, 8, 16}, {21, 8, 4, 8}, {28, 16, 8, 16}});
    // The sound and the drop belong to the start of a grow, which was skipped here.
    EXPECT_EQ(growSound->plays, 0);
    EXPECT_FLOAT_EQ(alien->y, 32.0f);
    EXPECT_EQ(alien->pattern, kFastMarch);
    EXPECT_EQ(alien->sequencePos, 3);
    // This grow ran to its end and cleared the counter, which is what lets the next one begin
    // normally.
    EXPECT_EQ(patternGrowStep(), 0);

    // Its later grow patterns start from the beginning again.
    expectSizeSteps(
        runGrow(2),
        {{7, 32, 16, 32}, {14, 16, 8, 16}, {21, 32, 16, 32}, {28, 16, 8, 16}, {35, 32, 16, 32}});
    EXPECT_EQ(growSound->plays, 1);
}

// --- orbit -----------------------------------------------------------------------------------

class AlienOrbitTest : public AlienPatternsTest, public ::testing::WithParamInterface<bool> {
protected:
    // Runs one update and checks what holds on every update of an orbit pattern.
    void orbitUpdate()
    {
        alien->update(16);
        // Step 19 is passed within a single update: the counter reads 18 while the ring circles
        // and 20 after the update that finds it empty.
        EXPECT_NE(patternOrbitStep(), 19);
        // The orbit holds the shield timer at 100, so it cannot run out. The check is skipped once
        // the pattern has changed, because the last update of the orbit sets the timer to 0.
        if (alien->pattern == orbitPattern()) {
            EXPECT_EQ(alien->shieldTimer, 100);
        }
    }

    int32_t orbitPattern() const { return GetParam() ? kBigOrbit : kSmallOrbit; }
};

TEST_P(AlienOrbitTest, GlidesInLaunchesTheRingCirclesAndGlidesOut)
{
    const bool big = GetParam();
    // The struct has no name, so decltype(look) is used to name it inside its own initializer.
    const struct {
        float width;
        float height;
        int32_t columns;
        float texLeft;
        float texRight;
        int32_t hitPoints;
    } look =
        big ? decltype(look){16, 8, 2, 0.5f, 1.0f, 3} : decltype(look){8, 8, 4, 0.25f, 0.5f, 1};

    // The timer starts above 100 to show that the orbit overwrites a running shield instead of
    // only topping it up.
    alien->shieldTimer = 1500;
    enterPattern(orbitPattern(), 4);

    // First update: the glide is worked out, nothing moves yet.
    orbitUpdate();
    EXPECT_EQ(patternOrbitStep(), 1);
    EXPECT_FLOAT_EQ(alien->x, 32.0f);
    EXPECT_FLOAT_EQ(alien->y, 32.0f);

    // The way from (32, 32) to (160, 100) is split into 16 equal parts: 128 / 16 = 8 and 68 / 16 =
    // 4.25. Both are exact in binary, so the end point can be compared without a tolerance.
    for (int glide = 1; glide <= 16; ++glide) {
        orbitUpdate();
        ASSERT_FLOAT_EQ(alien->x, 32.0f + 8.0f * float(glide));
        ASSERT_FLOAT_EQ(alien->y, 32.0f + 4.25f * float(glide));
    }
    EXPECT_EQ(alien->x, 160.0f);
    EXPECT_EQ(alien->y, 100.0f);
    EXPECT_TRUE(alien->satellites.empty());

    // The eighteenth update lays out the ring and does not move the alien.
    orbitUpdate();
    EXPECT_EQ(alien->x, 160.0f);
    EXPECT_EQ(alien->y, 100.0f);
    ASSERT_EQ(alien->satellites.size(), 6u);
    int32_t slot = 0;
    for (const Satellite* satellite : alien->satellites) {
        SCOPED_TRACE(testing::Message() << "satellite " << slot);
        // The six slots are 60 degrees apart on a circle of radius 80. Sine goes to x and cosine
        // to y, so slot 0 is straight below the alien at (160, 180).
        const double a = slot * kPi / 3.0;
        EXPECT_EQ(satellite->slot, slot);
        EXPECT_NEAR(satellite->x, 160.0 + 80.0 * std::sin(a), 1e-4);
        EXPECT_NEAR(satellite->y, 100.0 + 80.0 * std::cos(a), 1e-4);
        EXPECT_FLOAT_EQ(satellite->width, look.width);
        EXPECT_FLOAT_EQ(satellite->height, look.height);
        EXPECT_EQ(satellite->columns, look.columns);
        EXPECT_EQ(satellite->rows, 8);
        EXPECT_STREQ(satellite->textureName, "sprites.png");
        EXPECT_FLOAT_EQ(satellite->texLeft, look.texLeft);
        EXPECT_FLOAT_EQ(satellite->texRight, look.texRight);
        EXPECT_FLOAT_EQ(satellite->texTop, 0.125f);
        EXPECT_FLOAT_EQ(satellite->texBottom, 0.25f);
        EXPECT_EQ(satellite->hitPoints, look.hitPoints);
        ++slot;
    }

    // The ring jumps to the angle of the pattern clock: 19 updates of 16 ms are 0.304 radians.
    orbitUpdate();
    EXPECT_EQ(alien->patternClock, 304);
    slot = 0;
    for (const Satellite* satellite : alien->satellites) {
        const double a = 0.304 + slot * kPi / 3.0;
        EXPECT_NEAR(satellite->x, 160.0 + 80.0 * std::sin(a), 1e-3) << "slot " << slot;
        EXPECT_NEAR(satellite->y, 100.0 + 80.0 * std::cos(a), 1e-3) << "slot " << slot;
        ++slot;
    }

    // It keeps circling for as long as satellites are left.
    run(10);
    EXPECT_EQ(patternOrbitStep(), 18);
    EXPECT_EQ(alien->x, 160.0f);
    EXPECT_EQ(alien->shieldTimer, 100);

    // The shots find the satellites, not the shielded alien.
    int kind = -1;
    // A satellite is taken off the list with its last hit point, so the front is fetched anew for
    // each shot. The ASSERT also ends the loop should a shot miss; otherwise it would never
    // finish.
    while (!alien->satellites.empty()) {
        const Satellite* target = alien->satellites.front();
        ASSERT_TRUE(alien->hitByShot(Sprite(target->x, target->y, 1.0f, 6.0f), kind));
        EXPECT_EQ(kind, 1);
    }
    // Each shot costs one satellite one hit point, so the ring absorbs 6 shots in the small orbit
    // and 18 in the big one.
    EXPECT_EQ(hit1->plays, 6 * look.hitPoints);
    EXPECT_EQ(alien->hitPoints, 149);
    EXPECT_EQ(bang->plays, 0);

    // The first update with an empty ring plays the bang and prepares the way back; the alien does
    // not move until the next one.
    orbitUpdate();
    EXPECT_EQ(bang->plays, 1);
    EXPECT_EQ(alien->x, 160.0f);
    EXPECT_EQ(patternOrbitStep(), 20);

    // The way out takes 17 parts, one more than the way in, so the alien ends one part beyond its
    // start: 160 - 136 = 24 and 100 - 72.25 = 27.75.
    for (int glide = 1; glide <= 17; ++glide) {
        orbitUpdate();
        ASSERT_FLOAT_EQ(alien->x, 160.0f - 8.0f * float(glide));
        ASSERT_FLOAT_EQ(alien->y, 100.0f - 4.25f * float(glide));
        ASSERT_EQ(alien->pattern, orbitPattern());
    }
    EXPECT_EQ(alien->x, 24.0f);
    EXPECT_EQ(alien->y, 27.75f);

    orbitUpdate();
    EXPECT_EQ(alien->pattern, kFastMarch);
    EXPECT_EQ(alien->sequencePos, 5);
    EXPECT_EQ(alien->shieldTimer, 0);
    EXPECT_EQ(alien->patternClock, 0);
    EXPECT_EQ(bang->plays, 1);
}

// Each satellite draws one rand() value per circling update and drops a bomb on a remainder of 0.
TEST_P(AlienOrbitTest, SatellitesDropBombsFromTheirNewCentres)
{
    // A stream whose first bomb comes from slot 2.
    unsigned seed = 0;
    // The zeros only make the loop run at least once. It looks for a seed whose first two draws
    // are not 0 and whose third is, so slots 0 and 1 pass and slot 2 drops the first bomb.
    int remainders[3] = {0, 0, 0};
    while (remainders[0] == 0 || remainders[1] == 0 || remainders[2] != 0) {
        std::srand(++seed);
        for (int& remainder : remainders) {
            remainder = std::rand() % 100;
        }
    }
    enterPattern(orbitPattern(), 4);
    // 18 updates end with the ring in place but not yet circling. The next update is the first to
    // draw for bombs, so seeding just before it lines up the stream with slot 0.
    run(18);
    ASSERT_EQ(alien->satellites.size(), 6u);

    std::srand(seed);
    alien->update(16);

    std::srand(seed);
    std::vector<const Satellite*> droppers;
    std::vector<int32_t> lives;
    // The replay visits the satellites in list order, as the alien does. Each bomb uses a second
    // value for its life, which moves the draws of the satellites behind it.
    for (const Satellite* satellite : alien->satellites) {
        if (std::rand() % 100 == 0) {
            droppers.push_back(satellite);
            lives.push_back(1500 + std::rand() % 1500);
        }
    }
    ASSERT_GE(droppers.size(), 1u);
    ASSERT_EQ(alien->bombs.size(), droppers.size());
    EXPECT_EQ(shoot2->plays, int(droppers.size()));
    EXPECT_EQ(droppers.front()->slot, 2);
    size_t i = 0;
    for (const Projectile* bomb : alien->bombs) {
        // The satellites are read after the update, so a match shows that each one moves first and
        // drops its bomb from the new place.
        EXPECT_FLOAT_EQ(bomb->x, droppers[i]->x);
        EXPECT_FLOAT_EQ(bomb->y, droppers[i]->y);
        EXPECT_FLOAT_EQ(bomb->vy, 2.0f);
        EXPECT_EQ(bomb->life, lives[i]);
        ++i;
    }
}

// Gives the two runs readable names in place of their index.
INSTANTIATE_TEST_SUITE_P(SmallAndBig, AlienOrbitTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "BigOrbit" : "SmallOrbit";
                         });

// --- rain and sweep --------------------------------------------------------------------------

TEST_F(AlienPatternsTest, RainAndSweepTimeline)
{
    // The first draw of the second update picks the beam that gets the bombs; remainder 2 is the
    // third one, at x 190.
    const unsigned seed = seedStartingWithRemainder(4, 2);
    alien->shieldTimer = 1500;
    enterPattern(kRain, 6);

    alien->update(16);
    EXPECT_TRUE(alien->beams.empty());
    EXPECT_TRUE(alien->bombs.empty());

    // Second update: four tall beams and a block of 64 bombs over the third of them.
    std::srand(seed);
    alien->update(16);
    EXPECT_EQ(l1->plays, 1);
    ASSERT_EQ(alien->beams.size(), 4u);
    int j = 0;
    for (const Sprite* beam : alien->beams) {
        SCOPED_TRACE(testing::Message() << "beam " << j);
        // The beams are 32 wide with gaps of 40 between them. At 240 high and centred on -160 they
        // reach from -280 to -40, so they start wholly above the top edge at 0.
        EXPECT_FLOAT_EQ(beam->x, 46.0f + 72.0f * float(j));
        EXPECT_FLOAT_EQ(beam->y, -160.0f);
        EXPECT_FLOAT_EQ(beam->width, 32.0f);
        EXPECT_FLOAT_EQ(beam->height, 240.0f);
        EXPECT_STREQ(beam->textureName, "sprites.png");
        EXPECT_FLOAT_EQ(beam->texLeft, 0.5f);
        EXPECT_FLOAT_EQ(beam->texTop, 0.0f);
        EXPECT_FLOAT_EQ(beam->texRight, 1.0f);
        EXPECT_FLOAT_EQ(beam->texBottom, 0.0625f);
        ++j;
    }
    std::srand(seed);
    // This draw must be made even though its result is known: it takes the beam choice off the
    // stream so that the loop below begins with the first bomb's life.
    ASSERT_EQ(std::rand() % 4, 2);
    ASSERT_EQ(alien->bombs.size(), 64u);
    int i = 0;
    for (const Projectile* bomb : alien->bombs) {
        SCOPED_TRACE(testing::Message() << "bomb " << i);
        // Four rows of 16 bombs. They run from 174 to 204, inside the beam's 174 to 206, and each
        // row sits 20 above the one before it.
        EXPECT_FLOAT_EQ(bomb->x, 174.0f + 2.0f * float(i % 16));
        EXPECT_FLOAT_EQ(bomb->y, -100.0f - 20.0f * float(i / 16));
        EXPECT_FLOAT_EQ(bomb->vx, 0.0f);
        EXPECT_FLOAT_EQ(bomb->vy, 4.0f);
        EXPECT_EQ(bomb->life, 1000 + std::rand() % 1000);
        ++i;
    }

    // Updates 3 to 81: the beams come down 8 per update.
    for (int update = 3; update <= 81; ++update) {
        alien->update(16);
        // 79 moves of 8 take the beams from -160 to 472.
        ASSERT_FLOAT_EQ(alien->beams.front()->y, -160.0f + 8.0f * float(update - 2));
    }
    for (const Sprite* beam : alien->beams) {
        EXPECT_FLOAT_EQ(beam->y, 472.0f);
    }
    EXPECT_EQ(alien->beams.size(), 4u);
    EXPECT_EQ(l2->plays, 0);

    // Update 82: the sweep line across the screen replaces them.
    alien->update(16);
    EXPECT_EQ(l2->plays, 1);
    ASSERT_EQ(alien->beams.size(), 9u);
    // The first four segments stand where the tall beams were, and the five 38 wide ones fill the
    // gaps and the two ends. The order matters, since it is the order of the list: the narrow ones
    // come first.
    const struct {
        float x;
        float width;
    } segments[] = {{46, 32}, {118, 32}, {190, 32}, {262, 32}, {10, 38},
                    {82, 38}, {154, 38}, {226, 38}, {298, 38}};
    j = 0;
    for (const Sprite* segment : alien->beams) {
        SCOPED_TRACE(testing::Message() << "segment " << j);
        EXPECT_FLOAT_EQ(segment->x, segments[j].x);
        EXPECT_FLOAT_EQ(segment->width, segments[j].width);
        EXPECT_FLOAT_EQ(segment->y, 0.0f);
        EXPECT_FLOAT_EQ(segment->height, 8.0f);
        EXPECT_FLOAT_EQ(segment->texLeft, 0.5f);
        EXPECT_FLOAT_EQ(segment->texTop, 0.0625f);
        EXPECT_FLOAT_EQ(segment->texRight, 1.0f);
        EXPECT_FLOAT_EQ(segment->texBottom, 0.125f);
        ++j;
    }

    // Updates 83 to 126: the line sweeps down 6 per update, below the screen.
    for (int update = 83; update <= 126; ++update) {
        alien->update(16);
        // The line starts at 0 on update 82, and 44 moves of 6 bring it to 264.
        ASSERT_FLOAT_EQ(alien->beams.back()->y, 6.0f * float(update - 82));
    }
    EXPECT_FLOAT_EQ(alien->beams.front()->y, 264.0f);
    EXPECT_EQ(alien->pattern, kRain);
    EXPECT_EQ(l2->halts, 0);

    // Update 127: the end.
    alien->update(16);
    EXPECT_EQ(l2->halts, 1);
    EXPECT_TRUE(alien->beams.empty());
    // Counting down by 16 alone would have left the timer at -4 after 94 updates, so 0 shows that
    // the pattern sets it.
    EXPECT_EQ(alien->shieldTimer, 0);
    EXPECT_EQ(alien->pattern, kFastMarch);
    EXPECT_EQ(alien->sequencePos, 7);
    EXPECT_EQ(alien->patternClock, 0);
    EXPECT_EQ(l1->plays, 1);
    EXPECT_EQ(l2->plays, 1);
}

// A tenth hit during the sweep leaves the line where it is, still colliding, until the next rain
// and sweep clears the beam list when it lays its own line.
TEST_F(AlienPatternsTest, AnInterruptedSweepLeavesItsLineUntilTheNextSweep)
{
    enterPattern(kRain, 6);
    // 82 updates lay the line at 0, and ten more move it to 60.
    run(92);
    ASSERT_EQ(alien->beams.size(), 9u);
    ASSERT_FLOAT_EQ(alien->beams.front()->y, 60.0f);

    // The next hit brings 140, a multiple of ten, which moves the alien from position 6 to
    // position 7, a fast march.
    alien->hitPoints = 141;
    int kind = -1;
    ASSERT_TRUE(alien->hitByShot(Sprite(alien->x, alien->y, 1.0f, 6.0f), kind));
    ASSERT_EQ(alien->pattern, kFastMarch);
    // The march moves neither the line nor touches its sound: l2 is not halted and the segments
    // stay at 60.
    run(40);
    EXPECT_EQ(l2->halts, 0);
    ASSERT_EQ(alien->beams.size(), 9u);
    for (const Sprite* segment : alien->beams) {
        EXPECT_FLOAT_EQ(segment->y, 60.0f);
    }
    int damage = 0;
    // The target reaches from x 254 to 270 and lies under the segment at 262 alone, which spans
    // 246 to 278. That one is used up, leaving eight.
    EXPECT_TRUE(alien->hitPlayer(Sprite(262.0f, 66.0f, 16.0f, 8.0f), damage));
    EXPECT_EQ(damage, 200);
    EXPECT_EQ(alien->beams.size(), 8u);

    // The next rain and sweep: its tall beams join the old segments, and its sweep step
    // replaces all of them with a new line at the top.
    alien->shieldTimer = 0;
    // Position 15 holds the same entry as position 6, because the sequence repeats after nine
    // patterns.
    enterPattern(kRain, 15);
    run(2);
    EXPECT_EQ(alien->beams.size(), 12u);
    // Together with the two updates above this makes 82, the update on which the line is laid. The
    // count is 9 and not 21, so the old segments and the tall beams are gone.
    run(80);
    ASSERT_EQ(alien->beams.size(), 9u);
    for (const Sprite* segment : alien->beams) {
        EXPECT_FLOAT_EQ(segment->y, 0.0f);
    }
}

} // namespace

// A game started from the title of the real binary: the play field, a shot, the score.
#include "GameFixture.h"

#include <string>
#include <vector>

namespace {

class StartKeyTest : public GameFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(StartKeyTest, StartsAGameShowingBunkersCannonHealthBarAndScore)
{
    ASSERT_TRUE(launchToTitle());
    ASSERT_TRUE(startGame(GetParam()));
    Image field = grabWindow();
    keepShot("play", field);
    EXPECT_TRUE(whiteBorderShown(field, kWindowed));
    // The arch of each bunker is open underneath: its middle columns have no legs.
    for (const LogicalRect& bunker : kBunkers) {
        LogicalRect opening{bunker.x + 12, bunker.y + 19, 8, 6};
        EXPECT_EQ(field.countNonBlack(kWindowed.map(opening)), 0) << "under bunker at " << bunker.x;
    }
    // Nothing but the cannon sits on the bottom row next to it.
    EXPECT_EQ(field.countNonBlack(kWindowed.map({120, 232, 24, 7})), 0);
    EXPECT_EQ(field.countNonBlack(kWindowed.map({176, 232, 24, 7})), 0);
}

INSTANTIATE_TEST_SUITE_P(Title, StartKeyTest, ::testing::Values("space", "Return"));

class PlayTest : public GameFixture {};

// Space fires a white 1 x 6 shot from the cannon that rises; firing costs a point, so the
// score label changes.
TEST_F(PlayTest, SpaceFiresAShotThatRisesAndTheScoreChanges)
{
    ASSERT_TRUE(launchToTitle());
    ASSERT_TRUE(startGame());
    // The title's Space was consumed: no shot comes from the press that started the game.
    Image field = grabWindow();
    EXPECT_FALSE(shotCentreY(field).has_value());
    Image scoreBefore = field;

    std::optional<int> first;
    Image firstShot;
    ASSERT_TRUE(holdKeyUntil(
        "space",
        [&] {
            firstShot = grabWindow();
            first = shotCentreY(firstShot);
            return first.has_value();
        },
        3000))
        << "no shot above the cannon\n"
        << describeGame();
    keepShot("shot-first", firstShot);

    std::optional<int> later;
    Image laterShot;
    bool rose = waitUntil(
        [&] {
            laterShot = grabWindow();
            later = shotCentreY(laterShot);
            return later && *later < *first;
        },
        2000);
    keepShot("shot-later", laterShot);
    EXPECT_TRUE(rose) << "shot first seen at y " << *first << ", not seen higher later";

    bool scoreChanged = waitUntil(
        [&] { return grabWindow().countDifferent(scoreBefore, kWindowed.map(kScore)) > 0; }, 2000);
    EXPECT_TRUE(scoreChanged) << "the score label did not change after a shot";

    tapKey("Escape");
    auto result = waitExit(5000);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->exited && result->status == 0) << result->describe();
}

// Holding a key moves the cannon while the key is held; with Right and Left both held it goes
// right.
TEST_F(PlayTest, ArrowKeysMoveTheCannonAndRightWinsOverLeft)
{
    ASSERT_TRUE(launchToTitle());
    ASSERT_TRUE(startGame());
    auto start = cannonCentreX(grabWindow());
    ASSERT_TRUE(start.has_value());
    EXPECT_NEAR(*start, 160 * kWindowed.scale, 2.0);

    // Ten units, at 0.2 units per ms, take a few frames.
    const double step = 10 * kWindowed.scale;
    struct Move {
        std::vector<std::string> keys;
        int direction;
    };
    const Move moves[] = {{{"Right"}, +1}, {{"Left"}, -1}, {{"Left", "Right"}, +1}};
    double from = *start;
    for (const Move& move : moves) {
        x().focus(window());
        for (const auto& key : move.keys)
            x().keyDown(key);
        std::optional<double> now;
        bool moved = waitUntil(
            [&] {
                now = cannonCentreX(grabWindow());
                return now && (*now - from) * move.direction >= step;
            },
            3000);
        for (const auto& key : move.keys)
            x().keyUp(key);
        EXPECT_TRUE(moved) << move.keys.back() << " held: cannon from x " << from << " to "
                           << (now ? *now : -1.0);
        if (!moved)
            break;
        // Let the release be seen before the next keys go down.
        waitUntil([] { return false; }, 100);
        now = cannonCentreX(grabWindow());
        ASSERT_TRUE(now.has_value());
        from = *now;
    }
}

} // namespace

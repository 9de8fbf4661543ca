// A game started from the title of the real binary: the play field, a shot, a tap between two
// frames, the score.
#include "GameFixture.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// A shot is 6 units (12 pixels) tall; a pixel of rounding at either end.
constexpr int kShotMinRun = 10;
constexpr int kShotMaxRun = 14;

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
            firstShot = grabShotColumn();
            first = shotCentreY(firstShot);
            return first.has_value();
        },
        kSeenMs))
        << "no shot above the cannon\n"
        << describeGame();
    keepShot("shot-first", firstShot);

    std::optional<int> later;
    Image laterShot;
    bool rose = waitUntil(
        [&] {
            laterShot = grabShotColumn();
            later = shotCentreY(laterShot);
            return later && *later < *first;
        },
        kSeenMs);
    keepShot("shot-later", laterShot);
    EXPECT_TRUE(rose) << "shot first seen at y " << *first << ", not seen higher later";

    bool scoreChanged = waitUntil(
        [&] { return grabWindow().countDifferent(scoreBefore, kWindowed.map(kScore)) > 0; },
        kSeenMs);
    EXPECT_TRUE(scoreChanged) << "the score label did not change after a shot";

    tapKey("Escape");
    auto result = waitExit(5000);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->exited && result->status == 0) << result->describe();
}

// The lengths of the white runs down the column in which a shot from the cannon's start rises,
// from below the score label to just above the cannon, in pixels.
std::vector<int> whiteRunsInShotColumn(const Image& image)
{
    const int x = kShotLogicalX * kWindowed.scale - 1;
    const int top = 26 * kWindowed.scale;
    const int bottom = 232 * kWindowed.scale;
    std::vector<int> runs;
    int run = 0;
    for (int y = top; y <= bottom; ++y) {
        if (y < bottom && isWhite(image.at(x, y)) && isWhite(image.at(x + 1, y))) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    return runs;
}

// Space pressed and let go through XTest while the game is stopped between two frames: both
// events reach it in one drain, and the tap fires one shot.
TEST_F(PlayTest, SpaceTappedBetweenTwoFramesFiresOneShot)
{
    ASSERT_TRUE(launchToTitle());
    ASSERT_TRUE(startGame());
    // The press that started the game let go and seen so.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(whiteRunsInShotColumn(grabWindow()).empty());

    x().focus(window());
    ASSERT_TRUE(stopBetweenFrames()) << describeGame();
    x().keyDown("space");
    x().keyUp("space");
    continueGame();

    // Once clear of the cannon's row, the shot shows at its whole length.
    std::vector<int> runs;
    const bool fired = waitUntil(
        [&] {
            runs = whiteRunsInShotColumn(grabShotColumn());
            return !runs.empty() && runs.front() >= kShotMinRun;
        },
        kSeenMs);
    ASSERT_TRUE(fired) << "no shot from a tap between two frames\n" << describeGame();
    EXPECT_EQ(runs.size(), 1u) << "more than one shot from one tap";
    EXPECT_LE(runs.front(), kShotMaxRun) << "more than one shot's length";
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
            kSeenMs);
        for (const auto& key : move.keys)
            x().keyUp(key);
        EXPECT_TRUE(moved) << move.keys.back() << " held: cannon from x " << from << " to "
                           << (now ? *now : -1.0);
        if (!moved)
            break;
        // The release is seen before the next keys go down: the cannon is found in the same
        // place in two pictures in a row.
        std::optional<double> before;
        ASSERT_TRUE(waitUntil(
            [&] {
                before = now;
                now = cannonCentreX(grabWindow());
                return now && before && *now == *before;
            },
            kSeenMs))
            << move.keys.back() << " let go: the cannon did not come to rest";
        from = *now;
    }
}

} // namespace

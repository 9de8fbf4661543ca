// Whole games from the title screen: an aiming winner, an idle loser, two games in a row.
#include "AimingPlayer.h"
#include "SceneHarness.h"

#include "game/Alien.h"
#include "game/GameOverScene.h"
#include "game/PlayScene.h"
#include "game/TitleScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

const Uint32 kFrameMs = 16;
// Far more frames than any of these games needs; only there to stop a broken game.
const int kFrameLimit = 400000;
const unsigned kSeed = 2011;

class WholeGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::srand(kSeed);
        resetPatternCounters();
    }

    // From the title screen into a new game.
    PlayScene& startGame()
    {
        if (runner.stack.scenes.empty()) {
            runner.frame(kFrameMs);
        }
        EXPECT_NE(runner.title(), nullptr);
        runner.keyboard.releaseAll();
        runner.keyboard.press(SDLK_SPACE);
        runner.frame(kFrameMs);
        runner.frame(kFrameMs);
        EXPECT_FALSE(runner.keyboard.held(SDLK_SPACE));
        PlayScene* play = runner.play();
        EXPECT_NE(play, nullptr);
        return *play;
    }

    // Runs the aiming player until the game leaves the Playing phase; records every change
    // of the alien's pattern and its largest width.
    void playUntilTheEnd(AimingPlayer& player)
    {
        PlayScene* play = runner.play();
        ASSERT_NE(play, nullptr);
        patterns.assign(1, play->alien->pattern);
        widest = play->alien->width;
        for (int n = 0; n < kFrameLimit && play->phase == Playing; ++n) {
            player.act(*play, runner.keyboard);
            runner.frame(kFrameMs);
            ASSERT_EQ(runner.play(), play);
            if (play->alien->pattern != patterns.back()) {
                patterns.push_back(play->alien->pattern);
            }
            widest = std::max(widest, play->alien->width);
        }
        runner.keyboard.releaseAll();
    }

    // Runs the end sequence until the play scene hands over, checks that the alien has left
    // the screen on the side of its phase, and returns the score handed over.
    int runEndSequence()
    {
        PlayScene* play = runner.play();
        EXPECT_NE(play, nullptr);
        if (play == nullptr) {
            return 0;
        }
        for (int n = 0; n < kFrameLimit && runner.stack.pendingPushes.empty(); ++n) {
            runner.frame(kFrameMs);
        }
        const Alien& alien = *play->alien;
        if (play->phase == Defeated) {
            EXPECT_LT(alien.y + alien.height / 2, 0.0f);
        } else {
            EXPECT_GT(alien.y - alien.height / 2, 240.0f);
        }
        const int score = play->score;
        runner.frame(kFrameMs);
        EXPECT_EQ(runner.stack.scenes.size(), 1u);
        return score;
    }

    GameRunner runner;
    std::vector<int> patterns;
    float widest = 0;
};

// Drops every small orbit that directly follows a grow: the grow that finds the alien at full
// size hands over to it without moving the sequence on.
std::vector<int> withoutFullSizeHandovers(const std::vector<int>& patterns)
{
    std::vector<int> kept;
    for (size_t i = 0; i < patterns.size(); ++i) {
        if (i > 0 && patterns[i - 1] == 2 && patterns[i] == 3) {
            continue;
        }
        kept.push_back(patterns[i]);
    }
    return kept;
}

TEST_F(WholeGameTest, AnAimingPlayerWinsThroughEveryPatternInSequence)
{
    startGame();
    AimingPlayer player;
    playUntilTheEnd(player);
    PlayScene& play = *runner.play();
    ASSERT_EQ(play.phase, Defeated);
    EXPECT_LE(play.alien->hitPoints, 1);

    const std::vector<int> opening(patterns.begin(),
                                   patterns.begin() + std::min<size_t>(10, patterns.size()));
    EXPECT_EQ(opening, (std::vector<int>{0, 1, 2, 1, 3, 1, 5, 1, 4, 0}));
    const int sequence[] = {0, 1, 2, 1, 3, 1, 5, 1, 4};
    const std::vector<int> inSequence = withoutFullSizeHandovers(patterns);
    for (size_t i = 0; i < inSequence.size(); ++i) {
        EXPECT_EQ(inSequence[i], sequence[i % 9]) << "pattern change " << i;
    }
    EXPECT_FLOAT_EQ(widest, 128.0f);
    EXPECT_GT(patterns.size(), inSequence.size()) << "the full-size grow became a small orbit";

    const int finalScore = runEndSequence();
    GameOverScene* over = runner.gameOver();
    ASSERT_NE(over, nullptr);
    EXPECT_FLOAT_EQ(over->banner.height, 32.0f);
    EXPECT_EQ(labelText(over->scoreLabel), "Score: " + std::to_string(finalScore));

    runner.keyboard.press(SDLK_RETURN);
    runner.frame(kFrameMs);
    runner.frame(kFrameMs);
    EXPECT_NE(runner.title(), nullptr);
    EXPECT_EQ(runner.stack.scenes.size(), 1u);
}

TEST_F(WholeGameTest, APlayerWhoDoesNothingSeesTheAlienLand)
{
    PlayScene& play = startGame();
    int frames = 0;
    while (play.phase == Playing && frames < kFrameLimit) {
        runner.frame(kFrameMs);
        ++frames;
    }
    ASSERT_EQ(play.phase, Landed);
    EXPECT_GT(play.alien->y, 220.0f);
    EXPECT_EQ(play.alien->hitPoints, 149);
    EXPECT_TRUE(play.shots.empty());
    EXPECT_LE(play.score, 0) << "only hits taken";

    const int finalScore = runEndSequence();
    GameOverScene* over = runner.gameOver();
    ASSERT_NE(over, nullptr);
    EXPECT_FLOAT_EQ(over->banner.height, 64.0f);
    EXPECT_EQ(labelText(over->scoreLabel), "Score: " + std::to_string(finalScore));

    // Ten seconds later, without a key, the title is back.
    int waited = 0;
    while (runner.gameOver() != nullptr && waited < 1000) {
        runner.frame(kFrameMs);
        ++waited;
    }
    EXPECT_EQ(waited, 627);
    EXPECT_NE(runner.title(), nullptr);
}

TEST_F(WholeGameTest, ASecondGameInheritsTheGrowStepOfTheFirst)
{
    startGame();
    AimingPlayer player;
    playUntilTheEnd(player);
    ASSERT_FLOAT_EQ(widest, 128.0f) << "the first game must reach full size";
    runEndSequence();
    runner.keyboard.press(SDLK_RETURN);
    runner.frame(kFrameMs);
    runner.frame(kFrameMs);

    PlayScene& play = startGame();
    CountingSound* growSound = swapInCounter(play.alien->growSound);
    AimingPlayer secondPlayer;
    std::vector<float> widths;
    float yAtGrowStart = 0;
    for (int n = 0; n < kFrameLimit && play.alien->sequencePos < 3; ++n) {
        const bool growing = play.alien->pattern == 2;
        secondPlayer.act(play, runner.keyboard);
        runner.frame(kFrameMs);
        ASSERT_EQ(runner.play(), &play);
        if (play.alien->pattern == 2 && !growing) {
            yAtGrowStart = play.alien->y;
        }
        if (play.alien->pattern == 2 && (widths.empty() || widths.back() != play.alien->width)) {
            widths.push_back(play.alien->width);
        }
        if (growing && play.alien->pattern != 2) {
            break;
        }
    }
    EXPECT_EQ(growSound->plays, 0);
    EXPECT_EQ(widths, (std::vector<float>{16, 8, 16, 8}));
    EXPECT_FLOAT_EQ(play.alien->width, 16.0f);
    EXPECT_FLOAT_EQ(play.alien->height, 8.0f);
    EXPECT_EQ(play.alien->pattern, 1);
    EXPECT_EQ(patternGrowStep(), 0);
    EXPECT_FLOAT_EQ(play.alien->y, yAtGrowStart) << "no drop without the grow sound";
}

} // namespace

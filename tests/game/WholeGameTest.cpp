// Whole games played in-process from the title screen: a player who aims and wins, one who idles and loses, and two games in a row.
#include "SceneHarness.h"

#include "game/Alien.h"
#include "game/GameOverScene.h"
#include "game/PlayScene.h"
#include "game/Satellite.h"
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
const float kPi = 3.14159265f;

// Moves under where the target will be when a shot gets there, and fires every other frame.
// It dodges nothing: being hit only costs points.
class AimingPlayer {
public:
    void act(const PlayScene& play, SyntheticInput& keyboard)
    {
        const float target = targetX(play);
        const float dx = target - play.cannon->x;
        keyboard.release(SDLK_LEFT);
        keyboard.release(SDLK_RIGHT);
        if (dx > kAlign) {
            keyboard.press(SDLK_RIGHT);
        } else if (dx < -kAlign) {
            keyboard.press(SDLK_LEFT);
        }
        // A held Space fires once, so release it between shots.
        const bool fire = !firedLastFrame && std::fabs(dx) <= kAlign;
        if (fire) {
            keyboard.press(SDLK_SPACE);
        } else {
            keyboard.release(SDLK_SPACE);
        }
        firedLastFrame = fire;
    }

private:
    static constexpr float kAlign = 1.6f;
    static constexpr float kShotStep = 6.4f;
    static constexpr float kShotStartY = 234.0f;

    float targetX(const PlayScene& play) const
    {
        const Alien& alien = *play.alien;
        if (alien.shieldTimer > 0 && !alien.satellites.empty()) {
            float best = alien.x;
            float bestDistance = 1e9f;
            for (const Satellite* satellite : alien.satellites) {
                float x = 0;
                if (satelliteMeetsShot(alien, *satellite, x) &&
                    std::fabs(x - play.cannon->x) < bestDistance) {
                    best = x;
                    bestDistance = std::fabs(x - play.cannon->x);
                }
            }
            return best;
        }
        return marchLead(alien);
    }

    // Where a satellite will be when a shot fired now reaches its height, unless the
    // alien's body would stop the shot first.
    static bool satelliteMeetsShot(const Alien& alien, const Satellite& satellite, float& x)
    {
        for (int k = 1; k < 40; ++k) {
            const float angle = float(alien.patternClock + int(kFrameMs) * k) * 0.001f +
                                float(satellite.slot) * kPi / 3;
            const float y = 100 + 80 * std::cos(angle);
            const float shotY = kShotStartY - kShotStep * float(k);
            if (std::fabs(shotY - y) <= satellite.height / 2 + 0.5f) {
                x = 160 + 80 * std::sin(angle);
                const bool behindAlien =
                    y < alien.y && std::fabs(x - alien.x) <= alien.width / 2 + 0.5f;
                return !behindAlien;
            }
        }
        return false;
    }

    // Where a marching alien will stand when a shot fired now reaches it.
    static float marchLead(const Alien& alien)
    {
        const float bottom = alien.y + alien.height / 2 + 0.5f;
        const int frames = int(std::ceil((kShotStartY - bottom) / kShotStep));
        if (alien.pattern != 0 && alien.pattern != 1) {
            return alien.x;
        }
        const int interval = alien.pattern == 0 ? 750 : 150;
        const int sizeStep = int(alien.width) >> 3;
        const float step = float(sizeStep + 8);
        int clock = alien.patternClock;
        int direction = alien.marchDirection;
        float x = alien.x;
        for (int k = 0; k < frames; ++k) {
            clock += int(kFrameMs);
            if (clock > interval) {
                clock = 0;
                x += step * float(direction);
                if (x > float(312 - sizeStep)) {
                    direction = -1;
                } else if (x < step) {
                    direction = 1;
                }
            }
        }
        return x;
    }

    bool firedLastFrame = false;
};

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

    const std::vector<int> opening(patterns.begin(), patterns.begin() + std::min<size_t>(10, patterns.size()));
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
    (void)yAtGrowStart;
}

} // namespace

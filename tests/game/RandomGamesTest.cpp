// Many games with random keys and frame times: no crash, only legal scene changes, one scene.
#include "AimingPlayer.h"
#include "SceneHarness.h"

#include "game/Alien.h"
#include "game/GameOverScene.h"
#include "game/PlayScene.h"
#include "game/TitleScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

namespace {

const unsigned kSeed = 77;
const int kGamesWanted = 40;
// A bound on the whole run, so that it stays short under the sanitizers.
const int kFrameBudget = 1500000;
// A session is one run of the program; it ends, mid-game or not, after this many frames.
const int kSessionFrames = 120000;

enum class SceneKind { None, Title, Play, GameOver };

SceneKind kindOf(const GameRunner& runner)
{
    if (runner.top() == nullptr) {
        return SceneKind::None;
    }
    if (runner.title() != nullptr) {
        return SceneKind::Title;
    }
    if (runner.play() != nullptr) {
        return SceneKind::Play;
    }
    if (runner.gameOver() != nullptr) {
        return SceneKind::GameOver;
    }
    ADD_FAILURE() << "unknown scene on top";
    return SceneKind::None;
}

bool legal(SceneKind from, SceneKind to)
{
    return from == to || (from == SceneKind::None && to == SceneKind::Title) ||
           (from == SceneKind::Title && to == SceneKind::Play) ||
           (from == SceneKind::Play && to == SceneKind::GameOver) ||
           (from == SceneKind::GameOver && to == SceneKind::Title);
}

// Presses and releases keys at random; for part of each game it plays like the aiming player
// instead, so that games reach their end in a bounded number of frames. Some players give up
// at a random number of hit points: from then on they only shoot satellites (an orbit lasts
// until its satellites are gone) and the alien lands.
class RandomPlayer {
public:
    explicit RandomPlayer(std::mt19937& random) : random(random) {}

    void newGame()
    {
        const int aimPercents[] = {70, 90, 100};
        aimPercent = aimPercents[random() % 3];
        giveUpAt = random() % 2 == 0 ? 0 : int(30 + random() % 80);
        aiming = AimingPlayer();
    }

    void act(const GameRunner& runner, SyntheticInput& keyboard)
    {
        const PlayScene* play = runner.play();
        const bool givenUp = play != nullptr && play->alien->hitPoints < giveUpAt;
        if (play != nullptr && int(random() % 100) < aimPercent &&
            (!givenUp || !play->alien->satellites.empty())) {
            aiming.act(*play, keyboard);
            return;
        }
        for (SDLKey key : {SDLK_SPACE, SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LEFT, SDLK_RIGHT}) {
            if (random() % 4 == 0) {
                keyboard.keys[key] ^= 1;
            }
        }
        if (givenUp) {
            keyboard.release(SDLK_SPACE);
        }
        // Return is rare, so that game-over screens also time out.
        keyboard.keys[SDLK_RETURN] = random() % 400 == 0;
        // A cannon driven off the screen comes back, or a random walk takes it ever further.
        if (play != nullptr && (play->cannon->x < 0 || play->cannon->x > 320)) {
            keyboard.keys[SDLK_RIGHT] = play->cannon->x < 0;
            keyboard.keys[SDLK_LEFT] = play->cannon->x > 320;
        }
    }

private:
    std::mt19937& random;
    AimingPlayer aiming;
    int aimPercent = 0;
    int giveUpAt = 0;
};

TEST(RandomGamesTest, RandomPlayKeepsOneSceneAndMakesOnlyLegalChanges)
{
    useSilentAudio();
    std::srand(kSeed);
    resetPatternCounters();
    std::mt19937 random(kSeed);
    RandomPlayer player(random);

    int games = 0;
    int defeated = 0;
    int landed = 0;
    int frames = 0;
    int sessions = 0;
    while (games < kGamesWanted && frames < kFrameBudget) {
        ++sessions;
        GameRunner runner;
        SceneKind previous = SceneKind::None;
        PlayPhase lastPhase = Playing;
        for (int n = 0; n < kSessionFrames && games < kGamesWanted; ++n, ++frames) {
            player.act(runner, runner.keyboard);
            runner.frame(Uint32(1 + random() % 50));
            const SceneKind now = kindOf(runner);
            ASSERT_TRUE(legal(previous, now))
                << "scene " << int(previous) << " to " << int(now) << " in frame " << n;
            ASSERT_EQ(runner.stack.scenes.size(), 1u);
            ASSERT_LE(runner.stack.pendingPushes.size(), 1u);
            if (now == SceneKind::Play && previous != SceneKind::Play) {
                player.newGame();
                lastPhase = Playing;
            }
            if (now == SceneKind::Play) {
                const PlayScene& play = *runner.play();
                // Phases only move forward: Playing, then one of the two endings for good.
                ASSERT_TRUE(play.phase == lastPhase || lastPhase == Playing)
                    << "phase " << int(lastPhase) << " to " << int(play.phase);
                lastPhase = play.phase;
                if (!runner.stack.pendingPushes.empty()) {
                    // The handover: the next scene is the game-over scene for this ending and
                    // score.
                    const GameOverScene* next =
                        dynamic_cast<const GameOverScene*>(runner.stack.pendingPushes.front());
                    ASSERT_NE(next, nullptr);
                    ASSERT_NE(play.phase, Playing);
                    EXPECT_FLOAT_EQ(next->banner.height, play.phase == Defeated ? 32.0f : 64.0f);
                    EXPECT_EQ(labelText(next->scoreLabel), "Score: " + std::to_string(play.score));
                    ++games;
                    (play.phase == Defeated ? defeated : landed) += 1;
                }
            }
            previous = now;
        }
    }
    RecordProperty("games", games);
    RecordProperty("frames", frames);
    RecordProperty("sessions", sessions);
    EXPECT_GE(games, 30);
    EXPECT_GT(defeated, 0);
    EXPECT_GT(landed, 0);
}

} // namespace

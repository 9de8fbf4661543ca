// The pause: P, Pause or a lost focus put the pause screen over the game, which then stands
// still and goes on from where it stood.
#include "SceneHarness.h"

#include "game/Alien.h"
#include "game/GameOverScene.h"
#include "game/PauseScene.h"
#include "game/PlayScene.h"
#include "game/Projectile.h"
#include "game/Satellite.h"
#include "game/Shatter.h"
#include "game/TitleScene.h"
#include "gfx/Quad.h"
#include "gfx/TextLabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

const unsigned kSeed = 777;
const Uint32 kFrameMs = 16;
const int kSlowMarch = 0;
const int kSmallOrbit = 3;
const int kRain = 5;
const int kBeamCount = 4;

// Everything of the play scene that a frame can change, exactly: what it draws, and the clocks,
// lives and counters that it does not draw.
std::string fingerprint(PlayScene& play)
{
    std::ostringstream out;
    out << std::hexfloat;
    for (const Quad* quad : drawScene(play)) {
        out << quad->x << ',' << quad->y << ',' << quad->width << ',' << quad->height << ','
            << quad->texLeft << ',' << quad->texTop << ',' << quad->texRight << ','
            << quad->texBottom << ';';
    }
    const Alien& alien = *play.alien;
    out << "\nalien " << alien.pattern << ' ' << alien.hitPoints << ' ' << alien.patternClock << ' '
        << alien.shieldTimer << ' ' << alien.marchDirection << ' ' << alien.sequencePos << ' '
        << alien.frameToggle << "\nbombs";
    for (const Projectile* bomb : alien.bombs) {
        out << ' ' << bomb->life;
    }
    out << "\nsatellites";
    for (const Satellite* satellite : alien.satellites) {
        out << ' ' << satellite->slot << '/' << satellite->hitPoints;
    }
    out << "\nshots";
    for (const Projectile* shot : play.shots) {
        out << ' ' << shot->life;
    }
    out << "\nexplosions";
    for (const Shatter* explosion : play.explosions) {
        for (int i = 0; i < explosion->count; ++i) {
            out << ' ' << explosion->pieces[i]->timer;
        }
    }
    out << "\nscene " << play.timer << ' ' << play.score << ' ' << play.phase << ' '
        << patternGrowStep() << ' ' << patternOrbitStep();
    return out.str();
}

// A game on a scene stack of its own, run frame by frame as the application runs it.
class PauseTest : public ::testing::Test {
public:
    void SetUp() override { startGame(); }

    void startGame()
    {
        useSilentAudio();
        resetPatternCounters();
        std::srand(kSeed);
        keyboard.releaseAll();
        play = new PlayScene(stack);
        stack.push(play);
        frame();
    }

    void frame(Uint32 elapsedMs = kFrameMs)
    {
        stack.update(keyboard.input, elapsedMs);
        RenderQueue queue;
        stack.draw(queue);
    }
    Scene* top() const { return stack.scenes.back(); }
    bool paused() const { return dynamic_cast<PauseScene*>(top()) != nullptr; }

    // Holds `key` for one frame, as a press that lasts a frame.
    void tap(SDLKey key)
    {
        keyboard.press(key);
        frame();
        keyboard.release(key);
    }

    void enterPattern(int pattern, int sequencePos)
    {
        play->alien->pattern = pattern;
        play->alien->sequencePos = sequencePos;
        play->alien->patternClock = 0;
    }

    void runUntil(const std::function<bool(PlayScene&)>& condition)
    {
        for (int i = 0; i < 2000 && !condition(*play); ++i) {
            frame();
        }
        ASSERT_TRUE(condition(*play));
    }

    SceneStack stack;
    SyntheticInput keyboard;
    PlayScene* play = nullptr;
};

// What moves during play: how to get there from a new game, and how to see that it is there.
struct MovingCase {
    const char* what;
    std::function<void(PauseTest&)> setUp;
    std::function<bool(PlayScene&)> underWay;
};

const MovingCase kMovingCases[] = {
    {"the march", [](PauseTest& t) { t.enterPattern(kSlowMarch, 0); },
     [](PlayScene& p) { return p.alien->pattern == kSlowMarch; }},
    {"the rain", [](PauseTest& t) { t.enterPattern(kRain, 6); },
     [](PlayScene& p) { return !p.alien->bombs.empty(); }},
    {"the orbit with its satellites", [](PauseTest& t) { t.enterPattern(kSmallOrbit, 4); },
     [](PlayScene& p) { return !p.alien->satellites.empty(); }},
    {"the sweep line", [](PauseTest& t) { t.enterPattern(kRain, 6); },
     [](PlayScene& p) { return int(p.alien->beams.size()) > kBeamCount; }},
    {"explosions in flight", [](PauseTest&) {}, [](PlayScene& p) { return !p.explosions.empty(); }},
    {"a shot in flight", [](PauseTest& t) { t.tap(SDLK_SPACE); },
     [](PlayScene& p) { return !p.shots.empty(); }},
    {"the score label's refresh", [](PauseTest& t) { t.play->score = 1234; },
     [](PlayScene& p) { return p.score == 1234; }},
};

// How the game is paused.
struct PauseWay {
    const char* what;
    std::function<void(PauseTest&)> pause;
};

const PauseWay kPauseWays[] = {
    {"P", [](PauseTest& t) { t.tap(SDLK_p); }},
    {"Pause", [](PauseTest& t) { t.tap(SDLK_PAUSE); }},
    {"a lost focus",
     [](PauseTest& t) {
         t.stack.focusLost();
         t.frame();
     }},
};

// Paused frames of every length, with the game's keys pressed during them.
void pausedFrames(PauseTest& t, const std::function<void()>& afterEach)
{
    const Uint32 lengths[] = {16, 1, 250, 5000, 16, 33};
    const SDLKey keys[] = {SDLK_SPACE, SDLK_LEFT, SDLK_RETURN, SDLK_LSHIFT, SDLK_SPACE, SDLK_LEFT};
    for (int i = 0; i < 60; ++i) {
        if (i % 10 == 0) {
            t.keyboard.press(keys[i / 10]);
        }
        t.frame(lengths[i % 6]);
        afterEach();
    }
}

TEST_F(PauseTest, NothingMovesInAnyNumberOfPausedFrames)
{
    for (const MovingCase& c : kMovingCases) {
        for (const PauseWay& way : kPauseWays) {
            SCOPED_TRACE(std::string(c.what) + ", paused by " + way.what);
            stack.pop(1);
            startGame();
            c.setUp(*this);
            runUntil(c.underWay);
            const std::string before = fingerprint(*play);

            way.pause(*this);
            EXPECT_EQ(fingerprint(*play), before) << "the pausing frame moved the game";
            frame();
            ASSERT_TRUE(paused());
            pausedFrames(*this, [&] { ASSERT_EQ(fingerprint(*play), before); });

            // The case is really under way: one frame of play changes what it looks at.
            keyboard.releaseAll();
            tap(SDLK_p);
            EXPECT_EQ(fingerprint(*play), before) << "the going-on frame moved the game";
            frame(200);
            EXPECT_FALSE(paused());
            EXPECT_NE(fingerprint(*play), before) << "nothing was under way";
        }
    }
}

TEST_F(PauseTest, AfterGoingOnTheGameReachesTheStateOfOneNeverPaused)
{
    for (const MovingCase& c : kMovingCases) {
        for (const PauseWay& way : kPauseWays) {
            SCOPED_TRACE(std::string(c.what) + ", paused by " + way.what);
            // Right is held all along; Space and Left are pressed during the pause and held on.
            auto playOn = [&](bool pause) {
                stack.pop(1);
                startGame();
                c.setUp(*this);
                runUntil(c.underWay);
                keyboard.press(SDLK_RIGHT);
                for (int i = 0; i < 7; ++i) {
                    frame();
                }
                if (pause) {
                    way.pause(*this);
                    pausedFrames(*this, [] {});
                    keyboard.press(SDLK_SPACE);
                    keyboard.press(SDLK_LEFT);
                    frame();
                    tap(SDLK_p);
                    EXPECT_FALSE(keyboard.held(SDLK_SPACE)) << "a press during the pause counts";
                    EXPECT_TRUE(keyboard.held(SDLK_RIGHT)) << "a key held across is lost";
                }
                for (int i = 0; i < 150; ++i) {
                    frame(i % 3 == 0 ? 17 : 16);
                }
                keyboard.releaseAll();
                return fingerprint(*play) + "\nnext rand " + std::to_string(std::rand());
            };
            const std::string neverPaused = playOn(false);
            EXPECT_EQ(playOn(true), neverPaused);
        }
    }
}

TEST_F(PauseTest, TheGameShowsDimmedUnderThePausedBanner)
{
    tap(SDLK_p);
    frame();
    ASSERT_TRUE(paused());
    PauseScene& pause = *static_cast<PauseScene*>(top());
    EXPECT_EQ(labelText(pause.banner), "PAUSED");
    EXPECT_EQ(labelText(pause.hint), "P to play on");

    // The game beneath, unchanged; over it the shade on the whole screen, then the two lines.
    RenderQueue queue;
    stack.draw(queue);
    std::vector<Quad*> drawn;
    for (; !queue.empty(); queue.pop()) {
        drawn.push_back(queue.front());
    }
    const std::vector<Quad*> game = drawScene(*play);
    ASSERT_EQ(drawn.size(), game.size() + 1 + pause.banner.count + pause.hint.count);
    EXPECT_TRUE(std::equal(game.begin(), game.end(), drawn.begin()));
    const Quad* shade = drawn[game.size()];
    EXPECT_STREQ(shade->textureName, "font.png");
    EXPECT_EQ(shade->x, 160);
    EXPECT_EQ(shade->y, 120);
    EXPECT_EQ(shade->width, 320);
    EXPECT_EQ(shade->height, 240);
}

TEST_F(PauseTest, HeldPauseKeysCountOncePerPress)
{
    keyboard.press(SDLK_p);
    frame();
    frame();
    ASSERT_TRUE(paused());
    // Still held, the press that paused does not go on.
    for (int i = 0; i < 5; ++i) {
        frame();
    }
    EXPECT_TRUE(paused());
    keyboard.release(SDLK_p);
    frame();
    keyboard.press(SDLK_PAUSE);
    frame();
    frame();
    EXPECT_FALSE(paused());
    // Nor does the press that went on pause again.
    for (int i = 0; i < 5; ++i) {
        frame();
    }
    EXPECT_FALSE(paused());
}

TEST_F(PauseTest, ALostFocusWhilePausedKeepsTheOnePause)
{
    tap(SDLK_p);
    frame();
    const size_t depth = stack.scenes.size();
    stack.focusLost();
    tap(SDLK_p);
    frame();
    EXPECT_EQ(stack.scenes.size(), depth - 1);
    EXPECT_FALSE(paused());
}

TEST(PauseOutsidePlay, TitleAndGameOverScreensDoNotPause)
{
    resetPatternCounters();
    GameRunner game;
    game.frame(kFrameMs);
    ASSERT_NE(game.title(), nullptr);
    game.keyboard.press(SDLK_p);
    game.stack.focusLost();
    game.frame(kFrameMs);
    game.frame(kFrameMs);
    EXPECT_NE(game.title(), nullptr);
    EXPECT_EQ(game.stack.scenes.size(), 1u);

    game.stack.pop(1);
    game.stack.push(new GameOverScene(game.stack, AlienDefeated, 0));
    game.frame(kFrameMs);
    ASSERT_NE(game.gameOver(), nullptr);
    // Ten seconds later the title is back, whatever P and the focus did.
    for (int i = 0; i < 700 && game.gameOver() != nullptr; ++i) {
        if (i % 50 == 0) {
            game.keyboard.press(SDLK_p);
            game.stack.focusLost();
        }
        game.frame(kFrameMs);
    }
    EXPECT_NE(game.title(), nullptr);
}

} // namespace

// Gamepad events through SDL's event queue into the real App: starting, moving with the hat and
// the stick, firing, slowing, and the keyboard (real X key events) held at the same time.
#include "RealWindowDriver.h"
#include "app/App.h"
#include "game/GameOverScene.h"
#include "game/PauseScene.h"
#include "game/PlayScene.h"
#include "game/TitleScene.h"
#include "gfx/Quad.h"

#include "JoystickEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

const Uint32 kKeyDeliveryMs = 2000;
const Uint32 kFocusSettleMs = 300;
// The cannon's speeds in units per millisecond, as the play scene has them.
const float kCannonSpeed = 0.2f;
const float kCannonSlowSpeed = 0.09090909f;
const int kFramesMeasured = 5;
// A frame longer than this is a stall to the App, which pauses the game.
const Uint32 kStallMs = 1000;
const Uint32 kResumeMs = 10000;

struct Movement {
    float dx;
    Uint32 ms;
};

class GamepadAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<App>();
        ASSERT_TRUE(app->step());
    }

    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 0); }

    // One frame; returns false once the App is to stop. On a busy machine a frame may take over
    // a second, which the App takes for a stall and pauses the game for, as it must (AppTest
    // shows it). The devices under test here hold on across a pause, so the game goes on at
    // once with Start, and `stalled` says that it happened: a measure across it is no measure.
    bool step()
    {
        const bool running = app->step();
        if (app->elapsed <= kStallMs || play() == nullptr) {
            return running;
        }
        // The pause comes on top in the next frame.
        app->step();
        if (topAs<PauseScene>() == nullptr) {
            return running;
        }
        stalled = true;
        push(joyButtonEvent(kStart, true));
        const Uint32 start = SDL_GetTicks();
        while (play() == nullptr && SDL_GetTicks() - start < kResumeMs) {
            app->step();
        }
        push(joyButtonEvent(kStart, false));
        app->step();
        EXPECT_NE(play(), nullptr) << "the game did not go on after a stall";
        return running;
    }

    void steps(int frames)
    {
        for (int frame = 0; frame < frames; ++frame) {
            ASSERT_TRUE(step());
        }
    }

    template <typename S> S* topAs() { return dynamic_cast<S*>(app->scenes.scenes.back()); }
    PlayScene* play() { return topAs<PlayScene>(); }

    void tap(Uint8 button)
    {
        push(joyButtonEvent(button, true));
        steps(2);
        push(joyButtonEvent(button, false));
        steps(1);
    }

    void startWithSouthButton()
    {
        // Held across a frame, as a player's press is.
        push(joyButtonEvent(kSouth, true));
        steps(1);
        push(joyButtonEvent(kSouth, false));
        // Leaving the title takes effect at the next frame.
        steps(1);
        ASSERT_NE(play(), nullptr) << "the south button did not start a game";
    }

    // How far the cannon moves in a few frames, and the time they stand for; measured again
    // after a stall.
    Movement run(int frames = kFramesMeasured)
    {
        const int kMeasures = 10;
        for (int measure = 1;; ++measure) {
            const float startX = play()->cannon->x;
            Movement movement{0, 0};
            stalled = false;
            for (int frame = 0; frame < frames && !stalled; ++frame) {
                step();
                movement.ms += app->sceneElapsed;
            }
            if (!stalled || play() == nullptr || measure == kMeasures) {
                EXPECT_FALSE(stalled) << "a stall in each of " << kMeasures << " measures";
                movement.dx = play() != nullptr ? play()->cannon->x - startX : 0;
                return movement;
            }
        }
    }

    // Runs frames until `condition` holds, for as long as a real key event may take to arrive.
    bool stepUntil(const std::function<bool()>& condition)
    {
        const Uint32 start = SDL_GetTicks();
        while (SDL_GetTicks() - start < kKeyDeliveryMs) {
            step();
            if (condition()) {
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<App> app;
    bool stalled = false;
};

struct StartCase {
    const char* what;
    Uint8 button;
    bool starts;
};

TEST_F(GamepadAppTest, SouthOrStartLeaveTheTitleWithoutFiring)
{
    const StartCase cases[] = {
        {"south", kSouth, true},
        {"Start", kStart, true},
        {"east", kEast, false},
        {"left shoulder", kLeftShoulder, false},
    };
    for (const StartCase& c : cases) {
        // One App at a time: the old one's SDL_Quit would close the new one's window.
        app.reset();
        app = std::make_unique<App>();
        steps(1);
        push(joyButtonEvent(c.button, true));
        steps(3);
        EXPECT_EQ(play() != nullptr, c.starts) << c.what;
        if (play() != nullptr) {
            // The press that started the game was used up by the title, with every key the
            // button stands for: Start's Pause is not left to pause the new game.
            EXPECT_TRUE(play()->shots.empty()) << c.what;
            EXPECT_FALSE(app->rules.pending(SDLK_PAUSE)) << c.what;
            EXPECT_FALSE(app->rules.pending(SDLK_SPACE)) << c.what;
        }
        push(joyButtonEvent(c.button, false));
        steps(1);
    }
}

struct MoveCase {
    const char* what;
    SDL_Event press;
    SDL_Event letGo;
    int direction;
};

TEST_F(GamepadAppTest, CannonMovesWithTheHatAndTheStickBeyondItsDeadZone)
{
    ASSERT_NO_FATAL_FAILURE(startWithSouthButton());
    const MoveCase cases[] = {
        {"hat left", joyHatEvent(SDL_HAT_LEFT), joyHatEvent(SDL_HAT_CENTERED), -1},
        {"hat right", joyHatEvent(SDL_HAT_RIGHT), joyHatEvent(SDL_HAT_CENTERED), 1},
        {"hat down and right", joyHatEvent(SDL_HAT_RIGHTDOWN), joyHatEvent(SDL_HAT_CENTERED), 1},
        {"hat up", joyHatEvent(SDL_HAT_UP), joyHatEvent(SDL_HAT_CENTERED), 0},
        {"stick full left", joyAxisEvent(kStickX, -32768), joyAxisEvent(kStickX, 0), -1},
        {"stick full right", joyAxisEvent(kStickX, 32767), joyAxisEvent(kStickX, 0), 1},
        {"stick 35 % left", joyAxisEvent(kStickX, -11500), joyAxisEvent(kStickX, 0), -1},
        {"stick 25 % left", joyAxisEvent(kStickX, -8200), joyAxisEvent(kStickX, 0), 0},
        {"stick 25 % right", joyAxisEvent(kStickX, 8200), joyAxisEvent(kStickX, 0), 0},
        {"stick down", joyAxisEvent(kStickY, 32767), joyAxisEvent(kStickY, 0), 0},
    };
    for (const MoveCase& c : cases) {
        push(c.press);
        const Movement held = run();
        EXPECT_NEAR(held.dx, float(c.direction) * kCannonSpeed * float(held.ms), 0.01f) << c.what;
        push(c.letGo);
        EXPECT_EQ(run().dx, 0.0f) << c.what << ": let go";
    }
}

TEST_F(GamepadAppTest, SouthButtonFiresOncePerPress)
{
    ASSERT_NO_FATAL_FAILURE(startWithSouthButton());
    for (int press = 1; press <= 3; ++press) {
        // Each shot costs a point; a few frames are too short for any shot to reach the alien.
        push(joyButtonEvent(kSouth, true));
        steps(3);
        EXPECT_EQ(play()->score, -press) << "press " << press;
        push(joyButtonEvent(kSouth, false));
        steps(1);
    }
}

TEST_F(GamepadAppTest, EastOrShoulderHeldSlowsTheCannon)
{
    ASSERT_NO_FATAL_FAILURE(startWithSouthButton());
    for (Uint8 button : {kEast, kLeftShoulder, kRightShoulder}) {
        push(joyHatEvent(SDL_HAT_RIGHT));
        push(joyButtonEvent(button, true));
        const Movement slow = run();
        EXPECT_NEAR(slow.dx, kCannonSlowSpeed * float(slow.ms), 0.01f) << "button " << int(button);
        push(joyButtonEvent(button, false));
        const Movement fast = run();
        EXPECT_NEAR(fast.dx, kCannonSpeed * float(fast.ms), 0.01f) << "button " << int(button);
        push(joyHatEvent(SDL_HAT_CENTERED));
        steps(1);
    }
}

TEST_F(GamepadAppTest, StartPausesTheGameGoesOnAndLeavesTheGameOverScreen)
{
    ASSERT_NO_FATAL_FAILURE(startWithSouthButton());
    tap(kStart);
    EXPECT_NE(topAs<PauseScene>(), nullptr) << "Start did not pause the game";
    tap(kStart);
    EXPECT_NE(play(), nullptr) << "Start did not go on";

    app->scenes.pop(1);
    app->scenes.push(new GameOverScene(app->scenes, AlienLanded, 0));
    steps(1);
    ASSERT_NE(topAs<GameOverScene>(), nullptr);
    tap(kStart);
    EXPECT_NE(topAs<TitleScene>(), nullptr) << "Start did not leave the game-over screen";
}

// The keyboard through the X server, the gamepad through the event queue, on one key.
class GamepadWithKeyboardTest : public GamepadAppTest {
protected:
    void SetUp() override
    {
        GamepadAppTest::SetUp();
        ASSERT_EQ(RealWindowDriver::attachToGame(x), "");
        // Taking the focus may come as a loss and a return, which let go of what the pad holds:
        // the pad's presses come after them.
        const Uint32 start = SDL_GetTicks();
        while (SDL_GetTicks() - start < kFocusSettleMs) {
            app->step();
        }
    }

    // Steps until the keyboard's own entry in the key table (what is left between frames)
    // shows the key held or released.
    bool keyboardShows(SDLKey key, bool held)
    {
        return stepUntil([&] { return (app->input.keys[key] != 0) == held; });
    }

    std::unique_ptr<RealWindowDriver> x;
};

enum class Act { PadDown, PadUp, KeyDown, KeyUp };

struct TogetherCase {
    const char* what;
    Act acts[4];
};

TEST_F(GamepadWithKeyboardTest, LettingGoOfOneDeviceLeavesTheOthersHoldOnRight)
{
    ASSERT_NO_FATAL_FAILURE(startWithSouthButton());
    const TogetherCase cases[] = {
        {"pad, key, pad off, key off", {Act::PadDown, Act::KeyDown, Act::PadUp, Act::KeyUp}},
        {"key, pad, key off, pad off", {Act::KeyDown, Act::PadDown, Act::KeyUp, Act::PadUp}},
        {"pad, key, key off, pad off", {Act::PadDown, Act::KeyDown, Act::KeyUp, Act::PadUp}},
        {"key, pad, pad off, key off", {Act::KeyDown, Act::PadDown, Act::PadUp, Act::KeyUp}},
    };
    for (const TogetherCase& c : cases) {
        int held = 0;
        for (int act = 0; act < 4; ++act) {
            switch (c.acts[act]) {
            case Act::PadDown:
                push(joyHatEvent(SDL_HAT_RIGHT));
                ++held;
                break;
            case Act::PadUp:
                push(joyHatEvent(SDL_HAT_CENTERED));
                --held;
                break;
            case Act::KeyDown:
                x->keyDown("Right");
                ASSERT_TRUE(keyboardShows(SDLK_RIGHT, true)) << c.what;
                ++held;
                break;
            case Act::KeyUp:
                x->keyUp("Right");
                ASSERT_TRUE(keyboardShows(SDLK_RIGHT, false)) << c.what;
                --held;
                break;
            }
            step();
            const Movement movement = run();
            EXPECT_EQ(movement.dx > 0, held > 0) << c.what << ", after step " << act + 1;
        }
    }
}

TEST_F(GamepadWithKeyboardTest, SpaceAndTheSouthButtonEachFireOncePerPress)
{
    ASSERT_NO_FATAL_FAILURE(startWithSouthButton());
    const int32_t startScore = play()->score;
    const auto shotsFired = [&] { return startScore - play()->score; };
    x->keyDown("space");
    ASSERT_TRUE(stepUntil([&] { return shotsFired() == 1; })) << "Space did not fire";
    push(joyButtonEvent(kSouth, true));
    steps(5);
    EXPECT_EQ(shotsFired(), 2) << "the south button, with Space held";
    // Letting go of Space neither fires nor clears the held button into a new press.
    x->keyUp("space");
    steps(20);
    EXPECT_EQ(shotsFired(), 2) << "Space let go, the button held";
    x->keyDown("space");
    ASSERT_TRUE(stepUntil([&] { return shotsFired() == 3; })) << "Space, with the button held";
    push(joyButtonEvent(kSouth, false));
    steps(5);
    x->keyUp("space");
    steps(20);
    EXPECT_EQ(shotsFired(), 3) << "both let go";
}

} // namespace

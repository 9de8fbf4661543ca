// The App in its real window under a real window manager (openbox, started by the test), with
// real key events through XTest: Alt+Enter's round trip leaves Return to the game and does not
// pause it, and a pad's Start pressed while another window has the focus ends no pause, also
// when the game's window opens without the focus.
#include "RealWindowDriver.h"
#include "RealWindowGames.h"
#include "app/App.h"
#include "game/GameOverScene.h"
#include "game/PauseScene.h"
#include "game/PlayScene.h"
#include "game/TitleScene.h"

#include "JoystickEvent.h"
#include "SdlLibrary.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kWindowManager = "/usr/bin/openbox";
// Generous, for a busy machine: a wait ends as soon as what it waits for is seen.
const Uint32 kWindowManagerStartMs = 30000;
// How long a key event, a change of focus or a mode change may take to show: the sanitized
// game's frames on a busy machine took the focus past 10 s.
const Uint32 kDeliveryMs = 30000;
// A press that a player makes lasts a few frames.
const Uint32 kPressMs = 80;
// The game-over screen leaves by itself after 10 s; Return must be quicker.
const Uint32 kReturnWithinMs = 3000;

class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startWindowManager({}));
        app = std::make_unique<App>();
        ASSERT_TRUE(app->step());
        // The window manager hands the new window the focus; attach gives it too. Both have
        // reached the game once the window manager names it the active window and SDL has the
        // focus.
        ASSERT_EQ(x->attach(kGameCaption), "");
        ASSERT_TRUE(stepUntil([&] { return x->gameIsActiveWindow() && focused(); }))
            << "the game's window did not get the focus";
    }

    void startWindowManager(const std::vector<std::string>& arguments)
    {
        const char* display = std::getenv("DISPLAY");
        ASSERT_NE(display, nullptr);
        ChildProcess::Options options;
        options.argv = {kWindowManager, "--sm-disable"};
        options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
        options.workingDirectory = ::testing::TempDir();
        options.environment = {{"DISPLAY", display}, {"HOME", ::testing::TempDir()}};
        options.stdoutPath = ::testing::TempDir() + "/openbox.out";
        options.stderrPath = ::testing::TempDir() + "/openbox.err";
        windowManager = std::make_unique<ChildProcess>(options);
        ASSERT_TRUE(windowManager->started()) << windowManager->launchError();
        x = std::make_unique<RealWindowDriver>(display);
        const Uint32 start = SDL_GetTicks();
        while (!x->windowManagerRunning() && SDL_GetTicks() - start < kWindowManagerStartMs) {
            SDL_Delay(20);
        }
        ASSERT_TRUE(x->windowManagerRunning()) << "openbox did not start";
    }

    void TearDown() override
    {
        app.reset();
        x.reset();
        windowManager.reset();
    }

    void stepFor(Uint32 ms)
    {
        const Uint32 start = SDL_GetTicks();
        while (SDL_GetTicks() - start < ms) {
            app->step();
        }
    }

    bool stepUntil(const std::function<bool()>& condition, Uint32 ms = kDeliveryMs)
    {
        const Uint32 start = SDL_GetTicks();
        while (SDL_GetTicks() - start < ms) {
            app->step();
            if (condition()) {
                return true;
            }
        }
        return false;
    }

    template <typename S> bool on() const
    {
        return dynamic_cast<S*>(app->scenes.scenes.back()) != nullptr;
    }
    bool fullscreen() const { return (app->window.screen->flags & SDL_FULLSCREEN) != 0; }
    // SDL has the keyboard focus; the App has read the event that says so in the same step.
    static bool focused() { return (SDL_GetAppState() & SDL_APPINPUTFOCUS) != 0; }

    void tap(const std::string& keysym)
    {
        x->keyDown(keysym);
        stepFor(kPressMs);
        x->keyUp(keysym);
    }

    // Alt+Enter as a player presses it, there and back, each switch seen through.
    void altEnterRoundTrip()
    {
        for (bool to : {true, false}) {
            x->keyDown("Alt_L");
            x->keyDown("Return");
            stepFor(kPressMs);
            x->keyUp("Return");
            x->keyUp("Alt_L");
            ASSERT_TRUE(stepUntil([&] { return fullscreen() == to; })) << "full screen " << to;
            stepFor(300);
        }
    }

    void startGame()
    {
        tap("Return");
        ASSERT_TRUE(stepUntil([&] { return on<PlayScene>(); })) << "Return did not start a game";
    }

    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 0); }

    std::unique_ptr<ChildProcess> windowManager;
    std::unique_ptr<RealWindowDriver> x;
    std::unique_ptr<App> app;
};

TEST_F(WindowManagerTest, AfterAnAltEnterRoundTripReturnStartsAGameAndLeavesTheGameOverScreen)
{
    ASSERT_NO_FATAL_FAILURE(altEnterRoundTrip());
    ASSERT_TRUE(on<TitleScene>()) << "Alt+Enter's Return left the title";
    ASSERT_NO_FATAL_FAILURE(startGame());

    app->scenes.pop(1);
    app->scenes.push(new GameOverScene(app->scenes, AlienLanded, 0));
    ASSERT_TRUE(stepUntil([&] { return on<GameOverScene>(); }));
    tap("Return");
    EXPECT_TRUE(stepUntil([&] { return on<TitleScene>(); }, kReturnWithinMs))
        << "Return did not leave the game-over screen";
}

TEST_F(WindowManagerTest, AltEnterDoesNotPause)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_NO_FATAL_FAILURE(altEnterRoundTrip());
    // A loss of the focus within the mode change's time reaches the game only after it.
    stepFor(PressRules::kModeChangeMs + 500);
    EXPECT_TRUE(on<PlayScene>()) << "the game paused, or left";
}

TEST_F(WindowManagerTest, APadsStartWhileAnotherWindowHasTheFocusDoesNotEndThePause)
{
    ASSERT_NO_FATAL_FAILURE(startGame());
    x->focusOtherWindow();
    ASSERT_TRUE(stepUntil([&] { return on<PauseScene>(); })) << "no pause without the focus";
    push(joyButtonEvent(kStart, true));
    stepFor(kPressMs);
    push(joyButtonEvent(kStart, false));
    stepFor(300);
    EXPECT_TRUE(on<PauseScene>()) << "Start in another window ended the pause";

    // With the focus back, Start goes on.
    x->focusGame();
    ASSERT_TRUE(stepUntil(focused)) << "the focus did not come back";
    push(joyButtonEvent(kStart, true));
    EXPECT_TRUE(stepUntil([&] { return on<PlayScene>(); })) << "Start did not go on";
    push(joyButtonEvent(kStart, false));
    stepFor(100);
}

// Openbox told to give new windows no focus, as focus-stealing prevention does while the user
// types in another window, which has the focus as the game opens.
class UnfocusedStartTest : public WindowManagerTest {
protected:
    void SetUp() override
    {
        if (onSdl12Compat()) {
            GTEST_SKIP() << "sdl12-compat's window has the focus once it is shown, whatever "
                            "openbox is told";
        }
        const std::string config = ::testing::TempDir() + "/openbox-no-focus.xml";
        std::ofstream(config) << "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
                                 "<focus><focusNew>no</focusNew></focus></openbox_config>\n";
        ASSERT_NO_FATAL_FAILURE(startWindowManager({"--config-file", config}));
        // Shown by the window manager (focusOtherWindow waits for it), then focused.
        x->focusOtherWindow();
        // The user types there as the game starts.
        x->keyDown("a");
        x->keyUp("a");
        app = std::make_unique<App>();
        ASSERT_TRUE(app->step());
        stepFor(300);
    }
};

TEST_F(UnfocusedStartTest, APadPlaysOnlyOnceTheWindowHasTheFocus)
{
    tap("Return");
    stepFor(300);
    ASSERT_TRUE(on<TitleScene>()) << "the window had the keyboard: Return started a game";

    push(joyButtonEvent(kStart, true));
    stepFor(kPressMs);
    push(joyButtonEvent(kStart, false));
    stepFor(300);
    EXPECT_TRUE(on<TitleScene>()) << "a pad's Start started a game in a window without the focus";

    // attach gives the game's window the focus.
    ASSERT_EQ(x->attach(kGameCaption), "");
    ASSERT_TRUE(stepUntil(focused)) << "the game's window did not get the focus";
    push(joyButtonEvent(kStart, true));
    EXPECT_TRUE(stepUntil([&] { return on<PlayScene>(); })) << "Start did not start a game";
    push(joyButtonEvent(kStart, false));
    stepFor(100);
}

} // namespace

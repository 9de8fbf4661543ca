// A gamepad through a real device layer: on sdl12-compat, a virtual joystick of SDL 2 seen
// through SDL 1.2's joystick API plays a short game in the real window, read back from the screen.
// On either library, through the device layer it reads (on classic SDL 1.2 a pseudo-terminal
// that it takes for a joystick), a button held as the game starts counts, and a pad unplugged
// while it holds a direction lets go of it; on classic SDL 1.2, a pad whose device is taken away
// lets go of it too, and is used again once the device is back.
#include "RealWindowDriver.h"
#include "SdlLibrary.h"
#include "app/App.h"
#include "support/Image.h"
#include "support/TerminalJoystick.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

// The end-to-end tests' screen checks (tests/e2e/GameFixture.cpp), whose header brings in Xlib,
// whose Window clashes with the game's.
bool playFieldShown(const Image& image);
std::optional<int> shotCentreY(const Image& image);
std::optional<double> cannonCentreX(const Image& image);

namespace {

const char* const kSdl2Library = "libSDL2-2.0.so.0";
const Uint32 kDeliveryMs = 3000;
// SDL 2's SDL_JOYSTICK_TYPE_GAMECONTROLLER, and an Xbox-style pad's shape under Linux's xpad.
const int kGameControllerType = 1;
const int kAxes = 6;
const int kButtons = 11;
const int kHats = 1;
const int kSouth = 0;
const int kStickX = 0;
const Sint16 kAxisProbe = 20000;

// Runs the App's frames until the screen shows what `condition` looks for, for at most
// kDeliveryMs.
bool runUntilScreenShows(App& app, RealWindowDriver& x,
                         const std::function<bool(const Image&)>& condition)
{
    const Uint32 start = SDL_GetTicks();
    while (SDL_GetTicks() - start < kDeliveryMs) {
        app.step();
        if (condition(x.grab())) {
            return true;
        }
    }
    return false;
}

// The few SDL 2 calls the test makes itself, from the library that sdl12-compat loaded.
struct Sdl2 {
    int (*initSubSystem)(Uint32);
    const char* (*getError)();
    int (*attachVirtual)(int, int, int, int);
    void* (*joystickOpen)(int);
    int (*setButton)(void*, int, Uint8);
    int (*setAxis)(void*, int, Sint16);
    int (*setHat)(void*, int, Uint8);
    int (*detachVirtual)(int);

    // Empty when every call was found, else the first that was not.
    std::string load(void* library)
    {
        const struct {
            const char* name;
            void** slot;
        } calls[] = {
            {"SDL_InitSubSystem", reinterpret_cast<void**>(&initSubSystem)},
            {"SDL_GetError", reinterpret_cast<void**>(&getError)},
            {"SDL_JoystickAttachVirtual", reinterpret_cast<void**>(&attachVirtual)},
            {"SDL_JoystickOpen", reinterpret_cast<void**>(&joystickOpen)},
            {"SDL_JoystickSetVirtualButton", reinterpret_cast<void**>(&setButton)},
            {"SDL_JoystickSetVirtualAxis", reinterpret_cast<void**>(&setAxis)},
            {"SDL_JoystickSetVirtualHat", reinterpret_cast<void**>(&setHat)},
            {"SDL_JoystickDetachVirtual", reinterpret_cast<void**>(&detachVirtual)},
        };
        for (const auto& call : calls) {
            *call.slot = dlsym(library, call.name);
            if (*call.slot == nullptr) {
                return std::string(call.name) + " is not in " + kSdl2Library +
                       " (SDL 2.0.14 and later have it)";
            }
        }
        return "";
    }
};

class VirtualGamepadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!onSdl12Compat()) {
            GTEST_SKIP() << "SDL 2's virtual joysticks reach SDL 1.2's API only on sdl12-compat";
        }
        // sdl12-compat has loaded SDL 2 already; this finds the same copy.
        void* library = dlopen(kSdl2Library, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(library, nullptr) << kSdl2Library << " is not loaded: " << dlerror();
        ASSERT_EQ(sdl2.load(library), "");
        ASSERT_EQ(sdl2.initSubSystem(SDL_INIT_JOYSTICK), 0) << sdl2.getError();
        // Attached before the App starts, as SDL 1.2 sees only the pads present then.
        const int index = sdl2.attachVirtual(kGameControllerType, kAxes, kButtons, kHats);
        ASSERT_GE(index, 0) << sdl2.getError();
        pad = sdl2.joystickOpen(index);
        ASSERT_NE(pad, nullptr) << sdl2.getError();

        app = std::make_unique<App>();
        ASSERT_TRUE(app->step());
        ASSERT_EQ(RealWindowDriver::attachToGame(x), "");
    }

    // Polls SDL 1.2's events (the App sees none of them) until one of `type` comes, and gives
    // its number: the button's or axis's index, or the hat's value; -1 if none came.
    int nextEvent(Uint8 type)
    {
        const Uint32 start = SDL_GetTicks();
        while (SDL_GetTicks() - start < kDeliveryMs) {
            SDL_Event event;
            while (SDL_PollEvent(&event) != 0) {
                if (event.type != type) {
                    continue;
                }
                switch (type) {
                case SDL_JOYBUTTONDOWN:
                case SDL_JOYBUTTONUP:
                    return event.jbutton.button;
                case SDL_JOYAXISMOTION:
                    return event.jaxis.axis;
                default:
                    return event.jhat.value;
                }
            }
            SDL_Delay(1);
        }
        return -1;
    }

    bool screenShows(const std::function<bool(const Image&)>& condition)
    {
        return runUntilScreenShows(*app, *x, condition);
    }

    Sdl2 sdl2{};
    void* pad = nullptr;
    std::unique_ptr<App> app;
    std::unique_ptr<RealWindowDriver> x;
};

// What sdl12-compat makes of SDL 2's pad: the same button, axis and hat numbers.
TEST_F(VirtualGamepadTest, Sdl12ApiShowsTheVirtualPadsNumbering)
{
    ASSERT_GE(SDL_NumJoysticks(), 1);
    SDL_Joystick* seen = SDL_JoystickOpen(0);
    ASSERT_NE(seen, nullptr) << SDL_GetError();
    std::ostringstream shown;
    shown << "\"" << SDL_JoystickName(0) << "\": " << SDL_JoystickNumButtons(seen) << " buttons, "
          << SDL_JoystickNumAxes(seen) << " axes, " << SDL_JoystickNumHats(seen) << " hats";
    EXPECT_EQ(SDL_JoystickNumButtons(seen), kButtons);
    EXPECT_EQ(SDL_JoystickNumAxes(seen), kAxes);
    EXPECT_EQ(SDL_JoystickNumHats(seen), kHats);
    for (int button = 0; button < kButtons; ++button) {
        sdl2.setButton(pad, button, SDL_PRESSED);
        const int number = nextEvent(SDL_JOYBUTTONDOWN);
        sdl2.setButton(pad, button, SDL_RELEASED);
        EXPECT_EQ(nextEvent(SDL_JOYBUTTONUP), number);
        EXPECT_EQ(number, button) << "SDL 2's button " << button;
    }
    for (int axis = 0; axis < kAxes; ++axis) {
        sdl2.setAxis(pad, axis, kAxisProbe);
        EXPECT_EQ(nextEvent(SDL_JOYAXISMOTION), axis) << "SDL 2's axis " << axis;
        sdl2.setAxis(pad, axis, 0);
        nextEvent(SDL_JOYAXISMOTION);
    }
    for (Uint8 direction : {SDL_HAT_UP, SDL_HAT_RIGHT, SDL_HAT_DOWN, SDL_HAT_LEFT}) {
        sdl2.setHat(pad, 0, direction);
        EXPECT_EQ(nextEvent(SDL_JOYHATMOTION), direction) << "SDL 2's hat value " << int(direction);
        sdl2.setHat(pad, 0, SDL_HAT_CENTERED);
        nextEvent(SDL_JOYHATMOTION);
    }
    shown << "; buttons, axes and hat values come through unchanged";
    std::printf("sdl12-compat shows SDL 2's virtual pad as %s\n", shown.str().c_str());
    RecordProperty("sdl12_compat_pad", shown.str());
}

TEST_F(VirtualGamepadTest, StartsMovesAndFiresAGameInTheRealWindow)
{
    sdl2.setButton(pad, kSouth, SDL_PRESSED);
    EXPECT_TRUE(screenShows(playFieldShown)) << "the south button did not start a game";
    sdl2.setButton(pad, kSouth, SDL_RELEASED);
    app->step();

    sdl2.setButton(pad, kSouth, SDL_PRESSED);
    EXPECT_TRUE(screenShows([](const Image& image) { return shotCentreY(image).has_value(); }))
        << "the south button fired no shot";
    sdl2.setButton(pad, kSouth, SDL_RELEASED);

    const std::optional<double> start = cannonCentreX(x->grab());
    ASSERT_TRUE(start.has_value()) << "no cannon on its row";
    sdl2.setHat(pad, 0, SDL_HAT_RIGHT);
    EXPECT_TRUE(screenShows([&](const Image& image) {
        const std::optional<double> now = cannonCentreX(image);
        return now && *now > *start + 16;
    })) << "the hat did not move the cannon right";
    sdl2.setHat(pad, 0, SDL_HAT_CENTERED);
    app->step();

    const std::optional<double> right = cannonCentreX(x->grab());
    ASSERT_TRUE(right.has_value()) << "the cannon left its row";
    sdl2.setAxis(pad, kStickX, -32768);
    EXPECT_TRUE(screenShows([&](const Image& image) {
        const std::optional<double> now = cannonCentreX(image);
        return now && *now < *right - 16;
    })) << "the stick did not move the cannon left";
    sdl2.setAxis(pad, kStickX, 0);
}

// A pad as the device layer under the SDL 1.2 in use shows it: SDL 2's virtual joystick under
// sdl12-compat, a pseudo-terminal under classic SDL 1.2, which reads the joystick devices
// itself. Made before the App, as SDL 1.2 sees only the pads present when it starts.
class DevicePadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!onSdl12Compat()) {
            terminal = std::make_unique<TerminalJoystick>();
            ASSERT_EQ(terminal->error(), "");
            return;
        }
        void* library = dlopen(kSdl2Library, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(library, nullptr) << kSdl2Library << " is not loaded: " << dlerror();
        ASSERT_EQ(sdl2.load(library), "");
        ASSERT_EQ(sdl2.initSubSystem(SDL_INIT_JOYSTICK), 0) << sdl2.getError();
        virtualIndex = sdl2.attachVirtual(kGameControllerType, kAxes, kButtons, kHats);
        ASSERT_GE(virtualIndex, 0) << sdl2.getError();
        virtualPad = sdl2.joystickOpen(virtualIndex);
        ASSERT_NE(virtualPad, nullptr) << sdl2.getError();
    }

    void TearDown() override
    {
        app.reset();
        if (virtualPad != nullptr && !unplugged) {
            sdl2.detachVirtual(virtualIndex);
        }
    }

    void startApp()
    {
        app = std::make_unique<App>();
        ASSERT_TRUE(app->step());
        ASSERT_EQ(RealWindowDriver::attachToGame(x), "");
    }

    // `initial`: held as the device is opened, as the joystick driver reports it then.
    void south(bool pressed, bool initial = false)
    {
        if (terminal) {
            terminal->button(kSouth, pressed, initial);
        } else {
            sdl2.setButton(virtualPad, kSouth, pressed ? SDL_PRESSED : SDL_RELEASED);
        }
    }

    void hat(Uint8 value)
    {
        if (terminal) {
            terminal->hatX(value == SDL_HAT_RIGHT ? 1 : value == SDL_HAT_LEFT ? -1 : 0);
        } else {
            sdl2.setHat(virtualPad, 0, value);
        }
    }

    // Starts a game with the south button and holds the hat right until the cannon moves.
    void startAndHoldRight()
    {
        ASSERT_NO_FATAL_FAILURE(startApp());
        south(true);
        ASSERT_TRUE(screenShows(playFieldShown)) << "the south button did not start a game";
        south(false);
        const std::optional<double> start = cannonCentreX(x->grab());
        ASSERT_TRUE(start.has_value()) << "no cannon on its row";
        hat(SDL_HAT_RIGHT);
        ASSERT_TRUE(screenShows([&](const Image& image) {
            const std::optional<double> now = cannonCentreX(image);
            return now && *now > *start + 16;
        })) << "the hat did not move the cannon right";
    }

    void unplug()
    {
        unplugged = true;
        if (terminal) {
            terminal->unplug();
        } else {
            ASSERT_EQ(sdl2.detachVirtual(virtualIndex), 0) << sdl2.getError();
        }
    }

    bool screenShows(const std::function<bool(const Image&)>& condition)
    {
        return runUntilScreenShows(*app, *x, condition);
    }

    // Runs the App's frames until SDL has the pad open or closed, for at most kDeliveryMs.
    bool padOpenComes(bool open)
    {
        const Uint32 start = SDL_GetTicks();
        while (SDL_GetTicks() - start < kDeliveryMs) {
            app->step();
            if ((SDL_JoystickOpened(0) != 0) == open) {
                return true;
            }
        }
        return false;
    }

    // The cannon's place after a tenth of a second, and whether it then stands still for a fifth.
    std::optional<double> cannonStill()
    {
        stepFor(100);
        const std::optional<double> stopped = cannonCentreX(x->grab());
        // Short of the time a cannon that goes on takes to reach the edge.
        stepFor(200);
        const std::optional<double> later = cannonCentreX(x->grab());
        return stopped && later && *stopped == *later ? later : std::nullopt;
    }

    void stepFor(Uint32 ms)
    {
        const Uint32 start = SDL_GetTicks();
        while (SDL_GetTicks() - start < ms) {
            app->step();
        }
    }

    std::unique_ptr<TerminalJoystick> terminal;
    Sdl2 sdl2{};
    int virtualIndex = -1;
    void* virtualPad = nullptr;
    bool unplugged = false;
    std::unique_ptr<App> app;
    std::unique_ptr<RealWindowDriver> x;
};

TEST_F(DevicePadTest, AButtonHeldAsTheGameStartsCountsAsAPress)
{
    south(true, true);
    ASSERT_NO_FATAL_FAILURE(startApp());
    EXPECT_TRUE(screenShows(playFieldShown)) << "the south button held at the start was lost";
    south(false);
}

TEST_F(DevicePadTest, AnUnpluggedPadLetsGoOfTheDirectionItHeld)
{
    ASSERT_NO_FATAL_FAILURE(startAndHoldRight());

    ASSERT_NO_FATAL_FAILURE(unplug());
    stepFor(100);
    const std::optional<double> stopped = cannonCentreX(x->grab());
    // Short of the time a cannon that goes on takes to reach the right edge.
    stepFor(200);
    const std::optional<double> later = cannonCentreX(x->grab());
    ASSERT_TRUE(stopped && later) << "the cannon left its row";
    EXPECT_EQ(*later, *stopped) << "the cannon went on right after the pad was unplugged";

    // Left, which the pad's Right would have outweighed, moves it.
    x->keyDown("Left");
    EXPECT_TRUE(screenShows([&](const Image& image) {
        const std::optional<double> now = cannonCentreX(image);
        return now && *now < *later - 16;
    })) << "Left did not move the cannon";
    x->keyUp("Left");
}

// Classic SDL 1.2 opens a pad's device again each frame to read its name, and finds nothing while
// a login manager has taken the device away for another user: the pad lets go of what it held,
// and once the device is back it is opened again and plays.
TEST_F(DevicePadTest, APadWhoseDeviceComesBackIsUsedAgain)
{
    if (!terminal) {
        GTEST_SKIP() << "sdl12-compat gives SDL 1.2 no sign of a pad that goes (its name stays), "
                        "and a virtual pad of SDL 2 detached and attached again does not reach "
                        "SDL 1.2's pad 0 again; only classic SDL 1.2 reads a pad's device node, "
                        "which can be taken away and given back";
    }
    ASSERT_NO_FATAL_FAILURE(startAndHoldRight());

    terminal->takeAway();
    ASSERT_EQ(terminal->error(), "");
    ASSERT_TRUE(padOpenComes(false)) << "the pad was not closed once its device was taken away";
    const std::optional<double> stopped = cannonStill();
    ASSERT_TRUE(stopped.has_value()) << "the cannon went on right once the device was taken away";

    terminal->giveBack();
    ASSERT_EQ(terminal->error(), "");
    ASSERT_TRUE(padOpenComes(true)) << "the pad was not opened again once its device came back";
    hat(SDL_HAT_LEFT);
    EXPECT_TRUE(screenShows([&](const Image& image) {
        const std::optional<double> now = cannonCentreX(image);
        return now && *now < *stopped - 16;
    })) << "the pad opened again did not move the cannon";
    hat(SDL_HAT_CENTERED);
}

} // namespace

// The application object in a real window on a private X server: the frame loop, quitting,
// video-mode changes and the absence of heap allocations once the title screen runs.
#include "app/App.h"
#include "app/Scene.h"
#include "gfx/RenderQueue.h"
#include "gfx/TextureCache.h"

#include "KeyEvent.h"
#include "SdlLibrary.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// Every C++ allocation of the process goes through here, so a test can count those made
// while it watches. The replacements pair malloc with free on purpose, which GCC cannot see
// through once they are inlined into each other.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> countingAllocations{false};
std::atomic<long> allocationCount{0};
} // namespace

void* operator new(std::size_t size)
{
    if (countingAllocations.load()) {
        ++allocationCount;
    }
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

// The nothrow forms too, so that every plain new pairs with the deletes below: a library that
// allocates with one of them (Mesa's LLVM does) would otherwise free through ours a block that
// the sanitizer's own new made.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (countingAllocations.load()) {
        ++allocationCount;
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

// One X server for the whole executable; each test builds its own App in it.
class XServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        server = new XvfbServer("1024x768x24", ::testing::TempDir());
        ASSERT_TRUE(server->ready()) << server->failure();
        setenv("DISPLAY", server->displayName().c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        // Keep the tests silent and independent of any sound hardware.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    }
    void TearDown() override { delete server; }

    XvfbServer* server = nullptr;
};

void pushEvent(SDL_Event event)
{
    ASSERT_EQ(SDL_PushEvent(&event), 0);
}

// Keeps the X server's own focus events out of SDL's queue; the events a test pushes pass no
// filter.
int dropActiveEvents(const SDL_Event* event)
{
    return event->type == SDL_ACTIVEEVENT ? 0 : 1;
}

TEST(App, OpensTheWindowAndTheFirstFrameCoversTheTimeSinceConstruction)
{
    App app;
    ASSERT_NE(app.window.screen, nullptr);
    EXPECT_EQ(app.window.screen->w, 640);
    EXPECT_EQ(app.window.screen->h, 480);
    EXPECT_TRUE(app.running);
    EXPECT_EQ(app.elapsed, 0u);
    EXPECT_EQ(app.scenes.pendingPushes.size(), 1u);

    // The first frame covers the time since construction ended, whatever it is: at least the
    // time measured around a sleep after it.
    const Uint32 before = SDL_GetTicks();
    SDL_Delay(120);
    const Uint32 slept = SDL_GetTicks() - before;
    ASSERT_TRUE(app.step());
    EXPECT_GE(app.elapsed, slept);
    EXPECT_EQ(app.scenes.scenes.size(), 1u);
    EXPECT_TRUE(app.renderQueue.empty());
}

struct QuitCase {
    const char* what;
    SDL_Event event;
};

TEST(App, QuitRequestsFinishTheFrameAndStopTheLoop)
{
    SDL_Event closeButton;
    std::memset(&closeButton, 0, sizeof(closeButton));
    closeButton.type = SDL_QUIT;
    const QuitCase cases[] = {
        {"close button", closeButton},
        {"Escape press", keyEvent(SDLK_ESCAPE, true)},
        {"Escape release", keyEvent(SDLK_ESCAPE, false)},
    };
    for (const QuitCase& c : cases) {
        App app;
        ASSERT_TRUE(app.step()) << c.what;
        pushEvent(c.event);
        EXPECT_FALSE(app.step()) << c.what;
        // The quitting frame was still updated, drawn and rendered.
        EXPECT_TRUE(app.renderQueue.empty()) << c.what;
        EXPECT_GE(app.elapsed, 1u) << c.what;
    }
}

TEST(App, AltEnterSwitchesToTheDesktopSizeAndBackKeepingTextureNames)
{
    App app;
    ASSERT_TRUE(app.step());
    const auto before = app.window.textures.entries;
    ASSERT_FALSE(before.empty());

    pushEvent(keyEvent(SDLK_RETURN, true, KMOD_LALT));
    pushEvent(keyEvent(SDLK_RETURN, false, KMOD_LALT));
    ASSERT_TRUE(app.step());
    EXPECT_EQ(app.window.screen->w, 1024);
    EXPECT_EQ(app.window.screen->h, 768);
    EXPECT_NE(app.window.screen->flags & SDL_FULLSCREEN, 0u);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

    pushEvent(keyEvent(SDLK_RETURN, true, KMOD_RALT));
    ASSERT_TRUE(app.step());
    EXPECT_EQ(app.window.screen->w, 640);
    EXPECT_EQ(app.window.screen->h, 480);
    EXPECT_EQ(app.window.screen->flags & SDL_FULLSCREEN, 0u);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_EQ(app.window.textures.entries.size(), before.size());
    for (const auto& entry : before) {
        EXPECT_EQ(app.window.textures.get(entry.first), entry.second) << entry.first;
    }
}

// Counts the lost-focus notices that reach the top of the stack.
class FocusRecorder final : public Scene {
public:
    explicit FocusRecorder(int& notices) : notices(notices) {}
    void update(InputState&, Uint32) override {}
    void draw(RenderQueue&) override {}
    void focusLost() override { ++notices; }
    int& notices;
};

TEST(App, ALostFocusReachesTheTopSceneUnlessOurModeChangeTakesItBack)
{
    const SDL_Event altEnter = keyEvent(SDLK_RETURN, true, KMOD_LALT);
    const SDL_Event lost = activeEvent(0, SDL_APPINPUTFOCUS);
    const SDL_Event found = activeEvent(1, SDL_APPINPUTFOCUS);
    const struct {
        const char* what;
        // The events of three drains, one frame each; type 0 ends a drain's list.
        SDL_Event drains[3][3];
        int notices;
    } cases[] = {
        {"a loss", {{lost}, {}, {}}, 1},
        {"iconified", {{activeEvent(0, SDL_APPACTIVE)}, {}, {}}, 1},
        {"the pointer leaving", {{activeEvent(0, SDL_APPMOUSEFOCUS)}, {}, {}}, 0},
        {"a loss and its return in one drain", {{lost, found}, {}, {}}, 1},
        {"a loss and its return in one drain, with Alt+Enter",
         {{altEnter, lost, found}, {}, {}},
         0},
        {"Alt+Enter, its loss, the return a drain later", {{altEnter, lost}, {found}, {}}, 0},
        {"Alt+Enter, its loss a drain later, then the return", {{altEnter}, {lost}, {found}}, 0},
        {"Alt+Enter and a loss that stays", {{altEnter, lost}, {}, {}}, 1},
        {"two losses, one notice per drain", {{lost, lost}, {}, {}}, 1},
    };
    for (const auto& c : cases) {
        App app;
        int notices = 0;
        app.scenes.push(new FocusRecorder(notices));
        ASSERT_TRUE(app.step()) << c.what;
        // The drains are the focus events under test. The X server's own, from the new window
        // and from the grab of each mode change, come when a busy machine lets them, and a gain
        // among the drains' events would take a loss back (the window manager tests play the
        // real ones).
        SDL_SetEventFilter(dropActiveEvents);
        bool switched = false;
        for (const auto& drain : c.drains) {
            for (const SDL_Event& event : drain) {
                if (event.type != 0) {
                    pushEvent(event);
                    switched = switched || event.type == SDL_KEYDOWN;
                }
            }
            ASSERT_TRUE(app.step()) << c.what;
        }
        // A loss heard within the mode change's time is passed on only once that time is up.
        const Uint32 start = SDL_GetTicks();
        while (switched && SDL_GetTicks() - start <= PressRules::kModeChangeMs) {
            ASSERT_TRUE(app.step()) << c.what;
        }
        EXPECT_EQ(notices, c.notices) << c.what;
        // Leave the desktop as the next case expects it.
        if ((app.window.screen->flags & SDL_FULLSCREEN) != 0) {
            pushEvent(altEnter);
            app.step();
        }
    }
}

// Records what the App hands the top scene: the milliseconds of its latest update and the
// lost-focus notices.
class TimeRecorder final : public Scene {
public:
    void update(InputState&, Uint32 elapsedMs) override { lastMs = elapsedMs; }
    void draw(RenderQueue&) override {}
    void focusLost() override { ++notices; }
    Uint32 lastMs = 0;
    int notices = 0;
};

// A frame is timed whole; the scenes get at most 250 ms of it, and one of over a second is a
// stall that reaches the top scene as a lost focus, unless the time went into our own mode
// change or into the scene that comes on.
TEST(App, ScenesGetAtMost250MsAndAStallOfOverASecondIsALostFocus)
{
    const struct {
        const char* what;
        Uint32 delayMs;
        bool altEnter;
        bool sceneComesOn;
        int notices;
    } cases[] = {
        {"a frame of the pacing's own length", 0, false, false, 0},
        {"a frame of 20 frames a second", 50, false, false, 0},
        {"a phone's hitch of 150 ms, handed whole", 150, false, false, 0},
        {"a hitch of 400 ms, handed 250", 400, false, false, 0},
        {"a frame of over a second", 1100, false, false, 1},
        {"a frame of over a second with Alt+Enter in its drain", 1100, true, false, 0},
        {"a frame of over a second as a scene comes on", 1100, false, true, 0},
    };
    for (const auto& c : cases) {
        App app;
        TimeRecorder* scene = new TimeRecorder;
        app.scenes.push(scene);
        // The first frame's drawing loads the textures.
        ASSERT_TRUE(app.step()) << c.what;
        ASSERT_TRUE(app.step()) << c.what;
        SDL_Delay(c.delayMs);
        if (c.altEnter) {
            pushEvent(keyEvent(SDLK_RETURN, true, KMOD_LALT));
        }
        if (c.sceneComesOn) {
            scene = new TimeRecorder;
            app.scenes.push(scene);
        }
        ASSERT_TRUE(app.step()) << c.what;
        EXPECT_GE(app.elapsed, c.delayMs) << c.what;
        EXPECT_EQ(scene->lastMs, std::min(app.elapsed, 250u)) << c.what;
        EXPECT_EQ(app.sceneElapsed, scene->lastMs) << c.what;
        // A busy machine may stretch a short frame past a second: then it is a stall too.
        const int notices =
            c.notices == 0 && !c.altEnter && !c.sceneComesOn && app.elapsed > 1000 ? 1 : c.notices;
        EXPECT_EQ(scene->notices, notices) << c.what << ", a frame of " << app.elapsed << " ms";
        if ((app.window.screen->flags & SDL_FULLSCREEN) != 0) {
            pushEvent(keyEvent(SDLK_RETURN, true, KMOD_LALT));
            app.step();
        }
    }
}

// Draws nothing, and takes long over one of its draws, as a first draw that loads its textures
// from a slow disk does; counts the lost-focus notices.
class SlowDraw final : public Scene {
public:
    explicit SlowDraw(int slowDraw) : slowDraw(slowDraw) {}
    void update(InputState&, Uint32) override {}
    void draw(RenderQueue&) override
    {
        if (++draws == slowDraw) {
            SDL_Delay(1100);
        }
    }
    void focusLost() override { ++notices; }
    const int slowDraw;
    int draws = 0;
    int notices = 0;
};

// A new scene's first draw, however long, is the scene coming on, which starts no game paused;
// a later draw as long is a stall.
TEST(App, ANewScenesSlowFirstDrawIsNoStall)
{
    const struct {
        const char* what;
        int slowDraw;
        int notices;
    } cases[] = {
        {"a first draw of over a second", 1, 0},
        {"a second draw of over a second", 2, 1},
    };
    for (const auto& c : cases) {
        App app;
        ASSERT_TRUE(app.step()) << c.what;
        SlowDraw* scene = new SlowDraw(c.slowDraw);
        app.scenes.push(scene);
        // The scene comes on and is drawn for the first time, then a second time, then once more.
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_TRUE(app.step()) << c.what;
        }
        EXPECT_EQ(scene->draws, 3) << c.what;
        EXPECT_EQ(scene->notices, c.notices) << c.what;
    }
}

// SDL 1.2 refuses a full-screen size without a display mode; sdl12-compat scales any size onto
// the screen, so there the switch goes through and the next one comes back.
TEST(App, FullscreenSizeWithoutADisplayModeIsRefusedOrScaledAndPlayGoesOn)
{
    App app;
    ASSERT_TRUE(app.step());
    // Larger than the X server's only mode.
    app.window.fullscreenWidth = 2000;
    app.window.fullscreenHeight = 2000;
    ::testing::internal::CaptureStderr();
    app.window.toggleFullscreen();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(app.window.screen, nullptr);
    if (onSdl12Compat()) {
        EXPECT_EQ(errors, "");
        EXPECT_EQ(app.window.screen->w, 2000);
        EXPECT_EQ(app.window.screen->h, 2000);
        EXPECT_TRUE(app.step());
        app.window.toggleFullscreen();
    } else {
        EXPECT_EQ(errors.rfind("Video error: ", 0), 0u) << errors;
    }
    EXPECT_EQ(app.window.screen->w, 640);
    EXPECT_EQ(app.window.screen->h, 480);
    EXPECT_EQ(app.window.screen->flags & SDL_FULLSCREEN, 0u);
    EXPECT_TRUE(app.step());
}

// Xvfb has no display refresh to wait for: the swap control read back after each mode is 0 on
// both SDL 1.2 libraries, and frames are paced to at least 16 ms.
TEST(App, SwapControlReadBackIsZeroInBothModesAndFramesTakeSixteenMs)
{
    App app;
    ASSERT_TRUE(app.step());
    for (const char* mode : {"windowed", "full screen", "windowed again"}) {
        EXPECT_EQ(app.window.swapControl, 0) << mode;
        for (int frame = 0; frame < 5; ++frame) {
            ASSERT_TRUE(app.step());
            EXPECT_GE(app.elapsed, 16u) << mode;
        }
        pushEvent(keyEvent(SDLK_RETURN, true, KMOD_LALT));
        pushEvent(keyEvent(SDLK_RETURN, false, KMOD_LALT));
        ASSERT_TRUE(app.step());
    }
}

TEST(App, TitleScreenFramesAllocateNothingAfterTheFirst)
{
    App app;
    // The first frame puts the title scene on the stack and loads its images, which must
    // show up in the count: proof that the counter sees the game's allocations.
    countingAllocations = true;
    ASSERT_TRUE(app.step());
    countingAllocations = false;
    EXPECT_GT(allocationCount.load(), 0);
    ASSERT_TRUE(app.step());
    allocationCount = 0;
    countingAllocations = true;
    for (int frame = 0; frame < 300; ++frame) {
        app.step();
    }
    countingAllocations = false;
    EXPECT_EQ(allocationCount.load(), 0);
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new XServerEnvironment);
    return RUN_ALL_TESTS();
}

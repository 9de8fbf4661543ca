// Alt+Enter switches the real game to full screen at the X screen's size and back.
#include "GameFixture.h"
#include "support/SdlLibrary.h"

namespace {

// Where the scale-3 logical screen sits inside a 1024 x 768 full-screen window.
const int kViewportX = 32;
const int kViewportY = 24;
const int kViewportWidth = 960;
const int kViewportHeight = 720;

class FullscreenTest : public GameFixture {};

// SDL 1.2 shows full screen in a window of its own at the screen's origin. sdl12-compat's
// SDL 2 makes the game's window screen-sized where it stands: with no window manager to move
// it, it keeps the windowed position, and part of it lies off the screen. So the checks read
// the full-screen window's place from the X server and look at what of it the screen shows.
TEST_F(FullscreenTest, AltEnterFillsTheScreenAtScaleThreeAndReturnsToTheWindow)
{
    ASSERT_TRUE(launchToTitle());
    ASSERT_EQ(x().screenWidth(), 1024);
    ASSERT_EQ(x().screenHeight(), 768);
    Image windowedBefore = grabWindow();
    auto windowedPlace = x().geometry(window());
    ASSERT_TRUE(windowedPlace.has_value());

    pressAltEnter();
    Image full;
    std::optional<WindowGeometry> place;
    bool fullscreen = waitUntil(
        [&] {
            auto found = x().findTopLevelSized(1024, 768);
            place = found ? x().geometry(*found) : std::nullopt;
            if (!place)
                return false;
            full = grabScreen();
            Viewport view{place->x + kViewportX, place->y + kViewportY, 3};
            return whiteBorderShown(full, view) && titlePictureShown(full, view);
        },
        5000);
    keepShot("fullscreen", full);
    ASSERT_TRUE(fullscreen) << "no 1024x768 window showing a scale-3 logical screen at (32, 24)\n"
                            << describeGame();
    if (onSdl12Compat()) {
        EXPECT_EQ(place->x, windowedPlace->x);
        EXPECT_EQ(place->y, windowedPlace->y);
    } else {
        EXPECT_EQ(place->x, 0);
        EXPECT_EQ(place->y, 0);
    }
    const Viewport view{place->x + kViewportX, place->y + kViewportY, 3};
    EXPECT_TRUE(creditShown(full, view));
    // Outside the viewport the window is black. The 4-pixel border line is centred on the
    // viewport's edge, so its outer half may reach 2 pixels beyond; leave a margin of 3.
    const int margin = 3;
    const int right = kViewportX + kViewportWidth;
    const int bottom = kViewportY + kViewportHeight;
    const PixelRect outside[] = {
        {0, 0, 1024, kViewportY - margin},
        {0, bottom + margin, 1024, 768 - bottom - margin},
        {0, 0, kViewportX - margin, 768},
        {right + margin, 0, 1024 - right - margin, 768},
    };
    for (PixelRect r : outside) {
        r.x += place->x;
        r.y += place->y;
        EXPECT_EQ(full.countNonBlack(r), 0)
            << "at " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }

    pressAltEnter();
    Image back;
    bool windowed = waitUntil(
        [&] {
            auto g = x().geometry(window());
            if (!g || g->width != kWindowWidth || g->height != kWindowHeight)
                return false;
            back = grabWindow();
            return whiteBorderShown(back, kWindowed) && titlePictureShown(back, kWindowed);
        },
        5000);
    keepShot("windowed-again", back);
    ASSERT_TRUE(windowed) << "no 640x480 window with the title after the second Alt+Enter\n"
                          << describeGame();
    // The textures survived both mode changes: the picture is the very same as before.
    EXPECT_EQ(back.countDifferent(windowedBefore, kWindowed.map(kTitlePicture)), 0);
    EXPECT_EQ(back.countDifferent(windowedBefore, kWindowed.map(kCredit)), 0);
    EXPECT_TRUE(x().findWindow("Morbleck").has_value());

    // Still running and answering keys.
    tapKey("Escape");
    auto result = waitExit(5000);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->exited && result->status == 0) << result->describe();
}

} // namespace

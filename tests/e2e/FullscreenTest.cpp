// Alt+Enter switches the real game to full screen at the X screen's size and back.
#include "GameFixture.h"

#include <unistd.h>

namespace {

class FullscreenTest : public GameFixture {
protected:
    // Held as long as a player holds it, across many frames: the Return of Alt+Enter must
    // not also start a game from the title screen.
    void pressAltEnter()
    {
        x().focus(window());
        x().keyDown("Alt_L");
        x().keyDown("Return");
        usleep(200 * 1000);
        x().keyUp("Return");
        x().keyUp("Alt_L");
    }

    // The logical screen at scale 3 in the middle of the 1024 x 768 screen, black around it.
    static bool fullscreenLayoutShown(const Image& screen)
    {
        return screen.width() == 1024 && screen.height() == 768 &&
               whiteBorderShown(screen, kFullscreen1024x768) &&
               titlePictureShown(screen, kFullscreen1024x768);
    }
};

TEST_F(FullscreenTest, AltEnterFillsTheScreenAtScaleThreeAndReturnsToTheWindow)
{
    ASSERT_TRUE(launchToTitle());
    ASSERT_EQ(x().screenWidth(), 1024);
    ASSERT_EQ(x().screenHeight(), 768);
    Image windowedBefore = grabWindow();

    pressAltEnter();
    Image full;
    bool fullscreen = waitUntil(
        [&] {
            full = grabScreen();
            return fullscreenLayoutShown(full);
        },
        5000);
    keepShot("fullscreen", full);
    ASSERT_TRUE(fullscreen) << "no scale-3 logical screen at (32, 24, 960, 720)\n"
                            << describeGame();
    EXPECT_TRUE(creditShown(full, kFullscreen1024x768));
    // Outside the viewport the screen is black. The 4-pixel border line is centred on the
    // viewport's edge, so its outer half may reach 2 pixels beyond; leave a margin of 3.
    const int margin = 3;
    PixelRect outside[] = {
        {0, 0, 1024, 24 - margin},
        {0, 744 + margin, 1024, 768 - 744 - margin},
        {0, 0, 32 - margin, 768},
        {992 + margin, 0, 1024 - 992 - margin, 768},
    };
    for (const PixelRect& r : outside)
        EXPECT_EQ(full.countNonBlack(r), 0)
            << "at " << r.x << "," << r.y << " " << r.width << "x" << r.height;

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

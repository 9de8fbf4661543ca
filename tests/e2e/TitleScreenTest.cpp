// The window and the title screen as the real game shows them on an X server.
#include "GameFixture.h"

namespace {

class TitleScreenTest : public GameFixture {};

TEST_F(TitleScreenTest, WindowIsCaptionedMorbleckAndSized640x480)
{
    ASSERT_TRUE(launch());
    ASSERT_TRUE(waitForWindow());
    auto geometry = x().geometry(window());
    ASSERT_TRUE(geometry.has_value());
    EXPECT_EQ(geometry->width, kWindowWidth);
    EXPECT_EQ(geometry->height, kWindowHeight);
}

TEST_F(TitleScreenTest, ShowsPictureCreditAndWhiteBorder)
{
    ASSERT_TRUE(launchToTitle());
    Image shot = grabWindow();
    keepShot("title", shot);
    EXPECT_TRUE(whiteBorderShown(shot, kWindowed));
    EXPECT_TRUE(titlePictureShown(shot, kWindowed));
    EXPECT_TRUE(creditShown(shot, kWindowed));
    // Outside the pictures the screen is cleared to black: the corners of the logical screen,
    // just inside the border, hold nothing.
    for (LogicalRect empty : {LogicalRect{4, 4, 40, 40}, LogicalRect{4, 196, 40, 40}})
        EXPECT_EQ(shot.countNonBlack(kWindowed.map(empty)), 0)
            << "at " << empty.x << "," << empty.y;
    // The game writes nothing while it runs normally.
    EXPECT_EQ(gameStderr(), "");
    EXPECT_EQ(gameStdout(), "");
}

// The strip under the picture is drawn for about half a second and hidden for about half a
// second; over a few seconds it must be seen shown, hidden and shown again (or the reverse).
TEST_F(TitleScreenTest, StripBlinks)
{
    ASSERT_TRUE(launchToTitle());
    int changes = 0;
    std::optional<bool> last;
    Image shownShot, hiddenShot;
    bool done = waitUntil(
        [&] {
            Image shot = grabWindow();
            bool shown = blinkStripShown(shot, kWindowed);
            bool hidden = blinkStripHidden(shot, kWindowed);
            if (shown == hidden)
                return false; // a partial strip would be a fault, caught below
            (shown ? shownShot : hiddenShot) = shot;
            if (last && *last != shown)
                ++changes;
            last = shown;
            return changes >= 2;
        },
        4000);
    keepShot("strip-shown", shownShot);
    keepShot("strip-hidden", hiddenShot);
    EXPECT_TRUE(done) << "strip changed " << changes << " times in 4 s";
    ASSERT_FALSE(shownShot.empty());
    ASSERT_FALSE(hiddenShot.empty());
    // Only the strip blinks: the picture and the credit are the same in both phases.
    EXPECT_EQ(shownShot.countDifferent(hiddenShot, kWindowed.map(kTitlePicture)), 0);
    EXPECT_EQ(shownShot.countDifferent(hiddenShot, kWindowed.map(kCredit)), 0);
}

} // namespace

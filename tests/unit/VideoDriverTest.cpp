// Which video drivers count as showing the game: a windowless one only when asked for by name.
#include <gtest/gtest.h>

#include "gfx/VideoDriver.h"

namespace {

struct DriverCase {
    const char* chosen;
    const char* requested;
    bool accepted;
};

TEST(VideoDriverTest, WindowlessDriverCountsOnlyWhenNamedInSdlVideoDriver)
{
    const DriverCase cases[] = {
        {"x11", nullptr, true},
        {"wayland", nullptr, true},
        {"KMSDRM", nullptr, true},
        {"x11", "offscreen", true},
        // The fall-backs of SDL 2 (behind sdl12-compat) and SDL 1.2 when there is no display.
        {"offscreen", nullptr, false},
        {"dummy", nullptr, false},
        {"offscreen", "", false},
        {"offscreen", "x11", false},
        {"offscreen", "x11,wayland", false},
        // A name that merely contains the driver's is not a request for it.
        {"offscreen", "offscreens", false},
        {"dummy", "dummy2,x11", false},
        // Asked for by name, alone or in a list, in any case.
        {"offscreen", "offscreen", true},
        {"offscreen", "x11,offscreen", true},
        {"dummy", "DUMMY", true},
        {"Offscreen", "offscreen,x11", true},
    };
    for (const DriverCase& c : cases) {
        EXPECT_EQ(videoDriverAccepted(c.chosen, c.requested), c.accepted)
            << c.chosen << " with SDL_VIDEODRIVER " << (c.requested ? c.requested : "unset");
    }
}

} // namespace

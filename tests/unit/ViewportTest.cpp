// Placing the logical screen in a window at the largest whole scale that fits, centred.
#include <gtest/gtest.h>

#include "gfx/Viewport.h"

namespace {

struct ViewportCase {
    int windowWidth;
    int windowHeight;
    Viewport expected;
};

TEST(ViewportTest, LargestWholeScaleCentred)
{
    const ViewportCase cases[] = {
        {640, 480, {0, 0, 640, 480}},     {1920, 1080, {320, 60, 1280, 960}},
        {1366, 768, {203, 24, 960, 720}}, {320, 240, {0, 0, 320, 240}},
        {1000, 480, {180, 0, 640, 480}}, // height decides
        {300, 200, {150, 100, 0, 0}},    // too small: scale 0, nothing visible
        {319, 1000, {159, 500, 0, 0}},
    };
    for (const ViewportCase& c : cases) {
        const Viewport viewport = centredViewport(c.windowWidth, c.windowHeight, 320, 240);
        SCOPED_TRACE(::testing::Message() << c.windowWidth << "x" << c.windowHeight);
        EXPECT_EQ(viewport.x, c.expected.x);
        EXPECT_EQ(viewport.y, c.expected.y);
        EXPECT_EQ(viewport.width, c.expected.width);
        EXPECT_EQ(viewport.height, c.expected.height);
    }
}

} // namespace

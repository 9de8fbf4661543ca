// Frame pacing against a scripted clock: the 16 ms and 1 ms floors, and no clamping.
#include "app/FramePacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A clock that only moves when the game sleeps, plus whatever a test adds as work time.
Uint32 fakeNow = 0;
// Each sleep is kept separately, so a test can check both how many there were and that each lasted
// 1 ms.
std::vector<Uint32> sleeps;

Uint32 fakeTicks()
{
    return fakeNow;
}

// Moving the clock here is what lets a wait in paceFrame end, as nothing else advances it during
// the call.
void fakeSleep(Uint32 ms)
{
    sleeps.push_back(ms);
    fakeNow += ms;
}

// The sleeps expected are the floor less the work already done, 16 - 3 = 13 in the first case, and
// none once the work reaches the floor.
struct PacingCase {
    const char* what;
    Uint32 start;
    Uint32 workMs;
    int32_t swapControl;
    Uint32 expectedElapsed;
    size_t expectedSleeps;
};

TEST(FramePacing, WaitsForTheFloorInOneMillisecondSleepsAndNeverClamps)
{
    const PacingCase cases[] = {
        {"no swap control: 16 ms floor", 1000, 3, 0, 16, 13},
        {"swap control: 1 ms floor", 1000, 0, 1, 1, 1},
        {"swap control, frame already long enough", 1000, 5, 1, 5, 0},
        {"a stall passes through whole", 1000, 5000, 0, 5000, 0},
        {"tick counter wrapping", 0xFFFFFFF0u, 2, 0, 16, 14},
    };
    for (const PacingCase& c : cases) {
        sleeps.clear();
        Uint32 lastTicks = c.start;
        // In the wrapping case the clock starts at 0xFFFFFFF2 and 14 sleeps bring it to 0; the
        // unsigned difference 0 - 0xFFFFFFF0 is still 16.
        fakeNow = c.start + c.workMs;
        const Uint32 elapsed = paceFrame(lastTicks, c.swapControl, fakeTicks, fakeSleep);
        EXPECT_EQ(elapsed, c.expectedElapsed) << c.what;
        EXPECT_EQ(sleeps.size(), c.expectedSleeps) << c.what;
        for (Uint32 ms : sleeps) {
            EXPECT_EQ(ms, 1u) << c.what;
        }
        EXPECT_EQ(lastTicks, Uint32(c.start + c.expectedElapsed)) << c.what;
    }
}

TEST(FramePacing, ConsecutiveFramesNeverDropBelowTheFloor)
{
    Uint32 lastTicks = 0;
    fakeNow = 0;
    for (int frame = 0; frame < 50; ++frame) {
        // Work of 0 to 6 ms stays under the floor, so every frame has to wait.
        fakeNow += Uint32(frame % 7);
        EXPECT_GE(paceFrame(lastTicks, 0, fakeTicks, fakeSleep), 16u);
        EXPECT_EQ(lastTicks, fakeNow);
    }
}

} // namespace

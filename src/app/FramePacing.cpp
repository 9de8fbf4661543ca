// Frame pacing by sleeping, never by spinning.
#include "app/FramePacing.h"

namespace {

const Uint32 kUnsyncedFrameMs = 16;
const Uint32 kSyncedFrameMs = 1;

} // namespace

Uint32 paceFrame(Uint32& lastTicks, int32_t swapControl, TickSource ticks, Sleeper sleep)
{
    const Uint32 minimum = swapControl != 0 ? kSyncedFrameMs : kUnsyncedFrameMs;
    // Unsigned difference, so a wrap of the tick counter is harmless.
    Uint32 elapsed = ticks() - lastTicks;
    while (elapsed < minimum) {
        sleep(1);
        elapsed = ticks() - lastTicks;
    }
    lastTicks += elapsed;
    return elapsed;
}

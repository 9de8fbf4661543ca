// Frame lengths in whole milliseconds, as SDL_GetTicks reports them for a display of a given rate.
#include "DisplayClock.h"

#include <cmath>

DisplayClock::DisplayClock(double periodMs, double startMs)
    : periodMs(periodMs), startMs(startMs), frames(0), lastTicks(Uint32(std::floor(startMs)))
{
}

DisplayClock DisplayClock::atHz(double hz)
{
    return DisplayClock(1000.0 / hz);
}

Uint32 DisplayClock::next()
{
    ++frames;
    const Uint32 ticks = Uint32(std::floor(startMs + double(frames) * periodMs));
    const Uint32 elapsed = ticks - lastTicks;
    lastTicks = ticks;
    return elapsed;
}

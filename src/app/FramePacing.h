// Frame pacing: wait in 1 ms sleeps until a frame's minimum time has passed; in the browser,
// wait for the display's next frame first.
#pragma once

#include <SDL.h>

#include <cstdint>

using TickSource = Uint32 (*)();
using Sleeper = void (*)(Uint32 ms);

// Returns the milliseconds the frame stands for, unclamped, and moves lastTicks on by them.
// The minimum is 16 ms, or 1 ms while buffer swaps wait for the display (swapControl nonzero).
// In the browser the wait starts with the display's next animation frame, or ends as soon as the
// page is hidden, so that the game reads the hiding before its frames stop.
Uint32 paceFrame(Uint32& lastTicks, int32_t swapControl, TickSource ticks = SDL_GetTicks,
                 Sleeper sleep = SDL_Delay);

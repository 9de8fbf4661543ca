// Frame lengths in whole milliseconds, as SDL_GetTicks reports them for a display of a given rate.
#pragma once

#include <SDL.h>

class DisplayClock {
public:
    // Frames come every periodMs of real time; the tick counter rounds down, so a 60 Hz display
    // gives 17, 16, 17, 17, 16, ... and 16 ms gives 16 every time.
    explicit DisplayClock(double periodMs, double startMs = 0.5);
    static DisplayClock atHz(double hz);

    // The milliseconds of the next frame.
    Uint32 next();

private:
    double periodMs;
    double startMs;
    long frames;
    Uint32 lastTicks;
};

// P and Pause, read from the key table and consumed like Space.
#include "game/PauseKeys.h"

#include "app/InputState.h"

#include <SDL.h>

namespace {

const int kPauseKeys[] = {
    SDLK_p,
    SDLK_PAUSE,
#ifdef __EMSCRIPTEN__
    // The browser's SDL files the Pause key under its DOM code, 19 (SDL 1.2's own number),
    // not under its SDLK_PAUSE.
    19,
#endif
};

} // namespace

bool PauseKeys::pressed(InputState& input)
{
    bool down = false;
    for (int key : kPauseKeys) {
        down = down || input.keys[key] != 0;
        input.keys[key] = 0;
    }
    const bool counts = down && watching;
    watching = true;
    return counts;
}

// P and Pause, read from the key table and consumed like Space.
#include "game/PauseKeys.h"

#include "app/InputState.h"

#include <SDL.h>

namespace {

const SDLKey kPauseKeys[] = {SDLK_p, SDLK_PAUSE};

} // namespace

bool PauseKeys::pressed(InputState& input)
{
    bool down = false;
    for (SDLKey key : kPauseKeys) {
        down = down || input.keys[key] != 0;
        input.keys[key] = 0;
    }
    return down;
}

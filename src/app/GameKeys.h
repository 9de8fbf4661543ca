// The keys that the scenes read: the one list that the press rules and the pause go by.
#pragma once

#include <SDL.h>

// Space fires and starts, Return starts and leaves the game-over screen, Left and Right move,
// Left Shift slows, P and Pause pause and go on. A key the scenes read must be here, or the
// press rules never lay it into the table and the pause lets it through.
constexpr SDLKey kGameKeys[] = {
    SDLK_SPACE, SDLK_RETURN, SDLK_LEFT, SDLK_RIGHT, SDLK_LSHIFT, SDLK_p, SDLK_PAUSE,
};
constexpr int kGameKeyCount = int(sizeof kGameKeys / sizeof kGameKeys[0]);

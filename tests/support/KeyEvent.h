// Builds SDL keyboard events for tests that feed the game's event handling directly.
#pragma once

#include <SDL.h>

#include <cstring>

inline SDL_Event keyEvent(SDLKey sym, bool pressed, int mod = KMOD_NONE, Uint16 unicode = 0)
{
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = SDLMod(mod);
    event.key.keysym.unicode = unicode;
    return event;
}

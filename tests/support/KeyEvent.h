// Builds SDL keyboard and window-focus events for tests that feed the game's event handling
// directly.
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

// The window gaining (gain 1) or losing (gain 0) what `state` names: SDL_APPMOUSEFOCUS,
// SDL_APPINPUTFOCUS, SDL_APPACTIVE.
inline SDL_Event activeEvent(Uint8 gain, Uint8 state)
{
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_ACTIVEEVENT;
    event.active.gain = gain;
    event.active.state = state;
    return event;
}

// Builds SDL joystick events for tests that feed the game's event handling directly, with the
// numbering of the pad they stand for.
#pragma once

#include <SDL.h>

#include <cstring>

// The xpad driver's numbering, as SDL 1.2 reports an Xbox-style pad with no name of its own.
const Uint8 kSouth = 0;
const Uint8 kEast = 1;
const Uint8 kLeftShoulder = 4;
const Uint8 kRightShoulder = 5;
const Uint8 kStart = 7;
const Uint8 kStickX = 0;
const Uint8 kStickY = 1;

inline SDL_Event joyButtonEvent(Uint8 button, bool pressed, Uint8 which = 0)
{
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = pressed ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.which = which;
    event.jbutton.button = button;
    event.jbutton.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

inline SDL_Event joyHatEvent(Uint8 value, Uint8 which = 0)
{
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_JOYHATMOTION;
    event.jhat.which = which;
    event.jhat.hat = 0;
    event.jhat.value = value;
    return event;
}

inline SDL_Event joyAxisEvent(Uint8 axis, Sint16 value, Uint8 which = 0)
{
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_JOYAXISMOTION;
    event.jaxis.which = which;
    event.jaxis.axis = axis;
    event.jaxis.value = value;
    return event;
}

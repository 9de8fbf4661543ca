// The gamepad's numberings and how its buttons, hat and stick hold keys.
#include "app/Gamepad.h"

#include <cstdio>
#include <cstring>

// Which button stands for which key; a button may stand for more than one.
struct ButtonKey {
    int button;
    SDLKey key;
};

struct GamepadNumbering {
    const ButtonKey* buttons;
    int buttonCount;
};

namespace {

// Linux's xpad driver (Xbox-style pads): A, B, X, Y, LB, RB, Back, Start, Guide, the sticks.
const ButtonKey kXpadButtons[] = {
    {0, SDLK_SPACE},  {1, SDLK_LSHIFT}, {4, SDLK_LSHIFT},
    {5, SDLK_LSHIFT}, {7, SDLK_RETURN}, {7, SDLK_PAUSE},
};
// Linux's evdev numbering of PlayStation-style pads: Cross, Circle, Triangle, Square, L1, R1,
// L2, R2, Share, Options, PS, the sticks.
const ButtonKey kPlayStationButtons[] = {
    {0, SDLK_SPACE},  {1, SDLK_LSHIFT}, {4, SDLK_LSHIFT},
    {5, SDLK_LSHIFT}, {9, SDLK_RETURN}, {9, SDLK_PAUSE},
};
// The browser's "standard" mapping: south, east, west, north, the shoulders, the triggers,
// back, start, the sticks, then the d-pad as buttons (up, down, left, right).
const ButtonKey kStandardButtons[] = {
    {0, SDLK_SPACE},  {1, SDLK_LSHIFT}, {4, SDLK_LSHIFT}, {5, SDLK_LSHIFT},
    {9, SDLK_RETURN}, {9, SDLK_PAUSE},  {14, SDLK_LEFT},  {15, SDLK_RIGHT},
};

const GamepadNumbering kXpad = {kXpadButtons, int(sizeof kXpadButtons / sizeof kXpadButtons[0])};
const GamepadNumbering kPlayStation = {
    kPlayStationButtons, int(sizeof kPlayStationButtons / sizeof kPlayStationButtons[0])};
const GamepadNumbering kStandard = {kStandardButtons,
                                    int(sizeof kStandardButtons / sizeof kStandardButtons[0])};

// Words in the names that Linux gives PlayStation-style pads; every other pad is taken for
// Xbox-style.
const char* const kPlayStationNames[] = {"Sony", "PLAYSTATION", "PlayStation", "DualSense",
                                         "DualShock"};

struct HatKey {
    Uint8 direction;
    SDLKey key;
};
const HatKey kHatKeys[] = {{SDL_HAT_LEFT, SDLK_LEFT}, {SDL_HAT_RIGHT, SDLK_RIGHT}};

// The left stick's x axis, with a dead zone of 30 % of its travel.
const int kStickAxis = 0;
const int kStickDeadZone = 9830;
const SDLKey kStickKeys[] = {SDLK_LEFT, SDLK_UNKNOWN, SDLK_RIGHT};

const int kMaxButtons = 32;

// The browser's pads all come in its standard mapping, whatever their names.
#ifdef __EMSCRIPTEN__
const bool kStandardMappingOnly = true;
#else
const bool kStandardMappingOnly = false;
#endif

const GamepadNumbering* numberingFor(const char* name)
{
    if (kStandardMappingOnly) {
        return &kStandard;
    }
    for (const char* word : kPlayStationNames) {
        if (name != nullptr && std::strstr(name, word) != nullptr) {
            return &kPlayStation;
        }
    }
    return &kXpad;
}

} // namespace

Gamepad::Gamepad() : initialised(false), reported(false)
{
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        report(SDL_GetError());
        return;
    }
    initialised = true;
    takeUpNew();
}

void Gamepad::poll()
{
    if (!initialised) {
        return;
    }
    takeUpNew();
#ifdef __EMSCRIPTEN__
    // The browser's SDL turns the Gamepad API's state into events only when asked.
    SDL_JoystickUpdate();
#endif
}

void Gamepad::takeUpNew()
{
    const int present = SDL_NumJoysticks();
    for (int index = 0; index < present; ++index) {
        const Pad& known = pad(index);
        if (known.joystick == nullptr && !known.failed) {
            open(index);
        }
    }
}

void Gamepad::open(int index)
{
    Pad& opened = pad(index);
    opened.joystick = SDL_JoystickOpen(index);
    if (opened.joystick == nullptr) {
#ifndef __EMSCRIPTEN__
        // The browser lists empty slots, which fill when a pad is first pressed.
        opened.failed = true;
        report(SDL_GetError());
#endif
        return;
    }
    opened.numbering = numberingFor(SDL_JoystickName(index));
}

Gamepad::Pad& Gamepad::pad(int index)
{
    while (int(pads.size()) <= index) {
        pads.push_back(Pad{nullptr, numberingFor(nullptr), false, 0, SDL_HAT_CENTERED, 0});
    }
    return pads[size_t(index)];
}

void Gamepad::handleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        setButton(pad(event.jbutton.which), event.jbutton.button,
                  event.jbutton.state == SDL_PRESSED);
        break;
    case SDL_JOYHATMOTION:
        setHat(pad(event.jhat.which), event.jhat.value);
        break;
    case SDL_JOYAXISMOTION:
        if (event.jaxis.axis == kStickAxis) {
            setStick(pad(event.jaxis.which), event.jaxis.value);
        }
        break;
    default:
        break;
    }
}

void Gamepad::lay(Uint8* table)
{
    keys.lay(table);
}

void Gamepad::lift(Uint8* table)
{
    keys.lift(table);
    for (const Pad& held : pads) {
        for (int row = 0; row < held.numbering->buttonCount; ++row) {
            const ButtonKey& mapping = held.numbering->buttons[row];
            if ((held.buttons & (Uint32(1) << mapping.button)) != 0 && !keys.pending(mapping.key)) {
                consumeButton(*held.numbering, mapping.button);
            }
        }
    }
}

void Gamepad::consumeButton(const GamepadNumbering& numbering, int button)
{
    for (int row = 0; row < numbering.buttonCount; ++row) {
        if (numbering.buttons[row].button == button) {
            keys.consume(numbering.buttons[row].key);
        }
    }
}

void Gamepad::setButton(Pad& pad, int button, bool pressed)
{
    if (button >= kMaxButtons) {
        return;
    }
    const Uint32 bit = Uint32(1) << button;
    if (((pad.buttons & bit) != 0) == pressed) {
        return;
    }
    pad.buttons ^= bit;
    for (int row = 0; row < pad.numbering->buttonCount; ++row) {
        const ButtonKey& mapping = pad.numbering->buttons[row];
        if (mapping.button != button) {
            continue;
        }
        if (pressed) {
            keys.press(mapping.key);
        } else {
            keys.release(mapping.key);
        }
    }
}

void Gamepad::setHat(Pad& pad, Uint8 hat)
{
    for (const HatKey& mapping : kHatKeys) {
        const bool was = (pad.hat & mapping.direction) != 0;
        const bool is = (hat & mapping.direction) != 0;
        if (is && !was) {
            keys.press(mapping.key);
        } else if (was && !is) {
            keys.release(mapping.key);
        }
    }
    pad.hat = hat;
}

void Gamepad::setStick(Pad& pad, Sint16 value)
{
    const int side = value < -kStickDeadZone ? -1 : value > kStickDeadZone ? 1 : 0;
    if (side == pad.stick) {
        return;
    }
    if (pad.stick != 0) {
        keys.release(kStickKeys[pad.stick + 1]);
    }
    if (side != 0) {
        keys.press(kStickKeys[side + 1]);
    }
    pad.stick = side;
}

void Gamepad::report(const char* what)
{
    if (reported) {
        return;
    }
    reported = true;
    std::fprintf(stderr, "Gamepad unavailable: %s.\n", what);
}

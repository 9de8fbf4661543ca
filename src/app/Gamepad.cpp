// The gamepad's numberings and how its buttons, hat and stick hold keys.
#include "app/Gamepad.h"

#include "app/PressRules.h"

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

// The controls of a pad, as the press rules tell them apart: buttons by number, then the hat's
// directions, then the stick's sides.
const int kMaxButtons = 64;
const int kHatControl = 64;
const int kStickControl = 96;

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
}

void Gamepad::poll(PressRules& rules)
{
    if (!initialised) {
        return;
    }
    dropVanished(rules);
    takeUpNew(rules);
#ifdef __EMSCRIPTEN__
    // The browser's SDL turns the Gamepad API's state into events only when asked.
    SDL_JoystickUpdate();
#endif
}

void Gamepad::dropVanished(PressRules& rules)
{
#ifdef __EMSCRIPTEN__
    // The browser's SDL sends nothing for a pad that is gone: its slot is empty, it reports no
    // buttons, and while it stays open, SDL stops reading every pad listed after it.
    for (size_t index = 0; index < pads.size(); ++index) {
        Pad& gone = pads[index];
        if (gone.joystick != nullptr && SDL_JoystickNumButtons(gone.joystick) == 0) {
            rules.releaseDevice(int(index) + 1);
            SDL_JoystickClose(gone.joystick);
            gone.joystick = nullptr;
        }
    }
#else
    // Classic SDL 1.2 sends nothing for a pad whose device goes, whose state stays as it was, and
    // its list of pads is made once. Asked for a pad's name, it opens the device to read it, and
    // gets nothing while the device is gone: unplugged, or taken away by a login manager while
    // another user has the seat. Such a pad lets go of what it held and is closed, and is opened
    // again once its device can be. sdl12-compat lets go of an unplugged pad's buttons itself.
    for (size_t index = 0; index < pads.size(); ++index) {
        Pad& gone = pads[index];
        if (gone.joystick != nullptr && !reachable(int(index))) {
            rules.releaseDevice(int(index) + 1);
            SDL_JoystickClose(gone.joystick);
            gone.joystick = nullptr;
        }
    }
#endif
}

void Gamepad::takeUpNew(PressRules& rules)
{
    const int present = SDL_NumJoysticks();
    for (int index = 0; index < present; ++index) {
        if (pad(index).joystick == nullptr && reachable(index)) {
            open(index, rules);
        }
    }
}

bool Gamepad::reachable(int index) const
{
#ifdef __EMSCRIPTEN__
    // The browser lists empty slots, which fill when a pad is first pressed.
    (void)index;
    return true;
#else
    return SDL_JoystickName(index) != nullptr;
#endif
}

void Gamepad::open(int index, PressRules& rules)
{
    Pad& opened = pad(index);
    opened.joystick = SDL_JoystickOpen(index);
    if (opened.joystick == nullptr) {
#ifndef __EMSCRIPTEN__
        // Tried again in the next frame; said once.
        report(SDL_GetError());
#endif
        return;
    }
    opened.numbering = numberingFor(SDL_JoystickName(index));
    takeUpHeld(index, rules);
}

// SDL takes a pad's state as it opens it for the state that later events change, so what is held
// then comes with no event: in the browser, the very press that made the pad appear.
void Gamepad::takeUpHeld(int index, PressRules& rules)
{
    SDL_Joystick* joystick = pad(index).joystick;
    const int buttons = SDL_JoystickNumButtons(joystick);
    for (int button = 0; button < buttons && button < kMaxButtons; ++button) {
        if (SDL_JoystickGetButton(joystick, button) != 0) {
            setButton(index, button, true, rules);
        }
    }
    if (SDL_JoystickNumHats(joystick) > 0) {
        setHat(index, SDL_JoystickGetHat(joystick, 0), rules);
    }
    if (SDL_JoystickNumAxes(joystick) > kStickAxis) {
        setStick(index, SDL_JoystickGetAxis(joystick, kStickAxis), rules);
    }
}

Gamepad::Pad& Gamepad::pad(int index)
{
    while (int(pads.size()) <= index) {
        pads.push_back(Pad{nullptr, numberingFor(nullptr)});
    }
    return pads[size_t(index)];
}

void Gamepad::handleEvent(const SDL_Event& event, PressRules& rules)
{
    switch (event.type) {
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        setButton(event.jbutton.which, event.jbutton.button, event.jbutton.state == SDL_PRESSED,
                  rules);
        break;
    case SDL_JOYHATMOTION:
        setHat(event.jhat.which, event.jhat.value, rules);
        break;
    case SDL_JOYAXISMOTION:
        if (event.jaxis.axis == kStickAxis) {
            setStick(event.jaxis.which, event.jaxis.value, rules);
        }
        break;
    default:
        break;
    }
}

// Each pad is a device of its own to the press rules: device 0 is the keyboard.
void Gamepad::setButton(int index, int button, bool pressed, PressRules& rules)
{
    if (button >= kMaxButtons) {
        return;
    }
    const GamepadNumbering& numbering = *pad(index).numbering;
    for (int row = 0; row < numbering.buttonCount; ++row) {
        const ButtonKey& mapping = numbering.buttons[row];
        if (mapping.button != button) {
            continue;
        }
        if (pressed) {
            rules.press(index + 1, button, mapping.key);
        } else {
            rules.release(index + 1, button, mapping.key);
        }
    }
}

void Gamepad::setHat(int index, Uint8 hat, PressRules& rules)
{
    for (const HatKey& mapping : kHatKeys) {
        const int control = kHatControl + mapping.direction;
        if ((hat & mapping.direction) != 0) {
            rules.press(index + 1, control, mapping.key);
        } else {
            rules.release(index + 1, control, mapping.key);
        }
    }
}

void Gamepad::setStick(int index, Sint16 value, PressRules& rules)
{
    const int side = value < -kStickDeadZone ? -1 : value > kStickDeadZone ? 1 : 0;
    for (int held = -1; held <= 1; held += 2) {
        const int control = kStickControl + held + 1;
        if (held == side) {
            rules.press(index + 1, control, kStickKeys[held + 1]);
        } else {
            rules.release(index + 1, control, kStickKeys[held + 1]);
        }
    }
}

void Gamepad::report(const char* what)
{
    if (reported) {
        return;
    }
    reported = true;
    std::fprintf(stderr, "Gamepad unavailable: %s.\n", what);
}

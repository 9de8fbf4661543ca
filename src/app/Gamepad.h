// Gamepads through SDL 1.2's joystick API, translated into the keys the scenes read.
#pragma once

#include "app/HeldKeys.h"

#include <SDL.h>

#include <vector>

struct GamepadNumbering;

// Opens every joystick present at the start, and in the browser those that appear later (a
// browser reports a gamepad only after its first button press). Its buttons, hat and stick
// hold keys in `keys`, laid over SDL's key table for the scenes' update.
// SDL_Quit closes the joysticks; nothing here outlives it.
class Gamepad {
public:
    Gamepad();
    Gamepad(const Gamepad&) = delete;
    Gamepad& operator=(const Gamepad&) = delete;

    // Once a frame, before the events are drained.
    void poll();
    void handleEvent(const SDL_Event& event);
    // Around the scenes' update: see HeldKeys. A button is pressed once, whichever of its keys
    // a scene takes the press as: the Start that leaves the title as Return does not go on to
    // pause the game it started.
    void lay(Uint8* table);
    void lift(Uint8* table);

    HeldKeys keys;

private:
    struct Pad {
        SDL_Joystick* joystick;
        const GamepadNumbering* numbering;
        // Set when opening failed and is not to be tried again.
        bool failed;
        Uint32 buttons;
        Uint8 hat;
        // -1, 0 or 1: the stick's side beyond the dead zone.
        int stick;
    };

    void takeUpNew();
    void open(int index);
    Pad& pad(int index);
    void setButton(Pad& pad, int button, bool pressed);
    void consumeButton(const GamepadNumbering& numbering, int button);
    void setHat(Pad& pad, Uint8 hat);
    void setStick(Pad& pad, Sint16 value);
    // At most one line on standard error in a whole run.
    void report(const char* what);

    bool initialised;
    bool reported;
    std::vector<Pad> pads;
};

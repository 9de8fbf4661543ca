// Gamepads through SDL 1.2's joystick API, translated into the keys the scenes read.
#pragma once

#include <SDL.h>

#include <vector>

struct GamepadNumbering;
class PressRules;

// Opens every joystick present at the start, and in the browser those that appear later (a
// browser reports a gamepad only after its first button press). Its buttons, hat and stick
// press and release keys through the press rules, each pad as a device of its own; what is
// held as a pad is opened counts as pressed. SDL_Quit closes the joysticks; nothing here
// outlives it.
class Gamepad {
public:
    Gamepad();
    Gamepad(const Gamepad&) = delete;
    Gamepad& operator=(const Gamepad&) = delete;

    // Once a frame, before the events are drained; the first opens the pads. A pad that is gone
    // lets go of what it held and is closed; in the browser, so that the pads after it go on
    // working. A closed pad whose device can be opened again is opened again.
    void poll(PressRules& rules);
    void handleEvent(const SDL_Event& event, PressRules& rules);

private:
    struct Pad {
        // Null while the pad is closed: not opened yet, or its device is gone.
        SDL_Joystick* joystick;
        const GamepadNumbering* numbering;
    };

    void takeUpNew(PressRules& rules);
    void dropVanished(PressRules& rules);
    // Whether the pad's device can be opened now.
    bool reachable(int index) const;
    void open(int index, PressRules& rules);
    void takeUpHeld(int index, PressRules& rules);
    Pad& pad(int index);
    void setButton(int index, int button, bool pressed, PressRules& rules);
    void setHat(int index, Uint8 hat, PressRules& rules);
    void setStick(int index, Sint16 value, PressRules& rules);
    // At most one line on standard error in a whole run.
    void report(const char* what);

    bool initialised;
    bool reported;
    std::vector<Pad> pads;
};

// A joystick that classic SDL 1.2 reads through Linux's joystick API, made of a pseudo-terminal,
// for a kernel without uinput to make a virtual pad with.
#pragma once

#include "TempDir.h"

#include <cstdint>
#include <string>

// SDL 1.2 takes any character device named in SDL_JOYSTICK_DEVICE for a joystick, and reads
// the joystick API's 8-byte events from it; a pseudo-terminal in raw mode passes on the bytes
// written to its other end. It is named through a link of the test's own, which can be taken
// away and put back, as a login manager takes a pad's device node from a user who leaves the
// seat and gives it back when the user returns. SDL_LINUX_JOYSTICK gives it two axes and a hat,
// read from the two axes after them. The device has the two buttons that SDL gives a joystick it
// cannot ask. Closing the other end takes the device node away for good and makes reads fail, as
// unplugging a pad does. Made before SDL's joystick subsystem starts; sdl12-compat's SDL 2 does
// not see it.
class TerminalJoystick {
public:
    TerminalJoystick();
    ~TerminalJoystick();
    TerminalJoystick(const TerminalJoystick&) = delete;
    TerminalJoystick& operator=(const TerminalJoystick&) = delete;

    // Empty once the device is ready, else why not.
    const std::string& error() const { return problem; }

    // As the joystick driver reports a change; `initial` marks the state that it reports as a
    // program opens the device.
    void button(int number, bool pressed, bool initial = false);
    // The hat's left (-1), centre (0) or right (1), through its x axis.
    void hatX(int side);
    void unplug();
    // The name that SDL opens the device by leads nowhere, then to the device again.
    void takeAway();
    void giveBack();

private:
    void write(uint8_t type, int number, int16_t value);

    TempDir folder;
    std::string node;
    std::string link;
    int controller = -1;
    int device = -1;
    std::string problem;
};

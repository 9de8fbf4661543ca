// The pseudo-terminal, SDL 1.2's two variables that name it, and the joystick API's events.
#include "TerminalJoystick.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Linux's struct js_event (linux/joystick.h), and its event types.
struct JsEvent {
    uint32_t time;
    int16_t value;
    uint8_t type;
    uint8_t number;
};
const uint8_t kJsButton = 0x01;
const uint8_t kJsAxis = 0x02;
const uint8_t kJsInitial = 0x80;

const int kAxes = 2;
const int16_t kFullTravel = 32767;

} // namespace

TerminalJoystick::TerminalJoystick() : folder("morbleck-pad")
{
    controller = posix_openpt(O_RDWR | O_NOCTTY);
    if (controller < 0 || grantpt(controller) != 0 || unlockpt(controller) != 0) {
        problem = std::string("no pseudo-terminal: ") + std::strerror(errno);
        return;
    }
    node = ptsname(controller);
    // Held open, so that the raw mode stays until the end.
    device = open(node.c_str(), O_RDWR | O_NOCTTY);
    termios mode{};
    if (device < 0 || tcgetattr(device, &mode) != 0) {
        problem = node + ": " + std::strerror(errno);
        return;
    }
    cfmakeraw(&mode);
    tcsetattr(device, TCSANOW, &mode);
    link = folder.file("js0");
    giveBack();
    // SDL 1.2 names such a device by the path it was given.
    const std::string shape = "'" + link + "' " + std::to_string(kAxes) + " 1 0";
    setenv("SDL_JOYSTICK_DEVICE", link.c_str(), 1);
    setenv("SDL_LINUX_JOYSTICK", shape.c_str(), 1);
}

TerminalJoystick::~TerminalJoystick()
{
    unplug();
    unsetenv("SDL_JOYSTICK_DEVICE");
    unsetenv("SDL_LINUX_JOYSTICK");
}

void TerminalJoystick::button(int number, bool pressed, bool initial)
{
    write(uint8_t(kJsButton | (initial ? kJsInitial : 0)), number, pressed ? 1 : 0);
}

void TerminalJoystick::hatX(int side)
{
    write(kJsAxis, kAxes, int16_t(side * kFullTravel));
}

void TerminalJoystick::unplug()
{
    if (device >= 0) {
        close(device);
        device = -1;
    }
    if (controller >= 0) {
        close(controller);
        controller = -1;
    }
}

void TerminalJoystick::takeAway()
{
    if (::unlink(link.c_str()) != 0) {
        problem = link + ": " + std::strerror(errno);
    }
}

void TerminalJoystick::giveBack()
{
    if (::symlink(node.c_str(), link.c_str()) != 0) {
        problem = link + ": " + std::strerror(errno);
    }
}

void TerminalJoystick::write(uint8_t type, int number, int16_t value)
{
    if (controller < 0) {
        return;
    }
    // SDL reads no time from the events.
    const JsEvent event{0, value, type, uint8_t(number)};
    if (::write(controller, &event, sizeof event) != ssize_t(sizeof event)) {
        problem = std::string("writing an event: ") + std::strerror(errno);
    }
}

// Finding, focusing and reading back the App's window, and XTest keys for it.
#include "RealWindowDriver.h"

#include "RealWindowGames.h"

#include "support/XSession.h"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <optional>

namespace {

// How long a window manager may take to map a window of ours, on a busy machine.
const Uint32 kProbeMapMs = 20000;
// How long to wait for the map before waking the window manager again.
const Uint32 kNudgeMs = 50;

// Maps a 1 x 1 window of our own and destroys it again; whether it was mapped in time.
// openbox 3.6 reads ahead in the X events while it starts (event_time() looks for a time stamp)
// and keeps what it read in a queue of its own, which its main loop looks at only when another
// event wakes it: a map request read that way waits for ever, and so does SDL 1.2, which waits
// for its window to be mapped before it goes on. A property changed on the root window, which
// openbox watches, wakes it; once it has mapped a window from its main loop, its start is over.
bool windowManagerMapsAProbe(Display* display)
{
    XSetWindowAttributes attributes{};
    attributes.event_mask = StructureNotifyMask;
    const Window probe =
        XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWEventMask, &attributes);
    XMapWindow(display, probe);
    XFlush(display);
    const Atom nudge = XInternAtom(display, "MORBLECK_TEST_NUDGE", False);
    bool mapped = false;
    const Uint32 start = SDL_GetTicks();
    Uint32 lastNudge = start;
    while (!mapped && SDL_GetTicks() - start < kProbeMapMs) {
        XEvent event;
        while (XCheckTypedWindowEvent(display, probe, MapNotify, &event)) {
            mapped = true;
        }
        if (!mapped && SDL_GetTicks() - lastNudge >= kNudgeMs) {
            XChangeProperty(display, DefaultRootWindow(display), nudge, XA_CARDINAL, 32,
                            PropModeReplace, nullptr, 0);
            XFlush(display);
            lastNudge = SDL_GetTicks();
        }
        if (!mapped) {
            SDL_Delay(10);
        }
    }
    XDeleteProperty(display, DefaultRootWindow(display), nudge);
    XDestroyWindow(display, probe);
    XSync(display, False);
    return mapped;
}

} // namespace

RealWindowDriver::RealWindowDriver(const std::string& displayName)
    : session(std::make_unique<XSession>(displayName)), displayName(displayName)
{
}

RealWindowDriver::~RealWindowDriver() = default;

std::string RealWindowDriver::attachToGame(std::unique_ptr<RealWindowDriver>& driver)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr) {
        return "DISPLAY is not set";
    }
    driver = std::make_unique<RealWindowDriver>(display);
    return driver->attach(kGameCaption);
}

std::string RealWindowDriver::attach(const std::string& caption)
{
    if (!session->connected()) {
        return "cannot connect to the X server";
    }
    if (!session->hasXTest()) {
        return "the X server has no XTest extension";
    }
    std::optional<Window> found = session->findWindow(caption);
    if (!found) {
        return "no viewable window captioned " + caption;
    }
    window = *found;
    session->focus(window);
    // A held arrow would otherwise come with the server's repeat pairs, which SDL reads as a
    // release whenever a pair straddles two event drains. The setting is the server's, so a
    // connection of our own may change it and go.
    Display* display = XOpenDisplay(displayName.c_str());
    if (display == nullptr) {
        return "cannot connect to the X server to switch key repeat off";
    }
    XAutoRepeatOff(display);
    XCloseDisplay(display);
    return "";
}

bool RealWindowDriver::windowManagerRunning()
{
    Display* display = XOpenDisplay(displayName.c_str());
    if (display == nullptr) {
        return false;
    }
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    bool running = false;
    if (check != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                               &type, &format, &count, &after, &data) == Success) {
            running = count == 1;
        }
        if (data != nullptr) {
            XFree(data);
        }
    }
    // The window manager names itself on the root before it has finished starting, and a
    // window mapped in between may wait (above): a window of ours that it maps shows that its
    // start is over.
    running = running && windowManagerMapsAProbe(display);
    XCloseDisplay(display);
    return running;
}

bool RealWindowDriver::gameIsActiveWindow()
{
    return window != 0 && session->activeWindow() == window;
}

void RealWindowDriver::focusOtherWindow()
{
    if (otherWindow == 0) {
        otherWindow = session->openOtherWindow();
    }
    session->focus(otherWindow);
}

void RealWindowDriver::focusGame()
{
    session->focus(window);
}

void RealWindowDriver::keyDown(const std::string& keysymName)
{
    session->keyDown(keysymName);
}

void RealWindowDriver::keyUp(const std::string& keysymName)
{
    session->keyUp(keysymName);
}

Image RealWindowDriver::grab()
{
    return session->grabWindow(window);
}

std::optional<IconPicture> RealWindowDriver::icon()
{
    return session->icon(window);
}

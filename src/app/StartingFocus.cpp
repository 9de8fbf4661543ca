// SDL's word for the window's focus, and on X the server's.
#include "app/StartingFocus.h"

#include <SDL.h>

#include <optional>

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#define MORBLECK_ASK_X 1
#endif

namespace {

#ifdef MORBLECK_ASK_X
// SDL 1.2's SDL_SysWMinfo as its X11 driver fills it, with Xlib's types by their sizes: its
// header, SDL_syswm.h, needs Xlib's, which the arm64 build has not. SDL 1.2's interface is
// fixed, and sdl12-compat fills the same record.
struct X11WindowInfo {
    SDL_version version;
    int subsystem;
    void* display;
    unsigned long window;
    void (*lockFunc)();
    void (*unlockFunc)();
    unsigned long fullscreenWindow;
    unsigned long managedWindow;
    void* renderingDisplay;
};
const int kSysWmX11 = 0;
// Xlib's None and PointerRoot focus.
const unsigned long kNoWindow = 0;
const unsigned long kPointerRoot = 1;

extern "C" int SDL_GetWMInfo(X11WindowInfo* info);

// Xlib comes with SDL's X11 driver; the game does not link it itself.
const char* const kXlib = "libX11.so.6";
using GetInputFocus = int (*)(void*, unsigned long*, int*);
using DefaultRootWindow = unsigned long (*)(void*);

// Nothing when it cannot be asked, when no window has the keyboard, or when the keyboard goes
// to the window under the pointer (the focus is the root window, or follows the pointer, with no
// window manager to hand it out): then SDL's word stands.
std::optional<bool> askX()
{
    X11WindowInfo info{};
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != kSysWmX11) {
        return std::nullopt;
    }
    void* xlib = dlopen(kXlib, RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr) {
        return std::nullopt;
    }
    const auto getInputFocus = reinterpret_cast<GetInputFocus>(dlsym(xlib, "XGetInputFocus"));
    const auto rootOf = reinterpret_cast<DefaultRootWindow>(dlsym(xlib, "XDefaultRootWindow"));
    unsigned long focus = kNoWindow;
    unsigned long root = kNoWindow;
    if (getInputFocus != nullptr && rootOf != nullptr) {
        int revertTo = 0;
        info.lockFunc();
        getInputFocus(info.display, &focus, &revertTo);
        root = rootOf(info.display);
        info.unlockFunc();
    }
    dlclose(xlib);
    if (focus == kNoWindow || focus == kPointerRoot || focus == root) {
        return std::nullopt;
    }
    return focus == info.managedWindow || focus == info.window;
}
#endif

bool sdlBelievesFocused()
{
    return (SDL_GetAppState() & SDL_APPINPUTFOCUS) != 0;
}

bool xSaysFocused()
{
#ifdef MORBLECK_ASK_X
    return askX().value_or(true);
#else
    return true;
#endif
}

} // namespace

StartingFocus::StartingFocus() : focused(true), waiting(false)
{
#ifdef __EMSCRIPTEN__
    // The page's pads play without the focus, and its keys bring the focus with them.
#else
    const bool believed = sdlBelievesFocused();
    focused = believed && xSaysFocused();
    waiting = believed && !focused;
#endif
}

bool StartingFocus::arrived()
{
    if (!waiting) {
        return false;
    }
    // Once SDL has seen the focus go, it reports its coming back itself.
    if (!sdlBelievesFocused()) {
        waiting = false;
        return false;
    }
    if (!xSaysFocused()) {
        return false;
    }
    waiting = false;
    return true;
}

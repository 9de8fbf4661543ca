// SDL's word for the window's focus, and on X the server's.
#include "app/StartingFocus.h"

#include <SDL.h>

#include <optional>

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)
#include <SDL_syswm.h>
#include <dlfcn.h>
#define MORBLECK_ASK_X 1
#endif

namespace {

#ifdef MORBLECK_ASK_X
// Xlib comes with SDL's X11 driver; the game does not link it itself.
const char* const kXlib = "libX11.so.6";

// Nothing when it cannot be asked, when no window has the keyboard, or when the keyboard goes
// to the window under the pointer (the focus is the root window, or follows the pointer, with no
// window manager to hand it out): then SDL's word stands.
std::optional<bool> askX()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11) {
        return std::nullopt;
    }
    void* xlib = dlopen(kXlib, RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr) {
        return std::nullopt;
    }
    using GetInputFocus = int (*)(Display*, ::Window*, int*);
    const auto getInputFocus = reinterpret_cast<GetInputFocus>(dlsym(xlib, "XGetInputFocus"));
    ::Window focus = None;
    int revertTo = 0;
    if (getInputFocus != nullptr) {
        info.info.x11.lock_func();
        getInputFocus(info.info.x11.display, &focus, &revertTo);
        info.info.x11.unlock_func();
    }
    dlclose(xlib);
    if (focus == None || focus == PointerRoot ||
        focus == DefaultRootWindow(info.info.x11.display)) {
        return std::nullopt;
    }
    return focus == info.info.x11.wmwindow || focus == info.info.x11.window;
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

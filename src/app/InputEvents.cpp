// The event table: keys, mouse motion, mouse buttons and the close button.
#include "app/InputEvents.h"

#include "app/InputState.h"

namespace {

const int kAltMask = KMOD_LALT | KMOD_RALT;

// Presses only, and only while someone has switched text entry on.
void editText(const SDL_keysym& key, InputState& input)
{
    if (input.textEnabled == 0) {
        return;
    }
    if (key.sym == SDLK_BACKSPACE) {
        if (input.textLength > 0) {
            --input.textLength;
            input.text[input.textLength] = 0;
        }
        return;
    }
    if (input.textLength < input.textCapacity && key.unicode >= 1 && key.unicode <= 127) {
        input.text[input.textLength] = char(key.unicode);
        ++input.textLength;
    }
}

} // namespace

InputAction handleKey(const SDL_keysym& key, bool pressed, InputState& input)
{
    InputAction action = InputAction::None;
    if (key.sym == SDLK_RETURN) {
        if (!pressed) {
            return action;
        }
        if ((key.mod & kAltMask) != 0) {
            action = InputAction::ToggleFullscreen;
        }
    } else {
        // Escape quits on its release too, in case the press went to another window.
        if (key.sym == SDLK_ESCAPE) {
            action = InputAction::Quit;
        }
        if (!pressed) {
            return action;
        }
        if (key.sym == SDLK_m && input.textEnabled == 0) {
            action = InputAction::ToggleMusic;
        }
    }
    editText(key, input);
    return action;
}

InputAction handleEvent(const SDL_Event& event, InputState& input)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        input.modifiers = Uint8(event.key.keysym.mod & 0xFF);
        return handleKey(event.key.keysym, event.key.state != 0, input);
    case SDL_MOUSEMOTION:
        input.mouseX = event.motion.x;
        input.mouseY = event.motion.y;
        return InputAction::None;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // The button number itself is the bit pattern.
        if (event.button.state != 0) {
            input.mouseButtons |= event.button.button;
        } else {
            input.mouseButtons &= ~int(event.button.button);
        }
        return InputAction::None;
    case SDL_QUIT:
        return InputAction::Quit;
    case SDL_ACTIVEEVENT:
        // The pointer leaving the window is no loss; the keyboard going elsewhere, or the
        // window being iconified, is.
        if ((event.active.state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE)) == 0) {
            return InputAction::None;
        }
        return event.active.gain != 0 ? InputAction::FocusGained : InputAction::FocusLost;
#ifdef __EMSCRIPTEN__
    case SDL_WINDOWEVENT:
        // The browser's SDL reports a page that lost the focus, or a hidden tab, as the later
        // SDL does.
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_HIDDEN:
            return InputAction::FocusLost;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_SHOWN:
            return InputAction::FocusGained;
        default:
            return InputAction::None;
        }
#endif
    default:
        return InputAction::None;
    }
}

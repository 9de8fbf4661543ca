// How one SDL event changes the input record, and what it asks of the program as a whole.
#pragma once

#include <SDL.h>

struct InputState;

// What an event asks the application to do beyond updating the input record.
enum class InputAction {
    None,
    Quit,
    ToggleFullscreen,
    // M: the music goes silent or comes back.
    ToggleMusic,
    // The window lost the keyboard focus or was hidden: the scenes hear of it.
    FocusLost,
    // It has the focus again, or is shown again.
    FocusGained,
};

// Applies the event to the input record; the caller carries out the returned action.
InputAction handleEvent(const SDL_Event& event, InputState& input);

// One key press (pressed true) or release: Escape quits, Alt+Enter toggles the full screen, M
// toggles the music, and while text entry is on, presses edit the text.
InputAction handleKey(const SDL_keysym& key, bool pressed, InputState& input);

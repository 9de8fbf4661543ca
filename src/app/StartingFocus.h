// Whether the game's window has the keyboard focus, from its start until SDL can tell.
#pragma once

// Classic SDL 1.2 on X sets out believing that its window has the focus, and reports only
// changes: a window that the window manager leaves without the focus as it opens (focus-stealing
// prevention, while the user types elsewhere) keeps the focus in SDL's eyes, and its gaining the
// focus later is no change to report. The X server is asked instead, until SDL's belief is true.
class StartingFocus {
public:
    // Once the window is open.
    StartingFocus();

    bool focusedAtStart() const { return focused; }
    // Once a frame: true in the frame in which a window that started without the focus, in
    // SDL's belief, is found to have it.
    bool arrived();

private:
    bool focused;
    // SDL believes in a focus that the window does not have.
    bool waiting;
};

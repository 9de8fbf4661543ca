// The input record that every scene update receives.
#pragma once

#include <SDL.h>

struct InputState {
    // SDL's own key-state table, indexed by SDLKey. Shared, not copied: writing 0 into an
    // entry consumes the press until SDL reports the next one.
    Uint8* keys;
    // Low byte of the modifier state of the latest key event.
    Uint8 modifiers;
    int mouseX;
    int mouseY;
    // The SDL button number is ORed in as a bit pattern, not as 1 << number.
    int mouseButtons;
    // Text entry: off unless someone supplies a buffer and switches it on.
    char* text;
    int textLength;
    int textEnabled;
    int textCapacity;
};

// The keys that pause the game and go on again: P and Pause, one press at a time.
#pragma once

struct InputState;

class PauseKeys {
public:
    // True on a press of P or Pause, which it consumes so that a held key counts once.
    bool pressed(InputState& input);
};

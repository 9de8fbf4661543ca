// The keys that pause the game and go on again: P and Pause, one press at a time.
#pragma once

struct InputState;

class PauseKeys {
public:
    // True on a press of P or Pause, which it consumes so that a held key counts once. A key
    // already down at the first call belongs to what came before (the gamepad's Start, which
    // is also Return, starting the game) and is consumed without counting.
    bool pressed(InputState& input);

private:
    bool watching = false;
};

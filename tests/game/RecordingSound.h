// A sound that makes no noise and counts its plays and halts, so tests can hear what happened.
#pragma once

#include "audio/Sound.h"

class RecordingSound final : public Sound {
public:
    RecordingSound() : Sound(nullptr) {}
    void play() override { ++plays; }
    void halt() override { ++halts; }

    int plays = 0;
    int halts = 0;
};

// Sound effects, with a silent stand-in so that callers never test for failure.
#pragma once

#include <cstdint>

struct Mix_Chunk;

// Owners delete sounds through Sound*, so the destructor is virtual.
class Sound {
public:
    explicit Sound(Mix_Chunk* chunk);
    virtual ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Starts the sample once on the first free channel and remembers that channel.
    virtual void play();
    // Stops the channel of the latest play; does nothing if that play found no channel.
    virtual void halt();

    Mix_Chunk* chunk;
    int32_t channel;
};

class SilentSound : public Sound {
public:
    SilentSound();
    void play() override;
    void halt() override;
};

// Opens the audio device on the first call, as loadSound does, and tells whether it is open.
bool openAudio();

// Opens the audio device on the first call. Never returns null; the caller owns the result.
Sound* loadSound(const char* fileName);

// Holds every playing sound where it is, and lets them all go on again. Nothing happens while
// the audio device is not open.
void pauseSounds();
void resumeSounds();

// Loading and playing sound effects through SDL_mixer; audio is opened once, on first use.
#include "audio/Sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <string>

namespace {

const char* const kSoundDirectory = "./data/snd/";

// -1 not yet tried, 1 open, 0 failed; settles once per run.
int audioState = -1;

void openAudioOnce()
{
    if (audioState != -1) {
        return;
    }
    // Both calls are made whatever the first returns.
    const int initResult = SDL_InitSubSystem(SDL_INIT_AUDIO);
    const int openResult = Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 2048);
    if (initResult == 0 && openResult == 0) {
        audioState = 1;
    } else {
        audioState = 0;
        std::fprintf(stderr, "Audio init failed: %s.\n", SDL_GetError());
    }
}

} // namespace

Sound::Sound(Mix_Chunk* chunk) : chunk(chunk), channel(-1) {}

Sound::~Sound()
{
    if (chunk != nullptr) {
        Mix_FreeChunk(chunk);
    }
}

void Sound::play()
{
    channel = Mix_PlayChannelTimed(-1, chunk, 0, -1);
}

void Sound::halt()
{
    // Halting channel -1 would stop every channel, so a play that found no free channel
    // leaves nothing to halt.
    if (channel >= 0) {
        Mix_HaltChannel(channel);
    }
}

SilentSound::SilentSound() : Sound(nullptr) {}

void SilentSound::play() {}

void SilentSound::halt() {}

Sound* loadSound(const char* fileName)
{
    openAudioOnce();
    if (audioState == 0) {
        return new SilentSound();
    }
    const std::string path = std::string(kSoundDirectory) + fileName;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
    if (chunk == nullptr) {
        std::fprintf(stderr, "%s missing or corrupt.\n", path.c_str());
        return new SilentSound();
    }
    return new Sound(chunk);
}

void pauseSounds()
{
    if (audioState == 1) {
        Mix_Pause(-1);
    }
}

void resumeSounds()
{
    if (audioState == 1) {
        Mix_Resume(-1);
    }
}

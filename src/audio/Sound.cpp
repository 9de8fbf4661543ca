// Loading and playing sound effects through SDL_mixer; audio is opened once, on first use.
#include "audio/Sound.h"

#include "audio/MasterBus.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <string>

namespace {

const char* const kSoundDirectory = "./data/snd/";

// -1 not yet tried, 1 open, 0 failed; settles once per run.
int audioState = -1;

#ifndef __EMSCRIPTEN__
// SDL_mixer's post-mix hook, on the audio thread: the bus is the only thing it touches, and
// nothing else touches the bus once it is installed.
void applyMasterBus(void* bus, Uint8* stream, int length)
{
    const int frames = length / int(sizeof(int16_t) * MasterBus::kChannels);
    static_cast<MasterBus*>(bus)->process(reinterpret_cast<int16_t*>(stream), frames);
}

// The bus works on the format the game asks for; a device that mixes in another leaves the mix
// as it is. Built once, on the first open, and never destroyed before the device closes.
void installMasterBus()
{
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0 || format != AUDIO_S16SYS ||
        channels != MasterBus::kChannels) {
        return;
    }
    static MasterBus bus(rate);
    Mix_SetPostMix(applyMasterBus, &bus);
}
#endif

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
#ifndef __EMSCRIPTEN__
        // Emscripten's mixer has no post-mix hook; the page puts the bus in its Web Audio graph
        // instead (web/page/audio.mjs).
        installMasterBus();
#endif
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

bool openAudio()
{
    openAudioOnce();
    return audioState == 1;
}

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

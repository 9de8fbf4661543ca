// How the music's layers are heard: which of them, from which bar line, and how loud.
#pragma once

#include <cstdint>

// Plain arithmetic on samples, so that it can run in the audio callback: no allocation, no
// lock, no SDL. The player decodes the layers side by side and hands them in; the mix sums the
// heard ones into the buffer that goes to the mixer.
//
// A change of layers waits for the next bar line, where no note of an upper layer sounds (the
// score keeps each of their notes inside its bar), so a layer comes in or goes out between
// notes. Silencing and the fade at the end are gain ramps, short enough to follow a key at once
// and long enough not to click.
class MusicMix {
public:
    static constexpr int kMaxLayers = 3;
    static constexpr int kChannels = 2;

    // `barFrames`: frames from one bar line to the next; `sampleRate` times the ramps.
    MusicMix(int32_t barFrames, int32_t sampleRate);

    // From the first frame of the music, with `layers` of `layerCount` heard; not silenced by a
    // fade any more, but still muted if the player muted the music.
    void start(int layerCount, int layers);
    // Heard from the next bar line on; at once while nothing has played yet.
    void setLayers(int layers);
    void setMuted(bool muted);
    // Down to silence over kFadeMs, then stopped.
    void fadeOut();
    void stop();

    bool playing() const { return active; }
    // Between fadeOut and the silence it ends in.
    bool fadingOut() const { return fading; }
    bool muted() const { return mutedWanted; }
    // The layers heard now, and those asked for from the next bar line.
    int heardLayers() const { return heard; }
    int wantedLayers() const { return wanted; }
    // Frames mixed since start: where the music stands.
    int64_t position() const { return frame; }

    // Writes `frames` interleaved stereo frames to `out`: the sum of the heard layers (each
    // `layers[i]` is that many frames of layer i) at the current gain, silence when stopped.
    void mix(const int16_t* const layers[], int16_t* out, int frames);

    // The end sequence of a game lasts at least about 0.43 s (a landing at 16 ms frames); the
    // fade is over by then, before the game-over screen starts its cue.
    static constexpr int kFadeMs = 300;
    static constexpr int kMuteRampMs = 20;

private:
    int32_t barFrames;
    int32_t fadeFrames;
    int32_t muteRampFrames;
    bool active = false;
    int layerCount = 0;
    int heard = 0;
    int wanted = 0;
    int64_t frame = 0;
    bool mutedWanted = false;
    // 0 silent .. 1 heard; both move by a step a frame towards where they are going.
    float muteGain = 1;
    float fadeGain = 1;
    bool fading = false;
};

// The last stage of the game's mix: a compressor that evens out sparse and busy play, then a
// true-peak limiter. Runs on the audio thread, after SDL_mixer has mixed its channels.
#pragma once

#include "audio/BusCompressor.h"
#include "audio/PeakLimiter.h"

#include <cstdint>

// The page runs this same code, compiled to WebAssembly, in its audio worklet
// (web/MasterBusWorklet.cpp), on the browser's float frames.
//
// Keeps its whole state in the object, allocates nothing and takes no lock, so that it can run
// in the audio callback; its state carries over from one buffer to the next, through a pause.
class MasterBus {
public:
    static constexpr int kChannels = PeakLimiter::kChannels;

    explicit MasterBus(int sampleRate);

    // Interleaved signed 16-bit stereo frames, changed in place.
    void process(int16_t* samples, int frames);
    // Interleaved float stereo frames, full scale 1, changed in place: the page's mix.
    void process(float* samples, int frames);
    // The compressor's gain for the latest frame in times the limiter's for the latest frame out:
    // the two frames are the limiter's short look-ahead apart, which a measure over whole
    // sounds does not see.
    float gain() const;

private:
    // One frame in at full scale 1, and the frame that leaves the limiter out.
    void run(const float in[kChannels], float out[kChannels]);

    BusCompressor compressor;
    PeakLimiter limiter;
    float compressorGain = 1;
};

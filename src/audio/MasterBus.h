// The last stage of the game's mix: a compressor that evens out sparse and busy play, then a
// true-peak limiter. Runs on the audio thread, after SDL_mixer has mixed its channels.
#pragma once

#include "audio/BusCompressor.h"
#include "audio/PeakLimiter.h"

#include <cstdint>

// The page plays this bus again, in JavaScript, where the browser's own compressor cannot stand
// for it (masterBusProcessor in web/page/bus-worklet.mjs): a change here goes there too, and
// web_master_bus compares the two sample for sample.
//
// Keeps its whole state in the object, allocates nothing and takes no lock, so that it can run
// in the audio callback; its state carries over from one buffer to the next, through a pause.
class MasterBus {
public:
    static constexpr int kChannels = PeakLimiter::kChannels;

    explicit MasterBus(int sampleRate);

    // Interleaved signed 16-bit stereo frames, changed in place.
    void process(int16_t* samples, int frames);
    // The compressor's gain for the latest frame in times the limiter's for the latest frame out:
    // the two frames are the limiter's short look-ahead apart, which a measure over whole
    // sounds does not see.
    float gain() const;

private:
    BusCompressor compressor;
    PeakLimiter limiter;
    float compressorGain = 1;
};

// Converting the mixer's frames for the compressor and the limiter, and back.
#include "audio/MasterBus.h"

#include <algorithm>
#include <cmath>

namespace {

// Dividing by 32768 maps -32768 to exactly -1 and 16384 to 0.5.
const float kFullScale = 32768.0f;
// The limiter keeps the mix below this; the clamp only guards the conversion.
const float kLargestSample = 32767.0f;

} // namespace

MasterBus::MasterBus(int sampleRate) : compressor(sampleRate), limiter(sampleRate) {}

void MasterBus::process(int16_t* samples, int frames)
{
    for (int i = 0; i < frames; ++i) {
        int16_t* frame = samples + i * kChannels;
        float in[kChannels];
        for (int c = 0; c < kChannels; ++c) {
            in[c] = float(frame[c]) / kFullScale;
        }
        float out[kChannels];
        run(in, out);
        for (int c = 0; c < kChannels; ++c) {
            // An output of 1.0 scales to 32768, one more than int16_t holds, so it is stored as
            // 32767.
            const float scaled = std::clamp(out[c] * kFullScale, -kLargestSample, kLargestSample);
            frame[c] = int16_t(std::lround(scaled));
        }
    }
}

// Needs no scaling, rounding or clamp: the limiter's output is stored as it comes.
void MasterBus::process(float* samples, int frames)
{
    for (int i = 0; i < frames; ++i) {
        float* frame = samples + i * kChannels;
        float out[kChannels];
        run(frame, out);
        std::copy(out, out + kChannels, frame);
    }
}

void MasterBus::run(const float in[kChannels], float out[kChannels])
{
    // The louder channel sets one gain for both, which keeps the stereo balance: 0.5 and -0.8 give
    // a peak of 0.8.
    float peak = 0;
    for (int c = 0; c < kChannels; ++c) {
        peak = std::max(peak, std::fabs(in[c]));
    }
    // Each call moves the compressor on by one frame, so it must run once per frame, not once per
    // channel.
    compressorGain = compressor.gainFor(peak);
    float gained[kChannels];
    for (int c = 0; c < kChannels; ++c) {
        gained[c] = in[c] * compressorGain;
    }
    limiter.run(gained, out);
}

float MasterBus::gain() const
{
    return compressorGain * limiter.gain();
}

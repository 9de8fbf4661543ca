// The master bus's last stage: a look-ahead limiter on the true peak (between samples too).
#pragma once

#include <array>

// Stereo frames go in and come out kLookahead + a few frames later, scaled so that no true peak
// exceeds the ceiling. Works without allocating: all of its memory is in the object.
class PeakLimiter {
public:
    static constexpr int kChannels = 2;

    explicit PeakLimiter(int sampleRate);

    // Takes one frame and gives back the frame that leaves the delay line, limited.
    void run(const float in[kChannels], float out[kChannels]);
    // The gain given to the latest frame out (1 when nothing is limited).
    float gain() const { return appliedGain; }

private:
    // Taps of the interpolator that finds the peaks between samples (four points per sample).
    static constexpr int kTaps = 16;
    static constexpr int kPhases = 4;
    static constexpr int kMaxHold = 512;
    static constexpr int kDelay = kMaxHold + kTaps;

    float peakBetweenSamples();
    float heldMinimum(float required);

    std::array<std::array<float, kTaps>, kPhases> interpolator{};
    // Newest frame last; the interpolated points lie between the two middle frames.
    std::array<std::array<float, kTaps>, kChannels> history{};
    std::array<std::array<float, kDelay>, kChannels> delayLine{};
    int delayAt = 0;
    int delayFrames;
    // The gains each recent frame needs, for a minimum over the look-ahead, and their running
    // average that turns the steps of that minimum into ramps.
    std::array<float, kMaxHold> required{};
    std::array<float, kMaxHold> held{};
    int holdFrames;
    int holdAt = 0;
    double heldSum;
    float ceiling;
    float releaseCoefficient;
    float appliedGain = 1;
    float lastBetween = 0;
};

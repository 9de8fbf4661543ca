// The limiter's gain for each frame is the lowest that any frame within the look-ahead needs,
// averaged over the look-ahead so that it ramps down in time instead of stepping, and released
// slowly. The peaks between samples come from a windowed-sinc interpolator at four points per
// sample, as a true-peak meter finds them.
#include "audio/PeakLimiter.h"

#include "audio/MasterBusSettings.h"

#include <algorithm>
#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;

double windowedSinc(double x, double halfWidth)
{
    if (std::fabs(x) >= halfWidth) {
        return 0;
    }
    const double window = 0.5 * (1 + std::cos(kPi * x / halfWidth));
    return x == 0 ? 1 : window * std::sin(kPi * x) / (kPi * x);
}

} // namespace

PeakLimiter::PeakLimiter(int sampleRate)
    : delayFrames(0), holdFrames(0), heldSum(0), ceiling(0), releaseCoefficient(0)
{
    const int middle = kTaps / 2 - 1;
    for (int phase = 1; phase < kPhases; ++phase) {
        for (int tap = 0; tap < kTaps; ++tap) {
            const double at = middle + double(phase) / kPhases - tap;
            interpolator[size_t(phase)][size_t(tap)] = float(windowedSinc(at, kTaps / 2.0));
        }
    }
    holdFrames = std::clamp(int(std::lround(kBusLookaheadMs * sampleRate / 1000)), 1, kMaxHold);
    // The frame whose peaks were just found sits kTaps / 2 frames behind the newest, and the
    // gain meant for it is ready holdFrames - 1 frames later.
    delayFrames = kTaps / 2 + holdFrames - 1;
    required.fill(1);
    held.fill(1);
    heldSum = holdFrames;
    ceiling = float(std::pow(10.0, kBusCeilingDbtp / 20));
    releaseCoefficient = float(1.0 - std::exp(-1000.0 / (kBusLimiterReleaseMs * sampleRate)));
}

float PeakLimiter::peakBetweenSamples()
{
    float peak = 0;
    for (int phase = 1; phase < kPhases; ++phase) {
        const auto& taps = interpolator[size_t(phase)];
        for (const auto& samples : history) {
            float sum = 0;
            for (int tap = 0; tap < kTaps; ++tap) {
                sum += taps[size_t(tap)] * samples[size_t(tap)];
            }
            peak = std::max(peak, std::fabs(sum));
        }
    }
    return peak;
}

float PeakLimiter::heldMinimum(float need)
{
    required[size_t(holdAt)] = need;
    const float lowest = *std::min_element(required.begin(), required.begin() + holdFrames);
    heldSum += double(lowest) - double(held[size_t(holdAt)]);
    held[size_t(holdAt)] = lowest;
    holdAt = (holdAt + 1) % holdFrames;
    return std::min(1.0f, float(heldSum / holdFrames));
}

void PeakLimiter::run(const float in[kChannels], float out[kChannels])
{
    const size_t middle = kTaps / 2 - 1;
    float peak = 0;
    for (int c = 0; c < kChannels; ++c) {
        auto& samples = history[size_t(c)];
        std::copy(samples.begin() + 1, samples.end(), samples.begin());
        samples[kTaps - 1] = in[c];
        peak = std::max(peak, std::fabs(samples[middle]));
        delayLine[size_t(c)][size_t(delayAt)] = in[c];
    }
    const float between = peakBetweenSamples();
    peak = std::max({peak, between, lastBetween});
    lastBetween = between;

    const float target = heldMinimum(peak > ceiling ? ceiling / peak : 1.0f);
    if (target < appliedGain) {
        appliedGain = target;
    } else {
        appliedGain += (target - appliedGain) * releaseCoefficient;
    }
    const int from = (delayAt + kDelay - delayFrames) % kDelay;
    for (int c = 0; c < kChannels; ++c) {
        out[c] = delayLine[size_t(c)][size_t(from)] * appliedGain;
    }
    delayAt = (delayAt + 1) % kDelay;
}

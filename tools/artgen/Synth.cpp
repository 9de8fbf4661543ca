// Oscillators, noise, filters and the final normalisation of the synthesizer.
#include "Synth.h"

#include <algorithm>
#include <cmath>

#include "WavWriter.h"

namespace synth {

namespace {

const double kPi = 3.14159265358979323846;
const double kFadeInSeconds = 0.003;
const double kFadeOutSeconds = 0.015;
// One-pole high-pass at about 20 Hz: 1 - 2 pi 20 / 44100.
const double kDcBlock = 1.0 - 2.0 * kPi * 20.0 / kSampleRate;
// Loudness is measured over 50 ms windows, 10 ms apart.
const size_t kLoudnessWindow = kSampleRate / 20;
const size_t kLoudnessHop = kSampleRate / 100;
// Peaks above this share of the ceiling are bent towards it instead of cut off.
const double kKneeShare = 0.6;
// Rounds of setting the gain by the loudness left after the peaks are rounded off.
const int kLevelRounds = 6;

double wrap(double cycles)
{
    return cycles - std::floor(cycles);
}

// RMS of the loudest window, as a fraction of full scale.
double loudestRms(const std::vector<double>& samples)
{
    const size_t n = samples.size();
    const size_t window = std::min(kLoudnessWindow, n);
    double best = 0.0;
    for (size_t start = 0; start + window <= n; start += kLoudnessHop) {
        double energy = 0.0;
        for (size_t i = start; i < start + window; ++i)
            energy += samples[i] * samples[i];
        best = std::fmax(best, energy / window);
    }
    return std::sqrt(best);
}

// Leaves samples below the knee alone and bends larger ones smoothly towards `ceiling`, which
// they never reach; the slope is continuous at the knee.
double softLimit(double v, double ceiling)
{
    const double knee = ceiling * kKneeShare;
    const double size = std::fabs(v);
    if (size <= knee)
        return v;
    const double room = ceiling - knee;
    const double over = (size - knee) / room;
    const double bent = knee + room * over / (1.0 + over);
    return v < 0 ? -bent : bent;
}

} // namespace

double sine(double cycles)
{
    // Fold to -pi/2..pi/2 and use the Taylor series, accurate to about 1e-9 there.
    double x = (wrap(cycles + 0.5) - 0.5) * 2.0 * kPi;
    if (x > kPi / 2)
        x = kPi - x;
    else if (x < -kPi / 2)
        x = -kPi - x;
    double x2 = x * x;
    double term = x, sum = x;
    for (int n = 1; n <= 7; ++n) {
        term *= -x2 / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

double square(double cycles, double duty)
{
    return wrap(cycles) < duty ? 1.0 : -1.0;
}

double saw(double cycles)
{
    return 2.0 * wrap(cycles) - 1.0;
}

double triangle(double cycles)
{
    double p = wrap(cycles);
    return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
}

double fall(double u, int power)
{
    if (u >= 1.0)
        return 0.0;
    double base = u <= 0.0 ? 1.0 : 1.0 - u;
    double v = 1.0;
    for (int i = 0; i < power; ++i)
        v *= base;
    return v;
}

uint32_t Noise::nextBits()
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

double Noise::next()
{
    return static_cast<double>(nextBits() >> 8) / 8388608.0 - 1.0;
}

double Oscillator::advance(double hertz)
{
    phase = wrap(phase + hertz / kSampleRate);
    return phase;
}

double LowPass::run(double x, double amount)
{
    y += amount * (x - y);
    return y;
}

std::vector<int16_t> finish(std::vector<double> samples, double loudness, double ceiling)
{
    const size_t n = samples.size();
    if (n == 0)
        return {};

    // Offsets come from uneven square waves and from noise through low-passes; they waste
    // headroom and thump when a sound starts or is halted. A gentle high-pass takes them out.
    double previousIn = 0.0, previousOut = 0.0;
    for (double& s : samples) {
        double out = kDcBlock * (previousOut + s - previousIn);
        previousIn = s;
        previousOut = out;
        s = out;
    }

    // Fade first so the level that sets the gain is one that is actually heard.
    const size_t fadeIn = static_cast<size_t>(kFadeInSeconds * kSampleRate);
    const size_t fadeOut = static_cast<size_t>(kFadeOutSeconds * kSampleRate);
    for (size_t i = 0; i < n; ++i) {
        if (i < fadeIn)
            samples[i] *= static_cast<double>(i) / fadeIn;
        if (i + fadeOut >= n)
            samples[i] *= static_cast<double>(n - 1 - i) / fadeOut;
    }

    // Rounding off peaks takes off loudness, so the gain is found again from what is left.
    const double rms = loudestRms(samples);
    double gain = rms > 0.0 ? loudness / rms : 0.0;
    std::vector<double> limited;
    for (int round = 0; round < kLevelRounds; ++round) {
        limited = samples;
        for (double& s : limited)
            s = softLimit(s * gain, ceiling);
        const double heard = loudestRms(limited);
        if (heard > 0.0)
            gain *= loudness / heard;
    }
    samples = limited;

    // What the high-pass leaves of the mean goes in a smooth bump too slow to hear, which
    // keeps both ends at silence.
    double sum = 0.0, weights = 0.0;
    std::vector<double> bump(n);
    for (size_t i = 0; i < n; ++i) {
        double w = sine(0.5 * static_cast<double>(i) / static_cast<double>(n));
        bump[i] = w * w;
        sum += samples[i];
        weights += bump[i];
    }
    const double offset = sum / weights;

    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        double v = (samples[i] - offset * bump[i]) * 32767.0;
        out[i] = static_cast<int16_t>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
    }
    return out;
}

} // namespace synth

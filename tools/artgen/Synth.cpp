// Oscillators, noise, filters and the final normalisation of the synthesizer.
#include "Synth.h"

#include <cmath>

#include "WavWriter.h"

namespace synth {

namespace {

const double kPi = 3.14159265358979323846;
const double kPeak = 0.7079 * 32767.0; // -3 dBFS
const double kFadeInSeconds = 0.003;
const double kFadeOutSeconds = 0.015;

double wrap(double cycles)
{
    return cycles - std::floor(cycles);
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

std::vector<int16_t> finish(std::vector<double> samples)
{
    // Fade first so the peak that sets the gain is one that is actually heard.
    const size_t n = samples.size();
    const size_t fadeIn = static_cast<size_t>(kFadeInSeconds * kSampleRate);
    const size_t fadeOut = static_cast<size_t>(kFadeOutSeconds * kSampleRate);
    for (size_t i = 0; i < n; ++i) {
        if (i < fadeIn)
            samples[i] *= static_cast<double>(i) / fadeIn;
        if (i + fadeOut >= n)
            samples[i] *= static_cast<double>(n - 1 - i) / fadeOut;
    }

    double peak = 0.0;
    for (double s : samples)
        peak = std::fmax(peak, std::fabs(s));
    const double gain = peak > 0.0 ? kPeak / peak : 0.0;

    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        double v = samples[i] * gain;
        out[i] = static_cast<int16_t>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
    }
    return out;
}

} // namespace synth

// Small sound synthesizer with its own sine and no libm transcendentals, so every machine renders
// identical samples.
#pragma once

#include <cstdint>
#include <vector>

namespace synth {

// Sine of a phase given in cycles (1.0 = one full turn).
double sine(double cycles);
// Naive waveforms of a phase in cycles, in -1..1.
double square(double cycles, double duty = 0.5);
double saw(double cycles);
double triangle(double cycles);
// (1 - u)^power for u in 0..1, 0 beyond; the envelope shape most effects use.
double fall(double u, int power);

// xorshift32 white noise with a fixed seed per sound, in -1..1.
class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed ? seed : 1u) {}
    double next();
    uint32_t nextBits();

private:
    uint32_t state;
};

// Accumulates phase from a frequency that may change every sample.
class Oscillator {
public:
    double advance(double hertz);

private:
    double phase = 0.0;
};

// One-pole low-pass; `amount` near 1 passes everything, near 0 only rumble.
class LowPass {
public:
    double run(double x, double amount);

private:
    double y = 0.0;
};

// Removes any DC offset, brings the loudest 50 ms of the sound to `loudness` (RMS as a fraction
// of full scale) while keeping every sample below `ceiling` (a fraction of full scale), fades
// both ends to silence and rounds to 16 bits. The ceiling comes from the loudest bursts that the
// game can make of the sound with others; see makeSounds.
std::vector<int16_t> finish(std::vector<double> samples, double loudness, double ceiling);

} // namespace synth

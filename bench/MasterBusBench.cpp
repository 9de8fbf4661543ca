// The cost of the master bus on one mixer buffer, the work it adds to SDL's audio thread.
#include "audio/MasterBus.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// The buffer the game opens the device with: 2048 stereo frames at 44100 Hz, 46 ms of sound.
const int kFrames = 2048;
const int kRate = 44100;

// Loud noise, so that the compressor and the limiter both work on every frame.
void masterBusBuffer(benchmark::State& state)
{
    std::mt19937 random(1);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    std::vector<int16_t> mix(kFrames * MasterBus::kChannels);
    for (int16_t& s : mix) {
        s = int16_t(sample(random));
    }
    std::vector<int16_t> buffer(mix.size());
    MasterBus bus(kRate);
    for (auto _ : state) {
        buffer = mix;
        bus.process(buffer.data(), kFrames);
        benchmark::DoNotOptimize(buffer.data());
    }
}

} // namespace

BENCHMARK(masterBusBuffer)->Unit(benchmark::kMicrosecond);

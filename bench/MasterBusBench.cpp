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

// A silent buffer, the bus having heard a second of loud noise and then this many seconds of
// silence (a pause, the title screen): the compressor lets go of its reduction through the
// silence, and a buffer costs the same at each point of it. Each buffer starts from the same
// state, copied in with it.
void masterBusSilentBuffer(benchmark::State& state)
{
    std::mt19937 random(1);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    std::vector<int16_t> loud(kFrames * MasterBus::kChannels);
    MasterBus prepared(kRate);
    for (int at = 0; at < kRate; at += kFrames) {
        for (int16_t& s : loud) {
            s = int16_t(sample(random));
        }
        prepared.process(loud.data(), kFrames);
    }
    const std::vector<int16_t> silence(kFrames * MasterBus::kChannels, 0);
    std::vector<int16_t> buffer(silence.size());
    const long silentBuffers = long(state.range(0)) * kRate / kFrames;
    for (long i = 0; i < silentBuffers; ++i) {
        buffer = silence;
        prepared.process(buffer.data(), kFrames);
    }
    for (auto _ : state) {
        MasterBus bus = prepared;
        buffer = silence;
        bus.process(buffer.data(), kFrames);
        benchmark::DoNotOptimize(buffer.data());
    }
}

} // namespace

BENCHMARK(masterBusBuffer)->Unit(benchmark::kMicrosecond);
BENCHMARK(masterBusSilentBuffer)
    ->ArgName("silent_s")
    ->Arg(0)
    ->Arg(10)
    ->Arg(30)
    ->Arg(60)
    ->Unit(benchmark::kMicrosecond);

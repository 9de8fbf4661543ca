// The cost of the master bus on one mixer buffer, the work it adds to SDL's audio thread.
#include "audio/MasterBus.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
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

// The bus after a second of loud noise and then this many seconds of silence, made once for
// each length: the benchmark runs its function more than once to settle the iteration count.
const MasterBus& afterSilence(long seconds)
{
    static std::map<long, MasterBus> made;
    const auto found = made.find(seconds);
    if (found != made.end()) {
        return found->second;
    }
    MasterBus& bus = made.emplace(seconds, MasterBus(kRate)).first->second;
    std::mt19937 random(1);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    std::vector<int16_t> buffer(kFrames * MasterBus::kChannels);
    for (int at = 0; at < kRate; at += kFrames) {
        for (int16_t& s : buffer) {
            s = int16_t(sample(random));
        }
        bus.process(buffer.data(), kFrames);
    }
    for (long at = 0; at < seconds * kRate; at += kFrames) {
        std::fill(buffer.begin(), buffer.end(), 0);
        bus.process(buffer.data(), kFrames);
    }
    return bus;
}

// A silent buffer at a point of a long silence (a pause, the title screen): the compressor lets
// go of its reduction through the silence, and a buffer costs the same at each point of it.
// Each buffer starts from the same state, copied in with it.
void masterBusSilentBuffer(benchmark::State& state)
{
    const MasterBus& prepared = afterSilence(long(state.range(0)));
    const std::vector<int16_t> silence(kFrames * MasterBus::kChannels, 0);
    std::vector<int16_t> buffer(silence.size());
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

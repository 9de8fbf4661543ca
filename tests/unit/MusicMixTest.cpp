// The music's mix: layers change on bar lines, silencing and the end's fade are ramps.
#include "audio/MusicMix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// A short bar and a slow rate keep the numbers readable: 1000 frames a second, so the fade is
// 800 frames and the mute ramp 20.
const int32_t kBar = 100;
const int32_t kRate = 1000;
// Each layer is a constant of its own, so the output tells which layers were summed.
const int16_t kLayerLevels[MusicMix::kMaxLayers] = {100, 1000, 10000};

// Mixes `frames` frames and returns the left channel of each.
std::vector<int> mixFrames(MusicMix& mix, int frames)
{
    std::vector<std::vector<int16_t>> layers(MusicMix::kMaxLayers);
    const int16_t* pointers[MusicMix::kMaxLayers];
    for (int i = 0; i < MusicMix::kMaxLayers; ++i) {
        layers[i].assign(size_t(frames) * MusicMix::kChannels, kLayerLevels[i]);
        pointers[i] = layers[i].data();
    }
    std::vector<int16_t> out(size_t(frames) * MusicMix::kChannels, -1);
    mix.mix(pointers, out.data(), frames);
    std::vector<int> left;
    for (int i = 0; i < frames; ++i) {
        EXPECT_EQ(out[size_t(i) * 2], out[size_t(i) * 2 + 1]);
        left.push_back(out[size_t(i) * 2]);
    }
    return left;
}

int levelOf(int layers)
{
    int sum = 0;
    for (int i = 0; i < layers; ++i) {
        sum += kLayerLevels[i];
    }
    return sum;
}

struct LayerChange {
    const char* name;
    int from;
    int to;
    int askedAtFrame;
    int heardFromFrame;
};

const LayerChange kLayerChanges[] = {
    {"BeforeTheFirstFrameAtOnce", 1, 2, 0, 0}, {"WithinABarAtItsEnd", 1, 2, 30, 100},
    {"OnABarLineAtThatLine", 1, 3, 100, 100},  {"LateInTheSecondBarAtTheThird", 2, 3, 199, 200},
    {"DownAlsoOnABarLine", 3, 1, 250, 300},
};

class MusicMixLayerTest : public ::testing::TestWithParam<LayerChange> {};

TEST_P(MusicMixLayerTest, ALayerComesInOrGoesOnlyOnABarLine)
{
    const LayerChange& c = GetParam();
    MusicMix mix(kBar, kRate);
    mix.start(3, c.from);
    std::vector<int> out = mixFrames(mix, c.askedAtFrame);
    mix.setLayers(c.to);
    EXPECT_EQ(mix.wantedLayers(), c.to);
    const std::vector<int> after = mixFrames(mix, 400);
    out.insert(out.end(), after.begin(), after.end());
    for (int f = 0; f < int(out.size()); ++f) {
        ASSERT_EQ(out[size_t(f)], levelOf(f < c.heardFromFrame ? c.from : c.to)) << "frame " << f;
    }
    EXPECT_EQ(mix.heardLayers(), c.to);
    EXPECT_EQ(mix.position(), c.askedAtFrame + 400);
}

INSTANTIATE_TEST_SUITE_P(Changes, MusicMixLayerTest, ::testing::ValuesIn(kLayerChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MusicMixTest, MutingRampsDownAndBackWithoutAStepAndKeepsThePlace)
{
    MusicMix mix(kBar, kRate);
    mix.start(1, 1);
    mixFrames(mix, 50);
    mix.setMuted(true);
    EXPECT_TRUE(mix.muted());
    std::vector<int> out = mixFrames(mix, 100);
    mix.setMuted(false);
    const std::vector<int> back = mixFrames(mix, 100);
    out.insert(out.end(), back.begin(), back.end());
    const int ramp = MusicMix::kMuteRampMs * kRate / 1000;
    const int largestStep = levelOf(1) / ramp + 1;
    for (size_t f = 1; f < out.size(); ++f) {
        ASSERT_LE(std::abs(out[f] - out[f - 1]), largestStep) << "frame " << f;
    }
    // Silent from the end of the ramp until it is let go; whole again a ramp after.
    for (int f = ramp; f < 100; ++f) {
        ASSERT_EQ(out[size_t(f)], 0) << "frame " << f;
    }
    EXPECT_EQ(out[size_t(100 + ramp)], levelOf(1));
    // The music went on while it was silent.
    EXPECT_EQ(mix.position(), 250);
}

TEST(MusicMixTest, MusicStartedWhileMutedIsSilentFromItsFirstFrame)
{
    MusicMix mix(kBar, kRate);
    mix.setMuted(true);
    mix.start(3, 3);
    for (int level : mixFrames(mix, 50)) {
        ASSERT_EQ(level, 0);
    }
    EXPECT_TRUE(mix.playing());
}

TEST(MusicMixTest, TheFadeEndsInSilenceWithinASecondAndStops)
{
    MusicMix mix(kBar, kRate);
    mix.start(3, 2);
    mixFrames(mix, 30);
    mix.fadeOut();
    const std::vector<int> out = mixFrames(mix, kRate);
    int silentFrom = -1;
    for (size_t f = 1; f < out.size(); ++f) {
        ASSERT_LE(out[f], out[f - 1]) << "frame " << f;
        if (out[f] == 0 && silentFrom < 0) {
            silentFrom = int(f);
        }
    }
    EXPECT_GT(out[0], levelOf(2) * 9 / 10);
    ASSERT_GE(silentFrom, 0);
    EXPECT_LT(silentFrom, kRate);
    EXPECT_FALSE(mix.playing());
    // A new start is heard in full again.
    mix.start(3, 1);
    EXPECT_EQ(mixFrames(mix, 1)[0], levelOf(1));
}

TEST(MusicMixTest, StoppedItWritesSilenceAndStandsStill)
{
    MusicMix mix(kBar, kRate);
    for (int level : mixFrames(mix, 10)) {
        ASSERT_EQ(level, 0);
    }
    mix.start(2, 2);
    mixFrames(mix, 10);
    mix.stop();
    for (int level : mixFrames(mix, 10)) {
        ASSERT_EQ(level, 0);
    }
    EXPECT_EQ(mix.position(), 10);
}

TEST(MusicMixTest, TheSumStopsAtFullScale)
{
    MusicMix mix(kBar, kRate);
    std::vector<int16_t> loud(4, 30000);
    const int16_t* layers[MusicMix::kMaxLayers] = {loud.data(), loud.data(), loud.data()};
    std::vector<int16_t> out(4);
    mix.start(3, 3);
    mix.mix(layers, out.data(), 2);
    EXPECT_EQ(out[0], 32767);
}

} // namespace

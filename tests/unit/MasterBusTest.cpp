// The master bus alone: its gain curve on steady tones, its ceiling on the worst signals, the
// page's float mix against the desktop's 16-bit one, its silence, its compressor letting go in
// full over a long silence, and how steady it keeps the march steps while a fight goes on
// around them.
#include "audio/MasterBus.h"
#include "audio/BusCompressor.h"
#include "audio/MasterBusSettings.h"
#include "support/LoudnessMeter.h"
#include "support/SoundSequence.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const int kRate = 44100;
const int kBufferFrames = 2048;
const double kPi = 3.14159265358979323846;

double decibels(double linear)
{
    return 20 * std::log10(linear);
}

// Interleaved stereo with the same signal on both channels.
using Samples = std::vector<int16_t>;

Samples stereo(const std::vector<double>& mono)
{
    Samples out(mono.size() * 2);
    for (size_t i = 0; i < mono.size(); ++i) {
        const int16_t s = int16_t(std::clamp(std::lround(mono[i] * 32768), -32768L, 32767L));
        out[2 * i] = s;
        out[2 * i + 1] = s;
    }
    return out;
}

std::vector<double> sine(double peakDb, double hz, double seconds)
{
    std::vector<double> s(size_t(seconds * kRate));
    const double peak = std::pow(10, peakDb / 20);
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = peak * std::sin(2 * kPi * hz * double(i) / kRate);
    }
    return s;
}

// A square wave's magnitude is its peak at every sample, so the compressor reads its level
// exactly; a sine's reading sways with its cycle and sits below its peak.
std::vector<double> square(double peakDb, double hz, double seconds)
{
    std::vector<double> s(size_t(seconds * kRate));
    const double peak = std::pow(10, peakDb / 20);
    for (size_t i = 0; i < s.size(); ++i) {
        // Taken at the middle of each sample's span, so no sample lands on a zero crossing.
        const double phase = std::fmod((double(i) + 0.5) * hz / kRate, 1.0);
        s[i] = phase < 0.5 ? peak : -peak;
    }
    return s;
}

// Through the bus in the mixer's buffers, as the audio thread hands them over.
void runBus(MasterBus& bus, Samples& samples)
{
    const int frames = int(samples.size() / 2);
    for (int at = 0; at < frames; at += kBufferFrames) {
        bus.process(samples.data() + at * 2, std::min(kBufferFrames, frames - at));
    }
}

double samplePeakDb(const Samples& samples, size_t fromFrame)
{
    int peak = 0;
    for (size_t i = fromFrame * 2; i < samples.size(); ++i) {
        peak = std::max(peak, std::abs(int(samples[i])));
    }
    return decibels(peak / 32768.0);
}

// The steady gain the bus is meant to give a tone of this peak level, in dB.
double expectedGainDb(double inDb)
{
    const double over = std::max(0.0, inDb - kBusThresholdDb);
    const double compressed = inDb + kBusMakeupDb - over * (1 - 1 / kBusRatio);
    return std::min(compressed, kBusCeilingDbtp) - inDb;
}

// Tone bursts at known levels: the level that comes out once the bus has settled is the
// compressor's curve with its make-up gain.
TEST(MasterBusTest, SteadyTonesFollowTheGainCurve)
{
    // Peak levels in dBFS: below the threshold, at it, above it, and loud enough to be limited.
    const double levels[] = {-40, -36, kBusThresholdDb, -24, -18, -12, -6, 0};
    // Long enough for the slow release to settle; the last part is measured.
    const double burstSeconds = 3;
    const size_t measuredFrom = size_t(2.5 * kRate);
    const double toleranceDb = 0.25;
    for (const double level : levels) {
        MasterBus bus(kRate);
        Samples samples = stereo(square(level, 440, burstSeconds));
        runBus(bus, samples);
        const double gainDb = samplePeakDb(samples, measuredFrom) - level;
        std::printf("[   INFO   ] %6.1f dBFS in: gain %5.1f dB (curve %5.1f dB)\n", level, gainDb,
                    expectedGainDb(level));
        EXPECT_NEAR(gainDb, expectedGainDb(level), toleranceDb) << "at " << level << " dBFS";
    }
}

// The loudest things the mixer can hand over, square waves cut at full scale, among them one at
// a quarter of the sample rate whose peaks fall between the samples: the true peak, as
// ffmpeg's meter reads it, stays under the ceiling, and no sample reaches full scale.
TEST(MasterBusTest, FullScaleSquaresStayUnderTheCeiling)
{
    const double frequencies[] = {50, 1000, 5512.5, 11025};
    TempDir scratch("morbleck-bus");
    for (const double hz : frequencies) {
        MasterBus bus(kRate);
        Samples samples = stereo(square(0, hz, 2));
        runBus(bus, samples);
        const long atFullScale = std::count_if(samples.begin(), samples.end(), [](int16_t s) {
            return s == INT16_MAX || s == INT16_MIN;
        });
        EXPECT_EQ(atFullScale, 0) << hz << " Hz";
        const std::string raw = scratch.file("square.raw");
        ASSERT_TRUE(writeRawSamples(raw, samples));
        const Loudness measured = measureLoudness(raw, kRate, 2, scratch.path());
        ASSERT_TRUE(measured.measured) << measured.error;
        std::printf("[   INFO   ] full-scale square at %g Hz: true peak %.2f dBTP\n", hz,
                    measured.truePeakDbtp);
        EXPECT_LE(measured.truePeakDbtp, -1.0) << hz << " Hz";
    }
}

// The page's float mix, in Web Audio's blocks of 128 frames, through the same bus as the
// desktop's 16-bit one: the same samples but for the 16-bit rounding, on a left and a right
// channel that differ (a loud square, then silence, then a quiet sine against a louder one).
TEST(MasterBusTest, AFloatMixGetsTheSameBusAsA16BitOne)
{
    std::vector<double> left = square(-2, 220, 0.5);
    std::vector<double> right = sine(-9, 330, 0.5);
    left.resize(size_t(1.5 * kRate), 0.0);
    right.resize(left.size(), 0.0);
    const std::vector<double> quiet = sine(-30, 550, 1), louder = sine(-12, 110, 1);
    left.insert(left.end(), quiet.begin(), quiet.end());
    right.insert(right.end(), louder.begin(), louder.end());

    Samples mix(left.size() * 2);
    for (size_t i = 0; i < left.size(); ++i) {
        mix[2 * i] = int16_t(std::lround(left[i] * 32767));
        mix[2 * i + 1] = int16_t(std::lround(right[i] * 32767));
    }
    std::vector<float> floats(mix.begin(), mix.end());
    for (float& sample : floats) {
        sample /= 32768;
    }

    MasterBus desktop(kRate);
    runBus(desktop, mix);
    MasterBus page(kRate);
    const int kBlockFrames = 128;
    const int frames = int(floats.size() / 2);
    for (int at = 0; at < frames; at += kBlockFrames) {
        page.process(floats.data() + at * 2, std::min(kBlockFrames, frames - at));
    }
    double apart = 0;
    size_t worst = 0;
    for (size_t i = 0; i < mix.size(); ++i) {
        const double difference = std::fabs(double(floats[i]) * 32768 - mix[i]);
        if (difference > apart) {
            apart = difference;
            worst = i;
        }
    }
    // Half a step of rounding, and a little for the float sums either side of it.
    EXPECT_LE(apart, 0.501) << "at frame " << worst / 2 << ", channel " << worst % 2;
}

// Silence stays silence, also on a bus that has just been busy (as when the game pauses in a
// fight): its gain may be anything, but nothing times it is nothing.
TEST(MasterBusTest, SilenceInIsSilenceOut)
{
    struct Case {
        const char* name;
        double loudSeconds; // before the silence
    };
    const Case cases[] = {{"a fresh bus", 0}, {"after a loud tone", 1}};
    for (const Case& c : cases) {
        MasterBus bus(kRate);
        Samples loud = stereo(sine(-3, 440, c.loudSeconds));
        runBus(bus, loud);
        // The limiter's look-ahead still holds the end of the tone; after it, silence.
        Samples flush(2 * 1024, 0);
        runBus(bus, flush);
        Samples silence(2 * kRate, 0);
        runBus(bus, silence);
        EXPECT_EQ(std::count(silence.begin(), silence.end(), 0), long(silence.size())) << c.name;
    }
}

// A pause or the title screen is a long silence. The compressor's reduction falls away slowly
// after a loud passage, and then reaches nothing at all: an ever smaller reduction would end as
// a denormal number, which x86 works on many times slower, for every frame of the silence.
TEST(MasterBusTest, TheCompressorLetsGoInFullOverALongSilence)
{
    struct Case {
        const char* name;
        double levelDb;        // of the frames before the silence
        double silenceSeconds; // after them
        bool released;         // whether the reduction is to be all gone
    };
    const Case cases[] = {
        {"full scale, then a second of silence", 0, 1, false},
        {"full scale, then a minute of silence", 0, 60, true},
        {"just over the threshold, then a minute of silence", kBusThresholdDb + 0.5, 60, true},
    };
    for (const Case& c : cases) {
        BusCompressor compressor(kRate);
        const float peak = float(std::pow(10, c.levelDb / 20));
        for (int i = 0; i < kRate; ++i) {
            compressor.gainFor(peak);
        }
        ASSERT_GT(compressor.reduction(), 0) << c.name;
        const long silentFrames = std::lround(c.silenceSeconds * kRate);
        for (long i = 0; i < silentFrames; ++i) {
            compressor.gainFor(0);
        }
        std::printf("[   INFO   ] %s: reduction %g dB\n", c.name, double(compressor.reduction()));
        if (c.released) {
            EXPECT_EQ(compressor.reduction(), 0.0f) << c.name;
        } else {
            EXPECT_GT(compressor.reduction(), 0.0f) << c.name << ": the release was cut short";
        }
    }
}

// How much the bus moves the level of the steady march steps when a fight starts around them:
// the bus's mean gain over each step, for the steps alone and the steps in the fight of the
// list that the browser test also plays. The fight lowers them a little, and within the fight
// they keep one level: the bus does not pump with the hits.
TEST(MasterBusTest, MarchStepsKeepTheirLevelThroughAFight)
{
    std::string error;
    const std::vector<SoundStart> starts =
        readSoundStarts("tests/support/bus-sound-starts.txt", error);
    ASSERT_FALSE(starts.empty()) << error;
    Samples mix = mixSoundStarts(starts, "data/snd", 2, error);
    ASSERT_FALSE(mix.empty()) << error;
    // The bus's gain at every frame.
    MasterBus bus(kRate);
    std::vector<float> gains(mix.size() / 2);
    for (size_t i = 0; i < gains.size(); ++i) {
        bus.process(mix.data() + 2 * i, 1);
        gains[i] = bus.gain();
    }
    // The fight's span, from its first sound that is not a step to its last start.
    double fightStart = 1e9;
    double fightEnd = 0;
    for (const SoundStart& s : starts) {
        if (s.file.rfind("move", 0) != 0) {
            fightStart = std::min(fightStart, s.seconds);
            fightEnd = std::max(fightEnd, s.seconds);
        }
    }
    const double stepSeconds = 0.11;
    std::vector<double> alone;
    std::vector<double> inFight;
    for (const SoundStart& s : starts) {
        if (s.file.rfind("move", 0) != 0) {
            continue;
        }
        const size_t from = size_t(s.seconds * kRate);
        const size_t to = std::min(gains.size(), size_t((s.seconds + stepSeconds) * kRate));
        double sum = 0;
        for (size_t i = from; i < to; ++i) {
            sum += decibels(gains[i]);
        }
        const double meanDb = sum / double(to - from);
        const bool fighting = s.seconds >= fightStart && s.seconds <= fightEnd;
        (fighting ? inFight : alone).push_back(meanDb);
    }
    ASSERT_FALSE(alone.empty());
    ASSERT_FALSE(inFight.empty());
    const auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (double x : v) {
            sum += x;
        }
        return sum / double(v.size());
    };
    const auto spread = [](const std::vector<double>& v) {
        const auto [low, high] = std::minmax_element(v.begin(), v.end());
        return *high - *low;
    };
    std::printf("[   INFO   ] march steps: gain %.2f dB alone (spread %.2f dB), %.2f dB in the "
                "fight (spread %.2f dB)\n",
                mean(alone), spread(alone), mean(inFight), spread(inFight));
    const double steadyDb = 1;
    const double fightDropDb = 3;
    const double fightSpreadDb = 2;
    EXPECT_LE(spread(alone), steadyDb);
    EXPECT_LE(mean(alone) - mean(inFight), fightDropDb);
    EXPECT_LE(spread(inFight), fightSpreadDb);
}

} // namespace

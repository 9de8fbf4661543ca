// The music as the sound device hears it: the App in-process on the disk audio driver, with every
// effect made silent so that the recording holds the music alone, compared with the music files
// decoded here.
#include "RealWindowDriver.h"
#include "app/App.h"
#include "audio/Music.h"
#include "game/Alien.h"
#include "game/GameOverScene.h"
#include "game/PauseScene.h"
#include "game/PlayScene.h"
#include "game/SceneHarness.h"
#include "game/TitleScene.h"
#include "support/TempDir.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const int kRate = 44100;
const int kChannels = 2;
const int kBytesPerFrame = 4;
// The disk driver writes each of the mixer's buffers after this long, so that it plays in real
// time (RealWindowGameTest).
const int kDiskWriteDelayMs = 2048 * 1000 / kRate;
// The score: a sixteenth note and a bar, in frames.
const long kStep = 4410;
const long kBar = 16 * kStep;
// The mixer may have mixed this far ahead of what the driver has written when the game acts.
const long kMixAhead = 3 * 2048;
// Far more frames than any wait here needs; only there to stop a broken game from running on.
const int kFrameLimit = 3000;
// A stretch of exact silence this long within the music is a pause or a mute, never the score.
const long kSilentStretch = kRate / 4;
// Between the fade and the cue: the score never falls silent for this long.
const long kFadeGap = 256;
// The least silence before a cue that waited for the fade.
const long kCueRest = kRate / 10;

using Samples = std::vector<float>;

// A music file decoded as the game decodes it: interleaved stereo, in 16-bit units.
Samples decodeMusic(const std::string& name)
{
    Samples out;
    OggVorbis_File file;
    const std::string path = "data/music/" + name;
    if (ov_fopen(path.c_str(), &file) != 0) {
        ADD_FAILURE() << "cannot decode " << path;
        return out;
    }
    char buffer[8192];
    int section = 0;
    long got;
    while ((got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) {
        for (long i = 0; i + 1 < got; i += 2) {
            out.push_back(float(
                int16_t(uint16_t(uint8_t(buffer[i])) | uint16_t(uint8_t(buffer[i + 1]) << 8))));
        }
    }
    ov_clear(&file);
    return out;
}

Samples readRecording(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Samples out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = float(
            int16_t(uint16_t(uint8_t(bytes[2 * i])) | uint16_t(uint8_t(bytes[2 * i + 1]) << 8)));
    }
    return out;
}

long framesOf(const Samples& s)
{
    return long(s.size()) / kChannels;
}

// Sample `i` of a loop, whatever the frame.
float loopSample(const Samples& loop, long frame, int channel)
{
    const long n = framesOf(loop);
    return loop[size_t(((frame % n) + n) % n) * kChannels + size_t(channel)];
}

// How well `frames` frames of the recording from `at` match the reference from `refAt`: the
// normalised correlation, 1 for the same sound at any gain.
double similarity(const Samples& rec, long at, const Samples& ref, long refAt, long frames,
                  bool loops)
{
    if (at < 0 || at + frames > framesOf(rec)) {
        ADD_FAILURE() << "the recording ends before frame " << at + frames;
        return 0;
    }
    double dot = 0, recEnergy = 0, refEnergy = 0;
    for (long f = 0; f < frames; ++f) {
        for (int c = 0; c < kChannels; ++c) {
            const double r = rec[size_t(at + f) * kChannels + size_t(c)];
            double x = 0;
            if (loops) {
                x = loopSample(ref, refAt + f, c);
            } else if (refAt + f < framesOf(ref)) {
                x = ref[size_t(refAt + f) * kChannels + size_t(c)];
            }
            dot += r * x;
            recEnergy += r * r;
            refEnergy += x * x;
        }
    }
    return recEnergy > 0 && refEnergy > 0 ? dot / std::sqrt(recEnergy * refEnergy) : 0;
}

long firstSoundFrom(const Samples& rec, long from)
{
    for (long f = std::max(from, 0L); f < framesOf(rec); ++f) {
        if (rec[size_t(f) * 2] != 0 || rec[size_t(f) * 2 + 1] != 0) {
            return f;
        }
    }
    return -1;
}

// The frame of the recording where the music begins at frame `musicFrame` of `ref`: the offset
// near the first sound that matches best.
long alignTo(const Samples& rec, long firstSound, const Samples& ref, long musicFrame, bool loops)
{
    long best = -1;
    double bestScore = -1;
    for (long at = std::max(0L, firstSound - 2 * 2048); at <= firstSound; ++at) {
        const double score = similarity(rec, at, ref, musicFrame, kStep, loops);
        if (score > bestScore) {
            bestScore = score;
            best = at;
        }
    }
    return best;
}

// Where the music that the recording holds from `at` stands: the frame of `ref` near `around`
// that matches it best.
long musicFrameAt(const Samples& rec, long at, const Samples& ref, long around)
{
    long best = around;
    double bestScore = -1;
    for (long frame = around - 64; frame <= around + 64; ++frame) {
        const double score = similarity(rec, at, ref, frame, kStep, true);
        if (score > bestScore) {
            bestScore = score;
            best = frame;
        }
    }
    return best;
}

// The next stretch of exact silence of at least `shortest` frames from `from`: [start, end).
bool silentStretch(const Samples& rec, long from, long& start, long& end,
                   long shortest = kSilentStretch)
{
    long run = 0;
    for (long f = from; f < framesOf(rec); ++f) {
        if (rec[size_t(f) * 2] == 0 && rec[size_t(f) * 2 + 1] == 0) {
            ++run;
        } else {
            if (run >= shortest) {
                start = f - run;
                end = f;
                return true;
            }
            run = 0;
        }
    }
    return false;
}

// The gains at which the fight's layers sum to the recording over one sixteenth, by least
// squares; a layer that is silent in that stretch of the score gets -1.
std::vector<double> layerGains(const Samples& rec, long at, const std::vector<Samples>& layers,
                               long musicFrame)
{
    const size_t n = layers.size();
    std::vector<size_t> used;
    for (size_t i = 0; i < n; ++i) {
        double energy = 0;
        for (long f = 0; f < kStep; ++f) {
            const float x = loopSample(layers[i], musicFrame + f, 0);
            energy += double(x) * x;
        }
        if (energy > 1e3 * kStep) {
            used.push_back(i);
        }
    }
    const size_t m = used.size();
    std::vector<std::vector<double>> a(m, std::vector<double>(m + 1, 0));
    for (long f = 0; f < kStep; ++f) {
        for (int c = 0; c < kChannels; ++c) {
            const double r = rec[size_t(at + f) * kChannels + size_t(c)];
            for (size_t i = 0; i < m; ++i) {
                const double xi = loopSample(layers[used[i]], musicFrame + f, c);
                for (size_t j = 0; j < m; ++j) {
                    a[i][j] += xi * loopSample(layers[used[j]], musicFrame + f, c);
                }
                a[i][m] += xi * r;
            }
        }
    }
    // Gaussian elimination with partial pivoting on the normal equations.
    for (size_t col = 0; col < m; ++col) {
        size_t pivot = col;
        for (size_t row = col + 1; row < m; ++row) {
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) {
                pivot = row;
            }
        }
        std::swap(a[col], a[pivot]);
        for (size_t row = 0; row < m; ++row) {
            if (row != col && a[col][col] != 0) {
                const double k = a[row][col] / a[col][col];
                for (size_t j = col; j <= m; ++j) {
                    a[row][j] -= k * a[col][j];
                }
            }
        }
    }
    std::vector<double> gains(n, -1);
    for (size_t i = 0; i < m; ++i) {
        gains[used[i]] = a[i][i] != 0 ? a[i][m] / a[i][i] : 0;
    }
    return gains;
}

class MusicAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A copy of data/ whose effects are all silent: what the device hears is the music.
        home = fs::current_path();
        const fs::path source = home / "data";
        fs::create_directories(scratch.file("data"));
        fs::copy(source / "img", scratch.file("data/img"), fs::copy_options::recursive);
        fs::copy(source / "music", scratch.file("data/music"), fs::copy_options::recursive);
        fs::create_directories(scratch.file("data/snd"));
        for (const auto& entry : fs::directory_iterator(source / "snd")) {
            writeSilentWav(scratch.file("data/snd/" + entry.path().filename().string()));
        }
        fs::current_path(scratch.path());
        setenv("SDL_DISKAUDIOFILE", audioFile.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", std::to_string(kDiskWriteDelayMs).c_str(), 1);
        resetPatternCounters();
        app = std::make_unique<App>();
        ASSERT_TRUE(app->step());
        ASSERT_EQ(RealWindowDriver::attachToGame(x), "");
    }

    void TearDown() override
    {
        app.reset();
        if (!home.empty()) {
            fs::current_path(home);
        }
    }

    static void writeSilentWav(const std::string& path)
    {
        // 44-byte header and 100 silent mono frames at 44100 Hz.
        const uint8_t header[44] = {'R', 'I', 'F',  'F',  236, 0,   0,    0,    'W', 'A', 'V',
                                    'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,   1,   0,
                                    1,   0,   0x44, 0xAC, 0,   0,   0x88, 0x58, 1,   0,   2,
                                    0,   16,  0,    'd',  'a', 't', 'a',  200,  0,   0,   0};
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        const std::string silence(200, '\0');
        out.write(silence.data(), std::streamsize(silence.size()));
    }

    template <typename S> S* topAs() const
    {
        const auto& scenes = app->scenes.scenes;
        return scenes.empty() ? nullptr : dynamic_cast<S*>(scenes.back());
    }

    // Frames of sound the driver has written so far.
    long recorded() const
    {
        std::error_code error;
        const auto size = fs::file_size(audioFile, error);
        return error ? 0 : long(size / kBytesPerFrame);
    }

    bool stepUntil(const std::function<bool()>& done, const char* what)
    {
        for (int n = 0; n < kFrameLimit; ++n) {
            if (done()) {
                return true;
            }
            if (!app->step()) {
                ADD_FAILURE() << "the game stopped while waiting for " << what;
                return false;
            }
        }
        ADD_FAILURE() << "no " << what << " within " << kFrameLimit << " frames";
        return false;
    }

    // Runs frames until the driver has written `frames` more.
    bool stepFor(long frames)
    {
        const long until = recorded() + frames;
        return stepUntil([&] { return recorded() >= until; }, "recorded sound");
    }

    // A real key press through the X server, held until `done` holds.
    bool press(const std::string& key, const std::function<bool()>& done)
    {
        x->keyDown(key);
        const bool ok = stepUntil(done, key.c_str());
        x->keyUp(key);
        app->step();
        return ok;
    }

    bool startGame()
    {
        return press("space", [this] { return topAs<PlayScene>() != nullptr; });
    }

    // The recording once the App has closed the device, and where the music's first frame is
    // in it.
    // A game's first second of music, `key` held until `silenced` holds, a second more, `key`
    // again until `back` holds, and two bars: the recording, where the music starts in it, and
    // the silent stretch of at least half a second that the presses made.
    void recordAroundTwoPresses(const std::string& key, const std::function<bool()>& silenced,
                                const std::function<bool()>& back, const Samples& firstMusic,
                                Samples& rec, long& musicStart, long& silentFrom, long& silentTo)
    {
        ASSERT_TRUE(startGame());
        ASSERT_TRUE(stepFor(kRate));
        ASSERT_TRUE(press(key, silenced));
        ASSERT_TRUE(stepFor(kRate));
        ASSERT_TRUE(press(key, back));
        ASSERT_TRUE(stepFor(2 * kBar));
        rec = finish(firstMusic, musicStart);
        ASSERT_GE(musicStart, 0) << "no music was heard";
        ASSERT_TRUE(silentStretch(rec, musicStart, silentFrom, silentTo))
            << key << " did not silence the music";
        EXPECT_GE(silentTo - silentFrom, kRate / 2);
    }

    Samples finish(const Samples& firstMusic, long& musicStart, bool loops = true)
    {
        app.reset();
        Samples rec = readRecording(audioFile);
        const long firstSound = firstSoundFrom(rec, 0);
        musicStart = firstSound < 0 ? -1 : alignTo(rec, firstSound, firstMusic, 0, loops);
        return rec;
    }

    TempDir scratch{"morbleck-music"};
    const std::string audioFile = scratch.file("audio.raw");
    fs::path home;
    std::unique_ptr<App> app;
    std::unique_ptr<RealWindowDriver> x;
};

// The title is silent; the first game opens the device and the fight's first layer plays; at
// 99 and at 49 hit points a layer comes in, each on the first bar line after the change, and a
// halt of every effect channel does not touch the music.
TEST_F(MusicAppTest, TheMusicStartsWithAGameAndEachLayerComesInOnABarLine)
{
    const std::vector<Samples> layers = {decodeMusic("fight1.ogg"), decodeMusic("fight2.ogg"),
                                         decodeMusic("fight3.ogg")};
    for (int n = 0; n < 20; ++n) {
        ASSERT_TRUE(app->step());
    }
    EXPECT_FALSE(fs::exists(audioFile)) << "the device opened on the title";

    ASSERT_TRUE(startGame());
    PlayScene* play = topAs<PlayScene>();
    ASSERT_TRUE(stepFor(kBar + kBar / 3));
    // A sound that finds no free channel and is halted halts every channel.
    Mix_HaltChannel(-1);
    const long secondAskedAt = recorded();
    play->alien->hitPoints = 99;
    ASSERT_TRUE(stepFor(2 * kBar));
    const long thirdAskedAt = recorded();
    play->alien->hitPoints = 49;
    ASSERT_TRUE(stepFor(2 * kBar));
    ASSERT_EQ(topAs<PlayScene>(), play);

    long start = 0;
    const Samples rec = finish(layers[0], start);
    ASSERT_GE(start, 0) << "no music was heard";
    EXPECT_GT(similarity(rec, start, layers[0], 0, kBar, true), 0.95)
        << "what plays first is not the fight's first layer";
    // One sixteenth at a time: which layers sound in it.
    const long steps = (framesOf(rec) - start) / kStep - 1;
    long cameIn[3] = {0, -1, -1};
    for (long k = 0; k < steps; ++k) {
        const std::vector<double> gains = layerGains(rec, start + k * kStep, layers, k * kStep);
        ASSERT_GT(gains[0], 0.5) << "the first layer is not heard at sixteenth " << k;
        for (int layer = 1; layer < 3; ++layer) {
            if (gains[size_t(layer)] < 0) {
                continue;
            }
            const double share = gains[size_t(layer)] / gains[0];
            if (cameIn[layer] < 0 && share > 0.5) {
                cameIn[layer] = k;
            }
            if (cameIn[layer] < 0) {
                ASSERT_LT(share, 0.25) << "layer " << layer + 1 << " half heard at " << k;
            } else {
                ASSERT_GT(share, 0.75) << "layer " << layer + 1 << " went at sixteenth " << k;
            }
        }
    }
    const long askedAt[3] = {0, secondAskedAt - start, thirdAskedAt - start};
    for (int layer = 1; layer < 3; ++layer) {
        ASSERT_GE(cameIn[layer], 0) << "layer " << layer + 1 << " never came in";
        const long frame = cameIn[layer] * kStep;
        EXPECT_EQ(frame % kBar, 0) << "layer " << layer + 1 << " came in off the bar line";
        EXPECT_GE(frame, askedAt[layer] - kMixAhead) << "layer " << layer + 1 << " came early";
        EXPECT_LT(frame, askedAt[layer] + kBar + kMixAhead)
            << "layer " << layer + 1 << " waited past the next bar line";
    }
}

// P holds the music where it stands: silence while paused, then the music goes on from the
// frame where it stopped.
TEST_F(MusicAppTest, PauseHoldsTheMusicAndItGoesOnFromWhereItStood)
{
    const Samples base = decodeMusic("fight1.ogg");
    long start = 0, pausedAt = 0, wentOnAt = 0;
    Samples rec;
    ASSERT_NO_FATAL_FAILURE(recordAroundTwoPresses(
        "p", [this] { return topAs<PauseScene>() != nullptr; },
        [this] { return topAs<PlayScene>() != nullptr; }, base, rec, start, pausedAt, wentOnAt));
    // Where the music stood when it paused: the recording after the pause is the music from
    // there, not from where it would be had it run on.
    const long stood = pausedAt - start;
    const long goesOnFrom = musicFrameAt(rec, wentOnAt, base, stood);
    EXPECT_LE(std::abs(goesOnFrom - stood), 2) << "the music went on from elsewhere";
    const double held = similarity(rec, wentOnAt, base, goesOnFrom, kBar, true);
    const double ranOn = similarity(rec, wentOnAt, base, wentOnAt - start, kBar, true);
    EXPECT_GT(held, 0.95);
    EXPECT_GT(held, ranOn + 0.05) << "the music ran on through the pause";
}

// M silences the music at once and brings it back where it would be by then: it ran on, unheard.
TEST_F(MusicAppTest, MSilencesTheMusicAndBringsItBack)
{
    const Samples base = decodeMusic("fight1.ogg");
    ASSERT_FALSE(musicMuted());
    long start = 0, mutedAt = 0, backAt = 0;
    Samples rec;
    ASSERT_NO_FATAL_FAILURE(recordAroundTwoPresses(
        "m", [] { return musicMuted(); }, [] { return !musicMuted(); }, base, rec, start, mutedAt,
        backAt));
    // Back in full within the short ramp, and at the place the music had run on to.
    const long ramp = 2 * kRate / 100;
    const double ranOn = similarity(rec, backAt + ramp, base, backAt + ramp - start, kBar, true);
    const double held = similarity(rec, backAt + ramp, base, mutedAt + ramp - start, kBar, true);
    EXPECT_GT(ranOn, 0.95);
    EXPECT_GT(ranOn, held + 0.05) << "the music stood still while silenced";
    long more = 0, moreEnd = 0;
    EXPECT_FALSE(silentStretch(rec, backAt, more, moreEnd)) << "silent again at " << more;
}

struct GameEnding {
    const char* name;
    PlayPhase phase;
    const char* cue;
    // The audio thread held from the end of the game to the game-over screen, as on a device
    // that falls behind the game: the whole end goes by before the fade is heard.
    bool deviceBehind;
};

const GameEnding kGameEndings[] = {
    {"Won", Defeated, "won.ogg", false},
    {"Landed", Landed, "landed.ogg", false},
    {"LandedWithTheDeviceBehind", Landed, "landed.ogg", true},
};

// Keeps the audio callback from running while it lives; the game's own calls on this thread
// still get the lock.
class AudioHeld {
public:
    AudioHeld() { SDL_LockAudio(); }
    ~AudioHeld() { SDL_UnlockAudio(); }
    AudioHeld(const AudioHeld&) = delete;
    AudioHeld& operator=(const AudioHeld&) = delete;
};

// Names the case in test listings.
void PrintTo(const GameEnding& ending, std::ostream* out)
{
    *out << ending.name;
}

class MusicEndingTest : public MusicAppTest, public ::testing::WithParamInterface<GameEnding> {};

// The end of a game fades the music out within a second; the game-over screen plays its own
// cue, after the whole fade even when the device plays behind the game, and the title after it
// is silent.
TEST_P(MusicEndingTest, TheEndFadesTheMusicAndTheGameOverScreenPlaysItsCue)
{
    const GameEnding& ending = GetParam();
    const Samples base = decodeMusic("fight1.ogg");
    const Samples cue = decodeMusic(ending.cue);
    ASSERT_TRUE(startGame());
    PlayScene* play = topAs<PlayScene>();
    ASSERT_TRUE(stepFor(kRate));
    if (ending.phase == Defeated) {
        play->alien->hitPoints = 1;
    } else {
        play->alien->y = 221;
    }
    std::unique_ptr<AudioHeld> held;
    if (ending.deviceBehind) {
        held = std::make_unique<AudioHeld>();
    }
    ASSERT_TRUE(stepUntil([&] { return play->phase != Playing; }, "the end of the game"));
    const long endedAt = recorded();
    ASSERT_TRUE(stepUntil([this] { return topAs<GameOverScene>() != nullptr; }, "game over"));
    const long overAt = recorded();
    held.reset();
    ASSERT_TRUE(stepFor(framesOf(cue) + kRate / 2));
    ASSERT_TRUE(press("Return", [this] { return topAs<TitleScene>() != nullptr; }));
    const long titleAt = recorded();
    ASSERT_TRUE(stepFor(kRate / 2));

    long start = 0;
    const Samples rec = finish(base, start);
    ASSERT_GE(start, 0) << "no music was heard";
    // The fade: the music is silent within a second of the end, and it fell there smoothly.
    long fadedAt = 0, cueAt = 0;
    ASSERT_TRUE(silentStretch(rec, endedAt - kMixAhead, fadedAt, cueAt, kFadeGap))
        << "the music did not stop before the cue";
    EXPECT_LT(fadedAt - endedAt, kRate) << "the fade took longer than a second";
    EXPECT_GT(fadedAt - endedAt, kRate / 5) << "the music stopped without a fade";
    double before = 0;
    for (long f = fadedAt - kRate / 5; f < fadedAt - kRate / 10; ++f) {
        before = std::max(before, double(std::fabs(rec[size_t(f) * 2])));
    }
    double last = 0;
    for (long f = fadedAt - kRate / 50; f < fadedAt; ++f) {
        last = std::max(last, double(std::fabs(rec[size_t(f) * 2])));
    }
    EXPECT_LT(last, before / 4) << "the music was cut off, not faded";
    // The cue starts with the game-over screen, or once the fade and a rest are over if the
    // device plays behind, and is the outcome's own.
    EXPECT_GE(cueAt, overAt - kMixAhead);
    EXPECT_LT(cueAt, std::max(overAt, fadedAt + kCueRest) + kMixAhead);
    if (ending.deviceBehind) {
        EXPECT_GE(cueAt - fadedAt, kCueRest) << "the cue did not wait for the fade";
    }
    const long cueStart = alignTo(rec, cueAt, cue, 0, false);
    EXPECT_GT(similarity(rec, cueStart, cue, 0, framesOf(cue), false), 0.95);
    // Nothing after it: the title is silent.
    EXPECT_EQ(firstSoundFrom(rec, std::max(cueStart + framesOf(cue), titleAt + kMixAhead)), -1);
}

INSTANTIATE_TEST_SUITE_P(Endings, MusicEndingTest, ::testing::ValuesIn(kGameEndings),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// The pause in the real game: P, a focus gone to another window, a stall, Alt+Enter, Escape, and
// the sound held where it stopped.
#include "GameFixture.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The banner and the hint line, with a unit to spare above and below.
constexpr LogicalRect kPauseLines{2, 98, 316, 42};
// The logical screen inside its white border.
constexpr LogicalRect kField{2, 2, 316, 236};
// How long the stall test may look for a stop between two frames with a shot in flight.
constexpr int kStopMs = 60000;
// SDL's disk driver writes 2048 frames at a time. A pause held for a second and a half of the
// recording, and a few buffers of silence recorded after the sound.
constexpr size_t kPausedFrames = 44100 * 3 / 2;
constexpr size_t kTrailingFrames = 4 * 2048;
// How long the recording may take to reach them, on a busy machine.
constexpr int kRecordedMs = 30000;
// Under the shade the brightest white of the game shows at well under half its value.
constexpr int kDimmedMax = 110;
// The banner's glyphs are white to light blue at full strength.
constexpr int kBannerMinPixels = 200;

bool brightAbove(Rgb c, int level)
{
    return c.r > level || c.g > level || c.b > level;
}

// The paused game: dimmed everywhere but on the two lines, which are drawn at full strength.
bool pauseShown(const Image& image)
{
    if (image.empty())
        return false;
    const PixelRect field = kWindowed.map(kField);
    const PixelRect lines = kWindowed.map(kPauseLines);
    int bannerPixels = 0;
    for (int y = field.y; y < field.y + field.height; ++y)
        for (int x = field.x; x < field.x + field.width; ++x) {
            const bool onLines = y >= lines.y && y < lines.y + lines.height;
            if (onLines)
                bannerPixels += image.at(x, y).r >= 200 && image.at(x, y).b >= 200;
            else if (brightAbove(image.at(x, y), kDimmedMax))
                return false;
        }
    return bannerPixels >= kBannerMinPixels;
}

// Pixels of the field, off the pause's two lines, that break "`paused` is `before` under the
// shade": the shade dims every colour alike, so each colour of `before` must become one colour
// of `paused` wherever it stands. Anything that moved between the two pictures puts one colour
// of `before` over two of `paused`.
int notDimmedAlike(const Image& before, const Image& paused)
{
    const PixelRect field = kWindowed.map(kField);
    const PixelRect lines = kWindowed.map(kPauseLines);
    std::map<uint32_t, uint32_t> dimmed;
    auto packed = [](Rgb c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b); };
    int broken = 0;
    for (int y = field.y; y < field.y + field.height; ++y) {
        if (y >= lines.y && y < lines.y + lines.height)
            continue;
        for (int x = field.x; x < field.x + field.width; ++x) {
            const auto [at, added] =
                dimmed.emplace(packed(before.at(x, y)), packed(paused.at(x, y)));
            broken += !added && at->second != packed(paused.at(x, y));
        }
    }
    return broken;
}

class WindowPauseTest : public GameFixture {
protected:
    // The play field changes within `ms`: the alien steps at least every 750 ms.
    bool fieldMovesWithin(int ms)
    {
        const Image first = grabWindow();
        return waitUntil(
            [&] { return grabWindow().countDifferent(first, kWindowed.map(kField)) > 0; }, ms);
    }

    // P counts once per press, so it can be held until the screen shows its effect, however
    // slow the frames are.
    bool pauseWithP()
    {
        return holdKeyUntil(
            "p", [&] { return pauseShown(grabWindow()); }, kSeenMs);
    }
    bool goOnWithP()
    {
        return holdKeyUntil(
            "p", [&] { return !pauseShown(grabWindow()); }, kSeenMs);
    }

    // Two captures a second apart are the same picture, and it is the pause screen.
    void expectFrozen(const char* when)
    {
        const Image first = grabWindow();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const Image second = grabWindow();
        keepShot("paused", second);
        EXPECT_TRUE(pauseShown(second)) << when << ": no dimmed game under the banner";
        EXPECT_EQ(second.countDifferent(first, kWindowed.map(kField)), 0)
            << when << ": the picture changed while paused";
    }

    // Full screen and back, waiting for each; the window found again afterwards.
    bool altEnterRoundTrip()
    {
        pressAltEnter();
        // The full screen drawn: the logical screen at scale 3 in the middle of 1024 x 768.
        auto fullScreenDrawn = [&] {
            auto found = x().findTopLevelSized(1024, 768);
            auto place = found ? x().geometry(*found) : std::nullopt;
            return place && whiteBorderShown(grabScreen(), {place->x + 32, place->y + 24, 3});
        };
        if (!waitUntil(fullScreenDrawn, 5000))
            return false;
        pressAltEnter();
        return waitUntil(
            [&] {
                auto g = x().geometry(window());
                return g && g->width == kWindowWidth && g->height == kWindowHeight &&
                       whiteBorderShown(grabWindow(), kWindowed);
            },
            5000);
    }

    void expectQuitWithStatusZero()
    {
        tapKey("Escape");
        auto result = waitExit(5000);
        ASSERT_TRUE(result.has_value()) << describeGame();
        EXPECT_TRUE(result->exited && result->status == 0) << result->describe();
    }
};

TEST_F(WindowPauseTest, PFreezesThePictureAndPAgainGoesOn)
{
    ASSERT_TRUE(launchToTitle());
    ASSERT_TRUE(startGame());
    ASSERT_TRUE(fieldMovesWithin(kSeenMs)) << "the game does not move before the pause";
    ASSERT_TRUE(pauseWithP()) << describeGame();
    expectFrozen("after P");

    EXPECT_TRUE(goOnWithP());
    EXPECT_TRUE(fieldMovesWithin(kSeenMs)) << "the alien does not move after P again";
    EXPECT_FALSE(pauseShown(grabWindow()));
    expectQuitWithStatusZero();
}

TEST_F(WindowPauseTest, TheFocusGoneToAnotherWindowPausesUntilP)
{
    ASSERT_TRUE(launchToTitle());
    ASSERT_TRUE(startGame());
    const Window other = x().openOtherWindow();
    x().focus(other);
    ASSERT_TRUE(waitUntil([&] { return pauseShown(grabWindow()); }, kSeenMs))
        << "no pause when the focus went elsewhere\n"
        << describeGame();

    x().focus(window());
    expectFrozen("with the focus back");
    EXPECT_TRUE(goOnWithP()) << "P does not go on after the focus came back";
    EXPECT_TRUE(fieldMovesWithin(kSeenMs));
    expectQuitWithStatusZero();
}

// With no window manager, iconifying is what one would do to the window: unmap it.
TEST_F(WindowPauseTest, AnIconifiedWindowPausesUntilP)
{
    ASSERT_TRUE(launchToTitle());
    ASSERT_TRUE(startGame());
    x().hide(window());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    x().show(window());
    ASSERT_TRUE(waitUntil([&] { return pauseShown(grabWindow()); }, kSeenMs))
        << "no pause after the window was iconified\n"
        << describeGame();
    expectFrozen("restored");
    EXPECT_TRUE(goOnWithP());
    EXPECT_TRUE(fieldMovesWithin(kSeenMs));
    expectQuitWithStatusZero();
}

// Stopped for two seconds (SIGSTOP, as Ctrl+Z does, then SIGCONT), with a shot in flight: the
// game comes back paused, and nothing moved, not even the shot.
TEST_F(WindowPauseTest, AStallOfTwoSecondsPausesWithNothingMoved)
{
    ASSERT_TRUE(launchToTitle());
    ASSERT_TRUE(startGame());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // A shot flies for about a second, and on a busy machine finding the game asleep may take
    // longer: a stop that finds no shot in flight is let go, and made again with a new shot.
    Image before;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopMs);
    while (!shotCentreY(before).has_value() && std::chrono::steady_clock::now() < deadline) {
        if (!before.empty())
            continueGame();
        ASSERT_TRUE(holdKeyUntil(
            "space", [&] { return shotCentreY(grabShotColumn()).has_value(); }, kSeenMs))
            << describeGame();
        ASSERT_TRUE(stopBetweenFrames()) << describeGame();
        before = grabWindow();
    }
    keepShot("stopped", before);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    continueGame();
    ASSERT_TRUE(shotCentreY(before).has_value())
        << "no stop within " << kStopMs << " ms found a shot in flight";

    Image paused;
    ASSERT_TRUE(waitUntil(
        [&] {
            paused = grabWindow();
            return pauseShown(paused);
        },
        kSeenMs))
        << "no pause after the stall\n"
        << describeGame();
    EXPECT_EQ(notDimmedAlike(before, paused), 0) << "the game moved on through the stall";
    expectFrozen("after the stall");
    EXPECT_TRUE(goOnWithP()) << "P does not go on after the stall";
    EXPECT_TRUE(fieldMovesWithin(kSeenMs));
    expectQuitWithStatusZero();
}

TEST_F(WindowPauseTest, AnAltEnterRoundTripDoesNotPauseAndKeepsAPause)
{
    ASSERT_TRUE(launchToTitle());
    ASSERT_TRUE(startGame());
    ASSERT_TRUE(altEnterRoundTrip()) << describeGame();
    EXPECT_FALSE(pauseShown(grabWindow()));
    EXPECT_TRUE(fieldMovesWithin(kSeenMs)) << "the game stopped after Alt+Enter\n"
                                           << describeGame();

    ASSERT_TRUE(pauseWithP());
    ASSERT_TRUE(altEnterRoundTrip()) << describeGame();
    expectFrozen("after Alt+Enter while paused");
    EXPECT_TRUE(goOnWithP());
    EXPECT_TRUE(fieldMovesWithin(kSeenMs));
    expectQuitWithStatusZero();
}

TEST_F(WindowPauseTest, EscapeWhilePausedQuitsWithStatusZero)
{
    ASSERT_TRUE(launchToTitle());
    ASSERT_TRUE(startGame());
    ASSERT_TRUE(pauseWithP());
    expectQuitWithStatusZero();
}

// Signed 16-bit samples of the left channel of an interleaved stereo recording, or of a mono
// WAV's data chunk.
std::vector<int16_t> samples(const std::string& bytes, size_t from, int channels)
{
    std::vector<int16_t> out;
    for (size_t i = from; i + 1 < bytes.size(); i += 2 * size_t(channels))
        out.push_back(int16_t(uint16_t(uint8_t(bytes[i])) | uint16_t(uint8_t(bytes[i + 1]) << 8)));
    return out;
}

std::vector<int16_t> withoutZeros(const std::vector<int16_t>& in)
{
    std::vector<int16_t> out;
    for (int16_t s : in)
        if (s != 0)
            out.push_back(s);
    return out;
}

// The master bus scales the mix by a gain that changes slowly, always above zero and never
// above its make-up gain of 5.75 dB (src/audio/MasterBusSettings.h): the mix holds `sound` once
// and in order when its samples that are not zero are those of `sound`, one for one, each with
// the same sign and scaled by such a gain. Samples too small to tell a gain by are not weighed.
// Empty if so, else where it differs.
std::string heldOnceInOrder(const std::vector<int16_t>& mix, const std::vector<int16_t>& sound)
{
    const double mostGain = 2.0;
    const int weighedFrom = 256;
    const std::vector<int16_t> heard = withoutZeros(mix);
    const std::vector<int16_t> played = withoutZeros(sound);
    if (heard.size() != played.size()) {
        return std::to_string(heard.size()) + " samples of sound heard, " +
               std::to_string(played.size()) + " in the file";
    }
    for (size_t i = 0; i < heard.size(); ++i) {
        const double gain = double(heard[i]) / double(played[i]);
        if (gain <= 0 || (std::abs(played[i]) >= weighedFrom && gain > mostGain)) {
            return "sample " + std::to_string(i) + " of the sound is " + std::to_string(played[i]) +
                   " in the file and " + std::to_string(heard[i]) + " in the mix";
        }
    }
    return "";
}

// The longest run of zero samples between the first and the last sound.
size_t longestInnerSilence(const std::vector<int16_t>& in)
{
    size_t first = 0;
    while (first < in.size() && in[first] == 0)
        ++first;
    size_t last = in.size();
    while (last > first && in[last - 1] == 0)
        --last;
    size_t longest = 0;
    size_t run = 0;
    for (size_t i = first; i < last; ++i) {
        run = in[i] == 0 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// A 16-bit WAV file whose samples are those of `wav` `times` over, one run after the other.
std::string repeatedWav(const std::string& wav, int times)
{
    const size_t dataAt = wav.find("data") + 8;
    const std::string data = wav.substr(dataAt);
    std::string out = wav.substr(0, dataAt);
    for (int i = 0; i < times; ++i)
        out += data;
    auto putSize = [&](size_t at, size_t size) {
        for (int i = 0; i < 4; ++i)
            out[at + size_t(i)] = char((size >> (8 * i)) & 0xFF);
    };
    putSize(4, out.size() - 8);
    putSize(dataAt - 4, out.size() - dataAt);
    return out;
}

// The mix's frames written since the recording held `from` bytes, 16-bit stereo.
size_t framesSince(const std::string& audioFile, size_t from)
{
    const size_t size = readFile(audioFile).size();
    return size > from ? (size - from) / 4 : 0;
}

// SDL's disk driver records the mix, at most at the pace of real time and slower when its
// thread waits for a core. The shot's sound, long here (the bang four times over, about 4 s, so
// that the pause cuts it however long the pause takes to come on), is the only one: the pause
// cuts it in two with silence, and after going on the rest of it plays, every sample once and
// in order, through the master bus. The music is removed with the other sounds (its pause is
// MusicAppTest's).
TEST_F(WindowPauseTest, TheMixIsSilentWhilePausedAndTheCutSoundFinishesAfterwards)
{
    std::string dir = copyData();
    const std::string longSound = repeatedWav(readFile(dir + "/data/snd/bang.wav"), 4);
    for (const auto& entry : fs::directory_iterator(dir + "/data/snd"))
        fs::remove(entry.path());
    fs::remove_all(dir + "/data/music");
    writeFile(dir + "/data/snd/shoot.wav", longSound);
    const std::string audioFile = scratch() + "/audio.raw";

    LaunchOptions options;
    options.workingDirectory = dir;
    options.audioDriver = "disk";
    // One 2048-frame buffer of 44.1 kHz per 46 ms: the pace of real time.
    options.extraEnvironment = {{"SDL_DISKAUDIOFILE", audioFile}, {"SDL_DISKAUDIODELAY", "46"}};
    ASSERT_TRUE(launchToTitle(options));
    ASSERT_TRUE(startGame());
    // A fresh press of Space, once the one that started the game is let go and seen so; held
    // until the shot's sound reaches the recording.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto heard = [&] {
        for (int16_t s : samples(readFile(audioFile), 0, 2))
            if (s != 0)
                return true;
        return false;
    };
    ASSERT_TRUE(holdKeyUntil("space", heard, 5000)) << describeGame();
    ASSERT_TRUE(pauseWithP()) << describeGame();
    // Paused until the recording holds a second and a half more: a buffer mixed before the
    // pause came on may still be written, the rest is silence.
    const size_t pausedAt = readFile(audioFile).size();
    ASSERT_TRUE(
        waitUntil([&] { return framesSince(audioFile, pausedAt) >= kPausedFrames; }, kRecordedMs))
        << "the recording did not go on while paused\n"
        << describeGame();
    ASSERT_TRUE(goOnWithP());
    // The rest of the sound, and some silence after it.
    const size_t dataAt = longSound.find("data") + 8;
    const std::vector<int16_t> sound = samples(longSound, dataAt, 1);
    const size_t soundSamples = withoutZeros(sound).size();
    size_t wentOnAt = 0;
    waitUntil(
        [&] {
            const std::string recorded = readFile(audioFile);
            if (wentOnAt == 0 && withoutZeros(samples(recorded, 0, 2)).size() >= soundSamples)
                wentOnAt = recorded.size();
            return wentOnAt != 0 && framesSince(audioFile, wentOnAt) >= kTrailingFrames;
        },
        kRecordedMs);
    expectQuitWithStatusZero();

    const std::vector<int16_t> mix = samples(readFile(audioFile), 0, 2);
    EXPECT_EQ(heldOnceInOrder(mix, sound), "")
        << "the mix does not hold the whole sound once, in order";
    const size_t silence = longestInnerSilence(mix);
    // A figure for the record: about the time the game stood paused.
    std::cout << "silence inside the sound: " << silence << " samples, "
              << double(silence) / 44100.0 << " s\n";
    EXPECT_GE(silence, size_t(44100))
        << "the sound was not cut by a second of silence: " << silence << " samples";
}

} // namespace

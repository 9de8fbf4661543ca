// Sound in the real game: when the device opens, that sounds reach it, and what failures print.
#include "GameFixture.h"

#include <algorithm>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr const char* kAudioFailurePrefix = "Audio init failed: ";
constexpr const char* kShootMessage = "./data/snd/shoot.wav missing or corrupt.\n";
constexpr const char* kMusicMessage = "./data/music/fight2.ogg missing or corrupt.\n";
// A sample further from zero than this is sound, not silence or rounding.
constexpr int kSoundThreshold = 64;

// Lines of `text` that start with `prefix`.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> found;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return found;
}

size_t countOf(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The largest magnitude among the signed 16-bit little-endian samples from byte `from` on.
int peakFrom(const std::string& raw, size_t from)
{
    int peak = 0;
    for (size_t i = from & ~size_t(1); i + 1 < raw.size(); i += 2) {
        int16_t s = int16_t(uint16_t(uint8_t(raw[i])) | uint16_t(uint8_t(raw[i + 1]) << 8));
        peak = std::max(peak, std::abs(int(s)));
    }
    return peak;
}

class AudioTest : public GameFixture {
protected:
    // Fires one shot and waits until it is seen on the screen; an earlier shot must be gone
    // first, or it would be taken for the new one.
    bool fire()
    {
        auto inFlight = [&] { return shotCentreY(grabWindow()).has_value(); };
        return waitUntil([&] { return !inFlight(); }, kSeenMs) &&
               holdKeyUntil("space", inFlight, kSeenMs);
    }

    // The game on the copy of its data in `dir`, with every sound but the shot's taken out,
    // recorded by the disk driver into `audioFile`: the recording holds the shot and whatever
    // music the test has left in the data.
    void launchWithTheShotAloneRecorded(const std::string& dir, const std::string& audioFile)
    {
        for (const auto& entry : fs::directory_iterator(dir + "/data/snd"))
            if (entry.path().filename() != "shoot.wav")
                fs::remove(entry.path());
        ASSERT_TRUE(fs::exists(dir + "/data/snd/shoot.wav"));
        LaunchOptions options;
        options.workingDirectory = dir;
        options.audioDriver = "disk";
        options.extraEnvironment = {{"SDL_DISKAUDIOFILE", audioFile}, {"SDL_DISKAUDIODELAY", "10"}};
        ASSERT_TRUE(launchToTitle(options));
    }

    // Escape still ends the game, with status 0.
    void expectQuitOnEscape()
    {
        tapKey("Escape");
        auto result = waitExit(5000);
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->exited && result->status == 0) << result->describe();
    }
};

TEST_F(AudioTest, DeviceFailureIsReportedOnceWhenTheFirstGameStarts)
{
    LaunchOptions options;
    options.audioDriver = "no-such-audio-driver";
    ASSERT_TRUE(launchToTitle(options));
    // A few frames of the title: nothing is loaded there, so nothing is tried yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(gameStderr(), "");

    ASSERT_TRUE(startGame());
    ASSERT_TRUE(waitUntil([&] { return !gameStderr().empty(); }, 3000));
    // The game plays on silently; every later sound is silent without another attempt.
    EXPECT_TRUE(fire());
    ASSERT_FALSE(waitExit(500).has_value()) << describeGame();
    std::string err = gameStderr();
    auto lines = linesStartingWith(err, kAudioFailurePrefix);
    ASSERT_EQ(lines.size(), 1u) << "stderr: [" << err << "]";
    EXPECT_EQ(err, lines[0] + "\n");
    EXPECT_EQ(lines[0].back(), '.');
    EXPECT_GT(lines[0].size(), std::string(kAudioFailurePrefix).size() + 1) << "no reason given";

    expectQuitOnEscape();
}

// SDL's disk driver writes what the mixer plays into a file: the file appears when the device
// opens, and the shot's sound shows up in it. Every other sound and the music are removed, so
// that only the shot can break the silence.
TEST_F(AudioTest, DeviceOpensWithTheFirstGameAndTheShotIsHeard)
{
    std::string dir = copyData();
    fs::remove_all(dir + "/data/music");
    const std::string audioFile = scratch() + "/audio.raw";
    ASSERT_NO_FATAL_FAILURE(launchWithTheShotAloneRecorded(dir, audioFile));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(audioFile)) << "the audio device was opened on the title screen";

    ASSERT_TRUE(startGame());
    ASSERT_TRUE(
        waitUntil([&] { return fs::exists(audioFile) && fs::file_size(audioFile) > 0; }, 3000))
        << "the audio device was not opened when the game started\n"
        << describeGame();
    // Some mixing buffers go by with nothing playing: they are silent.
    ASSERT_TRUE(waitUntil([&] { return fs::file_size(audioFile) >= 4 * 8192; }, 3000));
    std::string beforeShot = readFile(audioFile);
    EXPECT_EQ(peakFrom(beforeShot, 0), 0) << "sound before anything was played";

    ASSERT_TRUE(fire());
    int peak = 0;
    waitUntil(
        [&] {
            peak = peakFrom(readFile(audioFile), beforeShot.size());
            return peak > kSoundThreshold;
        },
        3000);
    EXPECT_GT(peak, kSoundThreshold) << "the shot's sound did not reach the audio device";

    expectQuitOnEscape();
}

enum class SoundDamage { Missing, Truncated, NotASound };

// Damages the file at `path` as the case says.
void damage(const std::string& path, SoundDamage how)
{
    switch (how) {
    case SoundDamage::Missing:
        fs::remove(path);
        break;
    case SoundDamage::Truncated:
        writeFile(path, readFile(path).substr(0, 20));
        break;
    case SoundDamage::NotASound:
        writeFile(path, "this is not a sound\n");
        break;
    }
}

struct SoundDamageCase {
    const char* name;
    SoundDamage damage;
};

// Names the case in test listings.
void PrintTo(const SoundDamageCase& c, std::ostream* out)
{
    *out << c.name;
}

const SoundDamageCase kSoundDamageCases[] = {
    {"Missing", SoundDamage::Missing},
    {"Truncated", SoundDamage::Truncated},
    {"NotASound", SoundDamage::NotASound},
};

class BrokenShotSoundTest : public AudioTest,
                            public ::testing::WithParamInterface<SoundDamageCase> {};

TEST_P(BrokenShotSoundTest, IsReportedOnceAndTheGamePlaysOn)
{
    std::string dir = copyData();
    damage(dir + "/data/snd/shoot.wav", GetParam().damage);
    LaunchOptions options;
    options.workingDirectory = dir;
    ASSERT_TRUE(launchToTitle(options));
    ASSERT_TRUE(startGame());
    ASSERT_TRUE(waitUntil([&] { return countOf(gameStderr(), kShootMessage) > 0; }, 3000))
        << describeGame();
    // Firing plays the silent stand-in; the game goes on.
    EXPECT_TRUE(fire());
    EXPECT_TRUE(fire());
    EXPECT_FALSE(waitExit(2000).has_value()) << "the game stopped\n" << describeGame();
    EXPECT_EQ(countOf(gameStderr(), kShootMessage), 1u) << describeGame();
    EXPECT_EQ(gameStderr(), kShootMessage);

    expectQuitOnEscape();
}

INSTANTIATE_TEST_SUITE_P(ShootWav, BrokenShotSoundTest, ::testing::ValuesIn(kSoundDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

class BrokenMusicTest : public AudioTest, public ::testing::WithParamInterface<SoundDamageCase> {};

// One layer of the fight's music is damaged: one message, no music, and the effects and the
// game go on. The disk driver records what is heard; with the shot's sound alone left, the
// recording is silent until the shot.
TEST_P(BrokenMusicTest, IsReportedOnceAndTheGamePlaysOnWithoutMusic)
{
    std::string dir = copyData();
    damage(dir + "/data/music/fight2.ogg", GetParam().damage);
    const std::string audioFile = scratch() + "/audio.raw";
    ASSERT_NO_FATAL_FAILURE(launchWithTheShotAloneRecorded(dir, audioFile));
    ASSERT_TRUE(startGame());
    ASSERT_TRUE(waitUntil([&] { return countOf(gameStderr(), kMusicMessage) > 0; }, 3000))
        << describeGame();
    ASSERT_TRUE(waitUntil(
        [&] { return fs::exists(audioFile) && fs::file_size(audioFile) >= 8 * 8192; }, 3000));
    EXPECT_EQ(peakFrom(readFile(audioFile), 0), 0) << "music played without one of its layers";
    EXPECT_TRUE(fire());
    int peak = 0;
    waitUntil(
        [&] {
            peak = peakFrom(readFile(audioFile), 0);
            return peak > kSoundThreshold;
        },
        3000);
    EXPECT_GT(peak, kSoundThreshold) << "the effects went silent with the music";
    EXPECT_FALSE(waitExit(1000).has_value()) << "the game stopped\n" << describeGame();
    // The removed effects have their own messages; the music has one.
    EXPECT_EQ(countOf(gameStderr(), kMusicMessage), 1u) << describeGame();
    EXPECT_EQ(countOf(gameStderr(), "./data/music/"), 1u) << describeGame();

    expectQuitOnEscape();
}

INSTANTIATE_TEST_SUITE_P(Fight2Ogg, BrokenMusicTest, ::testing::ValuesIn(kSoundDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

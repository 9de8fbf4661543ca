// Long runs of the real game on seeded random keys: under the sanitizers, and for its memory.
#include "RandomKeyboard.h"

#include "e2e/GameFixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace {

const unsigned kSeed = 8;
const int kSanitizedRunSeconds = 60;
// Alt+Enter to full screen at these seconds of the sanitized run, and back after a while.
const int kFullScreenAtSeconds[] = {12, 27, 42};
const int kFullScreenForSeconds = 4;
const int kMemoryRunSeconds = 180;
const int kMemorySampleSeconds = 3;
const long kMemoryGrowthLimitKb = 1024;
// What the game settles at: the lowest reading of the run's last minute.
const int kSettledSamples = 60 / kMemorySampleSeconds;
// Leak reports, exit and symbolising take their time under the sanitizers.
const int kExitTimeoutMs = 60000;

enum class Screen { Unknown, Title, Play };

const char* nameOf(Screen screen)
{
    switch (screen) {
    case Screen::Title:
        return "title";
    case Screen::Play:
        return "play";
    default:
        return "?";
    }
}

// Which screen a windowed picture shows: the title has its picture, play has the small score
// label at the top left.
Screen screenShown(const Image& shot)
{
    if (shot.width() != kWindowWidth || shot.height() != kWindowHeight)
        return Screen::Unknown;
    if (titlePictureShown(shot, kWindowed))
        return Screen::Title;
    if (shot.countNonBlack(kWindowed.map(kScore)) > 0)
        return Screen::Play;
    return Screen::Unknown;
}

// The process's anonymous resident memory in kB (RssAnon in /proc/PID/status), or -1.
long anonymousResidentKb(pid_t pid)
{
    std::istringstream status(readFile("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(status, line)) {
        long kb = 0;
        if (std::sscanf(line.c_str(), "RssAnon: %ld kB", &kb) == 1)
            return kb;
    }
    return -1;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class RandomKeysTest : public GameFixture {
protected:
    void press(const KeyChord& chord)
    {
        x().focus(window());
        for (const std::string& key : chord.keys)
            x().keyDown(key);
        std::this_thread::sleep_for(std::chrono::milliseconds(chord.holdMs));
        for (auto key = chord.keys.rbegin(); key != chord.keys.rend(); ++key)
            x().keyUp(*key);
        std::this_thread::sleep_for(std::chrono::milliseconds(chord.gapMs));
    }

    // Notes the screen the window shows, if it is windowed; returns it.
    Screen lookAtScreen()
    {
        auto place = x().geometry(window());
        if (!place || place->width != kWindowWidth || place->height != kWindowHeight)
            return Screen::Unknown;
        Screen screen = screenShown(grabWindow());
        if (screen != Screen::Unknown)
            seen.insert(screen);
        return screen;
    }

    void expectSeen(Screen screen)
    {
        EXPECT_EQ(seen.count(screen), 1u) << "never saw the " << nameOf(screen) << " screen";
    }

    // Escape on the windowed game; it must end by itself with status 0.
    void quitAndExpectCleanExit()
    {
        ASSERT_TRUE(waitUntil([&] { return lookAtScreen() != Screen::Unknown; }, 5000))
            << "the game is not back in its window";
        press({{"Escape"}, 50, 0});
        auto result = waitExit(kExitTimeoutMs);
        ASSERT_TRUE(result.has_value()) << "still running after Escape\n" << describeGame();
        EXPECT_TRUE(result->exited && result->status == 0) << result->describe() << "\n"
                                                           << describeGame();
    }

    std::set<Screen> seen;
};

// The sanitizer build's game: a minute of random keys from the title into a game, with a few
// trips to full screen and back; AddressSanitizer, UndefinedBehaviorSanitizer and, at the exit,
// LeakSanitizer must find nothing to report. (A game does not end within a minute of random
// keys: the alien takes far longer to land, and even the scripted aiming player needs most of a
// minute to defeat it. The whole games of app_tests bring the game-over screens.)
TEST_F(RandomKeysTest, SanitizedGameRunsAMinuteOfRandomKeysAndReportsNothing)
{
    // The sanitizers' options come from the environment, as CTest sets it.
    LaunchOptions options;
    ASSERT_TRUE(launchToTitle(options));
    ASSERT_NE(readFile("/proc/" + std::to_string(gameId()) + "/maps").find("libasan"),
              std::string::npos)
        << MORBLECK_BINARY << " is not built with AddressSanitizer";
    lookAtScreen();

    RandomKeyboard keyboard(kSeed);
    const auto start = std::chrono::steady_clock::now();
    size_t trip = 0;
    bool fullScreen = false;
    double lastLook = 0;
    int presses = 0;
    while (secondsSince(start) < kSanitizedRunSeconds) {
        ASSERT_TRUE(waitExit(0) == std::nullopt) << "the game ended\n" << describeGame();
        const double now = secondsSince(start);
        const bool tripDue =
            trip < std::size(kFullScreenAtSeconds) &&
            now >= kFullScreenAtSeconds[trip] + (fullScreen ? kFullScreenForSeconds : 0);
        if (tripDue) {
            press(keyboard.altEnter());
            trip += fullScreen ? 1 : 0;
            fullScreen = !fullScreen;
            continue;
        }
        press(keyboard.next());
        ++presses;
        if (!fullScreen && now - lastLook >= 0.5) {
            lookAtScreen();
            lastLook = now;
        }
    }
    std::printf("[   INFO   ] %d random presses, %zu trips to full screen\n", presses, trip);
    EXPECT_EQ(trip, std::size(kFullScreenAtSeconds));
    expectSeen(Screen::Title);
    expectSeen(Screen::Play);
    quitAndExpectCleanExit();
    EXPECT_EQ(gameStderr(), "") << "the sanitizers reported";
}

// Three minutes of random keys in the window; once the first game has started (and with it
// the sound), the anonymous resident memory must stay within 1 MB of what it was then. The
// software rasterizer's drawing memory comes and goes with what is on the screen (a few hundred
// kB while the alien's busier patterns run), a leak stays: so the check takes the lowest reading
// of the last minute, and the highest is only reported.
TEST_F(RandomKeysTest, AnonymousMemoryStaysFlatOverThreeMinutesOfRandomKeys)
{
    ASSERT_TRUE(launchToTitle());
    RandomKeyboard keyboard(kSeed);
    const auto start = std::chrono::steady_clock::now();
    double nextSample = 0;
    std::vector<long> sinceGameStart;
    std::ostringstream curve;
    while (secondsSince(start) < kMemoryRunSeconds) {
        ASSERT_TRUE(waitExit(0) == std::nullopt) << "the game ended\n" << describeGame();
        press(keyboard.next());
        const double now = secondsSince(start);
        if (now < nextSample)
            continue;
        nextSample += kMemorySampleSeconds;
        const Screen screen = lookAtScreen();
        const long kb = anonymousResidentKb(gameId());
        ASSERT_GT(kb, 0) << "cannot read the game's RssAnon";
        if (seen.count(Screen::Play) != 0)
            sinceGameStart.push_back(kb);
        curve << int(now) << " s " << kb << " kB " << nameOf(screen) << "\n";
    }
    std::printf("[   INFO   ] RssAnon every %d s (seconds, kB, screen):\n%s", kMemorySampleSeconds,
                curve.str().c_str());
    ASSERT_GT(sinceGameStart.size(), size_t(kSettledSamples)) << "no game ran long enough";
    const long baseline = sinceGameStart.front();
    const long highest = *std::max_element(sinceGameStart.begin(), sinceGameStart.end());
    const long settled =
        *std::min_element(sinceGameStart.end() - kSettledSamples, sinceGameStart.end());
    std::printf("[   INFO   ] first game started at %ld kB; settled at %ld kB (%+ld), highest "
                "%ld kB (%+ld)\n",
                baseline, settled, settled - baseline, highest, highest - baseline);
    EXPECT_LE(settled - baseline, kMemoryGrowthLimitKb);
    quitAndExpectCleanExit();
}

} // namespace

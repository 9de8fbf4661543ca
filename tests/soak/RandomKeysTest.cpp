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

namespace {

const unsigned kSeed = 8;
const int kSanitizedRunSeconds = 60;
// Alt+Enter to full screen at these seconds of the sanitized run, and back after a while.
const int kFullScreenAtSeconds[] = {12, 27, 42};
const int kFullScreenForSeconds = 4;
const int kMemoryRunSeconds = 180;
const int kMemorySampleSeconds = 3;
const long kMemoryGrowthLimitKb = 1024;
// How long the first game runs before the memory it has reached counts as its working set.
const int kSettleSeconds = 60;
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

// Three minutes of random keys in the window; once the first game has been running for a
// minute, the anonymous resident memory must not grow by more than 1 MB. The minute is the
// game's working set settling: the software OpenGL driver allocates as new things are first
// drawn, and its drawing memory comes and goes in steps of about 0.5 MB with how much is on the
// screen. Measured from the very first reading after the start, a game without a leak crosses
// 1 MB in some runs; a leak keeps growing and is caught all the same.
TEST_F(RandomKeysTest, AnonymousMemoryStaysFlatOverThreeMinutesOfRandomKeys)
{
    ASSERT_TRUE(launchToTitle());
    RandomKeyboard keyboard(kSeed);
    const auto start = std::chrono::steady_clock::now();
    double nextSample = 0;
    double gameStart = -1;
    long firstReading = -1;
    long settledPeak = -1;
    long laterPeak = -1;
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
        curve << int(now) << " s " << kb << " kB " << nameOf(screen) << "\n";
        if (gameStart < 0 && seen.count(Screen::Play) != 0) {
            gameStart = now;
            firstReading = kb;
        }
        if (gameStart < 0)
            continue;
        long& peak = now - gameStart < kSettleSeconds ? settledPeak : laterPeak;
        peak = std::max(peak, kb);
    }
    std::printf("[   INFO   ] RssAnon every %d s (seconds, kB, screen):\n%s", kMemorySampleSeconds,
                curve.str().c_str());
    ASSERT_GE(laterPeak, 0) << "no game ran long enough";
    std::printf(
        "[   INFO   ] first game started at %.0f s with %ld kB; highest %ld kB in its first "
        "%d s, %ld kB after (%+ld)\n",
        gameStart, firstReading, settledPeak, kSettleSeconds, laterPeak, laterPeak - settledPeak);
    EXPECT_LE(laterPeak - settledPeak, kMemoryGrowthLimitKb);
    quitAndExpectCleanExit();
}

} // namespace

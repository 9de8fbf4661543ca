// The test fixture that runs the real morbleck binary on a private X server and watches it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ScreenLayout.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/XSession.h"
#include "support/XvfbServer.h"

// How long what a key does may take to show on the screen: generous, for a busy machine, as a
// wait ends once it is seen.
constexpr int kSeenMs = 10000;

// How to start one game process.
struct LaunchOptions {
    // Empty: the game binary of this build. Otherwise the program to run and its arguments,
    // such as an installed launcher.
    std::vector<std::string> command;
    // Empty: the repository root, whose data/ the game reads.
    std::string workingDirectory;
    // Empty: the suite's X server. A value is used as DISPLAY as it is.
    std::optional<std::string> display;
    bool unsetDisplay = false;
    // SDL_AUDIODRIVER; "dummy" keeps tests away from the machine's sound system.
    std::string audioDriver = "dummy";
    std::map<std::string, std::string> extraEnvironment;
};

inline LaunchOptions inDirectory(const std::string& workingDirectory)
{
    LaunchOptions options;
    options.workingDirectory = workingDirectory;
    return options;
}

// One X server per test suite (one per test under CTest, which runs each test alone); one game
// process and one scratch directory per test. Failing tests leave a screenshot behind.
class GameFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Starts the game; false (with a failure recorded) if it cannot be started.
    bool launch(const LaunchOptions& options = {});
    // Waits for the game's window to be shown with a first frame drawn in it.
    bool waitForWindow(int timeoutMs = 15000);
    // Starts the game and waits until the title screen is up.
    bool launchToTitle(const LaunchOptions& options = {});
    // From the title, starts a game with `key` and waits until the play field is shown.
    bool startGame(const std::string& key = "space");

    // Polls `condition` every few milliseconds until it holds or the time is up.
    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs);
    // Presses `key` and holds it until `condition` holds (a held key counts once, however slow
    // the frames are), then releases it.
    bool holdKeyUntil(const std::string& key, const std::function<bool()>& condition,
                      int timeoutMs);
    void tapKey(const std::string& key);
    // Alt+Enter held as long as a player holds it, across many frames: its Return must not
    // also act on the screen.
    void pressAltEnter();

    // Stops the game (SIGSTOP) while it sleeps between two frames, so that the screen shows the
    // game as it stands and no frame is half done; false if no stop within a generous deadline
    // finds it asleep. continueGame sends SIGCONT.
    bool stopBetweenFrames();
    void continueGame();

    // The window as the screen shows it; empty once the window is gone.
    Image grabWindow();
    // The window's size, with only the columns in which a shot from the cannon's start rises
    // read from the screen, the rest black: quick enough on a busy machine to see a shot in
    // more than one frame of its flight.
    Image grabShotColumn();
    Image grabScreen();
    std::optional<ExitResult> waitExit(int timeoutMs);

    // Saves `image` as <name>.png when MORBLECK_SHOTS names a directory.
    void keepShot(const std::string& name, const Image& image);

    // A copy of the repository's data/ under the test's scratch directory; returns the
    // directory to run the game in.
    std::string copyData();

    // Game output so far, for assertions and failure messages.
    std::string gameStderr() const;
    std::string gameStdout() const;
    std::string describeGame() const;

    // The game's process id; -1 before a launch.
    pid_t gameId() const { return game ? game->id() : -1; }
    XSession& x() { return *session; }
    const std::string& scratch() const { return temp->path(); }
    Window window() const { return gameWindow; }

    static std::string repositoryRoot();

private:
    void saveFailureShot();

    static XvfbServer* server;
    static TempDir* serverDir;
    std::unique_ptr<TempDir> temp;
    std::unique_ptr<XSession> session;
    std::unique_ptr<ChildProcess> game;
    Window gameWindow = 0;
};

// Title screen checks on a picture whose logical screen sits at `view`.
bool titlePictureShown(const Image& image, Viewport view);
bool creditShown(const Image& image, Viewport view);
bool blinkStripShown(const Image& image, Viewport view);
bool blinkStripHidden(const Image& image, Viewport view);
// The two outermost pixel rows and columns of the logical screen are white, as far as they lie
// inside the picture.
bool whiteBorderShown(const Image& image, Viewport view);
// The play field: four bunkers, the cannon, the health bar and the score label.
bool playFieldShown(const Image& image);
// Window y of the middle of a shot in the cannon's column, if one is in flight.
std::optional<int> shotCentreY(const Image& image);
// Window x of the middle of what is drawn on the cannon's row within 70 units of its start.
std::optional<double> cannonCentreX(const Image& image);

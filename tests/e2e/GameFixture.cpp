// Running the real game binary under a private Xvfb: launching, waiting, reading the screen.
#include "GameFixture.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <sys/syscall.h>

#ifndef MORBLECK_BINARY
#error "MORBLECK_BINARY must name the game executable"
#endif
#ifndef MORBLECK_SOURCE_DIR
#error "MORBLECK_SOURCE_DIR must name the repository root"
#endif
#ifndef MORBLECK_SHOTS_DEFAULT
#error "MORBLECK_SHOTS_DEFAULT must name the directory for failure screenshots"
#endif

namespace {

constexpr const char* kCaption = "Morbleck";
constexpr const char* kScreen = "1024x768x24";
constexpr int kPollMs = 10;
constexpr int kFrameSafetyMs = 60;
constexpr int kAltEnterHoldMs = 200;
// How long stopBetweenFrames may look for the game asleep between two frames.
constexpr int kAsleepMs = 30000;

// Environment names that must not leak from the developer's shell into the game.
const std::vector<std::string> kControlledVariables = {
    "DISPLAY",           "SDL_AUDIODRIVER",    "SDL_VIDEODRIVER",
    "SDL_DISKAUDIOFILE", "SDL_DISKAUDIODELAY", "LIBGL_ALWAYS_SOFTWARE",
    "XAUTHORITY"};

// Thresholds, in share of a region's pixels. The art may change; these only ask for
// "something is drawn here" or "nothing is drawn here".
constexpr double kPictureMinShare = 0.02;
constexpr int kLabelMinPixels = 12;
constexpr int kStripMinPixels = 12;
constexpr double kBorderMinShare = 0.98;
constexpr double kBarMinShare = 0.9;
constexpr double kGoneMaxShare = 0.01;
// A shot is 6 units (12 pixels) tall; allow a pixel of rounding at either end.
constexpr int kShotMinRun = 10;
constexpr int kShotMaxRun = 14;
// The two pixel columns in which a shot from the cannon's start rises, from below the score
// label down to just above the cannon.
constexpr PixelRect kShotColumn{kShotLogicalX * kWindowed.scale - 1, 26 * kWindowed.scale, 2,
                                (232 - 26) * kWindowed.scale};

std::string testName()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    return name;
}

} // namespace

XvfbServer* GameFixture::server = nullptr;
TempDir* GameFixture::serverDir = nullptr;

void GameFixture::SetUpTestSuite()
{
    serverDir = new TempDir("morbleck-xvfb");
    server = new XvfbServer(kScreen, serverDir->path());
}

void GameFixture::TearDownTestSuite()
{
    delete server;
    server = nullptr;
    delete serverDir;
    serverDir = nullptr;
}

void GameFixture::SetUp()
{
    ASSERT_TRUE(server->ready()) << server->failure();
    temp = std::make_unique<TempDir>("morbleck-e2e");
    ASSERT_FALSE(temp->path().empty()) << "cannot make a scratch directory";
    session = std::make_unique<XSession>(server->displayName());
    ASSERT_TRUE(session->connected()) << "cannot connect to " << server->displayName();
    ASSERT_TRUE(session->hasXTest()) << "the X server lacks XTest";
}

void GameFixture::TearDown()
{
    if (HasFailure()) {
        saveFailureShot();
        if (game)
            std::cerr << describeGame() << "\n";
    }
    game.reset();
    session.reset();
    temp.reset();
}

std::string GameFixture::repositoryRoot()
{
    return MORBLECK_SOURCE_DIR;
}

bool GameFixture::launch(const LaunchOptions& options)
{
    ChildProcess::Options child;
    child.argv =
        options.command.empty() ? std::vector<std::string>{MORBLECK_BINARY} : options.command;
    child.workingDirectory =
        options.workingDirectory.empty() ? repositoryRoot() : options.workingDirectory;
    child.environment = currentEnvironment(kControlledVariables);
    if (!options.unsetDisplay) {
        child.environment["DISPLAY"] = options.display ? *options.display : server->displayName();
    }
    child.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    child.environment["SDL_AUDIODRIVER"] = options.audioDriver;
    for (const auto& [name, value] : options.extraEnvironment)
        child.environment[name] = value;
    child.stdoutPath = temp->file("game.out");
    child.stderrPath = temp->file("game.err");
    if (!std::filesystem::exists(child.argv[0])) {
        ADD_FAILURE() << "the program " << child.argv[0] << " does not exist";
        return false;
    }
    game = std::make_unique<ChildProcess>(child);
    if (!game->started()) {
        ADD_FAILURE() << "cannot start " << child.argv[0] << ": " << game->launchError();
        return false;
    }
    return true;
}

bool GameFixture::waitForWindow(int timeoutMs)
{
    bool shown = waitUntil(
        [&] {
            if (!game->running())
                return true;
            auto found = session->findWindow(kCaption);
            if (!found)
                return false;
            gameWindow = *found;
            Image shot = session->grabWindow(gameWindow);
            return !shot.empty() && shot.countNonBlack({0, 0, shot.width(), shot.height()}) > 0;
        },
        timeoutMs);
    if (!shown || !game->running()) {
        ADD_FAILURE() << "no window captioned \"" << kCaption << "\" with a first frame within "
                      << timeoutMs << " ms\n"
                      << describeGame();
        return false;
    }
    return true;
}

bool GameFixture::launchToTitle(const LaunchOptions& options)
{
    if (!launch(options) || !waitForWindow())
        return false;
    bool title = waitUntil(
        [&] {
            Image shot = grabWindow();
            return titlePictureShown(shot, kWindowed) && creditShown(shot, kWindowed);
        },
        5000);
    if (!title) {
        ADD_FAILURE() << "the title screen did not appear\n" << describeGame();
        return false;
    }
    return true;
}

bool GameFixture::startGame(const std::string& key)
{
    bool started = holdKeyUntil(
        key, [&] { return playFieldShown(grabWindow()); }, 5000);
    if (!started)
        ADD_FAILURE() << "the play field did not appear after " << key << "\n" << describeGame();
    return started;
}

bool GameFixture::waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

bool GameFixture::holdKeyUntil(const std::string& key, const std::function<bool()>& condition,
                               int timeoutMs)
{
    session->focus(gameWindow);
    session->keyDown(key);
    bool met = waitUntil(condition, timeoutMs);
    session->keyUp(key);
    return met;
}

void GameFixture::tapKey(const std::string& key)
{
    session->focus(gameWindow);
    session->keyDown(key);
    // Long enough for a frame to drain the press on its own, even on a slow software renderer.
    std::this_thread::sleep_for(std::chrono::milliseconds(kFrameSafetyMs));
    session->keyUp(key);
}

void GameFixture::pressAltEnter()
{
    session->focus(gameWindow);
    session->keyDown("Alt_L");
    session->keyDown("Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(kAltEnterHoldMs));
    session->keyUp("Return");
    session->keyUp("Alt_L");
}

namespace {

// The state letter of /proc/<id>/stat: 'T' once a stop has taken effect.
char processState(pid_t id)
{
    std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind(')');
    return end == std::string::npos || end + 2 >= text.size() ? '?' : text[end + 2];
}

// The system call that the process's main thread is in, or -1 outside one.
long systemCall(pid_t id)
{
    std::ifstream file("/proc/" + std::to_string(id) + "/syscall");
    long number = -1;
    file >> number;
    return number;
}

} // namespace

bool GameFixture::stopBetweenFrames()
{
    // The game sleeps 1 ms at a time until its next frame is due (SDL_Delay); nothing else of
    // its main thread sleeps. Stopped anywhere else, it may have moved the game without showing
    // it yet. A frame whose work took 16 ms or more has no sleep at all, and on a busy machine
    // many frames have none: the stops go on, at varying times, until one finds the game asleep.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAsleepMs);
    int stops = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        ++stops;
        kill(game->id(), SIGSTOP);
        waitUntil([&] { return processState(game->id()) == 'T'; }, kAsleepMs);
        const long call = systemCall(game->id());
        if (call == SYS_nanosleep || call == SYS_clock_nanosleep) {
            return true;
        }
        continueGame();
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + stops % 7));
    }
    ADD_FAILURE() << "the game was not found asleep between frames in " << stops << " stops over "
                  << kAsleepMs << " ms";
    return false;
}

void GameFixture::continueGame()
{
    kill(game->id(), SIGCONT);
}

Image GameFixture::grabWindow()
{
    return session->grabWindow(gameWindow);
}

Image GameFixture::grabShotColumn()
{
    auto place = session->geometry(gameWindow);
    if (!place)
        return Image();
    const Image column = session->grabRoot({place->x + kShotColumn.x, place->y + kShotColumn.y,
                                            kShotColumn.width, kShotColumn.height});
    if (column.empty())
        return Image();
    Image window(place->width, place->height);
    for (int y = 0; y < column.height(); ++y)
        for (int x = 0; x < column.width(); ++x)
            window.set(kShotColumn.x + x, kShotColumn.y + y, column.at(x, y));
    return window;
}

Image GameFixture::grabScreen()
{
    return session->grabScreen();
}

std::optional<ExitResult> GameFixture::waitExit(int timeoutMs)
{
    return game->waitExit(timeoutMs);
}

void GameFixture::keepShot(const std::string& name, const Image& image)
{
    const char* dir = std::getenv("MORBLECK_SHOTS");
    if (dir == nullptr || *dir == '\0' || image.empty())
        return;
    std::filesystem::create_directories(dir);
    image.savePng(std::string(dir) + "/" + testName() + "." + name + ".png");
}

void GameFixture::saveFailureShot()
{
    if (!session)
        return;
    const char* env = std::getenv("MORBLECK_SHOTS");
    std::string dir = env != nullptr && *env != '\0' ? env : MORBLECK_SHOTS_DEFAULT;
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    std::string path = dir + "/" + testName() + ".failure.png";
    if (session->grabScreen().savePng(path))
        std::cerr << "Screenshot of the failure: " << path << "\n";
}

std::string GameFixture::copyData()
{
    std::string dir = temp->file("game");
    std::filesystem::create_directories(dir);
    if (!copyTree(repositoryRoot() + "/data", dir + "/data"))
        ADD_FAILURE() << "cannot copy " << repositoryRoot() << "/data to " << dir;
    return dir;
}

std::string GameFixture::gameStderr() const
{
    return game ? game->stderrText() : "";
}

std::string GameFixture::gameStdout() const
{
    return game ? game->stdoutText() : "";
}

std::string GameFixture::describeGame() const
{
    std::ostringstream out;
    out << "game stdout: [" << gameStdout() << "]\ngame stderr: [" << gameStderr() << "]";
    return out.str();
}

bool titlePictureShown(const Image& image, Viewport view)
{
    return image.nonBlackFraction(view.map(kTitlePicture)) >= kPictureMinShare;
}

bool creditShown(const Image& image, Viewport view)
{
    return image.countNonBlack(view.map(kCredit)) >= kLabelMinPixels;
}

bool blinkStripShown(const Image& image, Viewport view)
{
    return image.countNonBlack(view.map(kBlinkStrip)) >= kStripMinPixels;
}

bool blinkStripHidden(const Image& image, Viewport view)
{
    return image.countNonBlack(view.map(kBlinkStrip)) == 0;
}

bool whiteBorderShown(const Image& image, Viewport view)
{
    if (image.empty())
        return false;
    PixelRect b = view.bounds();
    // The 4-pixel line is centred on the screen's edge: its inner two pixels lie inside. The
    // corners are left out, where the line's ends may not meet.
    const int corner = 4;
    PixelRect edges[] = {
        {b.x + corner, b.y, b.width - 2 * corner, 2},
        {b.x + corner, b.y + b.height - 2, b.width - 2 * corner, 2},
        {b.x, b.y + corner, 2, b.height - 2 * corner},
        {b.x + b.width - 2, b.y + corner, 2, b.height - 2 * corner},
    };
    // An edge that lies off the screen altogether is not looked at; at least one must be seen.
    int seen = 0;
    for (const PixelRect& edge : edges) {
        if (image.area(edge) == 0)
            continue;
        if (image.whiteFraction(edge) < kBorderMinShare)
            return false;
        ++seen;
    }
    return seen > 0;
}

bool playFieldShown(const Image& image)
{
    if (image.empty())
        return false;
    for (const LogicalRect& bunker : kBunkers)
        if (image.nonBlackFraction(kWindowed.map(bunker)) < kPictureMinShare)
            return false;
    return image.nonBlackFraction(kWindowed.map(kCannon)) >= kPictureMinShare &&
           image.nonBlackFraction(kWindowed.map(kHealthBarMiddle)) >= kBarMinShare &&
           image.countNonBlack(kWindowed.map(kScore)) >= kLabelMinPixels &&
           image.nonBlackFraction(kWindowed.map(kTitlePicture)) <= kGoneMaxShare;
}

std::optional<int> shotCentreY(const Image& image)
{
    if (image.empty())
        return std::nullopt;
    const int left = kShotColumn.x;
    const int top = kShotColumn.y, bottom = kShotColumn.y + kShotColumn.height;
    int runStart = -1;
    for (int y = top; y <= bottom; ++y) {
        bool white = y < bottom && isWhite(image.at(left, y)) && isWhite(image.at(left + 1, y));
        if (white && runStart < 0)
            runStart = y;
        if (!white && runStart >= 0) {
            int run = y - runStart;
            if (run >= kShotMinRun && run <= kShotMaxRun)
                return runStart + run / 2;
            runStart = -1;
        }
    }
    return std::nullopt;
}

std::optional<double> cannonCentreX(const Image& image)
{
    if (image.empty())
        return std::nullopt;
    // Around the cannon's start only: bombs and explosion debris land on this row further out.
    PixelRect row = kWindowed.map({90, kCannon.y, 140, kCannon.height});
    double sum = 0;
    int count = 0;
    for (int y = row.y; y < row.y + row.height; ++y)
        for (int x = row.x; x < row.x + row.width; ++x)
            if (!isBlack(image.at(x, y))) {
                sum += x;
                ++count;
            }
    if (count == 0)
        return std::nullopt;
    return sum / count;
}

// Saves the desktop game's title screen, as an X server shows it, for the browser test to
// compare the page with: one PNG for each of the two pictures the blinking title alternates
// between.
//
// Usage: native_title_shot GAME REPOSITORY_ROOT OUTPUT_DIR
#include "support/ChildProcess.h"
#include "support/Image.h"
#include "support/TempDir.h"
#include "support/XSession.h"
#include "support/XvfbServer.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const kCaption = "Morbleck";
const char* const kScreen = "1024x768x24";
const int kWindowTimeoutMs = 15000;
// The strip blinks once a second; three seconds see both pictures more than once.
const int kWatchMs = 3000;
const int kPollMs = 15;
// The title shows two pictures; a third means something else moves, and the comparison with
// the page would not be meaningful.
const size_t kTitlePictures = 2;

// Names that must not leak from the caller's environment into the game.
const std::vector<std::string> kControlledVariables = {
    "DISPLAY", "SDL_AUDIODRIVER", "SDL_VIDEODRIVER", "LIBGL_ALWAYS_SOFTWARE", "XAUTHORITY"};

using Clock = std::chrono::steady_clock;

bool same(const Image& a, const Image& b)
{
    return a.width() == b.width() && a.height() == b.height() &&
           a.countDifferent(b, {0, 0, a.width(), a.height()}) == 0;
}

bool anythingDrawn(const Image& image)
{
    return !image.empty() && image.countNonBlack({0, 0, image.width(), image.height()}) > 0;
}

int fail(const std::string& message, const ChildProcess* game)
{
    std::cerr << "native_title_shot: " << message << "\n";
    if (game != nullptr) {
        std::cerr << "game stdout: " << game->stdoutText()
                  << "\ngame stderr: " << game->stderrText() << "\n";
    }
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: native_title_shot GAME REPOSITORY_ROOT OUTPUT_DIR\n";
        return 2;
    }
    const std::string binary = argv[1];
    const std::string root = argv[2];
    const std::string outputDir = argv[3];

    TempDir scratch("morbleck-native-title");
    XvfbServer server(kScreen, scratch.path());
    if (!server.ready()) {
        return fail(server.failure(), nullptr);
    }

    ChildProcess::Options options;
    options.argv = {binary};
    options.workingDirectory = root;
    options.environment = currentEnvironment(kControlledVariables);
    options.environment["DISPLAY"] = server.displayName();
    options.environment["SDL_AUDIODRIVER"] = "dummy";
    options.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
    options.stdoutPath = scratch.file("game.out");
    options.stderrPath = scratch.file("game.err");
    ChildProcess game(options);
    if (!game.started()) {
        return fail("cannot start " + binary + ": " + game.launchError(), nullptr);
    }

    XSession x(server.displayName());
    if (!x.connected()) {
        return fail("cannot connect to " + server.displayName(), &game);
    }

    // The window, once it shows a first frame.
    ::Window window = 0;
    bool shown = false;
    const auto windowDeadline = Clock::now() + std::chrono::milliseconds(kWindowTimeoutMs);
    while (!shown && Clock::now() < windowDeadline && game.running()) {
        const auto found = x.findWindow(kCaption);
        if (found && anythingDrawn(x.grabWindow(*found))) {
            window = *found;
            shown = true;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        }
    }
    if (!shown) {
        return fail("no window captioned Morbleck with a frame in it", &game);
    }

    // Every picture that stays on the screen for two grabs in a row, so that a grab taken
    // while the picture changes does not count.
    std::vector<Image> pictures;
    Image previous;
    const auto watchDeadline = Clock::now() + std::chrono::milliseconds(kWatchMs);
    while (Clock::now() < watchDeadline) {
        Image shot = x.grabWindow(window);
        if (!game.running() || shot.empty()) {
            return fail("the game ended on its title screen", &game);
        }
        if (anythingDrawn(shot) && same(shot, previous)) {
            bool known = false;
            for (const Image& picture : pictures) {
                known = known || same(picture, shot);
            }
            if (!known) {
                pictures.push_back(shot);
            }
        }
        previous = shot;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    game.stop();

    if (pictures.size() != kTitlePictures) {
        return fail("the title showed " + std::to_string(pictures.size()) +
                        " different pictures, not the two of its blinking strip",
                    nullptr);
    }
    std::filesystem::create_directories(outputDir);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const std::string path = outputDir + "/title-" + std::to_string(i + 1) + ".png";
        if (!pictures[i].savePng(path)) {
            return fail("cannot write " + path, nullptr);
        }
        std::cout << "saved " << path << " (" << pictures[i].width() << " x "
                  << pictures[i].height() << ")\n";
    }
    return 0;
}

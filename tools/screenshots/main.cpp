// morbleck_screenshots: plays the game on a private X server and saves its screenshots.
#include "ScreenshotTour.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

// Brings up the X server, points the environment at it, then runs the tour; exits with 2 on a
// wrong argument count, 1 if the server or the tour fails, 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: morbleck_screenshots <output directory>\n");
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    // Declared before the server so that it is destroyed after it: the server is given this
    // directory's path.
    TempDir logs("morbleck-screenshots");
    XvfbServer server("1024x768x24", logs.path());
    if (!server.ready()) {
        std::fprintf(stderr, "screenshots: %s\n", server.failure().c_str());
        return 1;
    }
    // Must come before the tour; the final 1 replaces any DISPLAY inherited from the caller's
    // desktop.
    setenv("DISPLAY", server.displayName().c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ScreenshotTour tour(argv[1]);
    return tour.run() ? 0 : 1;
}

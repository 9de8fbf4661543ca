// Refusing a video driver that shows no window: SDL 2 behind sdl12-compat falls back on its
// offscreen driver when there is no display, and the game would then run unseen.
#include "gfx/VideoDriver.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

const char* const kWindowlessDrivers[] = {"dummy", "offscreen"};
const int kDriverNameLength = 64;

bool isWindowless(const char* name)
{
    for (const char* windowless : kWindowlessDrivers) {
        if (strcasecmp(name, windowless) == 0) {
            return true;
        }
    }
    return false;
}

bool namedIn(const char* name, const std::string& list)
{
    size_t start = 0;
    for (;;) {
        const size_t end = list.find(',', start);
        const std::string item = list.substr(start, end == std::string::npos ? end : end - start);
        if (strcasecmp(item.c_str(), name) == 0) {
            return true;
        }
        if (end == std::string::npos) {
            return false;
        }
        start = end + 1;
    }
}

} // namespace

bool videoDriverAccepted(const char* chosen, const char* requested)
{
    return !isWindowless(chosen) || (requested != nullptr && namedIn(chosen, requested));
}

bool startedVideoDriverAccepted()
{
    char name[kDriverNameLength];
    // Without a name there is nothing to judge; SDL reports a missing device itself.
    if (SDL_VideoDriverName(name, sizeof name) == nullptr) {
        return true;
    }
    if (videoDriverAccepted(name, std::getenv("SDL_VIDEODRIVER"))) {
        return true;
    }
    SDL_SetError("No available video device (only SDL's %s driver, which shows no window)", name);
    return false;
}

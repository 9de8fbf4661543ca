// Opening the window, setting and switching video modes, and presenting each frame.
#include "gfx/Window.h"

#include <cstdio>
#include <cstdlib>

#include "gfx/GLSetup.h"
#include "gfx/Icon.h"
#include "gfx/Renderer.h"
#include "gfx/VideoDriver.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

const int32_t kLogicalWidth = 320;
const int32_t kLogicalHeight = 240;
const int kBitsPerPixel = 32;
const Uint32 kWindowedFlags = SDL_OPENGL | SDL_ANYFORMAT;

void* lookUpWithSdl(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

[[noreturn]] void failVideo()
{
    std::fprintf(stderr, "Video error: %s\n", SDL_GetError());
    std::exit(1);
}

#ifdef __EMSCRIPTEN__
// The page shows a frame once the game hands control back to the browser. Telling it here, in
// the same task, lets it take its loading screen away in time for the first frame to show
// without it, instead of one display frame later.
// clang-format off
EM_JS(void, tellPageFrameDrawn, (), {
    if (Module.onFrameDrawn) {
        Module.onFrameDrawn();
    }
});
// clang-format on
#endif

} // namespace

Window::Window(int width, int height, const char* caption)
    : textures(&gl), gl(), logicalWidth(kLogicalWidth), logicalHeight(kLogicalHeight),
      screen(nullptr), fullscreenWidth(0), fullscreenHeight(0), windowedWidth(width),
      windowedHeight(height), swapControl(0)
{
#ifdef __EMSCRIPTEN__
    // The browser's SDL sets up its keyboard in SDL_Init only, and has no library to load.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        failVideo();
    }
#else
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || !startedVideoDriverAccepted()) {
        failVideo();
    }
    // A missing library shows up as a refused OpenGL mode just below.
    SDL_GL_LoadLibrary(nullptr);
#endif
    SDL_WM_SetCaption(caption, nullptr);

    // Read before any mode is set, while it still describes the desktop.
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    fullscreenWidth = info->current_w;
    fullscreenHeight = info->current_h;

    setVideoMode(width, height, kWindowedFlags);
#ifndef __EMSCRIPTEN__
    // In the browser the page's own icons stand for the window's: its SDL sets none.
    setWindowIcon();
#endif
}

void Window::setVideoMode(int width, int height, Uint32 flags)
{
    if (!trySetVideoMode(width, height, flags)) {
        std::exit(1);
    }
}

bool Window::trySetVideoMode(int width, int height, Uint32 flags)
{
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
#ifndef __EMSCRIPTEN__
    SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 1);
#endif
    SDL_Surface* surface = SDL_SetVideoMode(width, height, kBitsPerPixel, flags);
    if (surface == nullptr) {
        std::fprintf(stderr, "Video error: %s\n", SDL_GetError());
        return false;
    }
    screen = surface;

    // The mode change may have brought a new context with other entry points and no textures.
    lookUpGLFunctions(gl, lookUpWithSdl);
    setUpLogicalScreen(gl, width, height, logicalWidth, logicalHeight);
    textures.reloadAll();

    int inForce = 0;
#ifdef __EMSCRIPTEN__
    // The browser's SDL has no swap control, but the page presents in step with the display:
    // the frame pacing waits for each of its frames.
    inForce = 1;
#else
    SDL_GL_GetAttribute(SDL_GL_SWAP_CONTROL, &inForce);
#endif
    swapControl = inForce;
    return true;
}

void Window::toggleFullscreen()
{
    // Kept by value: SDL may free the old surface while switching.
    const int previousWidth = screen->w;
    const int previousHeight = screen->h;
    const Uint32 previousFlags = screen->flags;

    const Uint32 flags = previousFlags ^ SDL_FULLSCREEN;
    const bool toFullscreen = (flags & SDL_FULLSCREEN) != 0;
    const int width = toFullscreen ? fullscreenWidth : windowedWidth;
    const int height = toFullscreen ? fullscreenHeight : windowedHeight;
    if (trySetVideoMode(width, height, flags)) {
        return;
    }
    // Keep playing in the mode that worked a moment ago.
    setVideoMode(previousWidth, previousHeight, previousFlags);
}

void Window::render(RenderQueue& queue)
{
    drawQueue(queue, gl, textures);
    SDL_GL_SwapBuffers();
#ifdef __EMSCRIPTEN__
    tellPageFrameDrawn();
#endif
}

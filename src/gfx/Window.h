// The program's window: SDL video, the OpenGL context, its function table, video modes and
// the texture cache that must be refilled whenever the context is rebuilt.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "gfx/GLFunctions.h"
#include "gfx/TextureCache.h"

class RenderQueue;

class Window {
public:
    // Opens a windowed OpenGL mode of the given size; any failure ends the process (status 1).
    Window(int width, int height, const char* caption);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // (Re)creates the mode and the context, fills `gl`, sets up the 2-D state, re-uploads the
    // cached textures and reads back swapControl. A mode SDL refuses ends the process.
    void setVideoMode(int width, int height, Uint32 flags);
    // Between the windowed size and the desktop size. A refused switch is reported and the
    // mode in force before is set again; only if that fails too does the process end.
    void toggleFullscreen();
    // Draws and empties the queue, then swaps buffers.
    void render(RenderQueue& queue);

    TextureCache textures;
    GLFunctions gl;
    int32_t logicalWidth;
    int32_t logicalHeight;
    // From the latest successful SDL_SetVideoMode; SDL owns it.
    SDL_Surface* screen;
    int32_t fullscreenWidth;
    int32_t fullscreenHeight;
    int32_t windowedWidth;
    int32_t windowedHeight;
    // Nonzero when buffer swaps wait for the display; the frame pacing reads it.
    int32_t swapControl;

private:
    // Reports "Video error" and returns false when SDL refuses the mode.
    bool trySetVideoMode(int width, int height, Uint32 flags);
};

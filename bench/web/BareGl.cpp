// The start-time benchmark's yardstick: a bare SDL 1.2 OpenGL program for the browser that
// clears the screen each frame, built with the game's Emscripten and GL emulation.
#include <GL/gl.h>
#include <SDL.h>
#include <emscripten.h>

namespace {

void frame()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapBuffers();
    // The page counts the program as running from its first frame on.
    EM_ASM(window.bareRunning = true;);
}

} // namespace

int main(int, char**)
{
    SDL_Init(SDL_INIT_VIDEO);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_SetVideoMode(640, 480, 32, SDL_OPENGL);
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}

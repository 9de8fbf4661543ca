// The application object: owns the window, the scenes, the input record and the render queue.
#pragma once

#include "app/Gamepad.h"
#include "app/InputState.h"
#include "app/PressRules.h"
#include "app/SceneStack.h"
#include "app/StartingFocus.h"
#include "gfx/RenderQueue.h"
#include "gfx/Window.h"

#include <SDL.h>

class App {
public:
    App();
    // Shuts SDL down before the members go, so scenes release their sounds after audio closed.
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Runs one frame; returns false once the program is to stop.
    bool step();

    Window window;
    SceneStack scenes;
    InputState input;
    RenderQueue renderQueue;
    bool running;
    SDL_Event event;
    Uint32 lastTicks;
    // The whole frame's milliseconds, as the pacing measured them.
    Uint32 elapsed;
    // The milliseconds the scenes were handed for it: elapsed, but at most 250.
    Uint32 sceneElapsed;
    // The latest frame put a new scene on top and drew it for the first time.
    bool sceneCameOn;
    StartingFocus startingFocus;
    // What the keyboard and the pads hold, laid over SDL's key table while the scenes update.
    PressRules rules;
    Gamepad gamepad;
    // M is down: its repeats do not toggle the music again.
    bool musicKeyHeld;

private:
    void handleEvent();
};

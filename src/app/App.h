// The application object: owns the window, the scenes, the input record and the render queue.
#pragma once

#include "app/InputState.h"
#include "app/SceneStack.h"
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
    Uint32 elapsed;

private:
    void handleEvent();
    // Passes a lost focus on to the scenes at the end of the drain, unless it belongs to our
    // own mode change.
    void settleFocusLoss();

    // True from an Alt+Enter press until its Return is released.
    bool returnHeldForToggle;
    // A loss of the focus heard and not yet passed on.
    bool focusLossPending;
    // Drains left, after a mode change, in which a returning focus takes back a loss.
    int modeChangeDrains;
};

// The frame loop: events, pacing, update, draw, render.
#include "app/App.h"

#include "app/FramePacing.h"
#include "app/InputEvents.h"
#include "game/TitleScene.h"

#include <algorithm>
#include <cstring>

namespace {

const int kWindowWidth = 640;
const int kWindowHeight = 480;
const char* const kCaption = "Morbleck";
const int32_t kRenderQueueCapacity = 1024;

// The longest frame that the scenes are handed whole. A display at 30 Hz gives 33 ms frames and
// a slow machine at 20 frames a second 50 ms; 100 ms is two of the slowest, so that such a
// machine's missed frame still plays in full. A longer frame is a hitch, not a rate: the scenes
// get 100 ms of it, and the game runs slow for that frame rather than jump.
const Uint32 kLongestSceneFrameMs = 100;
// A frame longer than this is a stall (the machine swapping, a suspend, Ctrl+Z in a terminal):
// the game pauses as for a lost focus, since the player may no longer be watching.
const Uint32 kStallMs = 1000;

} // namespace

App::App()
    : window(kWindowWidth, kWindowHeight, kCaption), scenes(), input(),
      renderQueue(kRenderQueueCapacity), running(true), lastTicks(0), elapsed(0), sceneElapsed(0),
      startingFocus(), rules(startingFocus.focusedAtStart()), gamepad()
{
#ifdef __EMSCRIPTEN__
    // The browser's SDL has only the later name; its table is indexed by key code all the same.
    input.keys = SDL_GetKeyboardState(nullptr);
#else
    input.keys = SDL_GetKeyState(nullptr);
#endif
    std::memset(&event, 0, sizeof(event));
    scenes.push(new TitleScene(scenes));
    // Last, so that the first frame is timed from the end of construction.
    lastTicks = SDL_GetTicks();
}

App::~App()
{
    SDL_Quit();
}

bool App::step()
{
    gamepad.poll(rules);
    while (SDL_PollEvent(&event) != 0) {
        handleEvent();
    }
    if (startingFocus.arrived()) {
        rules.focusGained(SDL_GetTicks());
    }
    rules.takeUpKeyboard(input.keys, SDL_GetTicks());
    if (rules.focusLossDue(SDL_GetTicks())) {
        scenes.focusLost();
    }
    elapsed = paceFrame(lastTicks, window.swapControl);
    // Time that went into our own mode change and the first pictures after it, or into building
    // the scene that comes on now, is no stall: the player asked for it and is watching.
    if (elapsed > kStallMs && !rules.changing(SDL_GetTicks()) && scenes.pendingPushes.empty()) {
        scenes.focusLost();
    }
    sceneElapsed = std::min(elapsed, kLongestSceneFrameMs);
    rules.lay(input.keys);
    scenes.update(input, sceneElapsed);
    rules.lift(input.keys);
    scenes.draw(renderQueue);
    window.render(renderQueue);
    return running;
}

void App::handleEvent()
{
    const Uint32 now = SDL_GetTicks();
    // A repeat, or a key that our mode change reports again, reaches nothing further: it would
    // switch the mode again.
    if (event.type == SDL_KEYDOWN && !rules.keyDown(event.key.keysym.sym)) {
        return;
    }
    if (event.type == SDL_KEYUP) {
        rules.keyUp(event.key.keysym.sym);
    }
    gamepad.handleEvent(event, rules);
    switch (::handleEvent(event, input)) {
    case InputAction::Quit:
        running = false;
        break;
    case InputAction::ToggleFullscreen:
        // The cursor is hidden exactly while the game is full screen.
        SDL_ShowCursor(SDL_ShowCursor(SDL_QUERY) ^ 1);
        window.toggleFullscreen();
        rules.modeChanged(SDL_GetTicks());
        break;
    case InputAction::FocusLost:
        rules.focusLost();
        break;
    case InputAction::FocusGained:
        rules.focusGained(now);
        break;
    case InputAction::None:
        break;
    }
}

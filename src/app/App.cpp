// The frame loop: events, pacing, update, draw, render.
#include "app/App.h"

#include "app/FramePacing.h"
#include "app/InputEvents.h"
#include "game/TitleScene.h"

#include <cstring>

namespace {

const int kWindowWidth = 640;
const int kWindowHeight = 480;
const char* const kCaption = "Morbleck";
const int32_t kRenderQueueCapacity = 1024;

} // namespace

App::App()
    : window(kWindowWidth, kWindowHeight, kCaption), scenes(), input(),
      renderQueue(kRenderQueueCapacity), running(true), lastTicks(0), elapsed(0), startingFocus(),
      rules(startingFocus.focusedAtStart()), gamepad()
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
    rules.lay(input.keys);
    scenes.update(input, elapsed);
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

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
// Our own mode change re-creates the window, and SDL may report a loss of the focus and its
// return around it, in the drain of the change or a little later. A loss taken back within
// this many drains, counting the drain of the change, is the change's own.
const int kModeChangeDrains = 3;

} // namespace

App::App()
    : window(kWindowWidth, kWindowHeight, kCaption), scenes(), input(),
      renderQueue(kRenderQueueCapacity), running(true), lastTicks(0), elapsed(0),
      returnHeldForToggle(false), focusLossPending(false), modeChangeDrains(0)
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
    while (SDL_PollEvent(&event) != 0) {
        handleEvent();
    }
    settleFocusLoss();
    // The Return of Alt+Enter belongs to the toggle and must not also start a game or leave
    // the game-over screen. SDL marks held keys pressed again when the new window gets the
    // focus, so it stays consumed until it is let go.
    if (returnHeldForToggle) {
        input.keys[SDLK_RETURN] = 0;
    }
    elapsed = paceFrame(lastTicks, window.swapControl);
    scenes.update(input, elapsed);
    scenes.draw(renderQueue);
    window.render(renderQueue);
    return running;
}

void App::handleEvent()
{
    if (returnHeldForToggle && event.type == SDL_KEYUP && event.key.keysym.sym == SDLK_RETURN) {
        // The mode change can leave Return marked held after its release; it is not.
        input.keys[SDLK_RETURN] = 0;
        returnHeldForToggle = false;
    }
    switch (::handleEvent(event, input)) {
    case InputAction::Quit:
        running = false;
        break;
    case InputAction::ToggleFullscreen:
        // The cursor is hidden exactly while the game is full screen.
        SDL_ShowCursor(SDL_ShowCursor(SDL_QUERY) ^ 1);
        window.toggleFullscreen();
        returnHeldForToggle = true;
        modeChangeDrains = kModeChangeDrains;
        break;
    case InputAction::FocusLost:
        focusLossPending = true;
        break;
    case InputAction::FocusGained:
        if (modeChangeDrains > 0) {
            focusLossPending = false;
        }
        break;
    case InputAction::None:
        break;
    }
}

void App::settleFocusLoss()
{
    if (modeChangeDrains > 0) {
        --modeChangeDrains;
    }
    if (focusLossPending && modeChangeDrains == 0) {
        focusLossPending = false;
        scenes.focusLost();
    }
}

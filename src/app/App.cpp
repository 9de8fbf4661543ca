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
    : window(kWindowWidth, kWindowHeight, kCaption),
      scenes(),
      input(),
      renderQueue(kRenderQueueCapacity),
      running(true),
      lastTicks(0),
      elapsed(0)
{
    input.keys = SDL_GetKeyState(nullptr);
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
    elapsed = paceFrame(lastTicks, window.swapControl);
    scenes.update(input, elapsed);
    scenes.draw(renderQueue);
    window.render(renderQueue);
    return running;
}

void App::handleEvent()
{
    switch (::handleEvent(event, input)) {
    case InputAction::Quit:
        running = false;
        break;
    case InputAction::ToggleFullscreen:
        // The cursor is hidden exactly while the game is full screen.
        SDL_ShowCursor(SDL_ShowCursor(SDL_QUERY) ^ 1);
        window.toggleFullscreen();
        break;
    case InputAction::None:
        break;
    }
}

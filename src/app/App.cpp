// The frame loop: events, pacing, update, draw, render.
#include "app/App.h"

#include "app/FramePacing.h"
#include "app/InputEvents.h"
#include "audio/Music.h"
#include "game/TitleScene.h"

#include <algorithm>
#include <cstring>

namespace {

const int kWindowWidth = 640;
const int kWindowHeight = 480;
const char* const kCaption = "Morbleck";
const int32_t kRenderQueueCapacity = 1024;

// The longest frame that the scenes are handed whole. A phone at 30 Hz gives 33 ms frames and
// now and then a hitch of 100 to 250 ms (a garbage collection, a busy main thread); such a frame
// plays in full, so that the game keeps to the clock rather than fall behind it. A longer frame
// gets 250 ms, and the game runs slow for it rather than jump: an update costs more the longer
// its frame, so without a bound one slow frame would make the next slower. 250 ms is the bound
// Glenn Fiedler's "Fix Your Timestep!" takes against that.
const Uint32 kLongestSceneFrameMs = 250;
// A frame longer than this is a stall (the machine swapping, a suspend, Ctrl+Z in a terminal):
// the game pauses as for a lost focus, since the player may no longer be watching.
const Uint32 kStallMs = 1000;

} // namespace

App::App()
    : window(kWindowWidth, kWindowHeight, kCaption), scenes(), input(),
      renderQueue(kRenderQueueCapacity), running(true), lastTicks(0), elapsed(0), sceneElapsed(0),
      sceneCameOn(false), startingFocus(), rules(startingFocus.focusedAtStart()), gamepad(),
      musicKeyHeld(false)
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
    // Time that went into our own mode change and the first pictures after it, into building the
    // scene that comes on now, or into the first drawing of the one that came on in the latest
    // frame (its textures load then), is no stall: the player asked for it and is watching.
    const bool sceneComesOn = !scenes.pendingPushes.empty();
    if (elapsed > kStallMs && !rules.changing(SDL_GetTicks()) && !sceneComesOn && !sceneCameOn) {
        scenes.focusLost();
    }
    sceneCameOn = sceneComesOn;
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
        musicKeyHeld = musicKeyHeld && event.key.keysym.sym != SDLK_m;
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
    case InputAction::ToggleMusic:
        // A key held down may come again as repeats; it counts once.
        if (!musicKeyHeld) {
            toggleMusicMuted();
        }
        musicKeyHeld = true;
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

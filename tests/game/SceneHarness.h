// Shared by the scene tests: synthetic keys, counting sounds, drawing without a window.
#pragma once

#include "app/InputState.h"
#include "app/SceneStack.h"
#include "audio/Sound.h"
#include "gfx/RenderQueue.h"

#include <SDL.h>

#include <string>
#include <vector>

class GameOverScene;
class PlayScene;
class Quad;
class Scene;
class TextLabel;
class TitleScene;

// Counts the plays and halts that would have reached the mixer.
class CountingSound final : public Sound {
public:
    CountingSound() : Sound(nullptr), plays(0), halts(0) {}
    void play() override { ++plays; }
    void halt() override { ++halts; }

    int plays;
    int halts;
};

// Deletes the sound in the slot and puts a new counting sound there; the slot's owner deletes it.
CountingSound* swapInCounter(Sound*& slot);

// Makes the first loadSound of the process fail to open audio, so every sound is silent.
// Only has an effect before the first loadSound; call it before building any play scene.
void useSilentAudio();

// A key table of our own in place of SDL's; scenes read and consume it through `input`.
struct SyntheticInput {
    SyntheticInput();
    void press(SDLKey key) { keys[key] = 1; }
    void release(SDLKey key) { keys[key] = 0; }
    bool held(SDLKey key) const { return keys[key] != 0; }
    void releaseAll();

    Uint8 keys[SDLK_LAST];
    InputState input;
};

// The quads that the scene puts on a render queue, in queue order.
std::vector<Quad*> drawScene(Scene& scene);

// The text of a label, read back from its glyphs' font cells.
std::string labelText(const TextLabel& label);

// A whole run of the game without a window: a title scene pushed first, then frames of
// update, draw and drain, as the application's frame step makes them.
class GameRunner {
public:
    GameRunner();

    void frame(Uint32 elapsedMs);
    Scene* top() const { return stack.scenes.empty() ? nullptr : stack.scenes.back(); }
    TitleScene* title() const;
    PlayScene* play() const;
    GameOverScene* gameOver() const;

    SceneStack stack;
    SyntheticInput keyboard;
    RenderQueue queue;
    // Quads drawn in the latest frame.
    int lastDrawn;
};

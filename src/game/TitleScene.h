// The first screen: title picture, blinking strip, credit line; Space or Return starts a game.
#pragma once

#include "app/Scene.h"
#include "gfx/Quad.h"
#include "gfx/TextLabel.h"

#include <SDL.h>

class SceneStack;

class TitleScene final : public Scene {
public:
    explicit TitleScene(SceneStack& stack);
    TitleScene(const TitleScene&) = delete;
    TitleScene& operator=(const TitleScene&) = delete;

    // Space or Return (both consumed) replace this scene with a new play scene.
    void update(InputState& input, Uint32 elapsedMs) override;
    void draw(RenderQueue& queue) override;

    SceneStack& stack;
    Sprite logo;
    Sprite blinkStrip;
    TextLabel credit;
    // Milliseconds into the current blink cycle; the strip shows during the first 500.
    Uint32 blinkTimer;
};

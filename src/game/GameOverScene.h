// The screen after a game: outcome banner and final score, until Return or ten seconds.
#pragma once

#include "app/Scene.h"
#include "game/GameOutcome.h"
#include "gfx/Quad.h"
#include "gfx/TextLabel.h"

#include <SDL.h>

class SceneStack;

class GameOverScene final : public Scene {
public:
    GameOverScene(SceneStack& stack, GameOutcome outcome, int score);
    GameOverScene(const GameOverScene&) = delete;
    GameOverScene& operator=(const GameOverScene&) = delete;

    // Return (consumed) or a time-out replace this scene with a new title scene.
    void update(InputState& input, Uint32 elapsedMs) override;
    void draw(RenderQueue& queue) override;

    SceneStack& stack;
    Sprite banner;
    TextLabel scoreLabel;
    // Milliseconds since the scene's first update.
    Uint32 timer;
};

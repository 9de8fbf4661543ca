// The pause screen: the game beneath it stands still, dimmed, until P or Pause goes on.
#pragma once

#include "app/GameKeys.h"
#include "app/Scene.h"
#include "game/PauseKeys.h"
#include "gfx/Quad.h"
#include "gfx/TextLabel.h"

#include <SDL.h>

class SceneStack;

// Pushed over the play scene, which the stack then no longer updates. Holds every sound and the
// music where they are from construction until the player goes on.
class PauseScene final : public Scene {
public:
    PauseScene(SceneStack& stack, const InputState& input);
    PauseScene(const PauseScene&) = delete;
    PauseScene& operator=(const PauseScene&) = delete;

    // Consumes the game's keys pressed while paused; P or Pause resumes the sounds and music and
    // pops.
    void update(InputState& input, Uint32 elapsedMs) override;
    void draw(RenderQueue& queue) override;

    SceneStack& stack;
    Sprite shade;
    TextLabel banner;
    TextLabel hint;
    PauseKeys pauseKeys;
    // Per game key (kGameKeys): down since before the pause and not let go since. Only such a
    // key still counts after going on.
    bool heldAcross[kGameKeyCount];
};

// The game itself: cannon, bunkers, alien, shots, explosions, score and health bar.
#pragma once

#include "app/Scene.h"
#include "game/AlongPath.h"
#include "game/PauseKeys.h"

#include <SDL.h>

#include <cstdint>
#include <list>

class Alien;
class Bunker;
class Projectile;
class SceneStack;
class Shatter;
class Sound;
class Sprite;
class TextLabel;

enum PlayPhase {
    Playing = 0,
    // The alien's hit points ran out; it rises off the top of the screen.
    Defeated = 1,
    // The alien came down; it sinks off the bottom of the screen.
    Landed = 2,
};

// The parameters of one row of the explosion table in PlayScene.cpp.
struct ExplosionKind;

class PlayScene final : public Scene {
public:
    static const int kBunkerCount = 4;

    explicit PlayScene(SceneStack& stack);
    ~PlayScene() override;
    PlayScene(const PlayScene&) = delete;
    PlayScene& operator=(const PlayScene&) = delete;

    void update(InputState& input, Uint32 elapsedMs) override;
    // Back to front: bunkers, score, health bar, alien, cannon, shots, explosions.
    void draw(RenderQueue& queue) override;
    // The game pauses in the next update.
    void focusLost() override;

    SceneStack& stack;
    Alien* alien;
    Sprite* cannon;
    Sprite* healthBar;
    Sound* shootSound;
    Sound* hitSound;
    Sound* ouchSound;
    Sound* dieSound;
    // Oldest first; the scene owns every entry of both lists.
    std::list<Shatter*> explosions;
    std::list<Projectile*> shots;
    Bunker* bunkers[kBunkerCount];
    TextLabel* scoreLabel;
    // In Playing, time since the last score-label refresh; in the end phases, since the last burst.
    Uint32 timer;
    int32_t score;
    PlayPhase phase;
    PauseKeys pauseKeys;
    bool focusWasLost;
    // Milliseconds of play; its steps bound the cannon's hits and the bunkers' debris.
    Uint32 playMs;
    // The moment of play from which the cannon can take its next hit.
    Uint32 cannonFreeFromMs;
    Uint32 bunkerDebrisSlot[kBunkerCount];
    // The music's layers asked for, from the hit points.
    int musicLayers;

private:
    static const Uint32 kNoSlot = 0xffffffffu;

    void runEndSequence(Uint32 elapsedMs);
    // Moves the shot and settles what it hit; true when the shot is used up.
    bool resolveShot(Projectile& shot, Uint32 elapsedMs);
    // What the shot hit where it stands, and whether its life is spent; true when it is used up.
    bool shotUsedUp(Projectile& shot);
    void updateExplosions(Uint32 elapsedMs);
    void fireAndMove(InputState& input, Uint32 elapsedMs);
    void checkCannonHit(FramePart part);
    void resizeHealthBar();
    void checkBunkersBombed(FramePart part);
    // The music gains a layer, from its next bar line, as the alien loses a third.
    void followFightInMusic();
    void enterEndPhase(PlayPhase endPhase);
    void refreshScoreLabel();
    void startExplosion(const ExplosionKind& kind, float x, float y);
};

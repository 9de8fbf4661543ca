// One game: runs the alien, the cannon, the shots, bunkers and explosions; keeps the score.
#include "game/PlayScene.h"

#include "app/InputState.h"
#include "app/SceneStack.h"
#include "audio/Music.h"
#include "audio/Sound.h"
#include "game/Alien.h"
#include "game/Bunker.h"
#include "game/FightMusic.h"
#include "game/GameOverScene.h"
#include "game/GameStep.h"
#include "game/PauseScene.h"
#include "game/Projectile.h"
#include "game/Shatter.h"
#include "gfx/Quad.h"
#include "gfx/RenderQueue.h"
#include "gfx/TextLabel.h"

#include <algorithm>
#include <cstdlib>

// Explosion parameters: speed in pixels per 50 ms, direction and spread in degrees. A nonzero
// directionRange adds rand() % directionRange to the direction, drawn before the Shatter's own.
struct ExplosionKind {
    float speed;
    float direction;
    int directionRange;
    float spread;
    int lifeMs;
    int pieces;
    int column;
    int row;
};

namespace {

const char* const kSpritesImage = "sprites.png";

// Loaded in this order, one per sound field.
const char* const kShootFile = "shoot.wav";
const char* const kHitFile = "hit1.wav";
const char* const kOuchFile = "ouch.wav";
const char* const kDieFile = "die.wav";

// A sprite of the sprites image: centre, size, the image's grid and the cell shown.
struct SpriteLayout {
    float x;
    float y;
    float width;
    float height;
    int32_t columns;
    int32_t rows;
    int column;
    int row;
};
const SpriteLayout kCannonLayout = {160, 236, 16, 8, 2, 8, 0, 0};
const SpriteLayout kHealthBarLayout = {160, 8, 300, 4, 16, 16, 2, 2};
const int kAlienColumn = 0;
const int kAlienRow = 2;

Sprite* makeSprite(const SpriteLayout& layout)
{
    Sprite* sprite = new Sprite(layout.x, layout.y, layout.width, layout.height, kSpritesImage,
                                layout.columns, layout.rows);
    sprite->setFrame(layout.column, layout.row);
    return sprite;
}

struct Point {
    float x;
    float y;
};
const Point kBunkerPositions[PlayScene::kBunkerCount] = {
    {32, 200}, {104, 200}, {176, 200}, {248, 200}};

// The alien-hit explosion's cell depends on the hit's kind (0 slow march, 1 other, 2 shield).
const ExplosionKind kAlienHit[] = {
    {7, 90, 180, 50, 3000, 10, 3, 2},
    {7, 90, 180, 50, 3000, 10, 2, 2},
    {7, 90, 180, 50, 3000, 10, 2, 3},
};
const ExplosionKind kBlockShot = {5, 0, 0, 360, 1000, 10, 3, 3};
const ExplosionKind kBlockBombed = {5, 0, 0, 360, 1000, 10, 3, 3};
// Every hit on the cannon, bomb or sweep, shows the large form: the small one, in the bunkers'
// green, was lost among the block debris and hard to see.
const ExplosionKind kCannonHit = {10, 0, 0, 360, 1000, 20, 2, 2};
const ExplosionKind kBarChip = {4, 10, 0, 50, 3000, 5, 2, 2};
const ExplosionKind kEndBurst = {7, 90, 180, 50, 3000, 10, 2, 2};

const int kFireCost = 1;
const int kHitReward = 10;
const int kShieldPenalty = 1;
const int kBlockReward = 5;
const int kShieldKind = 2;

// The player's shot: leaves at y 234, rises 0.4 px/ms, lives 600 to 1199 ms.
const float kShotY = 234;
const float kShotVy = -4;
const int kShotLifeBase = 600;

const float kCannonSpeed = 0.2f;
const float kCannonSlowSpeed = 0.09090909f;

// The bar keeps its left edge where the full-width bar has it as it shrinks.
const float kBarCentreX = kHealthBarLayout.x;
const float kBarFullWidth = kHealthBarLayout.width;

const Point kScoreLabelAt = {50, 20};
const float kScoreGlyphSize = 8;

const Uint32 kScoreRefreshMs = 100;
const Uint32 kEndBurstMs = 200;
// The alien leaves the screen 1 px per step.
const float kEndDriftPerMs = 1.0f / kStepMs;
const float kLandingY = 220;
const float kScreenHeight = 240;

// A step of a frame, counted from the frame's start; the last may be shorter.
FramePart stepOfFrame(Uint32 elapsedMs, Uint32 step)
{
    const Uint32 fromMs = step * kStepMs;
    const Uint32 toMs = std::min(fromMs + kStepMs, elapsedMs);
    // The frame's start itself was the previous frame's end.
    return {elapsedMs > fromMs ? elapsedMs - fromMs - 1 : 0, elapsedMs - toMs};
}

} // namespace

PlayScene::PlayScene(SceneStack& stack)
    : stack(stack), timer(0), score(0), phase(Playing), focusWasLost(false), playMs(0),
      cannonFreeFromMs(0), musicLayers(0)
{
    for (Uint32& slot : bunkerDebrisSlot) {
        slot = kNoSlot;
    }
    cannon = makeSprite(kCannonLayout);
    healthBar = makeSprite(kHealthBarLayout);
    alien = new Alien();
    alien->setFrame(kAlienColumn, kAlienRow);
    for (int i = 0; i < kBunkerCount; ++i) {
        bunkers[i] = new Bunker(kBunkerPositions[i].x, kBunkerPositions[i].y);
    }
    shootSound = loadSound(kShootFile);
    hitSound = loadSound(kHitFile);
    ouchSound = loadSound(kOuchFile);
    dieSound = loadSound(kDieFile);
    scoreLabel = new TextLabel(kScoreLabelAt.x, kScoreLabelAt.y, kScoreGlyphSize, kScoreGlyphSize,
                               "Score: %d", 0);
    musicLayers = fightLayers(alien->hitPoints);
    startFightMusic(musicLayers);
}

PlayScene::~PlayScene()
{
    delete cannon;
    delete alien;
    for (Bunker* bunker : bunkers) {
        delete bunker;
    }
    delete shootSound;
    delete hitSound;
    delete ouchSound;
    delete dieSound;
    delete healthBar;
    delete scoreLabel;
    for (Projectile* shot : shots) {
        delete shot;
    }
    for (Shatter* explosion : explosions) {
        delete explosion;
    }
}

void PlayScene::update(InputState& input, Uint32 elapsedMs)
{
    // A pause leaves this frame out as well, so that the game goes on from where it stood.
    if (pauseKeys.pressed(input) || focusWasLost) {
        focusWasLost = false;
        stack.push(new PauseScene(stack, input));
        return;
    }
    timer += elapsedMs;
    playMs += elapsedMs;
    // The alien leaves the screen after the game has ended.
    if (phase != Playing) {
        runEndSequence(elapsedMs);
    }
    // The alien runs in every phase.
    alien->update(elapsedMs);
    // Shots in flight move, hit and score in every phase.
    for (auto it = shots.begin(); it != shots.end();) {
        if (resolveShot(**it, elapsedMs)) {
            delete *it;
            it = shots.erase(it);
        } else {
            ++it;
        }
    }
    updateExplosions(elapsedMs);
    // Once the game has ended the cannon, the health bar and the score label stand still.
    if (phase != Playing) {
        return;
    }
    fireAndMove(input, elapsedMs);
    // What the alien's bombs and sweep line met, a step of the frame at a time from its start,
    // as in frames of one step: the cannon first, then the bunkers.
    const Uint32 steps = std::max<Uint32>(1, (elapsedMs + kStepMs - 1) / kStepMs);
    for (Uint32 step = 0; step < steps; ++step) {
        const FramePart part = stepOfFrame(elapsedMs, step);
        checkCannonHit(part);
        // Between the two, as the bar has always followed the shots of the frame.
        if (step == 0) {
            resizeHealthBar();
        }
        checkBunkersBombed(part);
    }
    followFightInMusic();
    // A frame that meets both end conditions ends in Landed, after both die sounds.
    if (alien->hitPoints <= 1) {
        enterEndPhase(Defeated);
    }
    if (alien->y > kLandingY) {
        enterEndPhase(Landed);
        return;
    }
    if (timer > kScoreRefreshMs) {
        refreshScoreLabel();
    }
}

void PlayScene::focusLost()
{
    focusWasLost = true;
}

void PlayScene::draw(RenderQueue& queue)
{
    for (Bunker* bunker : bunkers) {
        bunker->draw(queue);
    }
    for (int32_t i = 0; i < scoreLabel->count; ++i) {
        queue.push(scoreLabel->glyphs[i]);
    }
    healthBar->submit(queue);
    alien->submit(queue);
    cannon->submit(queue);
    for (Projectile* shot : shots) {
        shot->submit(queue);
    }
    for (Shatter* explosion : explosions) {
        explosion->draw(queue);
    }
}

void PlayScene::runEndSequence(Uint32 elapsedMs)
{
    if (timer > kEndBurstMs) {
        hitSound->play();
        timer = 0;
        startExplosion(kEndBurst, alien->x, alien->y);
    }
    const float step = float(elapsedMs) * kEndDriftPerMs;
    if (phase == Defeated) {
        alien->y -= step;
        if (alien->y + alien->height / 2 < 0) {
            stack.pop(1);
            stack.push(new GameOverScene(stack, AlienDefeated, score));
        }
    } else {
        alien->y += step;
        if (alien->y - alien->height / 2 > kScreenHeight) {
            stack.pop(1);
            stack.push(new GameOverScene(stack, AlienLanded, score));
        }
    }
}

// The shot moves in pieces of at most one step, so that it never passes between two looks at
// what it would have hit.
bool PlayScene::resolveShot(Projectile& shot, Uint32 elapsedMs)
{
    const Uint32 pieces = std::max<Uint32>(1, (elapsedMs + kStepMs - 1) / kStepMs);
    Uint32 moved = 0;
    for (Uint32 piece = 1; piece <= pieces; ++piece) {
        const Uint32 upTo = Uint32(uint64_t(elapsedMs) * piece / pieces);
        shot.move(upTo - moved);
        moved = upTo;
        if (shotUsedUp(shot)) {
            return true;
        }
    }
    return false;
}

bool PlayScene::shotUsedUp(Projectile& shot)
{
    // The alien is tested before the shot's life, so a spent shot can still hit it.
    int kind = 0;
    if (alien->hitByShot(shot, kind)) {
        score += kind == kShieldKind ? -kShieldPenalty : kHitReward;
        const int cell = kind >= 0 && kind <= kShieldKind ? kind : 1;
        startExplosion(kAlienHit[cell], alien->x, alien->y);
        return true;
    }
    if (shot.life < 0) {
        return true;
    }
    // One shot takes away at most one block, from the first bunker that reports a hit.
    for (Bunker* bunker : bunkers) {
        if (bunker->hit(shot)) {
            score += kBlockReward;
            startExplosion(kBlockShot, shot.x, shot.y);
            hitSound->play();
            return true;
        }
    }
    return false;
}

void PlayScene::updateExplosions(Uint32 elapsedMs)
{
    for (auto it = explosions.begin(); it != explosions.end();) {
        (*it)->update(elapsedMs);
        if ((*it)->finished) {
            delete *it;
            it = explosions.erase(it);
        } else {
            ++it;
        }
    }
}

void PlayScene::fireAndMove(InputState& input, Uint32 elapsedMs)
{
    // Consuming Space makes a held key fire once; there is no cooldown and no cap.
    if (input.keys[SDLK_SPACE] != 0) {
        score -= kFireCost;
        input.keys[SDLK_SPACE] = 0;
        shots.push_back(new Projectile(cannon->x, kShotY, 0, kShotVy, kShotLifeBase));
        shootSound->play();
    }
    // Only the left Shift slows the cannon; Right wins over Left; the cannon may leave the screen.
    const float speed = input.keys[SDLK_LSHIFT] != 0 ? kCannonSlowSpeed : kCannonSpeed;
    if (input.keys[SDLK_RIGHT] != 0) {
        cannon->x += float(elapsedMs) * speed;
    } else if (input.keys[SDLK_LEFT] != 0) {
        cannon->x -= float(elapsedMs) * speed;
    }
}

// The cannon takes at most one hit per step of play, as it took at most one per frame of one
// step: after a hit, the next can come from the start of the following step.
void PlayScene::checkCannonHit(FramePart part)
{
    int damage = 0;
    Uint32 backMs = 0;
    while (playMs >= cannonFreeFromMs + part.lastBackMs) {
        part.firstBackMs = std::min(part.firstBackMs, playMs - cannonFreeFromMs);
        if (!alien->hitPlayer(*cannon, damage, part, backMs)) {
            break;
        }
        cannonFreeFromMs = ((playMs - backMs) / kStepMs + 1) * kStepMs;
        score -= damage;
        ouchSound->play();
        startExplosion(kCannonHit, cannon->x, cannon->y);
    }
}

void PlayScene::resizeHealthBar()
{
    const int barWidth = 2 * alien->hitPoints;
    if (int(healthBar->width) != barWidth) {
        healthBar->width = float(barWidth);
        healthBar->x = kBarCentreX - (kBarFullWidth - healthBar->width) / 2;
        startExplosion(kBarChip, healthBar->x + healthBar->width / 2, healthBar->y);
    }
}

void PlayScene::checkBunkersBombed(FramePart part)
{
    // The alien reports one point per bunker, so one explosion per bunker and part of the frame,
    // and one per step of play.
    const Uint32 slot = (playMs - part.lastBackMs) / kStepMs;
    for (int i = 0; i < kBunkerCount; ++i) {
        float hitX = 0;
        float hitY = 0;
        if (alien->hitBunker(*bunkers[i], hitX, hitY, part) && slot != bunkerDebrisSlot[i]) {
            bunkerDebrisSlot[i] = slot;
            startExplosion(kBlockBombed, hitX, hitY);
        }
    }
}

void PlayScene::followFightInMusic()
{
    const int layers = fightLayers(alien->hitPoints);
    if (layers != musicLayers) {
        musicLayers = layers;
        setFightLayers(layers);
    }
}

void PlayScene::enterEndPhase(PlayPhase endPhase)
{
    phase = endPhase;
    dieSound->play();
    fadeOutMusic();
    timer = 0;
}

void PlayScene::refreshScoreLabel()
{
    delete scoreLabel;
    scoreLabel = new TextLabel(kScoreLabelAt.x, kScoreLabelAt.y, kScoreGlyphSize, kScoreGlyphSize,
                               "Score: %d", score);
    timer = 0;
}

void PlayScene::startExplosion(const ExplosionKind& kind, float x, float y)
{
    float direction = kind.direction;
    if (kind.directionRange > 0) {
        direction += float(std::rand() % kind.directionRange);
    }
    Shatter* explosion =
        new Shatter(x, y, kind.speed, direction, kind.spread, kind.lifeMs, kind.pieces);
    explosion->setFrame(kind.column, kind.row);
    explosions.push_back(explosion);
}

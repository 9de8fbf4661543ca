// The scripted player's aim: march steps forecast for the alien, the ring's turn for satellites.
#include "AimingPlayer.h"

#include "SceneHarness.h"
#include "game/Alien.h"
#include "game/PlayScene.h"
#include "game/Satellite.h"
#include "gfx/Quad.h"

#include <cmath>

namespace {

const int kFrameMs = 16;
// The dead zone of the steering; within kSlowDown the cannon creeps with Left Shift held, so
// that long frames do not carry it past the target.
const float kAlign = 1.6f;
const float kSlowDown = 6.0f;
// A shot leaves at y 234 and rises 6.4 units per 16 ms frame.
const float kShotStartY = 234.0f;
const float kShotStep = 6.4f;
const int kLookAheadFrames = 40;
const float kPi = 3.14159265f;
// The orbit ring and the march timing, as the alien's patterns use them.
const float kRingX = 160;
const float kRingY = 100;
const float kRingRadius = 80;
const int kSlowMarchMs = 750;
const int kFastMarchMs = 150;

} // namespace

void AimingPlayer::act(const PlayScene& play, SyntheticInput& keyboard)
{
    const float dx = targetX(play) - play.cannon->x;
    keyboard.release(SDLK_LEFT);
    keyboard.release(SDLK_RIGHT);
    keyboard.release(SDLK_LSHIFT);
    if (dx > kAlign) {
        keyboard.press(SDLK_RIGHT);
    } else if (dx < -kAlign) {
        keyboard.press(SDLK_LEFT);
    }
    if (std::fabs(dx) < kSlowDown) {
        keyboard.press(SDLK_LSHIFT);
    }
    // A held Space fires once, so it is released between shots.
    const bool fire = !firedLastFrame && std::fabs(dx) <= kAlign;
    if (fire) {
        keyboard.press(SDLK_SPACE);
    } else {
        keyboard.release(SDLK_SPACE);
    }
    firedLastFrame = fire;
}

float AimingPlayer::targetX(const PlayScene& play) const
{
    const Alien& alien = *play.alien;
    if (alien.shieldTimer <= 0 || alien.satellites.empty()) {
        return marchLead(alien);
    }
    float best = alien.x;
    float bestDistance = 1e9f;
    for (const Satellite* satellite : alien.satellites) {
        float x = 0;
        if (satelliteMeetsShot(alien, *satellite, x) &&
            std::fabs(x - play.cannon->x) < bestDistance) {
            best = x;
            bestDistance = std::fabs(x - play.cannon->x);
        }
    }
    return best;
}

bool AimingPlayer::satelliteMeetsShot(const Alien& alien, const Satellite& satellite, float& x)
{
    for (int k = 1; k < kLookAheadFrames; ++k) {
        const float angle =
            float(alien.patternClock + kFrameMs * k) * 0.001f + float(satellite.slot) * kPi / 3;
        const float y = kRingY + kRingRadius * std::cos(angle);
        const float shotY = kShotStartY - kShotStep * float(k);
        if (std::fabs(shotY - y) <= satellite.height / 2 + 0.5f) {
            x = kRingX + kRingRadius * std::sin(angle);
            const bool behindAlien =
                y < alien.y && std::fabs(x - alien.x) <= alien.width / 2 + 0.5f;
            return !behindAlien;
        }
    }
    return false;
}

float AimingPlayer::marchLead(const Alien& alien)
{
    if (alien.pattern != 0 && alien.pattern != 1) {
        return alien.x;
    }
    const float bottom = alien.y + alien.height / 2 + 0.5f;
    const int frames = int(std::ceil((kShotStartY - bottom) / kShotStep));
    const int interval = alien.pattern == 0 ? kSlowMarchMs : kFastMarchMs;
    const int sizeStep = int(alien.width) >> 3;
    const float step = float(sizeStep + 8);
    int clock = alien.patternClock;
    int direction = alien.marchDirection;
    float x = alien.x;
    for (int k = 0; k < frames; ++k) {
        clock += kFrameMs;
        if (clock > interval) {
            clock = 0;
            x += step * float(direction);
            if (x > float(312 - sizeStep)) {
                direction = -1;
            } else if (x < step) {
                direction = 1;
            }
        }
    }
    return x;
}

// The single enemy: a big sprite that runs a fixed sequence of attack patterns and owns all it
// launches.
#pragma once

#include "game/AlongPath.h"
#include "gfx/Quad.h"

#include <SDL.h>

#include <cstdint>
#include <list>

class Bunker;
class Projectile;
class RenderQueue;
class Satellite;
class Sound;

class Alien final : public Sprite {
public:
    Alien();
    ~Alien();
    Alien(const Alien&) = delete;
    Alien& operator=(const Alien&) = delete;

    // One frame: clocks, shield, bombs, then the current pattern's routine.
    void update(Uint32 elapsedMs);
    // Queues satellites, bombs, beams, the alien, then the shield while it is up.
    void submit(RenderQueue& queue) override;

    // Does the shot hit the alien or a satellite? kind: 0 hit in the slow march,
    // 1 any other hit, 2 bounced off the shield. kind is untouched when nothing is hit.
    bool hitByShot(const Sprite& shot, int& kind);
    // Does a bomb or sweep segment hit the cannon? At most one is consumed per call.
    bool hitPlayer(const Sprite& cannon, int& damage);
    // The same, where the projectiles were in a part of the frame: the hit that came first there
    // is taken, and backMs tells how long before the end of the frame it came.
    bool hitPlayer(const Sprite& cannon, int& damage, FramePart part, Uint32& backMs);
    // Which bombs and sweep segments hit the bunker, where they were in the part of the frame;
    // (hitX, hitY) is the last one's centre.
    bool hitBunker(Bunker& bunker, float& hitX, float& hitY, FramePart part = kWholeFrame);
    void nextPattern();

    // The pattern routines, one per attack pattern.
    void march(Uint32 elapsedMs, bool fast);
    void grow(Uint32 elapsedMs);
    void orbit(Uint32 elapsedMs, bool big);
    void rainAndSweep(Uint32 elapsedMs);
    int32_t lowerBeams(float speed, int32_t fromMs, int32_t firstStep, int32_t lastStep);

    int32_t pattern;
    int32_t hitPoints;
    std::list<Sprite*> beams;
    std::list<Projectile*> bombs;
    std::list<Satellite*> satellites;
    int32_t patternClock;
    int32_t shieldTimer;
    int32_t marchDirection;
    int32_t sequencePos;
    int32_t* patternSequence;
    Sound* move1Sound;
    Sound* move2Sound;
    Sound* bangSound;
    Sound* hit1Sound;
    Sound* hit2Sound;
    Sound* growSound;
    Sound* shoot2Sound;
    Sound* l1Sound;
    Sound* l2Sound;
    bool frameToggle;
    Sprite* shield;
    // How the beams or the sweep line moved in the latest update: units per ms, for how many ms,
    // and the milliseconds of their descent so far.
    float beamsVyPerMs;
    Uint32 beamsMovedMs;
    Uint32 beamsTravelMs;
};

// Puts the pattern counters back to their start-of-run values, as in a fresh run (used by tests).
void resetPatternCounters();
// Read access to the program-wide step counters of the grow and orbit patterns, for tests.
int32_t patternGrowStep();
int32_t patternOrbitStep();

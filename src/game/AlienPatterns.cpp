// The alien's four attack-pattern routines and the step counters they share for the whole run.
#include "game/Alien.h"

#include "audio/Sound.h"
#include "game/GameStep.h"
#include "game/Projectile.h"
#include "game/Satellite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

enum PatternNumber {
    kSmallOrbit = 3,
};

const char* const kAtlas = "sprites.png";

// march
const int32_t kSlowStepMs = 750;
const int32_t kFastStepMs = 150;
const int kBombChance = 3;
const float kBombVy = 2.0f;
const int kBombLifeBase = 1500;
const int kMarchColumnOn = 1;
const int kMarchColumnOff = 0;
const int kSlowMarchRow = 2;
const int kFastMarchRow = 3;
const int32_t kMarchStepBase = 8;
const int32_t kMarchRightBound = 312;

// grow
const float kFullWidth = 128.0f;
const int32_t kGrowStepMs = 100;
const int32_t kGrowSteps = 5;
const float kShrink = 0.5f;
const float kEnlarge = 2.0f;

// The glides, the beams and the sweep line move one step per kStepMs, and each of their phases
// begins on a given update of a game in frames of one step. They follow the pattern clock, a
// fraction of a step in a shorter frame, so that any frame rate plays the same.

// orbit
const int32_t kOrbitShieldMs = 100;
const float kOrbitCentreX = 160.0f;
const float kOrbitCentreY = 100.0f;
const float kGlideFraction = 0.0625f;
const float kRingRadius = 80.0f;
const int32_t kSatelliteCount = 6;
const double kRingSpacing = M_PI / 3.0;
const float kRingSpeed = 0.001f; // radians per millisecond of the pattern clock
const int kSatelliteBombChance = 100;
struct SatelliteLook {
    float width;
    float height;
    int32_t columns;
    int32_t rows;
    int32_t hitPoints;
};
const SatelliteLook kSmallSatellite = {8.0f, 8.0f, 4, 8, 1};
const SatelliteLook kBigSatellite = {16.0f, 8.0f, 2, 8, 3};
const int kSatelliteColumn = 1;
const int kSatelliteRow = 1;
// Phases of orbitStep; 19 is never used.
const int32_t kGlideInFirst = 1;
const int32_t kGlideInLast = 16;
const int32_t kLaunch = 17;
const int32_t kCircling = 18;
const int32_t kGlideOutFirst = 20;
const int32_t kGlideOutLast = 36;
const int32_t kOrbitEnd = 37;
// Updates of the 16 ms game: the glide in on updates 2 to 17, the launch on update 18; the glide
// out on the 17 updates after the bang, the end on the 18th.
const int32_t kGlideInUpdates = kGlideInLast - kGlideInFirst + 1;
const int32_t kGlideInFromMs = kStepMs;
const int32_t kLaunchMs = (kLaunch + 1) * kStepMs;
const int32_t kGlideOutUpdates = kGlideOutLast - kGlideOutFirst + 1;
const int32_t kOrbitEndMs = (kGlideOutUpdates + 1) * kStepMs;

// rain and sweep
const int kBeamCount = 4;
const float kBeamFirstX = 46.0f;
const float kColumnSpacing = 72.0f;
const float kBeamStartY = -160.0f;
const float kBeamWidth = 32.0f;
const float kBeamHeight = 240.0f;
const int32_t kBeamColumns = 2;
const int32_t kBeamRows = 16;
const int kBeamColumn = 1;
const int kBeamRow = 0;
const int kRainColumns = 16;
const int kRainBombs = 64;
const int kRainColumnChoices = 4;
const float kRainSpacingX = 2.0f;
const float kRainLeft = 30.0f;
const float kRainTop = -100.0f;
const float kRainSpacingY = 20.0f;
const float kRainVy = 4.0f;
const int kRainLifeBase = 1000;
const float kBeamSpeed = 8.0f / kStepMs; // px per ms
const int kSweepRow = 1;
const float kSweepHeight = 8.0f;
const float kSweepStartY = 0.0f;
const int kShortSegments = 4;
const float kShortSegmentWidth = 32.0f;
const int kLongSegments = 5;
const float kLongSegmentFirstX = 10.0f;
const float kLongSegmentWidth = 38.0f;
const float kSweepSpeed = 6.0f / kStepMs; // px per ms
// Phases of sweepStep.
const int32_t kRain = 0;
const int32_t kBeamsFirst = 1;
const int32_t kBeamsLast = 79;
const int32_t kSweepStart = 80;
const int32_t kSweepFirst = 81;
const int32_t kSweepLast = 124;
const int32_t kSweepEnd = 125;
// Updates of the 16 ms game: the rain on update 2, the beams on 3 to 81, the sweep line laid on
// 82 and moved on 83 to 126, the end on 127.
const int32_t kRainMs = 2 * kStepMs;
const int32_t kBeamsFromMs = kRainMs;
const int32_t kSweepStartMs = (kSweepStart + 2) * kStepMs;
const int32_t kSweepFromMs = kSweepStartMs;
const int32_t kSweepEndMs = (kSweepEnd + 2) * kStepMs;

// Shared by every alien of the run and never reset by one: a grow cut off at full size
// leaves growStep behind for the next game's alien.
int32_t growStep = 0;
int32_t orbitStep = 0;
float orbitStepX = 0.0f;
float orbitStepY = 0.0f;
int32_t sweepStep = 0;
// Milliseconds of the running glide, beam descent or sweep already moved; the clock at which the
// glide out began; the time towards the satellites' next chance to drop a bomb.
int32_t travelMs = 0;
int32_t glideOutFromMs = 0;
int32_t satelliteRollMs = 0;

// How many of a motion's milliseconds the clock has reached: the motion runs from fromMs for
// updates x kStepMs. The caller moves by the growth since its last look.
int32_t motionMs(int32_t clock, int32_t fromMs, int32_t updates)
{
    return std::min(std::max(clock - fromMs, 0), updates * kStepMs);
}

// The part of a step that a number of milliseconds makes; exactly 1 for kStepMs.
float stepFraction(int32_t ms)
{
    return float(ms) / float(kStepMs);
}

// Where the satellite of a slot stands on the ring when the pattern clock reads clockMs.
struct RingPoint {
    float x;
    float y;
};
RingPoint ringPoint(int32_t slot, int32_t clockMs)
{
    const float a = float(clockMs) * kRingSpeed + float(slot) * float(kRingSpacing);
    return {kOrbitCentreX + kRingRadius * std::sin(a), kOrbitCentreY + kRingRadius * std::cos(a)};
}

void deleteAll(std::list<Sprite*>& sprites)
{
    for (auto it = sprites.begin(); it != sprites.end();) {
        delete *it;
        it = sprites.erase(it);
    }
}

} // namespace

void resetPatternCounters()
{
    growStep = 0;
    orbitStep = 0;
    orbitStepX = 0.0f;
    orbitStepY = 0.0f;
    sweepStep = 0;
    travelMs = 0;
    glideOutFromMs = 0;
    satelliteRollMs = 0;
}

int32_t patternGrowStep()
{
    return growStep;
}

int32_t patternOrbitStep()
{
    return orbitStep;
}

void Alien::march(Uint32 /*elapsedMs*/, bool fast)
{
    if (patternClock <= (fast ? kFastStepMs : kSlowStepMs)) {
        return;
    }
    if (std::rand() % kBombChance == 0) {
        bombs.push_back(new Projectile(x, y, 0.0f, kBombVy, kBombLifeBase));
        shoot2Sound->play();
    }
    patternClock = 0;
    setFrame(frameToggle ? kMarchColumnOn : kMarchColumnOff, fast ? kFastMarchRow : kSlowMarchRow);
    if (frameToggle) {
        move1Sound->play();
    } else {
        move2Sound->play();
    }
    frameToggle = !frameToggle;

    const int32_t step = (int32_t(width) >> 3) + kMarchStepBase;
    const int32_t drop = int32_t(height) >> 2;
    x += float(step * marchDirection);
    if (x > float(kMarchRightBound - (int32_t(width) >> 3))) {
        marchDirection = -1;
        y += float(drop);
    } else if (x < float(step)) {
        marchDirection = 1;
        y += float(drop);
    }
}

void Alien::grow(Uint32 elapsedMs)
{
    if (width == kFullWidth) {
        pattern = kSmallOrbit;
        patternClock = 0;
        return;
    }
    if (growStep == 0 && patternClock == int32_t(elapsedMs)) {
        growSound->play();
        y += float(int32_t(height) >> 2);
    }
    if (patternClock > kGrowStepMs) {
        const float factor = (growStep % 2 != 0) ? kShrink : kEnlarge;
        width *= factor;
        height *= factor;
        shield->width *= factor;
        shield->height *= factor;
        growStep += 1;
        patternClock = 0;
    }
    if (growStep == kGrowSteps) {
        nextPattern();
        growStep = 0;
    }
}

void Alien::orbit(Uint32 elapsedMs, bool big)
{
    shieldTimer = kOrbitShieldMs;

    // First frame: work out the glide towards the centre of the ring.
    if (patternClock == int32_t(elapsedMs)) {
        orbitStep = kGlideInFirst;
        orbitStepX = (kOrbitCentreX - x) * kGlideFraction;
        orbitStepY = (kOrbitCentreY - y) * kGlideFraction;
        travelMs = 0;
        return;
    }
    // Glide in, one step per 16 ms.
    if (orbitStep >= kGlideInFirst && orbitStep <= kGlideInLast) {
        const int32_t done = motionMs(patternClock, kGlideInFromMs, kGlideInUpdates);
        const float part = stepFraction(done - travelMs);
        x += orbitStepX * part;
        y += orbitStepY * part;
        travelMs = done;
        orbitStep = kGlideInFirst + done / kStepMs;
        // A long frame may reach the launch too.
        if (orbitStep <= kGlideInLast) {
            return;
        }
    }
    // Snap to the centre and launch the ring.
    if (orbitStep == kLaunch) {
        if (patternClock < kLaunchMs) {
            return;
        }
        x = kOrbitCentreX;
        y = kOrbitCentreY;
        const SatelliteLook& look = big ? kBigSatellite : kSmallSatellite;
        for (int32_t i = 0; i < kSatelliteCount; ++i) {
            const float a = float(double(i) * kRingSpacing);
            Satellite* satellite =
                new Satellite(kOrbitCentreX + kRingRadius * std::sin(a),
                              kOrbitCentreY + kRingRadius * std::cos(a), look.width, look.height,
                              look.columns, look.rows, i, look.hitPoints);
            satellite->setFrame(kSatelliteColumn, kSatelliteRow);
            satellites.push_back(satellite);
        }
        // The ring has been up since the clock reached the launch, which the frame may have passed.
        satelliteRollMs = patternClock - kLaunchMs;
        orbitStep = kCircling;
        return;
    }
    // Circle until the player has shot every satellite.
    if (orbitStep == kCircling) {
        if (satellites.empty()) {
            bangSound->play();
            orbitStep = kGlideOutFirst;
            glideOutFromMs = patternClock;
            travelMs = 0;
            return;
        }
        // Each satellite has its chance of a bomb once per step, however the time comes. A bomb
        // leaves from where its satellite stood at that moment, and has fallen since.
        satelliteRollMs += int32_t(elapsedMs);
        const int32_t rolls = satelliteRollMs / kStepMs;
        satelliteRollMs %= kStepMs;
        for (Satellite* satellite : satellites) {
            const RingPoint now = ringPoint(satellite->slot, patternClock);
            satellite->x = now.x;
            satellite->y = now.y;
        }
        for (int32_t roll = 0; roll < rolls; ++roll) {
            const int32_t lateMs = satelliteRollMs + (rolls - 1 - roll) * kStepMs;
            for (Satellite* satellite : satellites) {
                if (std::rand() % kSatelliteBombChance == 0) {
                    const RingPoint from = ringPoint(satellite->slot, patternClock - lateMs);
                    Projectile* bomb = new Projectile(from.x, from.y, 0.0f, kBombVy, kBombLifeBase);
                    bomb->move(Uint32(lateMs));
                    bombs.push_back(bomb);
                    shoot2Sound->play();
                }
            }
        }
        return;
    }
    // Glide out, one step more than on the way in.
    if (orbitStep >= kGlideOutFirst && orbitStep <= kGlideOutLast) {
        const int32_t done = motionMs(patternClock, glideOutFromMs, kGlideOutUpdates);
        const float part = stepFraction(done - travelMs);
        x -= orbitStepX * part;
        y -= orbitStepY * part;
        travelMs = done;
        orbitStep = kGlideOutFirst + done / kStepMs;
        if (orbitStep <= kGlideOutLast) {
            return;
        }
    }
    if (orbitStep == kOrbitEnd && patternClock - glideOutFromMs >= kOrbitEndMs) {
        nextPattern();
        shieldTimer = 0;
        patternClock = 0;
    }
}

void Alien::rainAndSweep(Uint32 elapsedMs)
{
    // First frame: only start the counter.
    if (patternClock == int32_t(elapsedMs)) {
        sweepStep = kRain;
        return;
    }
    // Second update: the tall beams appear and a block of bombs falls over one of them.
    if (sweepStep == kRain) {
        if (patternClock < kRainMs) {
            return;
        }
        sweepStep = kBeamsFirst;
        travelMs = 0;
        for (int j = 0; j < kBeamCount; ++j) {
            Sprite* beam = new Sprite(kBeamFirstX + kColumnSpacing * float(j), kBeamStartY,
                                      kBeamWidth, kBeamHeight, kAtlas, kBeamColumns, kBeamRows);
            beam->setFrame(kBeamColumn, kBeamRow);
            beams.push_back(beam);
        }
        l1Sound->play();
        // The rain falls from the moment the clock reached it, which the frame may have passed.
        const Uint32 lateMs = Uint32(patternClock - kRainMs);
        const int column = std::rand() % kRainColumnChoices;
        for (int i = 0; i < kRainBombs; ++i) {
            const float bombX = kRainSpacingX * float(i % kRainColumns) +
                                kColumnSpacing * float(column) + kRainLeft;
            const float bombY = kRainTop - kRainSpacingY * float(i / kRainColumns);
            Projectile* bomb = new Projectile(bombX, bombY, 0.0f, kRainVy, kRainLifeBase);
            bomb->move(lateMs);
            bombs.push_back(bomb);
        }
        return;
    }
    // The beams descend.
    if (sweepStep >= kBeamsFirst && sweepStep <= kBeamsLast) {
        sweepStep = lowerBeams(kBeamSpeed, kBeamsFromMs, kBeamsFirst, kBeamsLast);
        // A long frame may reach the sweep line too.
        if (sweepStep <= kBeamsLast) {
            return;
        }
    }
    // The beams give way to the sweep line across the whole screen.
    if (sweepStep == kSweepStart) {
        if (patternClock < kSweepStartMs) {
            return;
        }
        deleteAll(beams);
        for (int j = 0; j < kShortSegments; ++j) {
            beams.push_back(new Sprite(kBeamFirstX + kColumnSpacing * float(j), kSweepStartY,
                                       kShortSegmentWidth, kSweepHeight, kAtlas, kBeamColumns,
                                       kBeamRows));
        }
        for (int j = 0; j < kLongSegments; ++j) {
            beams.push_back(new Sprite(kLongSegmentFirstX + kColumnSpacing * float(j), kSweepStartY,
                                       kLongSegmentWidth, kSweepHeight, kAtlas, kBeamColumns,
                                       kBeamRows));
        }
        for (Sprite* segment : beams) {
            segment->setFrame(kBeamColumn, kSweepRow);
        }
        l2Sound->play();
        sweepStep = kSweepFirst;
        travelMs = 0;
        return;
    }
    // The sweep line descends.
    if (sweepStep >= kSweepFirst && sweepStep <= kSweepLast) {
        sweepStep = lowerBeams(kSweepSpeed, kSweepFromMs, kSweepFirst, kSweepLast);
        if (sweepStep <= kSweepLast) {
            return;
        }
    }
    if (sweepStep >= kSweepEnd && patternClock >= kSweepEndMs) {
        l2Sound->halt();
        deleteAll(beams);
        shieldTimer = 0;
        nextPattern();
        patternClock = 0;
    }
}

// Lowers the beams or the sweep line, which run from fromMs for the updates firstStep to lastStep
// of the 16 ms game, by the pattern time since the last look; returns the step reached.
int32_t Alien::lowerBeams(float speed, int32_t fromMs, int32_t firstStep, int32_t lastStep)
{
    const int32_t done = motionMs(patternClock, fromMs, lastStep - firstStep + 1);
    const float dy = speed * float(done - travelMs);
    for (Sprite* beam : beams) {
        beam->y += dy;
    }
    beamsVyPerMs = speed;
    beamsMovedMs = Uint32(done - travelMs);
    beamsTravelMs = Uint32(done);
    travelMs = done;
    return firstStep + done / kStepMs;
}

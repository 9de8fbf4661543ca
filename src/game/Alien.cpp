// The alien's record, its frame update and pattern switching, its drawing and its collisions.
#include "game/Alien.h"
#include "game/Overlap.h"

#include "audio/Sound.h"
#include "game/Bunker.h"
#include "game/Projectile.h"
#include "game/Satellite.h"
#include "gfx/RenderQueue.h"

namespace {

const float kStartX = 32.0f;
const float kStartY = 32.0f;
const float kStartWidth = 16.0f;
const float kStartHeight = 8.0f;
const char* const kAtlas = "sprites.png";
const int32_t kAlienColumns = 2;
const int32_t kAlienRows = 8;

const int32_t kStartHitPoints = 149;

const int kSequenceLength = 9;
// The entries are PatternNumber values. The fast march returns between the others, and after the
// big orbit at index 8 the sequence wraps to the slow march at index 0.
const int32_t kPatternSequence[kSequenceLength] = {0, 1, 2, 1, 3, 1, 5, 1, 4};

// Loaded in this order, one per sound field.
const char* const kMove1File = "move1.wav";
const char* const kMove2File = "move2.wav";
const char* const kBangFile = "bang.wav";
const char* const kHit1File = "hit1.wav";
const char* const kHit2File = "hit2.wav";
const char* const kGrowFile = "grow.wav";
const char* const kShoot2File = "shoot2.wav";
const char* const kL1File = "l1.wav";
const char* const kL2File = "l2.wav";

// The shield shares the alien's atlas but divides it into 2 by 4 cells instead of 2 by 8, so a row
// number for one sprite does not fit the other.
const float kShieldSize = 16.0f;
const int32_t kShieldColumns = 2;
const int32_t kShieldRows = 4;
const int kShieldColumn = 0;
const int kShieldRow = 3;

// Every tenth hit point moves the sequence on and raises the shield.
const int32_t kHitsPerPattern = 10;
const int32_t kShieldMs = 1500;

const int kKindSlowMarch = 0;
const int kKindHit = 1;
const int kKindShield = 2;
const int kBombDamage = 50;
const int kSweepDamage = 200;
// The sweep segments are 8 high; the tall beams never collide.
const int kCollidingBeamHeight = 8;

// kPatternSequence holds these values as plain numbers, so renumbering an entry means changing
// that table too. hitByShot also relies on the slow march being the lowest.
enum PatternNumber {
    kSlowMarch = 0,
    kFastMarch = 1,
    kGrow = 2,
    kSmallOrbit = 3,
    kBigOrbit = 4,
    kRainAndSweep = 5,
};

// Height alone tells a sweep segment from a tall beam, since both sit in the same list. It is cut
// to a whole number before the comparison.
bool collides(const Sprite* beam)
{
    return int(beam->height) == kCollidingBeamHeight;
}

} // namespace

// pattern and sequencePos both start at 0, in step with the first entry of the sequence. The
// sounds can be played without a null test because loadSound falls back on a SilentSound.
Alien::Alien()
    : Sprite(kStartX, kStartY, kStartWidth, kStartHeight, kAtlas, kAlienColumns, kAlienRows),
      pattern(kSlowMarch), hitPoints(kStartHitPoints), patternClock(0), shieldTimer(0),
      marchDirection(1), sequencePos(0), patternSequence(new int32_t[kSequenceLength]),
      move1Sound(nullptr), move2Sound(nullptr), bangSound(nullptr), hit1Sound(nullptr),
      hit2Sound(nullptr), growSound(nullptr), shoot2Sound(nullptr), l1Sound(nullptr),
      l2Sound(nullptr), frameToggle(true), shield(nullptr), beamsVyPerMs(0.0f), beamsMovedMs(0),
      beamsTravelMs(0)
{
    for (int i = 0; i < kSequenceLength; ++i) {
        patternSequence[i] = kPatternSequence[i];
    }
    move1Sound = loadSound(kMove1File);
    move2Sound = loadSound(kMove2File);
    bangSound = loadSound(kBangFile);
    hit1Sound = loadSound(kHit1File);
    hit2Sound = loadSound(kHit2File);
    growSound = loadSound(kGrowFile);
    shoot2Sound = loadSound(kShoot2File);
    l1Sound = loadSound(kL1File);
    l2Sound = loadSound(kL2File);
    shield =
        new Sprite(kStartX, kStartY, kShieldSize, kShieldSize, kAtlas, kShieldColumns, kShieldRows);
    shield->setFrame(kShieldColumn, kShieldRow);
}

// The three lists own what they point to, so code that deletes an element must also erase it, or
// it would be deleted a second time here.
Alien::~Alien()
{
    delete move1Sound;
    delete move2Sound;
    delete bangSound;
    delete hit1Sound;
    delete hit2Sound;
    delete growSound;
    delete shoot2Sound;
    delete l1Sound;
    delete l2Sound;
    delete shield;
    delete[] patternSequence;
    for (Satellite* satellite : satellites) {
        delete satellite;
    }
    for (Projectile* bomb : bombs) {
        delete bomb;
    }
    for (Sprite* beam : beams) {
        delete beam;
    }
}

void Alien::update(Uint32 elapsedMs)
{
    patternClock += int32_t(elapsedMs);
    if (shieldTimer > 0) {
        shieldTimer -= int32_t(elapsedMs);
    }
    shield->x = x;
    shield->y = y;
    // Cleared before the pattern runs, so that the hit tests do not reuse the last frame's beam
    // movement when the beams stay still.
    beamsMovedMs = 0;

    // Bombs move whatever the pattern is, so those already dropped keep going after a switch. One
    // whose life has fallen below 0 is freed here.
    for (auto it = bombs.begin(); it != bombs.end();) {
        (*it)->move(elapsedMs);
        if ((*it)->life < 0) {
            delete *it;
            it = bombs.erase(it);
        } else {
            ++it;
        }
    }

    switch (pattern) {
    case kSlowMarch:
        march(elapsedMs, false);
        break;
    case kFastMarch:
        march(elapsedMs, true);
        break;
    case kGrow:
        grow(elapsedMs);
        break;
    case kSmallOrbit:
        orbit(elapsedMs, false);
        break;
    case kBigOrbit:
        orbit(elapsedMs, true);
        break;
    case kRainAndSweep:
        rainAndSweep(elapsedMs);
        break;
    default:
        break;
    }
}

void Alien::submit(RenderQueue& queue)
{
    for (Satellite* satellite : satellites) {
        satellite->submit(queue);
    }
    for (Projectile* bomb : bombs) {
        bomb->submit(queue);
    }
    for (Sprite* beam : beams) {
        beam->submit(queue);
    }
    queue.push(this);
    if (shieldTimer > 0) {
        shield->submit(queue);
    }
}

// Tests the alien before its satellites, so a shot touching both counts against the alien only.
// kind is written only when the result is true.
bool Alien::hitByShot(const Sprite& shot, int& kind)
{
    if (overlaps(shot, *this)) {
        if (shieldTimer > 0) {
            // A raised shield takes the shot: it still counts as a hit, but no hit point is lost.
            kind = kKindShield;
            hit2Sound->play();
            return true;
        }
        hitPoints -= 1;
        hit1Sound->play();
        // The pattern before this hit decides: the hit that ends the slow march still counts as
        // one.
        kind = pattern > kSlowMarch ? kKindHit : kKindSlowMarch;
        // From 149 hit points the ninth hit reaches 140 and switches the pattern; after that it
        // takes ten unshielded hits each time. The clock restarts so that the new pattern begins
        // at time 0.
        if (hitPoints % kHitsPerPattern == 0) {
            bangSound->play();
            nextPattern();
            shieldTimer = kShieldMs;
            patternClock = 0;
        }
        return true;
    }
    for (auto it = satellites.begin(); it != satellites.end(); ++it) {
        Satellite* satellite = *it;
        if (overlaps(shot, *satellite)) {
            satellite->hitPoints -= 1;
            hit1Sound->play();
            if (satellite->hitPoints < 1) {
                delete satellite;
                // Erasing invalidates the iterator, which is harmless only because the method
                // returns before the loop advances.
                satellites.erase(it);
            }
            kind = kKindHit;
            return true;
        }
    }
    return false;
}

bool Alien::hitPlayer(const Sprite& cannon, int& damage)
{
    Uint32 backMs = 0;
    return hitPlayer(cannon, damage, kWholeFrame, backMs);
}

// Finds the one bomb or segment that met the cannon first, removes it and reports its damage; the
// rest stay in flight. Times count backwards from the end of the move, so the larger back is the
// earlier hit. backMs means something only when the result is true.
bool Alien::hitPlayer(const Sprite& cannon, int& damage, FramePart part, Uint32& backMs)
{
    // The earliest hit; of hits at one moment, the first bomb in list order, then the first
    // segment.
    auto bombHit = bombs.end();
    auto segmentHit = beams.end();
    for (auto it = bombs.begin(); it != bombs.end(); ++it) {
        Projectile& bomb = **it;
        Uint32 back = 0;
        // The search shifts the bomb along its path, so its place is saved and put back
        // afterwards, whether it hit or not.
        const float x = bomb.x;
        const float y = bomb.y;
        if (bomb.metAlongLastMove(part,
                                  [&](Uint32 at) {
                                      back = at;
                                      return overlaps(cannon, bomb);
                                  }) &&
            (bombHit == bombs.end() || back > backMs)) {
            bombHit = it;
            backMs = back;
        }
        bomb.x = x;
        bomb.y = y;
    }
    for (auto it = beams.begin(); it != beams.end(); ++it) {
        Sprite& segment = **it;
        Uint32 back = 0;
        const float y = segment.y;
        // Until something has hit, backMs holds no time worth comparing. Afterwards a segment must
        // be strictly earlier: with a bomb at 12 ms back, a segment at 12 loses and one at 14
        // wins.
        const bool found = bombHit != bombs.end() || segmentHit != beams.end();
        if (collides(*it) &&
            metAlongPath(segment, 0.0f, beamsVyPerMs, beamsMovedMs, beamsTravelMs, part,
                         [&](Uint32 at) {
                             back = at;
                             return overlaps(cannon, segment);
                         }) &&
            (!found || back > backMs)) {
            segmentHit = it;
            backMs = back;
        }
        segment.y = y;
    }
    // Tested before the bomb because segmentHit is set only when it beats any bomb found, while
    // bombHit may still be set from the first loop.
    if (segmentHit != beams.end()) {
        damage = kSweepDamage;
        delete *segmentHit;
        beams.erase(segmentHit);
        return true;
    }
    if (bombHit != bombs.end()) {
        damage = kBombDamage;
        delete *bombHit;
        bombs.erase(bombHit);
        return true;
    }
    return false;
}

// Unlike hitPlayer, this handles every bomb and segment that strikes, not just the earliest. hitX
// and hitY keep the place of the last one handled, so a segment overrides a bomb, and they are
// left untouched when nothing hits.
bool Alien::hitBunker(Bunker& bunker, float& hitX, float& hitY, FramePart part)
{
    bool result = false;
    for (auto it = bombs.begin(); it != bombs.end();) {
        Projectile& bomb = **it;
        if (bomb.metAlongLastMove(part, [&](Uint32) { return bunker.hit(bomb); })) {
            hit1Sound->play();
            hitX = (*it)->x;
            hitY = (*it)->y;
            result = true;
            delete *it;
            it = bombs.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = beams.begin(); it != beams.end();) {
        Sprite& segment = **it;
        if (collides(*it) && metAlongPath(segment, 0.0f, beamsVyPerMs, beamsMovedMs, beamsTravelMs,
                                          part, [&](Uint32) { return bunker.hit(segment); })) {
            hit1Sound->play();
            hitX = (*it)->x;
            hitY = (*it)->y;
            result = true;
            delete *it;
            it = beams.erase(it);
        } else {
            ++it;
        }
    }
    return result;
}

// sequencePos keeps counting up and only the index wraps: position 9 gives index 0 again. The
// shield and the pattern clock are left to the caller, hitByShot.
void Alien::nextPattern()
{
    sequencePos += 1;
    pattern = patternSequence[sequencePos % kSequenceLength];
}

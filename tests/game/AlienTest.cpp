// The alien: its starting state, the overlap rule, hits and the shield, its collision questions,
// the common part of its update and the order in which it is drawn.
#include "AlienHarness.h"

#include "game/Alien.h"
#include "game/Bunker.h"
#include "game/Overlap.h"
#include "game/Projectile.h"
#include "game/Satellite.h"
#include "gfx/RenderQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A pattern number that runs no routine, so the common steps of update can be seen alone.
const int32_t kNoPattern = 99;

// Collects what the alien submits, in the order in which the queue hands it out. The pointers
// still belong to the alien, so a result is usable only as long as the objects in it live, and
// comparisons with it are by identity.
std::vector<Quad*> submitted(Alien& alien)
{
    RenderQueue queue(4);
    alien.submit(queue);
    std::vector<Quad*> quads;
    while (!queue.empty()) {
        quads.push_back(queue.front());
        queue.pop();
    }
    return quads;
}

// Builds a target of the shot's size, 1 x 6, centred on the given point.
Sprite shotAt(float x, float y)
{
    return Sprite(x, y, 1.0f, 6.0f);
}

using AlienTest = AlienHarness;

TEST_F(AlienTest, ANewAlienMarchesSlowlyUnshieldedWithNothingLaunched)
{
    EXPECT_EQ(alien->pattern, 0);
    EXPECT_EQ(alien->hitPoints, 149);
    EXPECT_EQ(alien->sequencePos, 0);
    EXPECT_EQ(alien->patternClock, 0);
    EXPECT_EQ(alien->shieldTimer, 0);
    EXPECT_EQ(alien->marchDirection, 1);
    // With the toggle set, the first march step shows column 1 and plays move1.
    EXPECT_TRUE(alien->frameToggle);
    EXPECT_TRUE(alien->bombs.empty());
    EXPECT_TRUE(alien->beams.empty());
    EXPECT_TRUE(alien->satellites.empty());
    EXPECT_FLOAT_EQ(alien->x, 32.0f);
    EXPECT_FLOAT_EQ(alien->y, 32.0f);
    EXPECT_FLOAT_EQ(alien->width, 16.0f);
    EXPECT_FLOAT_EQ(alien->height, 8.0f);
    EXPECT_EQ(alien->columns, 2);
    EXPECT_EQ(alien->rows, 8);
    EXPECT_STREQ(alien->textureName, "sprites.png");

    // Entries are pattern numbers: a fast march stands between the special patterns, and the slow
    // march at entry 0 is the starting pattern.
    const int32_t sequence[] = {0, 1, 2, 1, 3, 1, 5, 1, 4};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(alien->patternSequence[i], sequence[i]) << "entry " << i;
    }

    // The shield is a square of the alien's width, centred on it. Its picture is the left half of
    // the texture's bottom quarter.
    const Sprite& shield = *alien->shield;
    EXPECT_FLOAT_EQ(shield.width, 16.0f);
    EXPECT_FLOAT_EQ(shield.height, 16.0f);
    EXPECT_FLOAT_EQ(shield.texLeft, 0.0f);
    EXPECT_FLOAT_EQ(shield.texTop, 0.75f);
    EXPECT_FLOAT_EQ(shield.texRight, 0.5f);
    EXPECT_FLOAT_EQ(shield.texBottom, 1.0f);

    // The shield sprite exists from the start but is submitted only while its timer runs.
    EXPECT_EQ(submitted(*alien), std::vector<Quad*>{alien});
}

// Without an audio device the alien still gets nine sounds that it can play and halt.
TEST(AlienSoundsTest, LoadsNineUsableSoundsWithoutAnAudioDevice)
{
    // This test does not use the harness, so it has to choose the driver itself, and before
    // SDL_Init. It also keeps the sounds the loader made, which the harness would have replaced
    // with recorders.
    setenv("SDL_AUDIODRIVER", "none-such", 1);
    SDL_Init(0);
    Alien alien;
    Sound* sounds[] = {alien.move1Sound,  alien.move2Sound, alien.bangSound,
                       alien.hit1Sound,   alien.hit2Sound,  alien.growSound,
                       alien.shoot2Sound, alien.l1Sound,    alien.l2Sound};
    for (Sound* sound : sounds) {
        ASSERT_NE(sound, nullptr);
        // There is nothing to observe in a silent sound; the test passes when neither call fails
        // on any of the nine.
        sound->play();
        sound->halt();
    }
}

// The moving object A is a square of its own width; B keeps its width and height.
// B here is the alien at (32, 32), 16 x 8: x 24 .. 40, y 28 .. 36.
TEST_F(AlienTest, OverlapUsesOnlyTheMovingObjectsWidth)
{
    // The shot is 1 wide, so it reaches 0.5 in each direction. At y 36.5 it just touches the
    // bottom edge at 36, and touching counts. At 37 it misses, although with its real height of 6
    // it would reach up to 34.
    const struct {
        const char* what;
        float x;
        float y;
        bool overlap;
    } cases[] = {
        {"inside", 32.0f, 32.0f, true},
        {"touching the bottom edge with half its width", 32.0f, 36.5f, true},
        {"one unit below the bottom edge, though 6 high", 32.0f, 37.0f, false},
        {"touching the top edge", 32.0f, 27.5f, true},
        {"just above the top edge", 32.0f, 27.49f, false},
        {"touching the left edge", 23.5f, 32.0f, true},
        {"just left", 23.49f, 32.0f, false},
        {"touching the right edge", 40.5f, 32.0f, true},
        {"just right", 40.51f, 32.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Sprite shot = shotAt(c.x, c.y);
        EXPECT_EQ(overlaps(shot, *alien), c.overlap);
        int kind = -1;
        // Five of the cases hit, which takes the alien from 149 to 144. No multiple of ten is
        // passed, so no shield goes up that would change the later cases.
        EXPECT_EQ(alien->hitByShot(shot, kind), c.overlap);
    }
}

TEST_F(AlienTest, AMissChangesNothing)
{
    // 42 is not a kind the alien reports, so finding it again shows that a miss leaves the output
    // argument alone.
    int kind = 42;
    EXPECT_FALSE(alien->hitByShot(shotAt(200.0f, 200.0f), kind));
    EXPECT_EQ(kind, 42);
    EXPECT_EQ(alien->hitPoints, 149);
    EXPECT_EQ(hit1->plays + hit2->plays + bang->plays, 0);
}

// Hits 1 to 8 only cost hit points; the 9th brings 140, the bang, the fast march and the shield,
// and still counts as a slow-march hit. Shielded shots bounce; later hits are of kind 1.
TEST_F(AlienTest, TheNinthHitMovesOnAndRaisesTheShield)
{
    // Kind 0 is a hit during the slow march, 1 a hit in a later pattern or on a satellite, and 2 a
    // bounce off the shield.
    int kind = -1;
    for (int hit = 1; hit <= 8; ++hit) {
        ASSERT_TRUE(alien->hitByShot(shotAt(alien->x, alien->y), kind));
        EXPECT_EQ(kind, 0);
        EXPECT_EQ(alien->pattern, 0);
        EXPECT_EQ(alien->hitPoints, 149 - hit);
    }
    EXPECT_EQ(hit1->plays, 8);
    EXPECT_EQ(bang->plays, 0);
    EXPECT_EQ(alien->shieldTimer, 0);

    // The clock is given a value other than 0 so that its reset by the change of pattern can be
    // seen.
    alien->patternClock = 500;
    ASSERT_TRUE(alien->hitByShot(shotAt(alien->x, alien->y), kind));
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(alien->hitPoints, 140);
    EXPECT_EQ(hit1->plays, 9);
    EXPECT_EQ(bang->plays, 1);
    EXPECT_EQ(alien->pattern, 1);
    EXPECT_EQ(alien->sequencePos, 1);
    EXPECT_EQ(alien->shieldTimer, 1500);
    EXPECT_EQ(alien->patternClock, 0);
    const std::vector<Quad*> drawn = submitted(*alien);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn.back(), alien->shield);

    for (int bounce = 1; bounce <= 3; ++bounce) {
        // A bounce still returns true, so the caller can use up the shot; only the kind tells it
        // that no hit point was lost.
        ASSERT_TRUE(alien->hitByShot(shotAt(alien->x, alien->y), kind));
        EXPECT_EQ(kind, 2);
        EXPECT_EQ(hit2->plays, bounce);
    }
    EXPECT_EQ(alien->hitPoints, 140);
    EXPECT_EQ(hit1->plays, 9);

    // The shield is down once the timer is no longer above 0.
    alien->pattern = kNoPattern;
    // 1500 - 1499 leaves 1, which is enough to keep the shield up and drawn.
    alien->update(1499);
    EXPECT_EQ(alien->shieldTimer, 1);
    EXPECT_EQ(submitted(*alien).back(), alien->shield);
    alien->update(1);
    EXPECT_EQ(alien->shieldTimer, 0);
    EXPECT_EQ(submitted(*alien).back(), alien);
    // The real pattern is put back because the kind of the next hit depends on it.
    alien->pattern = 1;

    ASSERT_TRUE(alien->hitByShot(shotAt(alien->x, alien->y), kind));
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(alien->hitPoints, 139);
}

// The remainder of the signed division decides, so the pattern also moves on at 0 and below.
TEST_F(AlienTest, EveryMultipleOfTenMovesThePatternOnIncludingZeroAndBelow)
{
    // A hit is taken off first and then the remainder is checked: 1 becomes 0 and -9 becomes -10,
    // both with remainder 0. In C++ the remainder of -1 by 10 is -1, so a hit at 0 does not move
    // the pattern on.
    const struct {
        int32_t before;
        bool movesOn;
    } cases[] = {
        {141, true}, {11, true}, {1, true},  {-9, true},
        {12, false}, {2, false}, {0, false}, {-4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " hit points before the hit");
        // A case that moves on raises the shield, and the next shot would bounce off it, so each
        // case needs a new alien.
        nextGame();
        alien->pattern = 1;
        alien->sequencePos = 3;
        alien->hitPoints = c.before;

        int kind = -1;
        ASSERT_TRUE(alien->hitByShot(shotAt(alien->x, alien->y), kind));

        EXPECT_EQ(kind, 1);
        EXPECT_EQ(alien->hitPoints, c.before - 1);
        EXPECT_EQ(alien->sequencePos, c.movesOn ? 4 : 3);
        // From position 3 the sequence goes to entry 4, the small orbit with number 3.
        EXPECT_EQ(alien->pattern, c.movesOn ? 3 : 1);
        EXPECT_EQ(alien->shieldTimer, c.movesOn ? 1500 : 0);
        EXPECT_EQ(bang->plays, c.movesOn ? 1 : 0);
    }
}

TEST_F(AlienTest, NextPatternWrapsAroundTheSequence)
{
    // The last three values are entries 0, 1 and 2 again, for positions 9, 10 and 11.
    const int32_t expected[] = {1, 2, 1, 3, 1, 5, 1, 4, 0, 1, 2};
    for (int32_t pattern : expected) {
        alien->nextPattern();
        EXPECT_EQ(alien->pattern, pattern) << "at sequence position " << alien->sequencePos;
    }
    // The position itself is not wrapped; it keeps counting, and only the lookup takes it modulo
    // nine.
    EXPECT_EQ(alien->sequencePos, 11);
}

// Satellites are hit only when the alien is not, and the shield does not protect them.
TEST_F(AlienTest, SatellitesTakeHitsUntilTheirHitPointsAreGone)
{
    // A running shield shows that satellites can be hit while the alien itself could not. hit2,
    // the sound of a bounce, must stay silent below.
    alien->shieldTimer = 1000;
    // The last two arguments are the slot and the hit points: the big one takes three hits, the
    // small one a single hit.
    Satellite* big = new Satellite(160.0f, 180.0f, 16.0f, 8.0f, 2, 8, 0, 3);
    Satellite* small = new Satellite(100.0f, 100.0f, 8.0f, 8.0f, 4, 8, 1, 1);
    alien->satellites.push_back(big);
    alien->satellites.push_back(small);

    int kind = -1;
    for (int hit = 1; hit <= 3; ++hit) {
        SCOPED_TRACE(testing::Message() << "hit " << hit);
        kind = -1;
        ASSERT_TRUE(alien->hitByShot(shotAt(160.0f, 180.0f), kind));
        EXPECT_EQ(kind, 1);
        EXPECT_EQ(hit1->plays, hit);
        // The third hit takes the satellite off the list, so its pointer must not be read after
        // that.
        if (hit < 3) {
            EXPECT_EQ(big->hitPoints, 3 - hit);
        }
    }
    EXPECT_EQ(alien->satellites, std::list<Satellite*>{small});
    EXPECT_EQ(alien->hitPoints, 149);
    EXPECT_EQ(hit2->plays, 0);
    // The same shot now meets nothing, and the other satellite is too far away to be taken
    // instead.
    EXPECT_FALSE(alien->hitByShot(shotAt(160.0f, 180.0f), kind));
}

TEST_F(AlienTest, AShotOverOneOfItsSatellitesHitsOnlyTheAlien)
{
    // The satellite sits exactly on the alien, so both would be hit. The alien is asked first, and
    // a call settles for one target.
    Satellite* satellite = new Satellite(alien->x, alien->y, 8.0f, 8.0f, 4, 8, 0, 1);
    alien->satellites.push_back(satellite);

    int kind = -1;
    ASSERT_TRUE(alien->hitByShot(shotAt(alien->x, alien->y), kind));

    EXPECT_EQ(alien->hitPoints, 148);
    EXPECT_EQ(satellite->hitPoints, 1);
    EXPECT_EQ(alien->satellites.size(), 1u);
    EXPECT_EQ(hit1->plays, 1);
}

// A bomb counts before a sweep segment, one per call; the tall beams never collide.
TEST_F(AlienTest, HitPlayerConsumesOneProjectileAtATimeBombsFirst)
{
    const Sprite cannon(160.0f, 232.0f, 16.0f, 8.0f);
    // By its size this beam covers the cannon, from y 0 to 240, so a collision with it would show
    // in the results.
    alien->beams.push_back(new Sprite(160.0f, 120.0f, 32.0f, 240.0f)); // a tall beam
    Sprite* segment = new Sprite(160.0f, 226.0f, 32.0f, 8.0f);
    alien->beams.push_back(segment);
    // The first bomb in the list is far from the cannon and must be passed over without being
    // removed.
    alien->bombs.push_back(new Projectile(20.0f, 100.0f, 0.0f, 2.0f, 1500));
    alien->bombs.push_back(new Projectile(162.0f, 230.0f, 0.0f, 2.0f, 1500));

    // -1 is not a damage the alien reports. It is set again before every call, so an old value
    // cannot pass for a new one.
    int damage = -1;
    ASSERT_TRUE(alien->hitPlayer(cannon, damage));
    EXPECT_EQ(damage, 50);
    EXPECT_EQ(alien->bombs.size(), 1u);
    EXPECT_EQ(alien->beams.size(), 2u);

    damage = -1;
    // With the bomb gone, the same call now finds the segment: 200 points instead of 50.
    ASSERT_TRUE(alien->hitPlayer(cannon, damage));
    EXPECT_EQ(damage, 200);
    EXPECT_EQ(alien->beams.size(), 1u);
    EXPECT_FLOAT_EQ(alien->beams.front()->height, 240.0f);

    damage = -1;
    // Only the distant bomb and the tall beam are left, so nothing is hit and damage keeps its
    // value.
    EXPECT_FALSE(alien->hitPlayer(cannon, damage));
    EXPECT_EQ(damage, -1);
    EXPECT_EQ(alien->bombs.size(), 1u);
    EXPECT_EQ(hit1->plays, 0);
}

// Every bomb and segment the bunker stops takes one block; the position is the last one's.
TEST_F(AlienTest, HitBunkerStopsEveryProjectileThatTakesABlock)
{
    Bunker bunker(32.0f, 200.0f);
    // Two bombs over different blocks, with a distant one between them in the list. This checks
    // that the search goes on after a hit and after a miss.
    alien->bombs.push_back(new Projectile(36.0f, 198.0f, 0.0f, 2.0f, 1500));  // over block 0
    alien->bombs.push_back(new Projectile(200.0f, 100.0f, 0.0f, 2.0f, 1500)); // elsewhere
    alien->bombs.push_back(new Projectile(52.0f, 198.0f, 0.0f, 2.0f, 1500));  // over block 4
    alien->beams.push_back(new Sprite(46.0f, 200.0f, 32.0f, 240.0f));         // a tall beam
    alien->beams.push_back(new Sprite(80.0f, 100.0f, 32.0f, 8.0f));           // a segment elsewhere

    float hitX = -1.0f;
    float hitY = -1.0f;
    ASSERT_TRUE(alien->hitBunker(bunker, hitX, hitY));
    // Both bombs were stopped in one call, but there is only one pair of outputs, so the later one
    // at x 52 is reported.
    EXPECT_FLOAT_EQ(hitX, 52.0f);
    EXPECT_FLOAT_EQ(hitY, 198.0f);
    EXPECT_EQ(hit1->plays, 2);
    EXPECT_EQ(alien->bombs.size(), 1u);
    EXPECT_FLOAT_EQ(alien->bombs.front()->x, 200.0f);
    // The tall beam is over the bunker and still passes through it, and the segment has not
    // reached it.
    EXPECT_EQ(alien->beams.size(), 2u);
    // Counting the dead blocks shows that no others were lost besides the two checked by index.
    int dead = 0;
    for (const BunkerBlock* block : bunker.blocks) {
        dead += block->alive ? 0 : 1;
    }
    EXPECT_EQ(dead, 2);
    EXPECT_FALSE(bunker.blocks[0]->alive);
    EXPECT_FALSE(bunker.blocks[4]->alive);

    // A sweep segment over the bunker takes one block and vanishes.
    alien->beams.back()->x = 46.0f;
    alien->beams.back()->y = 200.0f;
    ASSERT_TRUE(alien->hitBunker(bunker, hitX, hitY));
    EXPECT_FLOAT_EQ(hitX, 46.0f);
    EXPECT_FLOAT_EQ(hitY, 200.0f);
    EXPECT_EQ(alien->beams.size(), 1u);
    EXPECT_EQ(hit1->plays, 3);

    hitX = -1.0f;
    // What is left is a bomb elsewhere and the tall beam. The call returns false and does not
    // write the position.
    EXPECT_FALSE(alien->hitBunker(bunker, hitX, hitY));
    EXPECT_FLOAT_EQ(hitX, -1.0f);
}

// Clock, shield and bombs move on every update whatever the pattern.
TEST_F(AlienTest, UpdateRunsTheClocksPlacesTheShieldAndMovesTheBombs)
{
    alien->pattern = kNoPattern;
    alien->shieldTimer = 10;
    alien->x = 70.0f;
    alien->y = 44.0f;
    Projectile* spent = new Projectile(10.0f, 10.0f, 0.0f, 4.0f, 1000);
    // The lives are set by hand after construction to place them around one update of 16 ms: 5
    // falls below 0, 16 reaches exactly 0.
    spent->life = 5;
    Projectile* lastFrame = new Projectile(20.0f, 10.0f, 0.0f, 4.0f, 1000);
    lastFrame->life = 16;
    Projectile* flying = new Projectile(30.0f, 10.0f, 0.0f, 2.0f, 1500);
    alien->bombs = {spent, lastFrame, flying};
    // The life is read back from the bomb rather than taken to be the 1500 passed in.
    const int32_t flyingLife = flying->life;

    alien->update(16);

    EXPECT_EQ(alien->patternClock, 16);
    // The timer is not clamped: 10 - 16 leaves -6.
    EXPECT_EQ(alien->shieldTimer, -6);
    EXPECT_FLOAT_EQ(alien->shield->x, 70.0f);
    EXPECT_FLOAT_EQ(alien->shield->y, 44.0f);
    // A bomb is removed once its life is below 0, so the one that ends at exactly 0 gets one more
    // frame and is gone after the next update.
    EXPECT_EQ(alien->bombs, (std::list<Projectile*>{lastFrame, flying}));
    EXPECT_EQ(lastFrame->life, 0);
    // A bomb moves by its speed times the elapsed time over ten: 4 x 1.6 = 6.4 here, and 2 x 1.6 =
    // 3.2 for the slower one.
    EXPECT_FLOAT_EQ(lastFrame->y, 16.4f);
    EXPECT_EQ(flying->life, flyingLife - 16);
    EXPECT_FLOAT_EQ(flying->y, 13.2f);

    alien->update(16);
    EXPECT_EQ(alien->patternClock, 32);
    EXPECT_EQ(alien->shieldTimer, -6) << "a spent shield is not counted further";
    EXPECT_EQ(alien->bombs, std::list<Projectile*>{flying});
}

TEST_F(AlienTest, SubmitQueuesLaunchedThingsUnderTheAlienAndTheShieldOnTop)
{
    Satellite* satellite1 = new Satellite(10.0f, 10.0f, 8.0f, 8.0f, 4, 8, 0, 1);
    Satellite* satellite2 = new Satellite(20.0f, 10.0f, 8.0f, 8.0f, 4, 8, 1, 1);
    Projectile* bomb = new Projectile(30.0f, 10.0f, 0.0f, 2.0f, 1500);
    Sprite* beam = new Sprite(40.0f, 10.0f, 32.0f, 240.0f);
    // The lists are filled in an order other than the expected one, so the result comes from
    // submit and not from the order of these lines.
    alien->beams.push_back(beam);
    alien->bombs.push_back(bomb);
    alien->satellites = {satellite1, satellite2};

    // 1 is the smallest value that still counts as a raised shield.
    alien->shieldTimer = 1;
    // What is submitted later is drawn over what came before, so the alien covers everything it
    // launched and the shield covers the alien.
    EXPECT_EQ(submitted(*alien),
              (std::vector<Quad*>{satellite1, satellite2, bomb, beam, alien, alien->shield}));

    alien->shieldTimer = 0;
    EXPECT_EQ(submitted(*alien), (std::vector<Quad*>{satellite1, satellite2, bomb, beam, alien}));
}

} // namespace

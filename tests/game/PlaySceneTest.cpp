// The play scene: firing, the cannon, scores, health bar, end phases and the handover.
#include "SceneHarness.h"

#include "game/Alien.h"
#include "game/Bunker.h"
#include "game/GameOverScene.h"
#include "game/PlayScene.h"
#include "game/Projectile.h"
#include "game/Satellite.h"
#include "game/Shatter.h"
#include "gfx/Quad.h"
#include "gfx/TextLabel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

// Seeds std::rand() before each scene is built, so that the random draws of a run repeat.
const unsigned kSeed = 4242;

// Drives one PlayScene by calling its update directly; the scene is never pushed on the stack, so
// whatever it asks of the stack stays in the pending lists for a test to look at. Table tests call
// TearDown and SetUp by hand to give each row a new scene. After that, pointers taken from the old
// scene, and the sound counters read through old copies, must not be used.
class PlaySceneTest : public ::testing::Test {
public:
    void SetUp() override
    {
        useSilentAudio();
        keyboard.releaseAll();
        std::srand(kSeed);
        scene = new PlayScene(stack);
        // The counters replace the scene's own sounds right after it is built, so plays counts
        // from zero in each new scene and a test can compare it with an absolute number.
        shootSound = swapInCounter(scene->shootSound);
        hitSound = swapInCounter(scene->hitSound);
        ouchSound = swapInCounter(scene->ouchSound);
        dieSound = swapInCounter(scene->dieSound);
    }
    void TearDown() override
    {
        // The stack never took over this scene, so the fixture frees it, together with any scene
        // handed over but still pending. The list is then cleared and the pops zeroed, or the next
        // table row would start with the last row's requests.
        delete scene;
        for (Scene* pending : stack.pendingPushes) {
            delete pending;
        }
        stack.pendingPushes.clear();
        stack.pendingPops = 0;
    }

    void frame(Uint32 elapsedMs = 16) { scene->update(keyboard.input, elapsedMs); }

    // One frame so that the first health-bar chip is out of the way, then no explosions.
    void settle()
    {
        // This frame is real play: it leaves the scene's timer at 16 ms and the bar at 298 wide,
        // and tests that settle first count from there.
        frame();
        for (Shatter* explosion : scene->explosions) {
            delete explosion;
        }
        // The list holds plain pointers, so deleting the explosions is not enough: the next frame
        // would step through freed ones.
        scene->explosions.clear();
    }

    // Sets up the cause of an end phase and lets one ordinary 16 ms frame find it, so the change
    // goes through the scene's own test. One hit point counts as a defeat, and y 221 is just past
    // the landing limit of 220. Any phase but Defeated takes the landing branch.
    void enterPhase(PlayPhase phase)
    {
        scene->alien->x = 160;
        if (phase == Defeated) {
            scene->alien->hitPoints = 1;
        } else {
            scene->alien->y = 221;
        }
        frame();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(scene->phase, phase);
    }

    // Adds a shot that the scene then owns. With vy -4 it rises 4 * 0.1 * 16 = 6.4 pixels in a 16
    // ms frame. The life is in milliseconds and is overwritten after construction, so a test
    // decides exactly when the shot runs out.
    Projectile* addShot(float x, float y, int life = 1000)
    {
        Projectile* shot = new Projectile(x, y, 0, -4, 600);
        shot->life = life;
        scene->shots.push_back(shot);
        return shot;
    }

    SceneStack stack;
    SyntheticInput keyboard;
    PlayScene* scene = nullptr;
    CountingSound* shootSound = nullptr;
    CountingSound* hitSound = nullptr;
    CountingSound* ouchSound = nullptr;
    CountingSound* dieSound = nullptr;
};

// Where an explosion started, worked back from its first piece after one update of elapsedMs.
struct Origin {
    float x;
    float y;
};
Origin originOf(const Shatter& explosion, Uint32 elapsedMs)
{
    const ShatterPiece* piece = explosion.pieces[0];
    const float e = float(elapsedMs);
    return {piece->x - piece->vx * 0.02f * e, piece->y - piece->vy * 0.02f * e};
}

// Checks that each piece is cut from the given cell of a 16 by 16 grid, by its left and top
// texture edges: column 3, row 2 gives 0.1875 and 0.125.
void expectCell(const Shatter& explosion, int column, int row)
{
    for (int i = 0; i < explosion.count; ++i) {
        EXPECT_FLOAT_EQ(explosion.pieces[i]->texLeft, float(column) / 16.0f);
        EXPECT_FLOAT_EQ(explosion.pieces[i]->texTop, float(row) / 16.0f);
    }
}

// Looks at the scene as constructed, before any update. The bar is still 300 wide here, from x 10
// to x 310; the first update changes that.
TEST_F(PlaySceneTest, BuildsTheFieldWithNothingInFlight)
{
    EXPECT_FLOAT_EQ(scene->cannon->x, 160.0f);
    EXPECT_FLOAT_EQ(scene->cannon->y, 236.0f);
    EXPECT_FLOAT_EQ(scene->cannon->width, 16.0f);
    EXPECT_FLOAT_EQ(scene->cannon->height, 8.0f);
    EXPECT_FLOAT_EQ(scene->cannon->texRight, 0.5f);
    EXPECT_FLOAT_EQ(scene->cannon->texBottom, 0.125f);
    EXPECT_FLOAT_EQ(scene->healthBar->width, 300.0f);
    EXPECT_FLOAT_EQ(scene->healthBar->x, 160.0f);
    // The bar is cut from column 2, row 2, the same cell that its chips are checked for.
    EXPECT_FLOAT_EQ(scene->healthBar->texLeft, 2.0f / 16.0f);
    EXPECT_FLOAT_EQ(scene->healthBar->texTop, 2.0f / 16.0f);
    EXPECT_FLOAT_EQ(scene->alien->texTop, 0.25f);
    EXPECT_FLOAT_EQ(scene->alien->texLeft, 0.0f);
    const float bunkerX[] = {32, 104, 176, 248};
    for (int i = 0; i < PlayScene::kBunkerCount; ++i) {
        // Block 6 sits at the bunker's own x, three block rows down.
        EXPECT_FLOAT_EQ(scene->bunkers[i]->blocks[6]->x, bunkerX[i]);
        EXPECT_FLOAT_EQ(scene->bunkers[i]->blocks[6]->y, 206.0f);
    }
    EXPECT_EQ(labelText(*scene->scoreLabel), "Score: 0");
    EXPECT_FLOAT_EQ(scene->scoreLabel->glyphs[0]->x, 24.4f);
    EXPECT_EQ(scene->phase, Playing);
    EXPECT_EQ(scene->score, 0);
    EXPECT_TRUE(scene->shots.empty());
    EXPECT_TRUE(scene->explosions.empty());
}

TEST_F(PlaySceneTest, FirstUpdateShrinksTheBarAndChipsItsRightEnd)
{
    frame();
    // The bar is two pixels wide per hit point and the alien starts with 149, so the first update
    // takes it from 300 to 298. The left edge stays at 10, which moves the centre to 10 + 149 =
    // 159 and the right end, where the chip starts, to 308.
    EXPECT_FLOAT_EQ(scene->healthBar->width, 298.0f);
    EXPECT_FLOAT_EQ(scene->healthBar->x, 159.0f);
    ASSERT_EQ(scene->explosions.size(), 1u);
    const Shatter& chip = *scene->explosions.front();
    ASSERT_EQ(chip.count, 5);
    for (int i = 0; i < chip.count; ++i) {
        // Started after this frame's explosion step, so not moved yet.
        EXPECT_FLOAT_EQ(chip.pieces[i]->x, 308.0f);
        EXPECT_FLOAT_EQ(chip.pieces[i]->y, 8.0f);
    }
    expectCell(chip, 2, 2);

    frame();
    EXPECT_EQ(scene->explosions.size(), 1u) << "an unchanged bar makes no chip";
}

// Width is twice the hit points and the centre is 10 plus the hit points: 37 gives 74 and 47, and
// 47 - 37 leaves the left edge at 10.
TEST_F(PlaySceneTest, HealthBarFollowsHitPointsFromItsLeftEdge)
{
    struct Case {
        int hitPoints;
        float width;
        float x;
    };
    // The first row repeats the value that settle left, so it shows that an unchanged bar makes no
    // chip. The last row stops at 2, the lowest value that does not end the game.
    const Case cases[] = {{149, 298, 159}, {100, 200, 110}, {37, 74, 47}, {2, 4, 12}};
    settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hitPoints);
        scene->alien->hitPoints = c.hitPoints;
        const size_t before = scene->explosions.size();
        frame();
        EXPECT_FLOAT_EQ(scene->healthBar->width, c.width);
        EXPECT_FLOAT_EQ(scene->healthBar->x, c.x);
        EXPECT_FLOAT_EQ(scene->healthBar->x - scene->healthBar->width / 2, 10.0f);
        if (c.hitPoints != 149) {
            ASSERT_EQ(scene->explosions.size(), before + 1);
            // The chip starts at the new right end, not the old one: going from 100 to 37 hit
            // points it starts at 84, not at 210.
            EXPECT_FLOAT_EQ(scene->explosions.back()->pieces[0]->x, 10.0f + c.width);
        } else {
            EXPECT_EQ(scene->explosions.size(), before);
        }
    }
}

TEST_F(PlaySceneTest, EachPressOfSpaceFiresOneShotFromTheCannon)
{
    // Space and Right go down in the same frame to show the order of the steps: the shot has to
    // leave from 160 although the cannon ends the frame at 163.2.
    keyboard.press(SDLK_SPACE);
    keyboard.press(SDLK_RIGHT);
    frame();
    ASSERT_EQ(scene->shots.size(), 1u);
    const Projectile* shot = scene->shots.front();
    // Fired from where the cannon stood before this frame's move; first moved next frame.
    EXPECT_FLOAT_EQ(shot->x, 160.0f);
    EXPECT_FLOAT_EQ(shot->y, 234.0f);
    EXPECT_FLOAT_EQ(shot->vy, -4.0f);
    EXPECT_GE(shot->life, 600);
    EXPECT_LE(shot->life, 1199);
    EXPECT_FLOAT_EQ(scene->cannon->x, 163.2f);
    // The scene clears the key in the input it is given, which is what makes one press fire once.
    // Each shot also costs a point.
    EXPECT_FALSE(keyboard.held(SDLK_SPACE));
    EXPECT_EQ(scene->score, -1);
    EXPECT_EQ(shootSound->plays, 1);

    // A held key was consumed: nothing more until the next press.
    keyboard.release(SDLK_RIGHT);
    frame();
    EXPECT_EQ(scene->shots.size(), 1u);
    EXPECT_FLOAT_EQ(shot->y, 234.0f - 6.4f);

    // No cooldown and no cap.
    for (int i = 0; i < 20; ++i) {
        // Pressing again sets the key that the last frame consumed; without it the loop would fire
        // only once.
        keyboard.press(SDLK_SPACE);
        frame();
    }
    // All 21 shots are still there because the oldest has flown 21 frames, 336 ms, and the
    // shortest life is 600 ms. A score of exactly -21 also shows that none of them hit anything.
    EXPECT_EQ(scene->shots.size(), 21u);
    EXPECT_EQ(scene->score, -21);
    EXPECT_EQ(shootSound->plays, 21);
}

TEST_F(PlaySceneTest, CannonSpeedsFollowTheKeysWithoutLimits)
{
    struct Case {
        const char* name;
        std::vector<SDLKey> keys;
        Uint32 elapsedMs;
        float dx;
    };
    // The cannon moves 0.2 pixels per millisecond, or 1/11 with left Shift held: 16 ms give 3.2 or
    // about 1.45, and 33 ms with Shift give 3.
    const Case cases[] = {
        {"right", {SDLK_RIGHT}, 16, 3.2f},
        {"left", {SDLK_LEFT}, 16, -3.2f},
        {"right wins over left", {SDLK_LEFT, SDLK_RIGHT}, 16, 3.2f},
        {"left shift slows", {SDLK_RIGHT, SDLK_LSHIFT}, 16, 16.0f / 11.0f},
        {"left shift slows left", {SDLK_LEFT, SDLK_LSHIFT}, 33, -3.0f},
        {"right shift does nothing", {SDLK_RIGHT, SDLK_RSHIFT}, 16, 3.2f},
        {"shift alone stands", {SDLK_LSHIFT}, 16, 0.0f},
        {"off the left edge", {SDLK_LEFT}, 2000, -400.0f},
        {"off the right edge", {SDLK_RIGHT}, 2000, 400.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keys stay down until released, so those of the last row would otherwise still steer.
        keyboard.releaseAll();
        for (SDLKey key : c.keys) {
            keyboard.press(key);
        }
        // The scene is kept from row to row and the cannon goes on from wherever it stands, so
        // only the difference is tested.
        const float before = scene->cannon->x;
        frame(c.elapsedMs);
        EXPECT_NEAR(scene->cannon->x - before, c.dx, 1e-3f);
        EXPECT_FLOAT_EQ(scene->cannon->y, 236.0f);
    }
}

TEST_F(PlaySceneTest, ShotsScoreByWhatTheyHit)
{
    // The arrange functions are plain function pointers, so their lambdas cannot capture anything;
    // they get the fixture and the scene as arguments. Column, row and atAlien are not looked at
    // when explodes is false.
    struct Case {
        const char* name;
        // Puts the target in place and returns the shot.
        Projectile* (*arrange)(PlaySceneTest&, PlayScene&);
        int scoreChange;
        bool explodes;
        int column;
        int row;
        // The explosion starts at the alien's centre, or else at the shot's.
        bool atAlien;
        int hitSounds;
        size_t shotsLeft;
        // A hit that costs the alien a hit point also chips the health bar.
        bool barChip;
    };
    // A shot placed 8 below the alien rises 6.4 and is tested 1.6 below its centre. The rows with
    // a life of 5 fix the order within a shot's step: the alien is tested before a spent shot is
    // dropped, the bunkers are not reached by it. At the end of its life a shot with 16 ms left
    // has 0 after the frame and stays, while one with 15 falls below zero and goes.
    const Case cases[] = {
        {"alien in the slow march",
         [](PlaySceneTest& t, PlayScene& s) { return t.addShot(s.alien->x, s.alien->y + 8); }, +10,
         true, 3, 2, true, 0, 0, true},
        {"alien in another pattern",
         [](PlaySceneTest& t, PlayScene& s) {
             s.alien->pattern = 1;
             return t.addShot(s.alien->x, s.alien->y + 8);
         },
         +10, true, 2, 2, true, 0, 0, true},
        {"shielded alien",
         [](PlaySceneTest& t, PlayScene& s) {
             // The shield has to outlast the frame. A shielded hit costs a point and no hit point,
             // so the bar makes no chip.
             s.alien->shieldTimer = 1000;
             return t.addShot(s.alien->x, s.alien->y + 8);
         },
         -1, true, 2, 3, true, 0, 0, false},
        {"satellite",
         [](PlaySceneTest& t, PlayScene& s) {
             // Hitting a satellite scores like hitting the alien and the explosion also starts at
             // the alien's centre, not at the satellite, but the alien loses no hit point.
             s.alien->satellites.push_back(new Satellite(200, 100, 8, 8, 4, 8, 0, 1));
             return t.addShot(200, 108);
         },
         +10, true, 2, 2, true, 0, 0, false},
        {"spent shot still hits the alien",
         [](PlaySceneTest& t, PlayScene& s) { return t.addShot(s.alien->x, s.alien->y + 8, 5); },
         +10, true, 3, 2, true, 0, 0, true},
        {"bunker block", [](PlaySceneTest& t, PlayScene&) { return t.addShot(60, 230); }, +5, true,
         3, 3, false, 1, 0, false},
        {"spent shot passes the bunker",
         [](PlaySceneTest& t, PlayScene&) { return t.addShot(60, 230, 5); }, 0, false, 0, 0, false,
         0, 0, false},
        {"life used up exactly keeps flying",
         [](PlaySceneTest& t, PlayScene&) { return t.addShot(300, 150, 16); }, 0, false, 0, 0,
         false, 0, 1, false},
        {"life overrun is removed",
         [](PlaySceneTest& t, PlayScene&) { return t.addShot(300, 150, 15); }, 0, false, 0, 0,
         false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        settle();
        Projectile* shot = c.arrange(*this, *scene);
        // Read before the frame, since a shot that hits is gone afterwards. The 6.4 is this
        // frame's rise: shots move first and are tested where they arrive, so the one from 230
        // hits its block at 223.6.
        const float shotX = shot->x;
        const float shotY = shot->y - 6.4f;
        const int blocksBefore = [&] {
            int alive = 0;
            for (BunkerBlock* block : scene->bunkers[0]->blocks) {
                alive += block->alive ? 1 : 0;
            }
            return alive;
        }();
        frame();
        EXPECT_EQ(scene->score, c.scoreChange);
        EXPECT_EQ(scene->shots.size(), c.shotsLeft);
        EXPECT_EQ(hitSound->plays, c.hitSounds);
        int blocksAfter = 0;
        for (BunkerBlock* block : scene->bunkers[0]->blocks) {
            blocksAfter += block->alive ? 1 : 0;
        }
        // A score of 5 marks the bunker row in the table: exactly one block goes there, and none
        // in the other rows.
        EXPECT_EQ(blocksBefore - blocksAfter, c.scoreChange == 5 ? 1 : 0);
        if (!c.explodes) {
            EXPECT_TRUE(scene->explosions.empty());
            continue;
        }
        // The hit's explosion is at the front of the list because the shots are handled before the
        // bar, whose chip is then appended behind it.
        ASSERT_EQ(scene->explosions.size(), c.barChip ? 2u : 1u);
        const Shatter& explosion = *scene->explosions.front();
        EXPECT_EQ(explosion.count, 10);
        expectCell(explosion, c.column, c.row);
        // Started in the shot step, so moved once by the explosion step of the same frame.
        const Origin origin = originOf(explosion, 16);
        EXPECT_NEAR(origin.x, c.atAlien ? scene->alien->x : shotX, 1e-3f);
        EXPECT_NEAR(origin.y, c.atAlien ? scene->alien->y : shotY, 1e-3f);
    }
}

// Each explosion the scene starts, compared piece by piece with one built from the same rand()
// stream: the random direction (if any) is drawn first, then the effect draws its own values.
TEST_F(PlaySceneTest, ExplosionsFollowTheirTableOfParameters)
{
    struct Case {
        const char* name;
        // Puts the cause in place and returns where the explosion must start.
        Origin (*arrange)(PlaySceneTest&, PlayScene&);
        float speed;
        float direction;
        int directionRange;
        float spread;
        int lifeMs;
        int pieces;
        // Started before the scene's explosion step, so advanced once in its first frame.
        bool advanced;
    };
    const Case cases[] = {
        {"alien hit",
         [](PlaySceneTest& t, PlayScene& s) {
             // This row starts two explosions, the hit and then a bar chip. The hit draws its
             // random values first, so the chip does not disturb the comparison.
             t.addShot(s.alien->x, s.alien->y + 8);
             return Origin{s.alien->x, s.alien->y};
         },
         7, 90, 180, 50, 3000, 10, true},
        {"block shot",
         [](PlaySceneTest& t, PlayScene&) {
             const Projectile* shot = t.addShot(60, 230);
             return Origin{shot->x, shot->y + shot->vy * 0.1f * 16.0f};
         },
         5, 0, 0, 360, 1000, 10, true},
        {"block bombed",
         [](PlaySceneTest&, PlayScene& s) {
             // With vy 2 the bomb falls 3.2 in the frame, so it bursts at y 201.2, where it hit,
             // not where it was placed.
             Projectile* bomb = new Projectile(110, 198, 0, 2, 1500);
             s.alien->bombs.push_back(bomb);
             return Origin{bomb->x, bomb->y + bomb->vy * 0.1f * 16.0f};
         },
         5, 0, 0, 360, 1000, 10, false},
        {"cannon hit by a bomb",
         [](PlaySceneTest&, PlayScene& s) {
             s.alien->bombs.push_back(new Projectile(160, 230, 0, 2, 1500));
             return Origin{s.cannon->x, s.cannon->y};
         },
         10, 0, 0, 360, 1000, 20, false},
        {"cannon hit by a sweep segment",
         [](PlaySceneTest&, PlayScene& s) {
             // The segment is centred at 150 and covers x 134 to 166, enough to overlap the
             // cannon's 152 to 168. Being off centre, it shows that the explosion starts at the
             // cannon.
             s.alien->beams.push_back(new Sprite(150, 236, 32, 8, "sprites.png", 2, 16));
             return Origin{s.cannon->x, s.cannon->y};
         },
         10, 0, 0, 360, 1000, 20, false},
        {"bar chip",
         [](PlaySceneTest&, PlayScene& s) {
             // 100 hit points make the bar 200 wide, so its right end is at 210.
             s.alien->hitPoints = 100;
             return Origin{210, 8};
         },
         4, 10, 0, 50, 3000, 5, false},
        {"end burst",
         [](PlaySceneTest& t, PlayScene& s) {
             t.enterPhase(Defeated);
             // 12 more frames bring the timer to 192; the next one passes 200.
             for (int i = 0; i < 12; ++i) {
                 t.frame();
             }
             return Origin{s.alien->x, s.alien->y};
         },
         7, 90, 180, 50, 3000, 10, true},
    };
    const unsigned frameSeed = 99;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        settle();
        const Origin origin = c.arrange(*this, *scene);
        const size_t before = scene->explosions.size();
        // Seeded only after arrange, which may run whole frames of its own. The comparison relies
        // on nothing else in the tested frame drawing from rand() before the explosion does; a new
        // random draw placed earlier in the update would break it.
        std::srand(frameSeed);
        frame();
        ASSERT_GT(scene->explosions.size(), before);
        // New explosions are appended, so the old count is the index of the first new one, as long
        // as no older explosion is removed in this frame.
        const Shatter& actual = **std::next(scene->explosions.begin(), long(before));

        std::srand(frameSeed);
        // With a range of 0 rand() is not called at all. A wasted draw here would shift each value
        // that the expected explosion takes from the stream.
        const float direction =
            c.direction + (c.directionRange > 0 ? float(std::rand() % c.directionRange) : 0.0f);
        Shatter expected(origin.x, origin.y, c.speed, direction, c.spread, c.lifeMs, c.pieces);
        if (c.advanced) {
            // An explosion started before the scene's explosion step has already moved for 16 ms
            // when the frame ends, so the expected one has to move as well.
            expected.update(16);
        }
        ASSERT_EQ(actual.count, expected.count);
        for (int i = 0; i < actual.count; ++i) {
            SCOPED_TRACE(testing::Message() << "piece " << i);
            EXPECT_FLOAT_EQ(actual.pieces[i]->x, expected.pieces[i]->x);
            EXPECT_FLOAT_EQ(actual.pieces[i]->y, expected.pieces[i]->y);
            EXPECT_FLOAT_EQ(actual.pieces[i]->vx, expected.pieces[i]->vx);
            EXPECT_FLOAT_EQ(actual.pieces[i]->vy, expected.pieces[i]->vy);
            EXPECT_FLOAT_EQ(actual.pieces[i]->timer, expected.pieces[i]->timer);
        }
    }
}

TEST_F(PlaySceneTest, BombsAndSweepSegmentsOnTheCannonCostTheirDamage)
{
    struct Case {
        const char* name;
        void (*arrange)(Alien&);
        int scoreChange;
    };
    // The bomb falls from 230 to 233.2, into the cannon's box from y 232 to 240. The tall beam
    // covers y 80 to 320 right over the cannon and still does nothing, so overlap alone is not
    // what makes a beam hurt.
    const Case cases[] = {
        {"bomb", [](Alien& a) { a.bombs.push_back(new Projectile(160, 230, 0, 2, 1500)); }, -50},
        {"sweep segment",
         [](Alien& a) { a.beams.push_back(new Sprite(150, 236, 32, 8, "sprites.png", 2, 16)); },
         -200},
        {"tall beam passes",
         [](Alien& a) { a.beams.push_back(new Sprite(160, 200, 32, 240, "sprites.png", 2, 16)); },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        settle();
        c.arrange(*scene->alien);
        frame();
        EXPECT_EQ(scene->score, c.scoreChange);
        if (c.scoreChange == 0) {
            EXPECT_EQ(ouchSound->plays, 0);
            EXPECT_TRUE(scene->explosions.empty());
            continue;
        }
        EXPECT_EQ(ouchSound->plays, 1);
        ASSERT_EQ(scene->explosions.size(), 1u);
        // The large cannon explosion for every hit, started after the explosion step: not
        // moved yet.
        const Shatter& explosion = *scene->explosions.front();
        EXPECT_EQ(explosion.count, 20);
        expectCell(explosion, 2, 2);
        EXPECT_FLOAT_EQ(explosion.pieces[0]->x, 160.0f);
        EXPECT_FLOAT_EQ(explosion.pieces[0]->y, 236.0f);

        // A second frame is a new 16 ms slot for hits, so a projectile left in place would cost
        // its damage again.
        frame();
        EXPECT_EQ(scene->score, c.scoreChange) << "the projectile was used up";
    }
}

TEST_F(PlaySceneTest, BombedBunkersExplodeOncePerBunkerAtTheLastHit)
{
    settle();
    // Two bombs into bunker 1's top row, one into bunker 3.
    scene->alien->bombs.push_back(new Projectile(110, 198, 0, 2, 1500));
    // The second bomb on bunker 1 decides where that bunker's single explosion starts: 126, not
    // 110. The order in which the bombs are added therefore matters.
    scene->alien->bombs.push_back(new Projectile(126, 198, 0, 2, 1500));
    scene->alien->bombs.push_back(new Projectile(260, 198, 0, 2, 1500));
    frame();
    EXPECT_TRUE(scene->alien->bombs.empty());
    ASSERT_EQ(scene->explosions.size(), 2u);
    EXPECT_FLOAT_EQ(scene->explosions.front()->pieces[0]->x, 126.0f);
    EXPECT_FLOAT_EQ(scene->explosions.front()->pieces[0]->y, 201.2f);
    EXPECT_FLOAT_EQ(scene->explosions.back()->pieces[0]->x, 260.0f);
    expectCell(*scene->explosions.back(), 3, 3);
    // Bombs that destroy blocks leave the score alone; only the player's own shots earn points for
    // them.
    EXPECT_EQ(scene->score, 0);
}

// One bomb on bunker 1 and one on the cannon in every frame: the bunker loses a block and the
// cannon takes a hit whenever a bomb reaches them, but at most one burst of debris comes per
// bunker and one hit per 16 ms of play, as at most one came per frame of 16 ms.
TEST_F(PlaySceneTest, BunkerDebrisAndCannonHitsComeAtMostOncePer16MsOfPlay)
{
    struct Case {
        Uint32 elapsedMs;
        int frames;
        int bursts;
        int hits;
    };
    // Play starts at 16 ms (the settling frame): the slots are 16 to 31 ms, 32 to 47, ...
    const Case cases[] = {
        {16, 12, 12, 12}, // 32 ... 208 ms: one slot each
        {4, 16, 5, 5},    // 20 ... 80 ms: slots 1 to 5
        {7, 12, 6, 6},    // 23 ... 100 ms: slots 1 to 6
        {33, 4, 4, 4},    // played in steps of 11 ms: one bomb each frame, one burst each
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsedMs);
        TearDown();
        SetUp();
        settle();
        Bunker& bunker = *scene->bunkers[1];
        int bursts = 0;
        int hits = 0;
        for (int n = 0; n < c.frames; ++n) {
            const BunkerBlock* target = nullptr;
            for (const BunkerBlock* block : bunker.blocks) {
                // Ends with the last living block of the list. A new target is needed each frame
                // because the bomb takes the block away.
                target = block->alive ? block : target;
            }
            ASSERT_NE(target, nullptr);
            // Both bombs have no speed, so they hit exactly where they are put, whatever the
            // length of the frame.
            scene->alien->bombs.push_back(new Projectile(target->x, target->y, 0, 0, 1500));
            scene->alien->bombs.push_back(new Projectile(scene->cannon->x, 236, 0, 0, 1500));
            const size_t explosionsBefore = scene->explosions.size();
            const int ouchesBefore = ouchSound->plays;
            frame(c.elapsedMs);
            hits += ouchSound->plays - ouchesBefore;
            // A cannon hit adds one explosion and one ouch, so taking the ouches off the new
            // explosions leaves the bunker's bursts. This counts right only while nothing else
            // starts or ends an explosion; the frames of each row add up to less than 200 ms and
            // the alien is not hit.
            bursts += int(scene->explosions.size() - explosionsBefore) -
                      (ouchSound->plays - ouchesBefore);
        }
        int blocksLeft = 0;
        for (const BunkerBlock* block : bunker.blocks) {
            blocksLeft += block->alive ? 1 : 0;
        }
        // A bunker has 38 blocks. A bomb that makes no burst still takes its block: 16 frames of 4
        // ms leave 22 blocks after only 5 bursts.
        EXPECT_EQ(blocksLeft, 38 - c.frames) << "every bomb on the bunker takes a block";
        EXPECT_EQ(bursts, c.bursts);
        EXPECT_EQ(hits, c.hits);
        EXPECT_EQ(scene->score, -50 * c.hits);
    }
}

TEST_F(PlaySceneTest, ScoreLabelRefreshesOnlyAfterMoreThan100Ms)
{
    struct Case {
        Uint32 elapsedMs;
        int refreshFrame;
    };
    // The timer must pass 100, not reach it: 16 ms frames get to 96 after six and 112 after seven,
    // and two frames of 50 ms are not yet enough.
    const Case cases[] = {{16, 7}, {50, 3}, {100, 2}, {101, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsedMs);
        TearDown();
        SetUp();
        // There is no settle here, as its frame would already put 16 ms on the timer. Firing makes
        // the score -1 in the first frame, so the label is out of date until its refresh.
        keyboard.press(SDLK_SPACE);
        for (int n = 1; n <= c.refreshFrame; ++n) {
            frame(c.elapsedMs);
            EXPECT_EQ(labelText(*scene->scoreLabel), n < c.refreshFrame ? "Score: 0" : "Score: -1")
                << "frame " << n;
        }
        // The refresh sets the timer to zero and drops the excess: the 12 ms above 100 in the
        // first row are not carried over.
        EXPECT_EQ(scene->timer, 0u);
    }
}

TEST_F(PlaySceneTest, EndConditionsAreTestedDefeatFirstThenLanding)
{
    struct Case {
        const char* name;
        int hitPoints;
        float y;
        PlayPhase phase;
        int dieSounds;
    };
    // Defeat means fewer than two hit points and landing means y above 220. When both hold, the
    // defeat sets its phase and plays the sound, then the landing does the same over it, hence two
    // sounds and Landed.
    const Case cases[] = {
        {"two hit points play on", 2, 32, Playing, 0},
        {"one hit point is a defeat", 1, 32, Defeated, 1},
        {"below zero is a defeat", -3, 32, Defeated, 1},
        {"y 220 plays on", 149, 220, Playing, 0},
        {"past y 220 has landed", 149, 220.5f, Landed, 1},
        {"both in one frame end landed", 1, 221, Landed, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        settle();
        scene->alien->x = 160;
        scene->alien->hitPoints = c.hitPoints;
        scene->alien->y = c.y;
        keyboard.press(SDLK_SPACE);
        frame();
        EXPECT_EQ(scene->phase, c.phase);
        EXPECT_EQ(dieSound->plays, c.dieSounds);
        if (c.phase != Playing) {
            // The end sequence times its bursts with this same timer, so it has to start from
            // zero.
            EXPECT_EQ(scene->timer, 0u);
        }
        // The end conditions come after firing, so this frame's press still fires.
        EXPECT_EQ(scene->shots.size(), 1u);
    }
}

TEST_F(PlaySceneTest, TwoHitsFromTwoHitPointsEmptyTheBarAndDefeatTheAlien)
{
    settle();
    scene->alien->hitPoints = 2;
    // Both shots reach the alien in one frame, taking it from 2 to 0 without a frame that ends at
    // 1. The defeat test must therefore accept values below 1, and it must come after all shots
    // are handled, or the second hit would not score.
    addShot(scene->alien->x, scene->alien->y + 8);
    addShot(scene->alien->x, scene->alien->y + 9);
    frame();
    EXPECT_EQ(scene->alien->hitPoints, 0);
    EXPECT_EQ(scene->score, 20);
    EXPECT_FLOAT_EQ(scene->healthBar->width, 0.0f);
    EXPECT_FLOAT_EQ(scene->healthBar->x, 10.0f);
    EXPECT_EQ(scene->phase, Defeated);
}

TEST_F(PlaySceneTest, EndSequenceIgnoresKeysAndHitsOnThePlayerSide)
{
    for (PlayPhase phase : {Defeated, Landed}) {
        SCOPED_TRACE(phase);
        TearDown();
        SetUp();
        settle();
        enterPhase(phase);
        // Kept as a pointer to show that the scene still holds the same label object after the
        // frames below.
        const TextLabel* label = scene->scoreLabel;
        const int score = scene->score;
        keyboard.press(SDLK_SPACE);
        keyboard.press(SDLK_LEFT);
        // In play these two bombs would hit the cannon and bunker 1.
        scene->alien->bombs.push_back(new Projectile(160, 230, 0, 2, 1500));
        scene->alien->bombs.push_back(new Projectile(110, 198, 0, 2, 1500));
        const int aliveBefore = scene->bunkers[1]->blocks[1]->alive;
        // Ten frames are 160 ms: long enough for a label refresh to have come due in play, and too
        // short for the first burst at more than 200 ms.
        for (int i = 0; i < 10; ++i) {
            frame();
        }
        EXPECT_TRUE(keyboard.held(SDLK_SPACE)) << "Space is not consumed";
        EXPECT_TRUE(scene->shots.empty());
        EXPECT_FLOAT_EQ(scene->cannon->x, 160.0f);
        EXPECT_EQ(ouchSound->plays, 0);
        EXPECT_EQ(scene->score, score);
        EXPECT_EQ(scene->bunkers[1]->blocks[1]->alive, aliveBefore);
        EXPECT_EQ(scene->scoreLabel, label);
    }
}

TEST_F(PlaySceneTest, ShotsInFlightStillScoreWhileTheLabelStaysFrozen)
{
    settle();
    scene->alien->x = 160;
    // High enough that the frame inside enterPhase does not yet bring it to the alien. Afterwards
    // the gap closes by 5.4 pixels a frame, as the shot rises 6.4 and the beaten alien climbs 1.
    addShot(160, 100);
    enterPhase(Defeated);
    const std::string frozen = labelText(*scene->scoreLabel);
    for (int i = 0; i < 20 && !scene->shots.empty(); ++i) {
        frame();
    }
    EXPECT_TRUE(scene->shots.empty());
    EXPECT_EQ(scene->score, 10);
    // A hit during the end sequence still takes the last hit point and scores, although the phase
    // is already decided.
    EXPECT_EQ(scene->alien->hitPoints, 0);
    EXPECT_EQ(labelText(*scene->scoreLabel), frozen);
}

TEST_F(PlaySceneTest, EndSequenceBurstsEveryMoreThan200MsWithTheHitSound)
{
    settle();
    enterPhase(Defeated);
    scene->alien->hitPoints = 1;
    std::vector<int> burstFrames;
    for (int n = 1; n <= 40; ++n) {
        const int plays = hitSound->plays;
        frame();
        // The hit sound marks a burst, as no shot is in flight that could play it on a bunker.
        if (hitSound->plays != plays) {
            burstFrames.push_back(n);
            EXPECT_GT(scene->explosions.size(), 0u);
            // Started before the explosion step, so moved once already.
            const Origin origin = originOf(*scene->explosions.back(), 16);
            EXPECT_NEAR(origin.x, scene->alien->x, 1e-3f);
            expectCell(*scene->explosions.back(), 2, 2);
            EXPECT_EQ(scene->explosions.back()->count, 10);
        }
    }
    // 13 frames of 16 ms bring the timer to 208, the first value above 200.
    EXPECT_EQ(burstFrames, (std::vector<int>{13, 26, 39}));
}

TEST_F(PlaySceneTest, AlienLeavesOnePixelPer16Ms)
{
    struct Case {
        PlayPhase phase;
        Uint32 elapsedMs;
        float dy;
    };
    // The distance is elapsedMs / 16 with the fraction kept: 50 ms give 3.125 and 7 ms give
    // 0.4375. A defeated alien goes up, a landed one goes down.
    const Case cases[] = {
        {Defeated, 16, -1}, {Defeated, 20, -1.25f}, {Defeated, 4, -0.25f}, {Defeated, 50, -3.125f},
        {Landed, 16, 1},    {Landed, 7, 0.4375f},   {Landed, 33, 2.0625f}, {Landed, 100, 6.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsedMs);
        TearDown();
        SetUp();
        settle();
        enterPhase(c.phase);
        const float before = scene->alien->y;
        frame(c.elapsedMs);
        EXPECT_NEAR(scene->alien->y - before, c.dy, 1e-4f);
    }
}

TEST_F(PlaySceneTest, HandsOverToGameOverOnceTheAlienIsOffScreen)
{
    struct Case {
        PlayPhase phase;
        float bannerHeight;
    };
    const Case cases[] = {{Defeated, 32}, {Landed, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        TearDown();
        SetUp();
        settle();
        scene->score = -37;
        enterPhase(c.phase);
        int frames = 0;
        // The stack is not updated, so the handover stays pending and ends the loop. The limit
        // stops a scene that never hands over. TearDown frees the new scene.
        while (stack.pendingPushes.empty() && frames < 1000) {
            frame();
            ++frames;
        }
        ASSERT_EQ(stack.pendingPushes.size(), 1u);
        const Alien& alien = *scene->alien;
        if (c.phase == Defeated) {
            EXPECT_LT(alien.y + alien.height / 2, 0.0f);
            // Each 16 ms frame moves the alien by one pixel, so undoing one pixel gives the frame
            // before, when its lower edge was not yet off the screen.
            EXPECT_GE(alien.y + 1 + alien.height / 2, 0.0f) << "left in the first frame it could";
        } else {
            EXPECT_GT(alien.y - alien.height / 2, 240.0f);
            EXPECT_LE(alien.y - 1 - alien.height / 2, 240.0f);
        }
        GameOverScene* next = dynamic_cast<GameOverScene*>(stack.pendingPushes.front());
        ASSERT_NE(next, nullptr);
        EXPECT_FLOAT_EQ(next->banner.height, c.bannerHeight);
        // The score is negative and nothing is fired, so the next scene must show exactly the -37
        // set above.
        EXPECT_EQ(labelText(next->scoreLabel), "Score: " + std::to_string(scene->score));
        EXPECT_EQ(scene->score, -37);
    }
}

TEST_F(PlaySceneTest, DrawsBackToFront)
{
    settle();
    // Shot and bomb are placed where they hit nothing in the coming frame, so both are still there
    // to be drawn.
    addShot(300, 150);
    scene->alien->bombs.push_back(new Projectile(300, 60, 0, 2, 1500));
    frame();
    // Added after the frame, so the explosion list holds just this one when the scene is drawn.
    scene->explosions.push_back(new Shatter(100, 100, 5, 0, 360, 1000, 3));
    const std::vector<Quad*> drawn = drawScene(*scene);

    std::vector<Quad*> expected;
    for (Bunker* bunker : scene->bunkers) {
        for (BunkerBlock* block : bunker->blocks) {
            expected.push_back(block);
        }
    }
    for (int i = 0; i < scene->scoreLabel->count; ++i) {
        expected.push_back(scene->scoreLabel->glyphs[i]);
    }
    expected.push_back(scene->healthBar);
    expected.push_back(scene->alien->bombs.front());
    expected.push_back(scene->alien);
    expected.push_back(scene->cannon);
    expected.push_back(scene->shots.front());
    const Shatter* last = scene->explosions.back();
    for (int i = 0; i < last->count; ++i) {
        expected.push_back(last->pieces[i]);
    }
    // Compares pointers in order, so a quad that is missing, extra or drawn at another depth fails
    // the test.
    EXPECT_EQ(drawn, expected);
}

} // namespace

// The same game at every display rate: each timed event and tally of a game played with the
// frames of a 30 to 240 Hz display against the same game played in 16 ms frames.
#include "SceneHarness.h"

#include "DisplayClock.h"
#include "game/Alien.h"
#include "game/Bunker.h"
#include "game/PlayScene.h"
#include "game/Projectile.h"
#include "game/Satellite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

const unsigned kSeed = 2718u;
const Uint32 kGiveUpMs = 20000;

enum : int32_t { kSmallOrbit = 3, kRainAndSweep = 5, kNoPattern = 99 };

// One game played frame by frame from a display clock.
class Game {
public:
    explicit Game(DisplayClock clock) : clock(clock), ms(0)
    {
        useSilentAudio();
        keyboard.releaseAll();
        resetPatternCounters();
        std::srand(kSeed);
        scene = new PlayScene(stack);
    }
    // The stack deletes the game-over scenes that the game asked for.
    ~Game() { delete scene; }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void frame()
    {
        const Uint32 elapsed = clock.next();
        scene->update(keyboard.input, elapsed);
        ms += elapsed;
    }
    // Plays until the condition holds after a frame; the game time then, or kGiveUpMs.
    Uint32 until(const std::function<bool()>& done)
    {
        const Uint32 start = ms;
        while (ms - start < kGiveUpMs) {
            frame();
            if (done()) {
                return ms;
            }
        }
        return kGiveUpMs;
    }
    void playFor(Uint32 gameMs)
    {
        const Uint32 start = ms;
        until([&] { return ms - start >= gameMs; });
    }
    void enterPattern(int32_t pattern, int32_t sequencePos)
    {
        scene->alien->pattern = pattern;
        scene->alien->sequencePos = sequencePos;
        scene->alien->patternClock = 0;
        scene->alien->shieldTimer = 1500;
    }
    void clearBunkers()
    {
        for (Bunker* bunker : scene->bunkers) {
            for (BunkerBlock* block : bunker->blocks) {
                block->alive = false;
            }
        }
    }
    int deadBlocks() const
    {
        int dead = 0;
        for (const Bunker* bunker : scene->bunkers) {
            for (const BunkerBlock* block : bunker->blocks) {
                dead += block->alive ? 0 : 1;
            }
        }
        return dead;
    }
    bool handedOver() const { return !stack.pendingPushes.empty(); }

    DisplayClock clock;
    SceneStack stack;
    SyntheticInput keyboard;
    PlayScene* scene;
    Uint32 ms;
};

// A figure of one game, which must not depend on the display's rate.
enum Figure {
    // Game time from the start of the game.
    kTime,
    // Game time from a change that each game sees at the end of a frame, as it sees the event.
    kTimeAfterChange,
    // A tally; stepWorth is what one 16 ms step can add to it at most.
    kTally,
};
struct Measure {
    const char* name;
    Figure figure;
    double stepWorth;
    std::function<double(Game&)> run;
};

double timeUntil(Game& game, const std::function<bool()>& done)
{
    return double(game.until(done));
}

// The game time from the frame that first meets `from` to the frame that first meets `to`.
double timeBetween(Game& game, const std::function<bool()>& from, const std::function<bool()>& to)
{
    const Uint32 start = game.until(from);
    return double(game.until(to) - start);
}

// Under the rain of pattern 5 with no bunker left, the cannon stands in the middle of the
// column that the rain picked, from the frame in which the rain appears.
void standUnderTheRain(Game& game)
{
    game.enterPattern(kRainAndSweep, 6);
    game.clearBunkers();
    game.until([&] { return !game.scene->alien->bombs.empty(); });
    game.scene->cannon->x = game.scene->alien->bombs.front()->x + 15.0f;
}

const Measure kMeasures[] = {
    {"the orbit's glide reaches the ring's centre", kTime, 0,
     [](Game& game) {
         game.enterPattern(kSmallOrbit, 4);
         const Alien& alien = *game.scene->alien;
         return timeUntil(game, [&] {
             return std::fabs(alien.x - 160.0f) < 0.01f && std::fabs(alien.y - 100.0f) < 0.01f;
         });
     }},
    {"the orbit's ring is launched", kTime, 0,
     [](Game& game) {
         game.enterPattern(kSmallOrbit, 4);
         return timeUntil(game, [&] { return !game.scene->alien->satellites.empty(); });
     }},
    {"the orbit glides back out once its ring is shot", kTimeAfterChange, 0,
     [](Game& game) {
         game.enterPattern(kSmallOrbit, 4);
         Alien& alien = *game.scene->alien;
         return timeBetween(
             game,
             [&] {
                 if (alien.satellites.empty()) {
                     return false;
                 }
                 int kind = 0;
                 while (!alien.satellites.empty()) {
                     const Sprite* target = alien.satellites.front();
                     alien.hitByShot(Sprite(target->x, target->y, 1.0f, 6.0f), kind);
                 }
                 return true;
             },
             [&] { return alien.pattern != kSmallOrbit; });
     }},
    {"the rain's beams reach the top of the screen", kTime, 0,
     [](Game& game) {
         game.enterPattern(kRainAndSweep, 6);
         const Alien& alien = *game.scene->alien;
         return timeUntil(game, [&] {
             return !alien.beams.empty() && alien.beams.front()->height == 240.0f &&
                    alien.beams.front()->y >= 0.0f;
         });
     }},
    {"the sweep line reaches y 200", kTime, 0,
     [](Game& game) {
         game.enterPattern(kRainAndSweep, 6);
         const Alien& alien = *game.scene->alien;
         return timeUntil(game, [&] {
             return std::any_of(alien.beams.begin(), alien.beams.end(), [](const Sprite* beam) {
                 return beam->height == 8.0f && beam->y >= 200.0f;
             });
         });
     }},
    {"pattern 5 ends", kTime, 0,
     [](Game& game) {
         game.enterPattern(kRainAndSweep, 6);
         return timeUntil(game, [&] { return game.scene->alien->pattern != kRainAndSweep; });
     }},
    {"a landed alien sinks out of the screen", kTimeAfterChange, 0,
     [](Game& game) {
         game.scene->alien->y = 221.0f;
         return timeBetween(
             game, [&] { return game.scene->phase == Landed; }, [&] { return game.handedOver(); });
     }},
    {"a defeated alien rises out of the screen", kTimeAfterChange, 0,
     [](Game& game) {
         game.scene->alien->hitPoints = 1;
         return timeBetween(
             game, [&] { return game.scene->phase == Defeated; },
             [&] { return game.handedOver(); });
     }},
    {"points lost by a cannon in the open under pattern 5, over 3 s", kTally, 50,
     [](Game& game) {
         standUnderTheRain(game);
         game.until([&] { return game.ms >= 3000; });
         return double(-game.scene->score);
     }},
    {"bunker blocks worn away by pattern 5", kTally, 0,
     [](Game& game) {
         game.enterPattern(kRainAndSweep, 6);
         game.scene->cannon->x = -1000.0f;
         game.until([&] { return game.scene->alien->pattern != kRainAndSweep; });
         return double(game.deadBlocks());
     }},
    {"bombs dropped by the small orbit's satellites in 5 s", kTally, 0,
     [](Game& game) {
         game.enterPattern(kSmallOrbit, 4);
         game.clearBunkers();
         game.scene->cannon->x = -1000.0f;
         CountingSound* drops = swapInCounter(game.scene->alien->shoot2Sound);
         game.until([&] { return game.ms >= 5000; });
         return double(drops->plays);
     }},
    {"shots that hit a still alien, one fired under it at each of 8 heights", kTally, 0,
     [](Game& game) {
         Alien& alien = *game.scene->alien;
         alien.pattern = kNoPattern;
         alien.x = 100.0f;
         game.scene->cannon->x = 100.0f;
         // Eight hits leave 141 hit points: no tenth hit moves the alien on.
         for (int height = 0; height < 8; ++height) {
             alien.y = 60.0f + float(height);
             game.keyboard.press(SDLK_SPACE);
             game.playFor(250);
         }
         game.until([&] { return game.scene->shots.empty(); });
         return double(149 - alien.hitPoints);
     }},
    {"bombs stopped by a lone bunker block, one dropped from each of 14 heights", kTally, 0,
     [](Game& game) {
         game.scene->alien->pattern = kNoPattern;
         game.scene->cannon->x = -1000.0f;
         game.clearBunkers();
         BunkerBlock& block = *game.scene->bunkers[1]->blocks[2];
         int stopped = 0;
         for (int height = 0; height < 14; ++height) {
             block.alive = true;
             game.scene->alien->bombs.push_back(
                 new Projectile(block.x, block.y - 100.0f - float(height), 0.0f, 4.0f, 1000));
             game.playFor(400);
             stopped += block.alive ? 0 : 1;
         }
         return double(stopped);
     }},
};

struct Rate {
    const char* name;
    double hz;
};
const Rate kRates[] = {{"30Hz", 30}, {"60Hz", 60}, {"120Hz", 120}, {"144Hz", 144}, {"240Hz", 240}};

double play(const Measure& measure, DisplayClock clock)
{
    Game game(clock);
    return measure.run(game);
}

class MotionTimingTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(MotionTimingTest, MatchesTheGameOf16MsFrames)
{
    const Measure& measure = kMeasures[std::get<0>(GetParam())];
    const Rate& rate = kRates[std::get<1>(GetParam())];
    const double at16 = play(measure, DisplayClock(16.0));
    const double atRate = play(measure, DisplayClock::atHz(rate.hz));
    ASSERT_GT(at16, 0.0) << measure.name << " never happens in 16 ms frames";
    ASSERT_LT(at16, double(kGiveUpMs)) << measure.name << " never happens in 16 ms frames";
    // Each game sees an event at the end of one of its frames: the 16 ms game up to 16 ms after
    // it happened, the other up to one of its frames after; a time from a change seen that way
    // carries both. A tally may differ by what one step can bring: a bomb caught a step sooner
    // gives the cannon one more hit in a barrage.
    const double frameMs = std::ceil(1000.0 / rate.hz);
    const double slack = measure.figure == kTime              ? std::max(16.0, frameMs)
                         : measure.figure == kTimeAfterChange ? 16.0 + frameMs
                                                              : measure.stepWorth;
    const double allowed = std::max(0.04 * at16, slack);
    std::printf("%-64s %6s %7.0f   16 ms frames %7.0f\n", measure.name, rate.name, atRate, at16);
    EXPECT_NEAR(atRate, at16, allowed) << measure.name << " at " << rate.name;
}

INSTANTIATE_TEST_SUITE_P(
    EveryRate, MotionTimingTest,
    ::testing::Combine(::testing::Range(0, int(sizeof kMeasures / sizeof kMeasures[0])),
                       ::testing::Range(0, int(sizeof kRates / sizeof kRates[0]))),
    [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
        std::string name = kMeasures[std::get<0>(info.param)].name;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name + "_" + kRates[std::get<1>(info.param)].name;
    });

} // namespace

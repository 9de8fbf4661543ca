// The same game at every display rate: each timed event and tally of a game played with the
// frames of a 30 to 240 Hz display against the same game played in 16 ms frames; and what bombs
// and the sweep line meet with the bunkers and the cannon in play, also in frames of 50 and
// 250 ms.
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
#include <tuple>
#include <vector>

namespace {

const unsigned kSeed = 2718u;
const Uint32 kGiveUpMs = 20000;

enum : int32_t { kSmallOrbit = 3, kRainAndSweep = 5, kNoPattern = 99 };

// One game played frame by frame from a display clock.
class Game {
public:
    explicit Game(DisplayClock clock) : firstClock(clock), clock(clock), scene(nullptr), ms(0)
    {
        useSilentAudio();
        restart(kSeed);
    }
    // The stack deletes the game-over scenes that the game asked for.
    ~Game() { delete scene; }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // A new game, from the start of the display clock, with the random numbers of a seed.
    void restart(unsigned seed)
    {
        delete scene;
        keyboard.releaseAll();
        resetPatternCounters();
        std::srand(seed);
        clock = firstClock;
        ms = 0;
        scene = new PlayScene(stack);
    }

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
    // Leaves alive only the blocks of every bunker whose index the test accepts.
    void keepBlocks(const std::function<bool(int)>& kept)
    {
        for (Bunker* bunker : scene->bunkers) {
            for (int i = 0; i < Bunker::kBlockCount; ++i) {
                bunker->blocks[i]->alive = kept(i);
            }
        }
    }
    bool handedOver() const { return !stack.pendingPushes.empty(); }

    DisplayClock firstClock;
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

// The blocks of a bunker's lowest row, on its two legs.
bool lowestRow(int block)
{
    return block >= 34;
}
// The block at the bottom of a bunker's left leg.
const int kLeftLegBottom = 35;

// A bomb that falls 0.2 units a ms, as the march and the satellites drop them, onto the block at
// the bottom of a bunker's left leg and a cannon under it: one from each of 13 places, from left
// of the block to right of it, and 8 heights spread over the fall of a 50 ms frame, so that every
// game looks at some of them just before the block and just after it. The points lost. The block
// is put back before each bomb.
double droppedOnALeg(Game& game, float fromY)
{
    game.scene->alien->pattern = kNoPattern;
    const BunkerBlock& leg = *game.scene->bunkers[1]->blocks[kLeftLegBottom];
    game.scene->cannon->x = leg.x;
    for (int place = 0; place < 13; ++place) {
        for (int height = 0; height < 8; ++height) {
            game.keepBlocks([](int block) { return block == kLeftLegBottom; });
            game.scene->alien->bombs.push_back(new Projectile(
                leg.x - 8.0f + 1.25f * float(place), fromY + 1.25f * float(height), 0, 2, 1500));
            game.until([&] { return game.scene->alien->bombs.empty(); });
        }
    }
    return double(-game.scene->score);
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

// Bombs and the sweep line with the bunkers and the cannon both in play: each meets first what
// it meets first in 16 ms frames, also in frames of 50 and 250 ms.
const Measure kShelterMeasures[] = {
    {"points lost by a cannon under the bunker that pattern 5's rain falls on, in 5 games", kTally,
     0,
     [](Game& game) {
         double lost = 0;
         for (unsigned seed = 7; seed <= 11; ++seed) {
             game.restart(seed);
             game.enterPattern(kRainAndSweep, 6);
             game.until([&] { return !game.scene->alien->bombs.empty(); });
             // The rain's left column is 2 units left of its bunker.
             game.scene->cannon->x = game.scene->alien->bombs.front()->x + 16.0f;
             game.until([&] { return game.ms >= 1300; });
             lost -= game.scene->score;
         }
         return lost;
     }},
    {"sweep segments stopped by bunkers left with their lowest row, raised 0 to 10.5 units, "
     "the cannon under each in turn",
     kTally, 0,
     [](Game& game) {
         // Raised 1.5 units more in each game, so that the line meets the row at eight points of
         // its steps.
         double stopped = 0;
         for (int game8 = 0; game8 < 8; ++game8) {
             game.restart(kSeed);
             game.enterPattern(kRainAndSweep, 6);
             game.keepBlocks(lowestRow);
             for (Bunker* bunker : game.scene->bunkers) {
                 for (BunkerBlock* block : bunker->blocks) {
                     block->y -= 1.5f * float(game8);
                 }
             }
             const Bunker& over = *game.scene->bunkers[game8 % PlayScene::kBunkerCount];
             game.scene->cannon->x = over.blocks[0]->x + 10.0f;
             // The rain is taken away, to leave the sweep line alone.
             game.until([&] { return !game.scene->alien->bombs.empty(); });
             for (Projectile* bomb : game.scene->alien->bombs) {
                 delete bomb;
             }
             game.scene->alien->bombs.clear();
             const int deadBefore = game.deadBlocks();
             game.until([&] { return game.scene->alien->pattern != kRainAndSweep; });
             stopped += double(game.deadBlocks() - deadBefore);
         }
         return stopped;
     }},
    {"points lost by a cannon under a bunker's leg to bombs from the march's height", kTally, 0,
     [](Game& game) { return droppedOnALeg(game, 32.0f); }},
    {"points lost by a cannon under a bunker's leg to bombs from the ring's lowest point", kTally,
     0, [](Game& game) { return droppedOnALeg(game, 180.0f); }},
};

struct Rate {
    const char* name;
    double periodMs;
};
const Rate kDisplayRates[] = {{"30Hz", 1000.0 / 30},
                              {"60Hz", 1000.0 / 60},
                              {"120Hz", 1000.0 / 120},
                              {"144Hz", 1000.0 / 144},
                              {"240Hz", 1000.0 / 240}};
// Frames of 50 ms, and of 250 ms, the longest the scenes are handed.
const Rate kLongFrames[] = {{"50ms", 50}, {"250ms", 250}};

double play(const Measure& measure, DisplayClock clock)
{
    Game game(clock);
    return measure.run(game);
}

using Case = std::tuple<const Measure*, const Rate*>;

template <size_t N> std::vector<const Measure*> all(const Measure (&measures)[N])
{
    std::vector<const Measure*> list;
    for (const Measure& measure : measures) {
        list.push_back(&measure);
    }
    return list;
}

template <size_t N> std::vector<const Rate*> all(const Rate (&rates)[N])
{
    std::vector<const Rate*> list;
    for (const Rate& rate : rates) {
        list.push_back(&rate);
    }
    return list;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name = std::get<0>(info.param)->name;
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name + "_" + std::get<1>(info.param)->name;
}

class MotionTimingTest : public ::testing::TestWithParam<Case> {};

TEST_P(MotionTimingTest, MatchesTheGameOf16MsFrames)
{
    const Measure& measure = *std::get<0>(GetParam());
    const Rate& rate = *std::get<1>(GetParam());
    const double at16 = play(measure, DisplayClock(16.0));
    const double atRate = play(measure, DisplayClock(rate.periodMs));
    ASSERT_GT(at16, 0.0) << measure.name << " never happens in 16 ms frames";
    ASSERT_LT(at16, double(kGiveUpMs)) << measure.name << " never happens in 16 ms frames";
    // Each game sees an event at the end of one of its frames: the 16 ms game up to 16 ms after
    // it happened, the other up to one of its frames after; a time from a change seen that way
    // carries both. A tally may differ by what one step can bring: a bomb caught a step sooner
    // gives the cannon one more hit in a barrage.
    const double frameMs = std::ceil(rate.periodMs);
    const double slack = measure.figure == kTime              ? std::max(16.0, frameMs)
                         : measure.figure == kTimeAfterChange ? 16.0 + frameMs
                                                              : measure.stepWorth;
    const double allowed = std::max(0.04 * at16, slack);
    std::printf("%-64s %6s %7.0f   16 ms frames %7.0f\n", measure.name, rate.name, atRate, at16);
    EXPECT_NEAR(atRate, at16, allowed) << measure.name << " at " << rate.name;
}

INSTANTIATE_TEST_SUITE_P(EveryRate, MotionTimingTest,
                         ::testing::Combine(::testing::ValuesIn(all(kMeasures)),
                                            ::testing::ValuesIn(all(kDisplayRates))),
                         caseName);

INSTANTIATE_TEST_SUITE_P(Sheltered, MotionTimingTest,
                         ::testing::Combine(::testing::ValuesIn(all(kShelterMeasures)),
                                            ::testing::ValuesIn(all(kDisplayRates))),
                         caseName);

INSTANTIATE_TEST_SUITE_P(ShelteredInLongFrames, MotionTimingTest,
                         ::testing::Combine(::testing::ValuesIn(all(kShelterMeasures)),
                                            ::testing::ValuesIn(all(kLongFrames))),
                         caseName);

} // namespace

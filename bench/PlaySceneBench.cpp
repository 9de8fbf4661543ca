// The cost of one play-scene frame, update plus draw, in the game's busiest state.
#include "app/InputState.h"
#include "app/SceneStack.h"
#include "game/Alien.h"
#include "game/PlayScene.h"
#include "game/Projectile.h"
#include "game/Shatter.h"
#include "gfx/Quad.h"
#include "gfx/RenderQueue.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <list>

namespace {

const Uint32 kFrameMs = 16;
// The busy state lasts this many frames before the rain and the sweep line reach anything.
const int kFramesPerState = 16;
const int kExplosions = 40;
const int kShots = 20;
const int kRainBombs = 64;
const int kSweepSegments = 9;
const int kRainAndSweep = 5;
const unsigned kSeed = 1;
// More 16 ms steps than the rain and sweep pattern takes to its sweep line.
const int kPatternSteps = 200;

// Rain and sweep with all 64 rain bombs still falling and the sweep line just made, 40
// explosions in flight and 20 shots rising between the bunkers.
class BusyPlay {
public:
    BusyPlay() : scene(new PlayScene(stack))
    {
        Alien& alien = *scene->alien;
        alien.pattern = kRainAndSweep;
        alien.patternClock = 0;
        // The rain falls on the pattern's second step and the sweep line comes some 80 steps
        // later, when the rain is long gone: the rain is held aside, where it does not fall,
        // while the pattern goes on to the sweep line.
        for (int step = 0; step < kPatternSteps && alien.bombs.size() < size_t(kRainBombs);
             ++step) {
            alien.update(kFrameMs);
        }
        std::list<Projectile*> rain;
        rain.swap(alien.bombs);
        for (int step = 0; step < kPatternSteps && sweepSegments() < kSweepSegments; ++step) {
            alien.update(kFrameMs);
        }
        alien.bombs.splice(alien.bombs.end(), rain);
        for (int i = 0; i < kExplosions; ++i) {
            Shatter* explosion = new Shatter(float(40 + (i * 37) % 240), float(40 + (i * 23) % 120),
                                             7, float(90 + std::rand() % 180), 50, 3000, 10);
            explosion->setFrame(2, 2);
            scene->explosions.push_back(explosion);
        }
        const float laneX[] = {80, 90, 150, 160, 220};
        for (int i = 0; i < kShots; ++i) {
            scene->shots.push_back(new Projectile(laneX[i % 5], 230 - float(i) * 7, 0, -4, 600));
        }
    }
    ~BusyPlay() { delete scene; }

    bool complete() const
    {
        return scene->alien->bombs.size() == size_t(kRainBombs) &&
               sweepSegments() == kSweepSegments &&
               scene->explosions.size() == size_t(kExplosions) &&
               scene->shots.size() == size_t(kShots);
    }

    int sweepSegments() const
    {
        int segments = 0;
        for (const Sprite* beam : scene->alien->beams) {
            segments += int(beam->height) == 8 ? 1 : 0;
        }
        return segments;
    }

    SceneStack stack;
    PlayScene* scene;
};

void playSceneBusiestFrame(benchmark::State& state)
{
    // No audio device: every sound is silent.
    setenv("SDL_AUDIODRIVER", "morbleck-bench-no-audio", 1);
    std::srand(kSeed);
    Uint8 keys[SDLK_LAST];
    std::memset(keys, 0, sizeof keys);
    InputState input{};
    input.keys = keys;
    RenderQueue queue;

    BusyPlay* play = new BusyPlay();
    if (!play->complete()) {
        state.SkipWithError("could not build the busy state");
        delete play;
        return;
    }
    int framesInState = 0;
    for (auto _ : state) {
        if (framesInState == kFramesPerState) {
            state.PauseTiming();
            delete play;
            play = new BusyPlay();
            framesInState = 0;
            state.ResumeTiming();
        }
        play->scene->update(input, kFrameMs);
        play->scene->draw(queue);
        while (!queue.empty()) {
            benchmark::DoNotOptimize(queue.front());
            queue.pop();
        }
        ++framesInState;
    }
    delete play;
}

} // namespace

BENCHMARK(playSceneBusiestFrame)->Unit(benchmark::kMicrosecond);

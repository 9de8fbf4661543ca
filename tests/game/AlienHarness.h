// A fresh alien with recording sounds and start-of-run pattern counters, shared by the alien's
// tests.
#pragma once

#include "RecordingSound.h"
#include "game/Alien.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

class AlienHarness : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // No audio device is opened in these tests: the loader falls back to silent sounds,
        // which the harness then replaces with recording ones.
        setenv("SDL_AUDIODRIVER", "none-such", 1);
        SDL_Init(0);
    }

    void SetUp() override
    {
        resetPatternCounters();
        alien = makeAlien();
    }

    void TearDown() override { delete alien; }

    // Builds an alien whose nine sounds are recording sounds reachable through the harness.
    Alien* makeAlien()
    {
        Alien* made = new Alien();
        swapIn(made->move1Sound, move1);
        swapIn(made->move2Sound, move2);
        swapIn(made->bangSound, bang);
        swapIn(made->hit1Sound, hit1);
        swapIn(made->hit2Sound, hit2);
        swapIn(made->growSound, growSound);
        swapIn(made->shoot2Sound, shoot2);
        swapIn(made->l1Sound, l1);
        swapIn(made->l2Sound, l2);
        return made;
    }

    // Replaces the current alien by a new one, as the next game of the same run would.
    void nextGame()
    {
        delete alien;
        alien = makeAlien();
    }

    // Puts the alien into a pattern the way every pattern switch does.
    void enterPattern(int32_t pattern, int32_t sequencePos)
    {
        alien->pattern = pattern;
        alien->sequencePos = sequencePos;
        alien->patternClock = 0;
    }

    void run(int updates, Uint32 elapsedMs = 16)
    {
        for (int i = 0; i < updates; ++i) {
            alien->update(elapsedMs);
        }
    }

    Alien* alien = nullptr;
    RecordingSound* move1 = nullptr;
    RecordingSound* move2 = nullptr;
    RecordingSound* bang = nullptr;
    RecordingSound* hit1 = nullptr;
    RecordingSound* hit2 = nullptr;
    RecordingSound* growSound = nullptr;
    RecordingSound* shoot2 = nullptr;
    RecordingSound* l1 = nullptr;
    RecordingSound* l2 = nullptr;

private:
    static void swapIn(Sound*& field, RecordingSound*& recorder)
    {
        delete field;
        recorder = new RecordingSound();
        field = recorder;
    }
};

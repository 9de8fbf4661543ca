// Seeded random key presses for the long runs of the real game: which keys, held how long.
#pragma once

#include <random>
#include <string>
#include <vector>

// Keys that go down together, in order, and come up in the reverse order.
struct KeyChord {
    std::vector<std::string> keys;
    int holdMs;
    // Pause after the release, before the next press.
    int gapMs;
};

// The game's keys (arrows, Left Shift, Space, Return) in random chords, each held 10 to 90 ms.
class RandomKeyboard {
public:
    explicit RandomKeyboard(unsigned seed);

    KeyChord next();
    // Alt+Enter, held like any other press.
    KeyChord altEnter();

private:
    int holdMs();
    int gapMs();

    std::mt19937 random;
};

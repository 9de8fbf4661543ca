// Drawing key chords and hold times from a seeded generator, so that a failing run can be
// played again.
#include "RandomKeyboard.h"

namespace {

const int kShortestHoldMs = 10;
const int kLongestHoldMs = 90;
const int kShortestGapMs = 10;
const int kLongestGapMs = 60;

struct Chord {
    std::vector<std::string> keys;
    // Chance against the other chords.
    unsigned weight;
};

// Moving is common, so that the cannon roams; Space often enough to hit and end games;
// Return now and then, to start games and leave the game-over screen.
const Chord kChords[] = {
    {{"Left"}, 3},    {{"Right"}, 3}, {{"Shift_L", "Left"}, 1}, {{"Shift_L", "Right"}, 1},
    {{"Shift_L"}, 1}, {{"space"}, 3}, {{"Return"}, 1},
};

} // namespace

RandomKeyboard::RandomKeyboard(unsigned seed) : random(seed) {}

KeyChord RandomKeyboard::next()
{
    unsigned total = 0;
    for (const Chord& chord : kChords) {
        total += chord.weight;
    }
    unsigned pick = std::uniform_int_distribution<unsigned>(0, total - 1)(random);
    const Chord* chosen = &kChords[0];
    for (const Chord& chord : kChords) {
        if (pick < chord.weight) {
            chosen = &chord;
            break;
        }
        pick -= chord.weight;
    }
    const int hold = holdMs();
    return KeyChord{chosen->keys, hold, gapMs()};
}

KeyChord RandomKeyboard::altEnter()
{
    const int hold = holdMs();
    return KeyChord{{"Alt_L", "Return"}, hold, gapMs()};
}

int RandomKeyboard::holdMs()
{
    return std::uniform_int_distribution<int>(kShortestHoldMs, kLongestHoldMs)(random);
}

int RandomKeyboard::gapMs()
{
    return std::uniform_int_distribution<int>(kShortestGapMs, kLongestGapMs)(random);
}

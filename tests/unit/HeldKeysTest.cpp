// The gamepad's held keys laid over a key table for one update, and what the update consumed.
#include "app/HeldKeys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One frame: what the devices do before it, and what the scenes see and do during it.
struct Frame {
    int padPresses; // +1 a control presses the key, -1 one lets go, 0 nothing
    int keyboard;   // what SDL left in the table from the keyboard: 0 or 1
    bool consume;   // the scene writes 0 into the entry, as firing does
    int seen;       // what the scene read
    int after;      // what the table holds after the update
};

struct HeldKeysCase {
    const char* what;
    std::vector<Frame> frames;
};

TEST(HeldKeys, LaysHeldKeysForTheUpdateAndRemembersConsumedPresses)
{
    const HeldKeysCase cases[] = {
        {"a held key is read every frame and leaves the keyboard's entry alone",
         {{1, 0, false, 1, 0}, {0, 0, false, 1, 0}, {-1, 0, false, 0, 0}}},
        {"a consumed press stays consumed while held, and a new press counts",
         {{1, 0, true, 1, 0}, {0, 0, false, 0, 0}, {-1, 0, false, 0, 0}, {1, 0, true, 1, 0}}},
        {"two controls on one key: the key is held until both let go",
         {{1, 0, false, 1, 0}, {1, 0, false, 1, 0}, {-1, 0, false, 1, 0}, {-1, 0, false, 0, 0}}},
        {"the keyboard's hold outlasts the pad's",
         {{0, 1, false, 1, 1}, {1, 1, false, 1, 1}, {-1, 1, false, 1, 1}}},
        {"the pad's hold outlasts the keyboard's",
         {{1, 1, false, 1, 1}, {0, 0, false, 1, 0}, {-1, 0, false, 0, 0}}},
        {"a keyboard press fires while the pad's press is used up",
         {{1, 0, true, 1, 0}, {0, 1, true, 1, 0}, {0, 0, false, 0, 0}}},
        {"consuming the entry consumes both devices' presses",
         {{1, 1, true, 1, 0}, {0, 0, false, 0, 0}}},
        {"a release with nothing held is ignored", {{-1, 0, false, 0, 0}, {1, 0, false, 1, 0}}},
    };
    for (const HeldKeysCase& c : cases) {
        HeldKeys held;
        std::vector<Uint8> keys(SDLK_LAST, 0);
        int frameNumber = 0;
        for (const Frame& frame : c.frames) {
            ++frameNumber;
            if (frame.padPresses > 0) {
                held.press(SDLK_SPACE);
            } else if (frame.padPresses < 0) {
                held.release(SDLK_SPACE);
            }
            // SDL sets the entry from the keyboard's events; between frames it is the keyboard's.
            if (frameNumber == 1 || frame.keyboard != c.frames[size_t(frameNumber) - 2].keyboard) {
                keys[SDLK_SPACE] = Uint8(frame.keyboard);
            }
            held.lay(keys.data());
            EXPECT_EQ(keys[SDLK_SPACE], frame.seen) << c.what << ", frame " << frameNumber;
            if (frame.consume) {
                keys[SDLK_SPACE] = 0;
            }
            held.lift(keys.data());
            EXPECT_EQ(keys[SDLK_SPACE], frame.after) << c.what << ", frame " << frameNumber;
            EXPECT_EQ(keys[SDLK_RETURN], 0) << c.what << ": another key";
        }
    }
}

} // namespace

namespace {

TEST(HeldKeys, AKeyConsumedBesideTheUpdateIsNotLaidUntilPressedAgain)
{
    HeldKeys held;
    std::vector<Uint8> keys(SDLK_LAST, 0);
    held.press(SDLK_PAUSE);
    EXPECT_TRUE(held.pending(SDLK_PAUSE));
    held.consume(SDLK_PAUSE);
    EXPECT_TRUE(held.held(SDLK_PAUSE));
    EXPECT_FALSE(held.pending(SDLK_PAUSE));
    held.lay(keys.data());
    EXPECT_EQ(keys[SDLK_PAUSE], 0);
    held.lift(keys.data());
    held.release(SDLK_PAUSE);
    held.press(SDLK_PAUSE);
    held.lay(keys.data());
    EXPECT_EQ(keys[SDLK_PAUSE], 1);
}

} // namespace

// Sound effects on a real mixer: channels taken by plays, and halts that stop only their own.
#include <SDL_mixer.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "audio/Sound.h"

namespace {

// The mixer's default number of channels, which the game never changes.
const int kChannels = 8;

// SDL's disk driver mixes like a sound card but writes the result away, so the device opens
// on any machine. It must be chosen before the first loadSound of the process.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    }
    void TearDown() override
    {
        for (Sound* sound : sounds) {
            delete sound;
        }
    }
    // A sample of more than a second, so that it is still playing while the test looks.
    Sound* loadLong()
    {
        sounds.push_back(loadSound("l2.wav"));
        return sounds.back();
    }

    std::vector<Sound*> sounds;
};

TEST_F(SoundTest, PlayWithoutAFreeChannelIsSilentAndItsHaltStopsNothing)
{
    for (int i = 0; i < kChannels; ++i) {
        Sound* sound = loadLong();
        ASSERT_NE(sound->chunk, nullptr) << "audio did not open: " << SDL_GetError();
        sound->play();
        EXPECT_EQ(sound->channel, i);
    }
    Sound* late = loadLong();
    late->play();
    EXPECT_EQ(late->channel, -1);
    ASSERT_EQ(Mix_Playing(-1), kChannels);

    // Halting channel -1 would silence every sound of the game.
    late->halt();
    EXPECT_EQ(Mix_Playing(-1), kChannels);

    sounds[3]->halt();
    EXPECT_EQ(Mix_Playing(3), 0);
    EXPECT_EQ(Mix_Playing(-1), kChannels - 1);
    Mix_HaltChannel(-1);
}

} // namespace

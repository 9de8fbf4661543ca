// Whole games in the real window: the scripted player on real X key events, from the title
// through play to both game-over screens and back to the title, with the sound they make.
#include "RealWindowDriver.h"
#include "RealWindowGames.h"
#include "app/App.h"
#include "e2e/ScreenLayout.h"
#include "game/AimingPlayer.h"
#include "game/Alien.h"
#include "game/GameOverScene.h"
#include "game/PauseScene.h"
#include "game/PlayScene.h"
#include "game/SceneHarness.h"
#include "game/TitleScene.h"
#include "support/LoudnessMeter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// How long a key event may take from XTest to SDL's key table.
const Uint32 kKeyDeliveryMs = 2000;
// Banner heights tell the two game-over screens apart.
const float kWonBannerHeight = 32;
const float kLandedBannerHeight = 64;

// The keys the scenes read, with the X key names that make them.
struct GameKey {
    SDLKey key;
    const char* keysym;
};
const GameKey kPlayerKeys[] = {
    {SDLK_SPACE, "space"},    {SDLK_LEFT, "Left"},     {SDLK_RIGHT, "Right"},
    {SDLK_LSHIFT, "Shift_L"}, {SDLK_RETURN, "Return"}, {SDLK_p, "p"},
};

// Where the game-over screens draw, on the logical screen.
constexpr LogicalRect kWonBanner{96, 24, 128, 32};
constexpr LogicalRect kLandedBannerTop{96, 8, 128, 16};
constexpr LogicalRect kLandedBannerBottom{96, 56, 128, 16};
// "Score: N" in 16-unit glyphs around (170, 120), for any score of up to 12 characters.
constexpr LogicalRect kFinalScore{64, 112, 192, 16};
// Enough lit pixels to be a picture or text rather than a stray pixel.
const int kShownMinPixels = 40;
const double kTitlePictureMinShare = 0.02;

bool shows(const Image& image, LogicalRect rect)
{
    return image.countNonBlack(kWindowed.map(rect)) >= kShownMinPixels;
}

bool titlePictureShown(const Image& image)
{
    return image.nonBlackFraction(kWindowed.map(kTitlePicture)) >= kTitlePictureMinShare;
}

// The mixer's buffer as the game opens the device: 2048 stereo frames of 16-bit samples at
// 44100 Hz. The disk driver waits this long before writing each one, so it plays in real time;
// its default of 150 ms would stretch the recording to three times the game and spread out
// sounds that a player hears together.
const int kMixFrames = 2048;
const int kMixRate = 44100;
const int kBytesPerFrame = 4;
const int kDiskWriteDelayMs = kMixFrames * 1000 / kMixRate;
const int kMixChannels = 2;
// The loudness that console and PC games are mixed to (EBU R128 measure, -23 LUFS), with a true
// peak that leaves room for a lossy encoder or a resampler downstream. Play at a human rate is
// held within 1.5 LU of it; the scripted games, which fire every other frame and nearly always
// hit, may be louder, but no louder than -20 LUFS.
struct LoudnessRange {
    double quietestLufs;
    double loudestLufs;
};
const LoudnessRange kHumanRatePlay{-24.5, -21.5};
const LoudnessRange kDenseScriptedPlay{-24.5, -20.0};
const double kHighestTruePeakDbtp = -1.0;
// The human-rate player: about three shots a second, for this long of one game.
const Uint32 kHumanShotIntervalMs = 330;
const double kHumanRatePlaySeconds = 40;

// What the sound device received.
struct Recording {
    double seconds = 0;
    int peak = 0;
    long clipped = 0; // samples at full scale, where the mixer's sum was cut off
};

Recording analyseRecording(const std::string& path)
{
    Recording result;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes(1 << 16);
    long samples = 0;
    while (in.read(bytes.data(), std::streamsize(bytes.size())) || in.gcount() > 0) {
        const std::streamsize count = in.gcount() & ~std::streamsize(1);
        for (std::streamsize i = 0; i < count; i += 2) {
            const int16_t s = int16_t(uint16_t(uint8_t(bytes[size_t(i)])) |
                                      uint16_t(uint8_t(bytes[size_t(i) + 1]) << 8));
            result.peak = std::max(result.peak, std::abs(int(s)));
            result.clipped += s == INT16_MAX || s == INT16_MIN;
            ++samples;
        }
    }
    result.seconds = double(samples) * 2 / kBytesPerFrame / kMixRate;
    return result;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What a game left behind when the play scene handed over.
struct GameEnd {
    PlayPhase phase = Playing;
    int scoreAtHandover = 0;
    float widest = 0;
    int frames = 0;
    double seconds = 0;
};

// Decides the keys for the next frame of a game in the Playing phase.
using Player = std::function<void(const PlayScene&, SyntheticInput&)>;

// Input goes in as real X key events through XTest, so SDL fills its key table itself while
// it drains the events, as it does for a player. Before each frame the fixture waits until
// SDL's table shows every change it sent: without that, an event still on its way through the
// X server under load would reach the game a frame late and the player's aim would drift.
class RealWindowGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The device opens when the first game loads its sounds, and reads these then.
        setenv("SDL_DISKAUDIOFILE", audioFile.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", std::to_string(kDiskWriteDelayMs).c_str(), 1);
        std::srand(kRealWindowGameSeed);
        // The pattern counters outlive games; earlier tests in this process must not decide
        // where the first game's patterns start.
        resetPatternCounters();
        app = std::make_unique<App>();
        ASSERT_TRUE(app->step());
        ASSERT_EQ(RealWindowDriver::attachToGame(x), "");
        ASSERT_NE(topAs<TitleScene>(), nullptr);
    }

    void TearDown() override
    {
        if (x && app) {
            releaseAllKeys();
        }
        app.reset();
    }

    template <typename S> S* topAs() const
    {
        const auto& scenes = app->scenes.scenes;
        return scenes.empty() ? nullptr : dynamic_cast<S*>(scenes.back());
    }

    // Sends the key changes that make the held keys those of `wanted` and waits until SDL's
    // key table shows them. Only changed keys are waited for: a press that a scene consumed
    // stays 0 in the table while the key is still down.
    bool sendKeys(const SyntheticInput& wanted)
    {
        bool changed[SDLK_LAST] = {};
        for (const GameKey& k : kPlayerKeys) {
            const bool down = wanted.held(k.key);
            if (down != held.held(k.key)) {
                if (down) {
                    x->keyDown(k.keysym);
                    held.press(k.key);
                } else {
                    x->keyUp(k.keysym);
                    held.release(k.key);
                }
                changed[k.key] = true;
            }
        }
        const Uint32 start = SDL_GetTicks();
        for (;;) {
            SDL_PumpEvents();
            bool arrived = true;
            for (const GameKey& k : kPlayerKeys) {
                if (changed[k.key] && (app->input.keys[k.key] != 0) != held.held(k.key)) {
                    arrived = false;
                }
            }
            if (arrived) {
                // The wait is the test's, not the game's: a player's keys reach the game while
                // it runs. Charged to the frame, it would make the frames as long as the X
                // server is slow, and one over a second a stall that pauses the game.
                app->lastTicks += SDL_GetTicks() - start;
                return true;
            }
            if (SDL_GetTicks() - start > kKeyDeliveryMs) {
                ADD_FAILURE() << "a key event did not reach SDL's key table";
                return false;
            }
            SDL_Delay(1);
        }
    }

    bool frame(const SyntheticInput& wanted)
    {
        if (!sendKeys(wanted)) {
            return false;
        }
        if (!app->step()) {
            ADD_FAILURE() << "the game stopped running";
            return false;
        }
        return true;
    }

    bool releaseAllKeys()
    {
        SyntheticInput none;
        return sendKeys(none);
    }

    // Holds the key through frames until `done` holds, then lets it go.
    bool pressUntil(SDLKey key, const std::function<bool()>& done)
    {
        SyntheticInput keys;
        keys.press(key);
        bool met = false;
        for (int n = 0; n < kSettleFrameLimit && !met; ++n) {
            if (!frame(keys)) {
                return false;
            }
            met = done();
        }
        return releaseAllKeys() && met;
    }

    // Steps without keys until the window's picture passes `test`; the picture reaches the X
    // server through the game's own connection, so it may lag the frame by a little.
    bool waitForPicture(const std::function<bool(const Image&)>& test, const std::string& name)
    {
        SyntheticInput none;
        for (int n = 0; n < kSettleFrameLimit; ++n) {
            lastShot = x->grab();
            if (!lastShot.empty() && test(lastShot)) {
                keepShot(name);
                return true;
            }
            if (!frame(none)) {
                return false;
            }
        }
        keepShot(name + ".failure");
        return false;
    }

    // Saves the latest picture as <name>.png when MORBLECK_SHOTS names a directory.
    void keepShot(const std::string& name)
    {
        const char* dir = std::getenv("MORBLECK_SHOTS");
        if (dir == nullptr || *dir == '\0') {
            return;
        }
        std::filesystem::create_directories(dir);
        lastShot.savePng(std::string(dir) + "/RealWindowGame." + name + ".png");
    }

    // Plays from the first frame of a play scene until it hands over to the game-over screen.
    GameEnd playGame(const Player& player)
    {
        GameEnd end;
        PlayScene* play = topAs<PlayScene>();
        if (play == nullptr) {
            ADD_FAILURE() << "no game is running";
            return end;
        }
        const auto start = std::chrono::steady_clock::now();
        SyntheticInput keys;
        end.widest = play->alien->width;
        while (app->scenes.pendingPushes.empty() || goOnAfterStall(*play)) {
            if (++end.frames > kGameFrameLimit) {
                ADD_FAILURE() << "the game did not end within " << kGameFrameLimit << " frames";
                return end;
            }
            if (play->phase == Playing) {
                player(*play, keys);
            } else {
                keys.releaseAll();
            }
            if (!frame(keys)) {
                return end;
            }
            if (topAs<PlayScene>() != play) {
                ADD_FAILURE() << "the play scene left without handing over";
                return end;
            }
            end.widest = std::max(end.widest, play->alien->width);
        }
        // The hand-over takes effect at the next frame's update, which deletes the scene.
        end.phase = play->phase;
        end.scoreAtHandover = play->score;
        releaseAllKeys();
        SyntheticInput none;
        frame(none);
        end.seconds = secondsSince(start);
        std::printf("[   INFO   ] %s after %d frames, %.1f s, score %d, widest alien %g, %d "
                    "stalls\n",
                    end.phase == Defeated ? "won" : "landed", end.frames, end.seconds,
                    end.scoreAtHandover, double(end.widest), stalls);
        return end;
    }

    // A frame of the game's own that took over a second, as on a very busy machine, is a stall,
    // and the game pauses, as it must (AppTest shows it). The player plays on at once with P.
    // Returns whether the game had paused.
    bool goOnAfterStall(const PlayScene& play)
    {
        const auto& pushes = app->scenes.pendingPushes;
        if (pushes.empty() || dynamic_cast<PauseScene*>(pushes.back()) == nullptr) {
            return false;
        }
        ++stalls;
        EXPECT_TRUE(pressUntil(SDLK_p, [&] {
            return topAs<PlayScene>() == &play && app->scenes.pendingPushes.empty();
        })) << "P did not end the pause after a stall";
        return true;
    }

    // From the title screen into a new game, with a real Space press.
    bool startGame()
    {
        return topAs<TitleScene>() != nullptr &&
               pressUntil(SDLK_SPACE, [this] { return topAs<PlayScene>() != nullptr; });
    }

    // From the game-over screen back to a new title with a real Return press.
    bool leaveGameOver()
    {
        return pressUntil(SDLK_RETURN, [this] { return topAs<TitleScene>() != nullptr; }) &&
               app->scenes.scenes.size() == 1;
    }

    // Everything the sound device heard since it opened, once the App is gone: it never reaches
    // full scale, and it is as loud as `range` allows.
    void expectMixedLoudness(const LoudnessRange& range,
                             std::chrono::steady_clock::time_point soundOpened)
    {
        app.reset();
        const double wallSeconds = secondsSince(soundOpened);
        const Recording heard = analyseRecording(audioFile);
        std::printf("[   INFO   ] sound: %.1f s recorded in %.1f s, peak %d, %ld samples at full "
                    "scale\n",
                    heard.seconds, wallSeconds, heard.peak, heard.clipped);
        EXPECT_GT(heard.peak, 0) << "no sound reached the device";
        EXPECT_EQ(heard.clipped, 0);
        const Loudness loudness =
            measureLoudness(audioFile, kMixRate, kMixChannels, scratch.path());
        ASSERT_TRUE(loudness.measured) << loudness.error;
        std::printf("[   INFO   ] loudness: %.1f LUFS integrated, true peak %.1f dBTP, sample "
                    "peak %.1f dBFS\n",
                    loudness.integratedLufs, loudness.truePeakDbtp, loudness.samplePeakDbfs);
        EXPECT_GE(loudness.integratedLufs, range.quietestLufs);
        EXPECT_LE(loudness.integratedLufs, range.loudestLufs);
        EXPECT_LE(loudness.truePeakDbtp, kHighestTruePeakDbtp);
    }

    TempDir scratch{"morbleck-game-audio"};
    const std::string audioFile = scratch.file("audio.raw");
    std::unique_ptr<App> app;
    std::unique_ptr<RealWindowDriver> x;
    // The keys this fixture holds down on the X server.
    SyntheticInput held;
    int stalls = 0;
    Image lastShot;
};

// The landed game comes first: it starts from fresh pattern counters and so meets the second
// grow after about twenty seconds of play; after a won game the first grow of the next would
// only halve and double the alien back to its size (the counters carry over between games),
// and the landed game would take about twenty seconds longer. The landed game leaves its grow
// finished, so the won game after it starts its patterns as a fresh game does.
TEST_F(RealWindowGameTest, ALandedGameThenAWonGameEndOnTheirScreensAndReturnToTheTitle)
{
    // Aimed shots until the second grow, then no more: the alien marches down and lands.
    const auto soundOpened = std::chrono::steady_clock::now();
    ASSERT_TRUE(startGame());
    AimingPlayer untilGrown;
    bool stopped = false;
    const GameEnd landed =
        playGame([&untilGrown, &stopped](const PlayScene& play, SyntheticInput& keys) {
            stopped = stopped || play.alien->width >= kStopAimingWidth;
            if (stopped) {
                keys.releaseAll();
            } else {
                untilGrown.act(play, keys);
            }
        });
    EXPECT_TRUE(stopped) << "the alien never grew to " << kStopAimingWidth;
    ASSERT_EQ(landed.phase, Landed);
    GameOverScene* over = topAs<GameOverScene>();
    ASSERT_NE(over, nullptr);
    EXPECT_FLOAT_EQ(over->banner.height, kLandedBannerHeight);
    EXPECT_EQ(labelText(over->scoreLabel), "Score: " + std::to_string(landed.scoreAtHandover));
    EXPECT_TRUE(waitForPicture(
        [](const Image& image) {
            return shows(image, kLandedBannerTop) && shows(image, kLandedBannerBottom) &&
                   shows(image, kFinalScore);
        },
        "landed"));

    ASSERT_TRUE(leaveGameOver());
    EXPECT_TRUE(waitForPicture(titlePictureShown, "title-after-landed"));

    // Aimed shots until the alien is defeated.
    ASSERT_TRUE(startGame());
    AimingPlayer aiming;
    const GameEnd won = playGame(
        [&aiming](const PlayScene& play, SyntheticInput& keys) { aiming.act(play, keys); });
    EXPECT_FLOAT_EQ(won.widest, 128.0f);
    ASSERT_EQ(won.phase, Defeated);
    over = topAs<GameOverScene>();
    ASSERT_NE(over, nullptr);
    EXPECT_FLOAT_EQ(over->banner.height, kWonBannerHeight);
    EXPECT_EQ(labelText(over->scoreLabel), "Score: " + std::to_string(won.scoreAtHandover));
    EXPECT_TRUE(waitForPicture(
        [](const Image& image) { return shows(image, kWonBanner) && shows(image, kFinalScore); },
        "won"));
    // The won banner is the short one: nothing above it.
    EXPECT_EQ(lastShot.countNonBlack(kWindowed.map(kLandedBannerTop)), 0);

    ASSERT_TRUE(leaveGameOver());
    EXPECT_TRUE(waitForPicture(titlePictureShown, "title-after-won"));

    // Both games as the sound device heard them.
    expectMixedLoudness(kDenseScriptedPlay, soundOpened);
}

// A player who aims as the scripted one does but fires about three times a second, as people
// do, for the first stretch of a game.
TEST_F(RealWindowGameTest, PlayAtAHumanRateIsMixedToTheLoudnessOfGames)
{
    const auto soundOpened = std::chrono::steady_clock::now();
    ASSERT_TRUE(startGame());
    PlayScene* play = topAs<PlayScene>();
    AimingPlayer aiming;
    Uint32 lastShotMs = 0;
    int shots = 0;
    SyntheticInput keys;
    const auto start = std::chrono::steady_clock::now();
    while (secondsSince(start) < kHumanRatePlaySeconds) {
        goOnAfterStall(*play);
        ASSERT_EQ(topAs<PlayScene>(), play) << "the game ended early";
        aiming.act(*play, keys);
        const Uint32 now = SDL_GetTicks();
        if (keys.held(SDLK_SPACE)) {
            if (now - lastShotMs < kHumanShotIntervalMs) {
                keys.release(SDLK_SPACE);
            } else {
                lastShotMs = now;
                ++shots;
            }
        }
        ASSERT_TRUE(frame(keys));
    }
    ASSERT_TRUE(releaseAllKeys());
    std::printf("[   INFO   ] %d shots in %.1f s\n", shots, secondsSince(start));
    expectMixedLoudness(kHumanRatePlay, soundOpened);
}

} // namespace

// Plays the game in its real window along a fixed script and photographs the moments a
// newcomer should see: the title, the march, a cannon hit, the orbit, the rain, the sweep and
// both game-over screens.
#pragma once

#include "game/AimingPlayer.h"
#include "game/SceneHarness.h"

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class App;
class PlayScene;
class RealWindowDriver;

class ScreenshotTour {
public:
    // Pictures go to outputDir as <name>.png; the window opens on the X server in DISPLAY.
    explicit ScreenshotTour(const std::string& outputDir);
    ~ScreenshotTour();
    ScreenshotTour(const ScreenshotTour&) = delete;
    ScreenshotTour& operator=(const ScreenshotTour&) = delete;

    // Plays a landed game, then a won one; false (with the reason on standard error) when a
    // screen or a moment never came.
    bool run();

private:
    enum class Game { Landed, Won, Either };
    // A moment worth a picture, taken `delayFrames` frames after `ready` first holds in a game
    // of the kind named.
    struct Moment {
        const char* name;
        Game game;
        std::function<bool(const PlayScene&)> ready;
        int delayFrames;
        int dueFrame;
        bool taken;
    };
    using Player = std::function<void(const PlayScene&, SyntheticInput&)>;

    bool playGame(Game game, const Player& player, std::vector<Moment>& moments);
    bool startGame();
    bool leaveGameOver();
    bool photographTitle();
    bool photographGameOver(const char* name);

    // One frame of the App with the keys of `wanted` held in SDL's key table.
    bool frame(const SyntheticInput& wanted);
    // Frames without keys until `done` holds, at most `limit` of them.
    bool idleUntil(const std::function<bool()>& done, int limit);
    bool pressUntil(SDLKey key, const std::function<bool()>& done);
    bool save(const char* name);
    template <typename S> S* topAs() const;

    std::string outputDir;
    std::unique_ptr<App> app;
    std::unique_ptr<RealWindowDriver> window;
};

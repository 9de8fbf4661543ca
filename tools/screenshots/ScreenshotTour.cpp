// The screenshot script: which moments of which game, and how each is recognised.
#include "ScreenshotTour.h"

#include "app/App.h"
#include "app/RealWindowDriver.h"
#include "app/RealWindowGames.h"
#include "game/Alien.h"
#include "game/GameOverScene.h"
#include "game/PlayScene.h"
#include "game/Shatter.h"
#include "game/TitleScene.h"
#include "gfx/Quad.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Frames for the screen to settle before a still screen is taken.
const int kStillFrames = 20;
// The large cannon explosion is the only one with this many pieces.
const int kCannonHitPieces = 20;
const float kMiddleLeft = 80;
const float kMiddleRight = 240;
const float kFullWidth = 128;
const float kSweepLineHeight = 8;
const float kBeamHeight = 240;
const int kSweepSegments = 9;
const int kRainPattern = 5;
// Far enough down for the beams to cross the screen and the line to be half way down.
const float kRainBeamY = 40;
const float kSweepLineY = 110;

// A large cannon explosion away from the screen's sides and clear of any beam.
bool cannonHitShowing(const PlayScene& play)
{
    const float x = play.cannon->x;
    if (!play.alien->beams.empty() || x < kMiddleLeft || x > kMiddleRight) {
        return false;
    }
    for (const Shatter* explosion : play.explosions) {
        if (explosion->count == kCannonHitPieces) {
            return true;
        }
    }
    return false;
}

// Beams of the rain and segments of the sweep line, told apart by their height. Segments left
// by an interrupted rain stay frozen on the screen until the next one, so a clean picture of
// either phase needs the other kind absent.
int beamsOfHeight(const Alien& alien, float height)
{
    int count = 0;
    for (const Sprite* beam : alien.beams) {
        count += int(beam->height) == int(height);
    }
    return count;
}

bool raining(const Alien& alien)
{
    return alien.pattern == kRainPattern && beamsOfHeight(alien, kSweepLineHeight) == 0 &&
           beamsOfHeight(alien, kBeamHeight) == 4 && alien.beams.front()->y >= kRainBeamY;
}

bool sweeping(const Alien& alien)
{
    return alien.pattern == kRainPattern && beamsOfHeight(alien, kBeamHeight) == 0 &&
           beamsOfHeight(alien, kSweepLineHeight) == kSweepSegments &&
           alien.beams.front()->y >= kSweepLineY;
}

} // namespace

ScreenshotTour::ScreenshotTour(const std::string& outputDir) : outputDir(outputDir) {}

ScreenshotTour::~ScreenshotTour() = default;

template <typename S> S* ScreenshotTour::topAs() const
{
    const auto& scenes = app->scenes.scenes;
    return scenes.empty() ? nullptr : dynamic_cast<S*>(scenes.back());
}

bool ScreenshotTour::run()
{
    std::srand(kRealWindowGameSeed);
    resetPatternCounters();
    app = std::make_unique<App>();
    const char* display = std::getenv("DISPLAY");
    window = std::make_unique<RealWindowDriver>(display == nullptr ? "" : display);
    if (!app->step()) {
        return false;
    }
    const std::string attached = window->attach(kGameCaption);
    if (!attached.empty()) {
        std::fprintf(stderr, "screenshots: %s\n", attached.c_str());
        return false;
    }
    if (!photographTitle()) {
        return false;
    }

    // The landed game gives the march and usually the cannon hit while the bunkers are still
    // whole; the won game the full-size alien and, by then, worn bunkers. In both the player
    // holds fire through every rain: a tenth hit there would cut the sweep short and leave its
    // line frozen across later pictures.
    std::vector<Moment> moments = {
        {"march", Game::Landed,
         [](const PlayScene& play) {
             return play.alien->pattern == 1 && play.alien->shieldTimer <= 0 &&
                    !play.alien->bombs.empty() && play.shots.size() >= 2;
         },
         0, 0, false},
        {"cannon-hit", Game::Either, cannonHitShowing, 6, 0, false},
        {"orbit", Game::Won,
         [](const PlayScene& play) {
             const Alien& alien = *play.alien;
             return alien.width >= kFullWidth && alien.satellites.size() >= 5 &&
                    alien.beams.empty();
         },
         40, 0, false},
        {"rain", Game::Won, [](const PlayScene& play) { return raining(*play.alien); }, 0, 0,
         false},
        {"sweep", Game::Won, [](const PlayScene& play) { return sweeping(*play.alien); }, 0, 0,
         false},
    };

    // Aimed shots until the second grow, then none: the alien marches down and lands.
    AimingPlayer untilGrown;
    bool stopped = false;
    const Player landing = [&untilGrown, &stopped](const PlayScene& play, SyntheticInput& keys) {
        stopped = stopped || play.alien->width >= kStopAimingWidth;
        if (stopped || play.alien->pattern == kRainPattern) {
            keys.releaseAll();
        } else {
            untilGrown.act(play, keys);
        }
    };
    if (!startGame() || !playGame(Game::Landed, landing, moments) ||
        !photographGameOver("game-over-landed") || !leaveGameOver()) {
        return false;
    }

    // Aimed shots until the alien is defeated.
    AimingPlayer aiming;
    const Player winning = [&aiming](const PlayScene& play, SyntheticInput& keys) {
        if (play.alien->pattern == kRainPattern) {
            keys.releaseAll();
        } else {
            aiming.act(play, keys);
        }
    };
    if (!startGame() || !playGame(Game::Won, winning, moments) ||
        !photographGameOver("game-over-won")) {
        return false;
    }

    bool all = true;
    for (const Moment& moment : moments) {
        if (!moment.taken) {
            std::fprintf(stderr, "screenshots: the game never showed %s\n", moment.name);
            all = false;
        }
    }
    return all;
}

bool ScreenshotTour::playGame(Game game, const Player& player, std::vector<Moment>& moments)
{
    PlayScene* play = topAs<PlayScene>();
    if (play == nullptr) {
        std::fprintf(stderr, "screenshots: no game is running\n");
        return false;
    }
    // A moment that came too late in the last game starts again.
    for (Moment& moment : moments) {
        moment.dueFrame = 0;
    }
    SyntheticInput keys;
    for (int n = 1; app->scenes.pendingPushes.empty(); ++n) {
        if (n > kGameFrameLimit) {
            std::fprintf(stderr, "screenshots: the game did not end\n");
            return false;
        }
        if (play->phase == Playing) {
            player(*play, keys);
        } else {
            keys.releaseAll();
        }
        if (!frame(keys)) {
            return false;
        }
        for (Moment& moment : moments) {
            if (moment.taken || play->phase != Playing ||
                (moment.game != game && moment.game != Game::Either)) {
                continue;
            }
            if (moment.dueFrame == 0 && moment.ready(*play)) {
                moment.dueFrame = n + moment.delayFrames;
            }
            if (moment.dueFrame != 0 && n >= moment.dueFrame) {
                moment.taken = save(moment.name);
            }
        }
    }
    SyntheticInput none;
    return frame(none);
}

bool ScreenshotTour::startGame()
{
    return pressUntil(SDLK_SPACE, [this] { return topAs<PlayScene>() != nullptr; });
}

bool ScreenshotTour::leaveGameOver()
{
    return pressUntil(SDLK_RETURN, [this] { return topAs<TitleScene>() != nullptr; });
}

bool ScreenshotTour::photographTitle()
{
    int frames = 0;
    return idleUntil(
               [this, &frames] {
                   return topAs<TitleScene>() != nullptr && ++frames > kStillFrames;
               },
               kSettleFrameLimit) &&
           save("title");
}

bool ScreenshotTour::photographGameOver(const char* name)
{
    int frames = 0;
    return idleUntil(
               [this, &frames] {
                   return topAs<GameOverScene>() != nullptr && ++frames > kStillFrames;
               },
               kSettleFrameLimit) &&
           save(name);
}

bool ScreenshotTour::frame(const SyntheticInput& wanted)
{
    // Written straight into SDL's key table: the script needs pictures, not key events.
    for (SDLKey key : kGameKeys) {
        app->input.keys[key] = wanted.held(key) ? 1 : 0;
    }
    if (!app->step()) {
        std::fprintf(stderr, "screenshots: the game stopped running\n");
        return false;
    }
    return true;
}

bool ScreenshotTour::idleUntil(const std::function<bool()>& done, int limit)
{
    SyntheticInput none;
    for (int n = 0; n < limit; ++n) {
        if (!frame(none)) {
            return false;
        }
        if (done()) {
            return true;
        }
    }
    std::fprintf(stderr, "screenshots: a screen did not come\n");
    return false;
}

bool ScreenshotTour::pressUntil(SDLKey key, const std::function<bool()>& done)
{
    SyntheticInput keys;
    keys.press(key);
    for (int n = 0; n < kSettleFrameLimit; ++n) {
        if (!frame(keys)) {
            return false;
        }
        if (done()) {
            SyntheticInput none;
            return frame(none);
        }
    }
    std::fprintf(stderr, "screenshots: a key press did not change the screen\n");
    return false;
}

bool ScreenshotTour::save(const char* name)
{
    const Image picture = window->grab();
    const std::string path = outputDir + "/" + name + ".png";
    if (picture.empty() || !picture.savePng(path)) {
        std::fprintf(stderr, "screenshots: cannot save %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

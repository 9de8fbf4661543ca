// The game-over screen: shows the outcome and the score, then returns to a new title screen.
#include "game/GameOverScene.h"

#include "app/InputState.h"
#include "app/SceneStack.h"
#include "audio/Music.h"
#include "game/TitleScene.h"
#include "gfx/RenderQueue.h"

namespace {

const char* const kTitleImage = "title.png";

// The two banners are strips of the title image, centred at (160, 40); rows is the height of
// the image in banner heights, row the banner's place among them.
struct BannerCell {
    float width;
    float height;
    int32_t rows;
    int row;
};
const float kBannerX = 160;
const float kBannerY = 40;
const BannerCell kBanners[] = {
    {128, 32, 8, 5}, // AlienDefeated
    {128, 64, 4, 3}, // AlienLanded
};

// The scene leaves in the first update that begins with more than this many milliseconds.
const Uint32 kTimeoutMs = 10000;

const float kScoreX = 170;
const float kScoreY = 120;
const float kScoreGlyphSize = 16;

const BannerCell& bannerFor(GameOutcome outcome)
{
    return outcome == AlienLanded ? kBanners[1] : kBanners[0];
}

} // namespace

GameOverScene::GameOverScene(SceneStack& stack, GameOutcome outcome, int score)
    : stack(stack), banner(kBannerX, kBannerY, bannerFor(outcome).width, bannerFor(outcome).height,
                           kTitleImage, 1, bannerFor(outcome).rows),
      scoreLabel(kScoreX, kScoreY, kScoreGlyphSize, kScoreGlyphSize, "Score: %d", score), timer(0)
{
    banner.setFrame(0, bannerFor(outcome).row);
    playMusicCue(outcome == AlienDefeated ? MusicCue::Won : MusicCue::Landed);
}

void GameOverScene::update(InputState& input, Uint32 elapsedMs)
{
    // The time-out is tested before this frame's time is added.
    if (timer > kTimeoutMs || input.keys[SDLK_RETURN] != 0) {
        input.keys[SDLK_RETURN] = 0;
        stack.pop(1);
        stack.push(new TitleScene(stack));
    }
    timer += elapsedMs;
}

void GameOverScene::draw(RenderQueue& queue)
{
    banner.submit(queue);
    for (int32_t i = 0; i < scoreLabel.count; ++i) {
        queue.push(scoreLabel.glyphs[i]);
    }
}

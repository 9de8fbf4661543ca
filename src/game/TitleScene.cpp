// The title screen: waits for Space or Return and blinks its strip about once a second.
#include "game/TitleScene.h"

#include "app/InputState.h"
#include "app/SceneStack.h"
#include "audio/Music.h"
#include "game/PlayScene.h"
#include "gfx/RenderQueue.h"

namespace {

const char* const kTitleImage = "title.png";

// The picture is the top half of the title image; the strip is its fifth eighth.
struct TitleLayout {
    float x;
    float y;
    float width;
    float height;
    int32_t rows;
    int row;
};
const TitleLayout kLogo = {160, 120, 128, 128, 2, 0};
const TitleLayout kBlinkStrip = {160, 200, 128, 32, 8, 4};

const float kCreditX = 275;
const float kCreditY = 8;
const float kCreditGlyphSize = 8;
const char* const kCreditText = "2011 Tolvany";
// The strip shows while the timer is at most kBlinkVisibleMs; past kBlinkCycleMs the timer
// starts again at 0 and drops the excess, so a stall restarts the cycle instead of skipping into
// it.
const Uint32 kBlinkVisibleMs = 499;
const Uint32 kBlinkCycleMs = 1000;

} // namespace

TitleScene::TitleScene(SceneStack& stack)
    : stack(stack), logo(kLogo.x, kLogo.y, kLogo.width, kLogo.height, kTitleImage, 1, kLogo.rows),
      blinkStrip(kBlinkStrip.x, kBlinkStrip.y, kBlinkStrip.width, kBlinkStrip.height, kTitleImage,
                 1, kBlinkStrip.rows),
      credit(kCreditX, kCreditY, kCreditGlyphSize, kCreditGlyphSize, "%s", kCreditText),
      blinkTimer(0)
{
    blinkStrip.setFrame(0, kBlinkStrip.row);
    // The title is silent, also when the game-over screen's cue is still playing.
    stopMusic();
}

void TitleScene::update(InputState& input, Uint32 elapsedMs)
{
    if (input.keys[SDLK_SPACE] != 0 || input.keys[SDLK_RETURN] != 0) {
        // Both are consumed, so the press that starts the game neither fires in it nor
        // starts a second one.
        input.keys[SDLK_SPACE] = 0;
        input.keys[SDLK_RETURN] = 0;
        stack.pop(1);
        stack.push(new PlayScene(stack));
    }
    blinkTimer += elapsedMs;
    if (blinkTimer > kBlinkCycleMs) {
        blinkTimer = 0;
    }
}

void TitleScene::draw(RenderQueue& queue)
{
    logo.submit(queue);
    for (int32_t i = 0; i < credit.count; ++i) {
        queue.push(credit.glyphs[i]);
    }
    if (blinkTimer <= kBlinkVisibleMs) {
        blinkStrip.submit(queue);
    }
}

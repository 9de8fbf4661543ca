// The title screen: waits for Space or Return and blinks its strip about once a second.
#include "game/TitleScene.h"

#include "app/InputState.h"
#include "app/SceneStack.h"
#include "game/PlayScene.h"
#include "gfx/RenderQueue.h"

namespace {

const char* const kTitleImage = "title.png";
// The strip shows while the timer is at most kBlinkVisibleMs; past kBlinkCycleMs the timer
// starts again at 0 and drops the excess, so a stall restarts the cycle instead of skipping into it.
const Uint32 kBlinkVisibleMs = 499;
const Uint32 kBlinkCycleMs = 1000;

} // namespace

TitleScene::TitleScene(SceneStack& stack)
    : stack(stack),
      logo(160, 120, 128, 128, kTitleImage, 1, 2),
      blinkStrip(160, 200, 128, 32, kTitleImage, 1, 8),
      credit(275, 8, 8, 8, "2011 Tolvany"),
      blinkTimer(0)
{
    blinkStrip.setFrame(0, 4);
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

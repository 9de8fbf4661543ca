// The pause screen: a shade over the game, "PAUSED" and how to go on.
#include "game/PauseScene.h"

#include "app/GameKeys.h"
#include "app/InputState.h"
#include "app/SceneStack.h"
#include "audio/Music.h"
#include "audio/Sound.h"
#include "gfx/RenderQueue.h"

namespace {

// The shade is the font's cell for code 127: black, partly see-through.
const char* const kFontImage = "font.png";
const int kFontColumns = 16;
const int kFontRows = 8;
const int kShadeColumn = 15;
const int kShadeRow = 5;

const float kScreenCentreX = 160;
const float kScreenCentreY = 120;
const float kScreenWidth = 320;
const float kScreenHeight = 240;

// Labels start left of their x by 0.4 glyph widths per character, so x = 160 + 0.4 glyph
// widths centres them.
const float kBannerX = 166.4f;
const float kBannerY = 108;
const float kBannerGlyphSize = 16;
const float kHintX = 163.2f;
const float kHintY = 132;
const float kHintGlyphSize = 8;

} // namespace

PauseScene::PauseScene(SceneStack& stack, const InputState& input)
    : stack(stack), shade(kScreenCentreX, kScreenCentreY, kScreenWidth, kScreenHeight, kFontImage,
                          kFontColumns, kFontRows),
      banner(kBannerX, kBannerY, kBannerGlyphSize, kBannerGlyphSize, "PAUSED"),
      hint(kHintX, kHintY, kHintGlyphSize, kHintGlyphSize, "P to play on")
{
    shade.setFrame(kShadeColumn, kShadeRow);
    for (int i = 0; i < kGameKeyCount; ++i) {
        heldAcross[i] = input.keys[kGameKeys[i]] != 0;
    }
    pauseSounds();
    pauseMusic();
}

void PauseScene::update(InputState& input, Uint32)
{
    const bool goOn = pauseKeys.pressed(input);
    // A key pressed during the pause must not fire, move or leave a screen once the game goes
    // on; one held since before it still counts.
    for (int i = 0; i < kGameKeyCount; ++i) {
        Uint8& key = input.keys[kGameKeys[i]];
        if (key == 0) {
            heldAcross[i] = false;
        } else if (!heldAcross[i]) {
            key = 0;
        }
    }
    if (goOn) {
        resumeSounds();
        resumeMusic();
        stack.pop(1);
    }
}

void PauseScene::draw(RenderQueue& queue)
{
    shade.submit(queue);
    for (int32_t i = 0; i < banner.count; ++i) {
        queue.push(banner.glyphs[i]);
    }
    for (int32_t i = 0; i < hint.count; ++i) {
        queue.push(hint.glyphs[i]);
    }
}

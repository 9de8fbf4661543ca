// Counting sounds, silent audio, the synthetic key table and the windowless game runner.
#include "SceneHarness.h"

#include "app/Scene.h"
#include "game/GameOverScene.h"
#include "game/PlayScene.h"
#include "game/TitleScene.h"
#include "gfx/Quad.h"
#include "gfx/TextLabel.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// No such driver exists, so opening audio fails and loadSound hands out silent sounds.
const char* const kMissingAudioDriver = "morbleck-test-no-audio";
// These four constants describe the font grid that labelText reads back: the top left cell is
// character 32, a row holds 16 characters, and a cell covers 1/16 of the texture's width and 1/8
// of its height.
const int kFirstCharacter = 32;
const int kFontColumns = 16;
const float kCellWidth = 0.0625f;
const float kCellHeight = 0.125f;

} // namespace

CountingSound* swapInCounter(Sound*& slot)
{
    // The old sound dies here, so any other pointer to it dangles from now on. The returned
    // counter is only borrowed and lasts as long as the slot's owner keeps it.
    delete slot;
    CountingSound* counter = new CountingSound();
    slot = counter;
    return counter;
}

void useSilentAudio()
{
    setenv("SDL_AUDIODRIVER", kMissingAudioDriver, 1);
}

SyntheticInput::SyntheticInput() : input()
{
    releaseAll();
    // The input refers to this object's own table, so a plain copy would still read the keys of
    // the original.
    input.keys = keys;
}

void SyntheticInput::releaseAll()
{
    std::memset(keys, 0, sizeof keys);
}

std::vector<Quad*> drawScene(Scene& scene)
{
    RenderQueue queue;
    scene.draw(queue);
    std::vector<Quad*> drawn;
    while (!queue.empty()) {
        drawn.push_back(queue.front());
        queue.pop();
    }
    return drawn;
}

std::string labelText(const TextLabel& label)
{
    std::string text;
    for (int32_t i = 0; i < label.count; ++i) {
        const Quad* glyph = label.glyphs[i];
        // Rounding, not truncating, keeps a quotient just under a whole number in its own cell.
        // For 'A', texLeft 0.0625 and texTop 0.25 give column 1 and row 2: 32 + 2 * 16 + 1 = 65.
        const int column = int(std::lround(glyph->texLeft / kCellWidth));
        const int row = int(std::lround(glyph->texTop / kCellHeight));
        text += char(kFirstCharacter + row * kFontColumns + column);
    }
    return text;
}

GameRunner::GameRunner() : lastDrawn(0)
{
    useSilentAudio();
    stack.push(new TitleScene(stack));
}

void GameRunner::frame(Uint32 elapsedMs)
{
    stack.update(keyboard.input, elapsedMs);
    stack.draw(queue);
    lastDrawn = 0;
    while (!queue.empty()) {
        queue.pop();
        ++lastDrawn;
    }
}

TitleScene* GameRunner::title() const
{
    // With no scene on the stack top() is null, and dynamic_cast turns null into null, so callers
    // need one check for both cases.
    return dynamic_cast<TitleScene*>(top());
}

PlayScene* GameRunner::play() const
{
    return dynamic_cast<PlayScene*>(top());
}

GameOverScene* GameRunner::gameOver() const
{
    return dynamic_cast<GameOverScene*>(top());
}

// The title scene: starting a game with Space or Return, the blinking strip and what it draws.
#include "SceneHarness.h"

#include "game/PlayScene.h"
#include "game/TitleScene.h"
#include "gfx/Quad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Checks how the title scene reacts to keys and frame times. Tests of the key handling and the
// scene change run a whole scene stack or GameRunner, where a requested change takes effect one
// frame later. The others update or draw a lone TitleScene directly, so that its timer, quads and
// pending requests can be read at once. The fixture's keyboard feeds the updates.
class TitleSceneTest : public ::testing::Test {
protected:
    void SetUp() override { useSilentAudio(); }

    bool stripDrawn(TitleScene& scene)
    {
        const std::vector<Quad*> drawn = drawScene(scene);
        // Compares addresses, so only this scene's own strip counts, not another quad that looks
        // like it.
        return std::find(drawn.begin(), drawn.end(), &scene.blinkStrip) != drawn.end();
    }

    SceneStack stack;
    SyntheticInput keyboard;
};

TEST_F(TitleSceneTest, SpaceOrReturnStartsOneGameAndConsumesBothKeys)
{
    struct Case {
        const char* name;
        bool space;
        bool enter;
    };
    const Case cases[] = {
        {"Space", true, false},
        {"Return", false, true},
        {"both", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneStack caseStack;
        caseStack.push(new TitleScene(caseStack));
        // A push is only queued. This frame, with no start key down, makes the title current, so
        // the next update is the first to see the press.
        caseStack.update(keyboard.input, 16);
        keyboard.keys[SDLK_SPACE] = c.space;
        keyboard.keys[SDLK_RETURN] = c.enter;

        caseStack.update(keyboard.input, 16);
        EXPECT_FALSE(keyboard.held(SDLK_SPACE));
        EXPECT_FALSE(keyboard.held(SDLK_RETURN));
        ASSERT_EQ(caseStack.pendingPushes.size(), 1u);
        // One push with one pop makes the change a replacement; without the pop the title would
        // stay below the game.
        EXPECT_EQ(caseStack.pendingPops, 1);

        // The play scene replaces the title at the next frame and does not fire from the press.
        caseStack.update(keyboard.input, 16);
        ASSERT_EQ(caseStack.scenes.size(), 1u);
        PlayScene* play = dynamic_cast<PlayScene*>(caseStack.scenes.back());
        ASSERT_NE(play, nullptr);
        EXPECT_TRUE(play->shots.empty());
        EXPECT_EQ(play->score, 0);
    }
}

TEST_F(TitleSceneTest, WaitsWhileOtherKeysAreHeld)
{
    TitleScene scene(stack);
    for (SDLKey key : {SDLK_LEFT, SDLK_RIGHT, SDLK_LSHIFT, SDLK_ESCAPE, SDLK_a}) {
        keyboard.press(key);
    }
    // 1600 ms in all, more than a whole blink cycle, so the timer's restart does not start a game
    // either.
    for (int frame = 0; frame < 100; ++frame) {
        scene.update(keyboard.input, 16);
    }
    EXPECT_TRUE(stack.pendingPushes.empty());
    EXPECT_EQ(stack.pendingPops, 0);
    EXPECT_TRUE(keyboard.held(SDLK_LEFT));
}

TEST_F(TitleSceneTest, StripShowsFor32FramesAndHidesFor31With16MsFrames)
{
    TitleScene scene(stack);
    // Run lengths of shown and hidden frames; the first cycle starts at 16 ms, not at 0,
    // so its shown run is one frame shorter.
    std::vector<int> runs;
    bool shown = true;
    int length = 0;
    // 283 frames: 31 + 31 for the first cycle, three cycles of 63, then 32 shown frames, so the
    // count stops exactly where a run ends.
    for (int frame = 0; frame < 63 * 4 + 31; ++frame) {
        scene.update(keyboard.input, 16);
        const bool now = stripDrawn(scene);
        if (now == shown) {
            ++length;
        } else {
            runs.push_back(length);
            shown = now;
            length = 1;
        }
    }
    // The last run has no change after it to record it.
    runs.push_back(length);
    const std::vector<int> expected = {31, 31, 32, 31, 32, 31, 32, 31, 32};
    EXPECT_EQ(runs, expected);
}

TEST_F(TitleSceneTest, TimerRestartsAtZeroPastTheCycleEnd)
{
    struct Case {
        const char* name;
        // Frame times are added up: 600 + 401 = 1001 passes 1000 and gives 0, while 990 + 20 also
        // gives 0, not 10, so the next 16 ends at 16.
        std::vector<Uint32> frames;
        Uint32 timer;
        bool stripShown;
    };
    const Case cases[] = {
        {"first frame", {16}, 16, true},
        {"stalled first frame", {700}, 700, false},
        {"exactly 1000 stays", {1000}, 1000, false},
        {"a stall resets", {16, 16, 5000}, 0, true},
        {"mid-cycle stall resets", {600, 401}, 0, true},
        {"excess is dropped", {990, 20, 16}, 16, true},
        {"499 still shown", {499}, 499, true},
        {"500 hidden", {500}, 500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TitleScene scene(stack);
        for (Uint32 ms : c.frames) {
            scene.update(keyboard.input, ms);
        }
        EXPECT_EQ(scene.blinkTimer, c.timer);
        EXPECT_EQ(stripDrawn(scene), c.stripShown);
    }
}

TEST_F(TitleSceneTest, DrawsPictureThenCreditThenStrip)
{
    TitleScene scene(stack);
    const std::vector<Quad*> drawn = drawScene(scene);
    // Picture, twelve glyphs and strip. The space in the credit has a quad too, and the strip
    // shows because the timer has not yet moved.
    ASSERT_EQ(drawn.size(), 1u + 12u + 1u);
    EXPECT_EQ(drawn.front(), &scene.logo);
    EXPECT_EQ(labelText(scene.credit), "2011 Tolvany");
    for (int i = 0; i < scene.credit.count; ++i) {
        EXPECT_EQ(drawn[size_t(1 + i)], scene.credit.glyphs[i]);
    }
    EXPECT_EQ(drawn.back(), &scene.blinkStrip);

    // The picture is the top half of the title image, the strip its fifth eighth.
    EXPECT_FLOAT_EQ(scene.logo.texTop, 0.0f);
    EXPECT_FLOAT_EQ(scene.logo.texBottom, 0.5f);
    EXPECT_FLOAT_EQ(scene.blinkStrip.texTop, 0.5f);
    EXPECT_FLOAT_EQ(scene.blinkStrip.texBottom, 0.625f);
    EXPECT_FLOAT_EQ(scene.blinkStrip.texRight, 1.0f);
    // Half the width of twelve 8-unit glyphs at scale 0.8 is 38.4, so the text starts at 236.6 and
    // is centred on 275.
    EXPECT_FLOAT_EQ(scene.credit.glyphs[0]->x, 275.0f - 0.4f * 12 * 8);
    EXPECT_FLOAT_EQ(scene.credit.glyphs[0]->y, 8.0f);
}

TEST_F(TitleSceneTest, IsStillDrawnInTheFrameThatStartsTheGame)
{
    GameRunner runner;
    runner.frame(16);
    const int titleQuads = runner.lastDrawn;
    runner.keyboard.press(SDLK_RETURN);
    runner.frame(16);
    EXPECT_NE(runner.title(), nullptr);
    // The timer is at 16 and then 32 ms, both in the shown half, so blinking cannot change the
    // count.
    EXPECT_EQ(runner.lastDrawn, titleQuads);
    runner.frame(16);
    EXPECT_NE(runner.play(), nullptr);
}

} // namespace

// The game-over scene: the time-out, Return, the banners and the score label.
#include "SceneHarness.h"

#include "game/GameOverScene.h"
#include "game/TitleScene.h"
#include "gfx/Quad.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks how a game-over scene ends and what it shows. Scenes are built directly and fed chosen
// frame lengths and key states, and a request to leave is read from the stack's pending pushes.
// Where cases are looped, each timing or key case gets a stack of its own, so a push from one
// cannot pass for a push from the next. One test instead lets the stack run the scene, to follow
// the change to the title through two updates.
class GameOverSceneTest : public ::testing::Test {
protected:
    bool leaving() const { return !stack.pendingPushes.empty(); }

    SceneStack stack;
    SyntheticInput keyboard;
};

// The limit is tested against the time gathered before the current frame, and it must be exceeded.
// After 625 frames the timer holds 10000, so frame 626 stays and brings it to 10016, and frame 627
// leaves.
TEST_F(GameOverSceneTest, TimesOutInTheFirstUpdateThatBeginsPast10000Ms)
{
    struct Case {
        const char* name;
        std::vector<Uint32> frames;
        bool leavesInLastFrame;
    };
    // 625 frames of 16 ms bring the timer to exactly 10000 ms.
    const std::vector<Uint32> upTo10000(625, 16);
    std::vector<Uint32> upTo10000AndOne = upTo10000;
    upTo10000AndOne.push_back(16);
    std::vector<Uint32> upTo10016 = upTo10000AndOne;
    upTo10016.push_back(16);
    const Case cases[] = {
        {"update at 10000 stays", upTo10000AndOne, false},
        {"update at 10016 leaves", upTo10016, true},
        {"a stall is only seen by the next update", {10001}, false},
        {"update after a stall leaves", {10001, 16}, true},
        {"update after exactly 10000 stays", {10000, 16}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneStack caseStack;
        GameOverScene scene(caseStack, AlienDefeated, 0);
        // Stops one short of the end, since each frame but the last must leave the scene in place.
        for (size_t i = 0; i + 1 < c.frames.size(); ++i) {
            scene.update(keyboard.input, c.frames[i]);
            ASSERT_TRUE(caseStack.pendingPushes.empty()) << "left early, in frame " << i;
        }
        scene.update(keyboard.input, c.frames.back());
        EXPECT_EQ(!caseStack.pendingPushes.empty(), c.leavesInLastFrame);
    }
}

TEST_F(GameOverSceneTest, OnlyReturnLeavesEarlyAndIsConsumed)
{
    struct Case {
        SDLKey key;
        bool leaves;
    };
    const Case cases[] = {
        {SDLK_RETURN, true}, {SDLK_SPACE, false},    {SDLK_ESCAPE, false},
        {SDLK_LEFT, false},  {SDLK_KP_ENTER, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.key));
        SceneStack caseStack;
        GameOverScene scene(caseStack, AlienLanded, 3);
        // The keyboard is shared by the cases, so a key the scene did not consume, such as Space,
        // would still be held in the next one.
        keyboard.releaseAll();
        keyboard.press(c.key);
        scene.update(keyboard.input, 16);
        EXPECT_EQ(!caseStack.pendingPushes.empty(), c.leaves);
        // Return is consumed; the other keys are left as they are.
        EXPECT_EQ(keyboard.held(c.key), !c.leaves);
        if (c.leaves) {
            EXPECT_EQ(caseStack.pendingPops, 0) << "nothing was on this stack to pop";
            EXPECT_NE(dynamic_cast<TitleScene*>(caseStack.pendingPushes.front()), nullptr);
        }
    }
}

// The second update runs with Return already consumed. If the key were still held, the title could
// take the same press as its own and queue a game, which the last check would catch.
TEST_F(GameOverSceneTest, ReturnHeldOnArrivalGoesBackToTheTitleWithoutStartingAGame)
{
    stack.push(new GameOverScene(stack, AlienDefeated, 120));
    keyboard.press(SDLK_RETURN);
    stack.update(keyboard.input, 16);
    EXPECT_FALSE(keyboard.held(SDLK_RETURN));
    stack.update(keyboard.input, 16);
    ASSERT_EQ(stack.scenes.size(), 1u);
    EXPECT_NE(dynamic_cast<TitleScene*>(stack.scenes.back()), nullptr);
    EXPECT_TRUE(stack.pendingPushes.empty());
}

TEST_F(GameOverSceneTest, BannerFollowsTheOutcomeAndTheLabelShowsTheScore)
{
    struct Case {
        GameOutcome outcome;
        int score;
        float bannerHeight;
        // Both banners keep one scale: 32 units over 0.125 of the texture's height and 64 over
        // 0.25 both come to 256 units for the whole.
        float texTop;
        float texBottom;
        const char* text;
    };
    const Case cases[] = {
        {AlienDefeated, 1234, 32, 0.625f, 0.75f, "Score: 1234"},
        {AlienLanded, 1234, 64, 0.75f, 1.0f, "Score: 1234"},
        {AlienLanded, -517, 64, 0.75f, 1.0f, "Score: -517"},
        {AlienDefeated, 0, 32, 0.625f, 0.75f, "Score: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GameOverScene scene(stack, c.outcome, c.score);
        EXPECT_FLOAT_EQ(scene.banner.x, 160.0f);
        EXPECT_FLOAT_EQ(scene.banner.y, 40.0f);
        EXPECT_FLOAT_EQ(scene.banner.width, 128.0f);
        EXPECT_FLOAT_EQ(scene.banner.height, c.bannerHeight);
        EXPECT_FLOAT_EQ(scene.banner.texLeft, 0.0f);
        EXPECT_FLOAT_EQ(scene.banner.texRight, 1.0f);
        EXPECT_FLOAT_EQ(scene.banner.texTop, c.texTop);
        EXPECT_FLOAT_EQ(scene.banner.texBottom, c.texBottom);

        EXPECT_EQ(labelText(scene.scoreLabel), c.text);
        const int count = scene.scoreLabel.count;
        // The start moves left by 6.4 units per glyph, so 11 glyphs begin at 170 - 70.4 = 99.6.
        EXPECT_FLOAT_EQ(scene.scoreLabel.glyphs[0]->x, 170.0f - 0.4f * float(count) * 16.0f);
        EXPECT_FLOAT_EQ(scene.scoreLabel.glyphs[0]->width, 16.0f);
        EXPECT_FLOAT_EQ(scene.scoreLabel.glyphs[0]->y, 120.0f);

        const std::vector<Quad*> drawn = drawScene(scene);
        // One quad for the banner plus one per glyph, with the banner queued first and the label's
        // last glyph at the end.
        ASSERT_EQ(drawn.size(), size_t(1 + count));
        EXPECT_EQ(drawn[0], &scene.banner);
        EXPECT_EQ(drawn.back(), scene.scoreLabel.glyphs[count - 1]);
    }
}

} // namespace

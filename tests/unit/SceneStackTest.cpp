// The scene stack's orders: deferred pops before pushes, top-only update, bottom-first draw.
#include "app/SceneStack.h"
#include "app/InputState.h"
#include "app/Scene.h"
#include "gfx/RenderQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records every update, draw and deletion into a shared journal, and can run a script
// of stack requests from inside its own update.
class JournalScene : public Scene {
public:
    // Keeps a reference to the journal, which therefore has to outlive the scene: even the
    // destructor writes to it.
    JournalScene(std::vector<std::string>& journal, std::string name)
        : journal(journal), name(std::move(name))
    {
    }
    ~JournalScene() override { journal.push_back("delete " + name); }

    void update(InputState&, Uint32 elapsedMs) override
    {
        journal.push_back("update " + name + " " + std::to_string(elapsedMs));
        // The script runs once. Clearing it afterwards still touches this scene, which works only
        // because a pop requested inside the script is carried out in a later stack update and not
        // at once.
        if (onUpdate) {
            onUpdate();
            onUpdate = nullptr;
        }
    }
    void draw(RenderQueue&) override { journal.push_back("draw " + name); }
    void focusLost() override { journal.push_back("focus lost " + name); }

    std::vector<std::string>& journal;
    std::string name;
    std::function<void()> onUpdate;
};

class SceneStackTest : public ::testing::Test {
protected:
    // The pointer is handed to a stack by push, and from then on the stack deletes the scene.
    // Tests may use it only while the scene is alive.
    JournalScene* make(const std::string& name) { return new JournalScene(journal, name); }

    // Updating comes first because that is when waiting pops and pushes take effect, so the draw
    // shows the changed stack.
    void frame(Uint32 elapsedMs = 16)
    {
        stack.update(input, elapsedMs);
        stack.draw(queue);
    }

    // Declared before the stack and so destroyed after it. The stack deletes its remaining scenes
    // when it goes, and they still write here.
    std::vector<std::string> journal;
    InputState input{};
    RenderQueue queue;
    SceneStack stack;
};

TEST_F(SceneStackTest, PushedSceneIsNeitherUpdatedNorDrawnUntilTheNextUpdate)
{
    stack.push(make("A"));
    stack.draw(queue);
    EXPECT_TRUE(journal.empty());
    frame(20);
    EXPECT_EQ(journal, (std::vector<std::string>{"update A 20", "draw A"}));
}

TEST_F(SceneStackTest, SceneChangeShowsTheOldSceneOnceMoreThenDeletesItBeforeTheNewOneRuns)
{
    JournalScene* title = make("title");
    stack.push(title);
    frame();
    // Both requests wait, so the title is still drawn at the end of this frame. The rename comes
    // after the "update" entry was written, so it shows only in the draw and delete entries.
    title->onUpdate = [&] {
        stack.pop(1);
        stack.push(make("play"));
        // A scene that asked for its own pop may still use its members.
        title->name = "title(leaving)";
    };
    journal.clear();
    frame();
    frame(33);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"update title 16", "draw title(leaving)",
                                        "delete title(leaving)", "update play 33", "draw play"}));
}

struct PopCase {
    const char* what;
    std::vector<unsigned> pops;
    size_t scenesLeft;
};

TEST_F(SceneStackTest, PopRequestsAreCappedAndReplaceEarlierOnes)
{
    // The last request before an update wins. If requests added up, pop(2) then pop(1) would empty
    // the stack of two, but one scene has to remain. In the same way pop(0) cancels an earlier
    // pop(1).
    const PopCase cases[] = {
        {"pop(5) with two scenes removes both", {5}, 0},
        {"pop(2) then pop(1) removes one", {2, 1}, 1},
        {"pop(1) then pop(0) removes none", {1, 0}, 2},
    };
    for (const PopCase& c : cases) {
        SceneStack local;
        local.push(make("bottom"));
        local.push(make("top"));
        // Moves both scenes from waiting to stacked. Without it the pops would find nothing to
        // count.
        local.update(input, 16);
        for (unsigned count : c.pops) {
            local.pop(count);
        }
        local.update(input, 16);
        EXPECT_EQ(local.scenes.size(), c.scenesLeft) << c.what;
    }
}

TEST_F(SceneStackTest, PopCountsOnlyScenesAlreadyOnTheStack)
{
    stack.push(make("A"));
    // A is still waiting, so the stack is empty and the request is capped to 0. A then survives
    // the update that puts it on the stack.
    stack.pop(1);
    frame();
    ASSERT_EQ(stack.scenes.size(), 1u);
}

TEST_F(SceneStackTest, PopInTheFrameOfAPushRemovesTheOldTopNotTheNewScene)
{
    stack.push(make("old"));
    frame();
    // The push is requested before the pop on purpose: pops are applied first whatever the order
    // of the calls, so "old" goes and A stays.
    stack.push(make("A"));
    stack.pop(1);
    journal.clear();
    frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"delete old", "update A 16", "draw A"}));
}

TEST_F(SceneStackTest, OnlyTheTopIsUpdatedAndAllAreDrawnBottomFirst)
{
    stack.push(make("A"));
    stack.push(make("B"));
    frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"update B 16", "draw A", "draw B"}));
}

// The notice waits for the next update and goes to the scene that is on top after the changes,
// once, just before its update.
TEST_F(SceneStackTest, ALostFocusReachesTheNewTopOnceBeforeItsUpdate)
{
    JournalScene* old = make("old");
    stack.push(old);
    frame();
    // Set after the first frame, so the script runs in the second one and its changes are carried
    // out by the update that also delivers the notice.
    old->onUpdate = [&] {
        stack.pop(1);
        stack.push(make("new"));
    };
    frame();
    journal.clear();
    stack.focusLost();
    // A second loss before the next update adds nothing, since one notice is waiting already.
    stack.focusLost();
    EXPECT_TRUE(journal.empty());
    frame();
    frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"delete old", "focus lost new", "update new 16",
                                                 "draw new", "update new 16", "draw new"}));
}

TEST_F(SceneStackTest, EmptyStackUpdatesAndDrawsNothing)
{
    frame();
    stack.pop(3);
    frame();
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(queue.empty());
}

TEST(SceneStackDestruction, DeletesStackedScenesTopDownThenPendingOnesFrontFirst)
{
    std::vector<std::string> journal;
    InputState input{};
    {
        // The inner block ends the stack's life while the journal still exists and can be checked.
        SceneStack stack;
        stack.push(new JournalScene(journal, "bottom"));
        stack.push(new JournalScene(journal, "top"));
        stack.update(input, 16);
        // No update follows, so these two are still waiting when the stack is destroyed and have
        // to be deleted from there.
        stack.push(new JournalScene(journal, "pending1"));
        stack.push(new JournalScene(journal, "pending2"));
        journal.clear();
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"delete top", "delete bottom", "delete pending1",
                                                 "delete pending2"}));
}

} // namespace

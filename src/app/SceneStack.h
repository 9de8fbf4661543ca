// The stack of scenes, whose push and pop only record a change for the next update.
#pragma once

#include <SDL.h>

#include <deque>
#include <vector>

class Scene;
class RenderQueue;
struct InputState;

// Owns every scene handed to it, pending or on the stack.
class SceneStack {
public:
    SceneStack();
    ~SceneStack();
    SceneStack(const SceneStack&) = delete;
    SceneStack& operator=(const SceneStack&) = delete;

    // Takes ownership; the scene lands on top at the next update.
    void push(Scene* scene);
    // Replaces any earlier request; capped at the number of scenes now on the stack.
    void pop(unsigned count);
    // Passes the notice on at the next update, to the scene that is on top then.
    void focusLost();
    // Applies pops, then pushes, then updates the top scene only.
    void update(InputState& input, Uint32 elapsedMs);
    // Draws every scene, bottom first.
    void draw(RenderQueue& queue);

    std::vector<Scene*> scenes;
    std::deque<Scene*> pendingPushes;
    int pendingPops;
    bool focusLostPending;
};

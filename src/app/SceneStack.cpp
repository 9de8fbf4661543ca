// Deferred scene changes: a scene may ask for its own removal and still finish its update.
#include "app/SceneStack.h"

#include "app/Scene.h"

SceneStack::SceneStack() : pendingPops(0), focusLostPending(false) {}

SceneStack::~SceneStack()
{
    while (!scenes.empty()) {
        delete scenes.back();
        scenes.pop_back();
    }
    while (!pendingPushes.empty()) {
        delete pendingPushes.front();
        pendingPushes.pop_front();
    }
}

void SceneStack::push(Scene* scene)
{
    pendingPushes.push_back(scene);
}

void SceneStack::pop(unsigned count)
{
    const unsigned held = unsigned(scenes.size());
    pendingPops = int(count < held ? count : held);
}

void SceneStack::focusLost()
{
    focusLostPending = true;
}

void SceneStack::update(InputState& input, Uint32 elapsedMs)
{
    while (pendingPops > 0) {
        delete scenes.back();
        scenes.pop_back();
        --pendingPops;
    }
    while (!pendingPushes.empty()) {
        scenes.push_back(pendingPushes.front());
        pendingPushes.pop_front();
    }
    if (scenes.empty()) {
        return;
    }
    // After the changes, so that a scene on its way out never hears of it.
    if (focusLostPending) {
        focusLostPending = false;
        scenes.back()->focusLost();
    }
    scenes.back()->update(input, elapsedMs);
}

void SceneStack::draw(RenderQueue& queue)
{
    for (Scene* scene : scenes) {
        scene->draw(queue);
    }
}

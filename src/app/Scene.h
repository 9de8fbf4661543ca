// The interface of every screen of the game.
#pragma once

#include <SDL.h>

struct InputState;
class RenderQueue;

class Scene {
public:
    virtual ~Scene() = default;
    // Advances the scene by one frame of elapsedMs milliseconds.
    virtual void update(InputState& input, Uint32 elapsedMs) = 0;
    // Puts the scene's drawables on the queue, back to front; changes nothing.
    virtual void draw(RenderQueue& queue) = 0;
    // The program's window lost the keyboard focus or was hidden. Comes just before the
    // update of the scene that is on top then; most scenes ignore it.
    virtual void focusLost() {}
};

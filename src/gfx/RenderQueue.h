// The growable ring buffer through which scenes hand their quads to the renderer each frame.
#pragma once

#include <cstdint>

class Quad;

// First in, first out; holds pointers only and owns none of the quads.
class RenderQueue {
public:
    explicit RenderQueue(int32_t initialCapacity = 1024);
    ~RenderQueue();
    RenderQueue(const RenderQueue&) = delete;
    RenderQueue& operator=(const RenderQueue&) = delete;

    // Doubles the storage when full; the storage never shrinks.
    void push(Quad* quad);
    // Only valid while the queue is not empty.
    Quad* front() const { return *readPos; }
    void pop();
    bool empty() const { return count == 0; }

    Quad** buffer;
    Quad** readPos;
    Quad** writePos;
    int32_t capacity;
    int32_t count;

private:
    void grow();
};

// Ring-buffer storage of the render queue, with order-keeping growth.
#include "gfx/RenderQueue.h"

#include <cstring>

RenderQueue::RenderQueue(int32_t initialCapacity)
    : buffer(new Quad*[initialCapacity]), readPos(buffer), writePos(buffer),
      capacity(initialCapacity), count(0)
{
    std::memset(buffer, 0, sizeof(Quad*) * size_t(capacity));
}

RenderQueue::~RenderQueue()
{
    delete[] buffer;
}

void RenderQueue::push(Quad* quad)
{
    if (count == capacity) {
        grow();
    }
    *writePos = quad;
    writePos = (writePos == buffer + capacity - 1) ? buffer : writePos + 1;
    ++count;
}

void RenderQueue::pop()
{
    readPos = (readPos == buffer + capacity - 1) ? buffer : readPos + 1;
    --count;
}

// Unwraps the entries into new storage twice the size, oldest first, so the order survives.
void RenderQueue::grow()
{
    Quad** storage = new Quad*[size_t(capacity) * 2];
    const size_t tail = size_t(buffer + capacity - readPos);
    std::memcpy(storage, readPos, tail * sizeof(Quad*));
    std::memcpy(storage + tail, buffer, size_t(writePos - buffer) * sizeof(Quad*));
    delete[] buffer;
    buffer = storage;
    readPos = storage;
    writePos = storage + capacity;
    capacity *= 2;
}

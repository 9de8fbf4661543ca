// The render queue's ring buffer: first in first out across wrap-around and growth.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/Quad.h"
#include "gfx/RenderQueue.h"

namespace {

class RenderQueueTest : public ::testing::Test {
protected:
    // The queue holds pointers and the tests tell quads apart by address, so this vector must not
    // be resized after construction. 4000 is enough for the largest push of 3000.
    RenderQueueTest() : quads(4000, Quad(0, 0, 1, 1, nullptr)) {}

    // Starts at quads[0] on every call, so a following expectDrainInOrder matches only if the
    // queue was empty before.
    void pushRange(RenderQueue& queue, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            queue.push(&quads[i]);
        }
    }
    // Drains the queue, expecting quads[0], quads[1], ... in this order.
    void expectDrainInOrder(RenderQueue& queue, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            // A failed ASSERT leaves this helper, though not the calling test, before front() is
            // asked of an empty queue.
            ASSERT_FALSE(queue.empty()) << "entry " << i;
            ASSERT_EQ(queue.front(), &quads[i]) << "entry " << i;
            queue.pop();
        }
        EXPECT_TRUE(queue.empty());
        EXPECT_EQ(queue.count, 0);
    }

    std::vector<Quad> quads;
};

struct GrowthCase {
    const char* description;
    size_t offset; // quads pushed and drained first, moving the read position along
    size_t pushed;
    int32_t capacity;
};

TEST_F(RenderQueueTest, GrowthDoublesAndKeepsPushOrderWrappedOrNot)
{
    // The queue starts with 1024 slots. An offset of 1000 leaves 24 slots before the end, so of
    // 1024 entries the last 1000 continue at the front. The 1025th then forces a growth that has
    // to join both parts in push order. 3000 entries need two doublings, 1024 to 2048 to 4096.
    const GrowthCase cases[] = {
        {"full without growth", 0, 1024, 1024},         {"1025th push doubles", 0, 1025, 2048},
        {"wrapped when full", 1000, 1024, 1024},        {"grows while wrapped", 1000, 1025, 2048},
        {"grows twice while wrapped", 700, 3000, 4096},
    };
    for (const GrowthCase& c : cases) {
        SCOPED_TRACE(c.description);
        RenderQueue queue;
        pushRange(queue, c.offset);
        expectDrainInOrder(queue, c.offset);

        pushRange(queue, c.pushed);

        EXPECT_EQ(queue.count, int32_t(c.pushed));
        EXPECT_EQ(queue.capacity, c.capacity);
        expectDrainInOrder(queue, c.pushed);
    }
}

TEST_F(RenderQueueTest, StorageStaysAtItsLargestSizeWithoutFurtherAllocation)
{
    RenderQueue queue;
    pushRange(queue, 3000);
    expectDrainInOrder(queue, 3000);
    Quad** const storage = queue.buffer;

    for (int frame = 0; frame < 3; ++frame) {
        pushRange(queue, 3000);
        EXPECT_EQ(queue.capacity, 4096);
        EXPECT_EQ(queue.buffer, storage);
        expectDrainInOrder(queue, 3000);
        // A small batch after a large one would reveal a queue that shrinks when little is used,
        // because the next round checks capacity and buffer again.
        pushRange(queue, 10);
        expectDrainInOrder(queue, 10);
    }
}

TEST_F(RenderQueueTest, SameQuadPushedTwiceComesOutTwice)
{
    RenderQueue queue;
    queue.push(&quads[5]);
    queue.push(&quads[5]);
    ASSERT_EQ(queue.count, 2);
    EXPECT_EQ(queue.front(), &quads[5]);
    queue.pop();
    EXPECT_EQ(queue.front(), &quads[5]);
    queue.pop();
    EXPECT_TRUE(queue.empty());
}

} // namespace

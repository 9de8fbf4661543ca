// The renderer over a recording OpenGL table: batching, quad geometry, border, texture look-ups.
#include <gtest/gtest.h>

#include <vector>

#include "FakeGL.h"
#include "TestImages.h"
#include "gfx/Quad.h"
#include "gfx/RenderQueue.h"
#include "gfx/Renderer.h"
#include "gfx/TextureCache.h"

namespace {

using Args = std::vector<double>;

// Colour type 6 with 8 bits per sample is RGBA, so the single pixel takes four bytes.
std::string onePixelPng()
{
    return encodePng(PngImage{1, 1, 6, 8, {255, 255, 255, 255}, {}, {}});
}

class RendererTest : public ::testing::Test {
protected:
    // The call log is shared by all tests, so it is reset for each one. The members are already
    // built at this point, so the working directory is the temporary one and a.png lands where the
    // cache looks for it.
    void SetUp() override
    {
        resetFakeGL();
        dir.write("a.png", onePixelPng());
    }

    void drawFrame(const std::vector<Quad*>& quads)
    {
        for (Quad* quad : quads) {
            queue.push(quad);
        }
        // Cleared after the pushes and just before drawing, so that the log holds this frame's
        // calls alone and uploads made earlier by a test don't count.
        glCalls.clear();
        drawQueue(queue, gl, textures);
    }

    // The vertices of every glBegin/glEnd pair, with the texture bound for it and its mode.
    struct Batch {
        double texture;
        double mode;
        int vertices;
    };
    // Replays the log with the state OpenGL would have: the latest bind applies to every glBegin
    // after it, and each vertex counts towards the batch opened last. It relies on a glBegin
    // coming before the first vertex.
    static std::vector<Batch> batches()
    {
        std::vector<Batch> found;
        // Stands for no bind so far. 0 would not do, because binding texture 0 is how untextured
        // drawing shows up in the log.
        double bound = -1;
        for (const GLCall& call : glCalls) {
            if (call.name == "glBindTexture") {
                bound = call.args[1];
            } else if (call.name == "glBegin") {
                found.push_back(Batch{bound, call.args[0], 0});
            } else if (call.name == "glVertex2f") {
                ++found.back().vertices;
            }
        }
        return found;
    }

    ImageDir dir;
    // Must be declared before the cache, which is given its address, so that it is built first and
    // destroyed last.
    GLFunctions gl = fakeGLFunctions();
    TextureCache textures{&gl};
    RenderQueue queue;
};

TEST_F(RendererTest, UnresolvedQuadStartsANewBatchEvenWhenItResolvesToTheSameTexture)
{
    // Loads the image ahead of the frame, so the unresolved quad below finds it in the cache and
    // any upload during the frame would be an error.
    const int32_t a = int32_t(textures.get("a.png"));
    Quad first(10, 10, 4, 4, "a.png");
    Quad second(20, 10, 4, 4, "a.png");
    Quad unresolved(30, 10, 4, 4, "a.png");
    Quad fourth(40, 10, 4, 4, "a.png");
    Quad untextured(50, 10, 4, 4, nullptr);
    // Setting the numbers by hand marks these quads as resolved. Only the third keeps its -1 until
    // it is drawn.
    first.texture = second.texture = fourth.texture = a;
    untextured.texture = 0;

    drawFrame({&first, &second, &unresolved, &fourth, &untextured});

    EXPECT_EQ(unresolved.texture, a);
    EXPECT_TRUE(callsNamed("glTexImage2D").empty()) << "the image was cached already";
    const std::vector<Batch> drawn = batches();
    ASSERT_EQ(drawn.size(), 4u);
    // The first two quads share a batch, 2 * 4 = 8 vertices. The third still holds -1 when it is
    // reached, which differs from the bound texture, so a new batch begins. Once it is resolved,
    // the fourth matches and joins it. The untextured quad and the border follow with 4 vertices
    // each.
    const Batch expected[] = {
        {double(a), GL_QUADS, 8}, {double(a), GL_QUADS, 8}, {0, GL_QUADS, 4}, {0, GL_LINE_LOOP, 4}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(drawn[i].texture, expected[i].texture) << "batch " << i;
        EXPECT_EQ(drawn[i].mode, expected[i].mode) << "batch " << i;
        EXPECT_EQ(drawn[i].vertices, expected[i].vertices) << "batch " << i;
    }
    EXPECT_EQ(callsNamed("glEnd").size(), 4u);
    EXPECT_TRUE(queue.empty());
}

TEST_F(RendererTest, QuadIsEmittedClockwiseFromTopLeftWithItsTextureCorners)
{
    // The position is the centre: half of 16 x 8 is 8 and 4, so x runs from 32 - 8 = 24 to 40 and
    // y from 32 - 4 = 28 to 36.
    Sprite quad(32, 32, 16, 8);
    quad.setTexRect(0.25f, 0.5f, 0.75f, 1.0f);

    drawFrame({&quad});

    const auto texCoords = callsNamed("glTexCoord2f");
    const auto vertices = callsNamed("glVertex2f");
    ASSERT_EQ(texCoords.size(), 4u);
    ASSERT_EQ(vertices.size(), 8u); // four corners, then the border
    const Args expectedTex[] = {{0.25, 0.5}, {0.75, 0.5}, {0.75, 1.0}, {0.25, 1.0}};
    const Args expectedVertex[] = {{24, 28}, {40, 28}, {40, 36}, {24, 36}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(texCoords[i].args, expectedTex[i]) << "corner " << i;
        EXPECT_EQ(vertices[i].args, expectedVertex[i]) << "corner " << i;
    }
    // Each texture coordinate comes just before its vertex.
    EXPECT_EQ(callNames(), "glClear glBindTexture glBegin glTexCoord2f glVertex2f glTexCoord2f "
                           "glVertex2f glTexCoord2f glVertex2f glTexCoord2f glVertex2f glEnd "
                           "glBindTexture glBegin glVertex2f glVertex2f glVertex2f glVertex2f "
                           "glEnd");
}

TEST_F(RendererTest, EmptyQueueStillClearsAndDrawsTheWhiteBorderUntextured)
{
    drawFrame({});

    EXPECT_EQ(callNames(), "glClear glBindTexture glBegin glVertex2f glVertex2f glVertex2f "
                           "glVertex2f glEnd");
    EXPECT_EQ(glCalls[0].args, Args{GL_COLOR_BUFFER_BIT});
    EXPECT_EQ(glCalls[1].args, (Args{GL_TEXTURE_2D, 0}));
    EXPECT_EQ(glCalls[2].args, Args{GL_LINE_LOOP});
    // The border runs along the edges of a 320 x 240 area. Its vertices start at call 3, after the
    // clear, the bind and the glBegin.
    const Args corners[] = {{0, 0}, {320, 0}, {320, 240}, {0, 240}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(glCalls[3 + i].args, corners[i]) << "corner " << i;
    }
}

TEST_F(RendererTest, EachQuadLooksItsTextureUpOnceAndLaterFramesReadNoFile)
{
    // Two arrays with equal text have different addresses, so a cache that compared pointers would
    // upload the image twice.
    const char name[] = "a.png";
    const char sameText[] = "a.png";
    Quad first(10, 10, 4, 4, name);
    Quad second(20, 10, 4, 4, sameText);

    drawFrame({&first, &second});
    EXPECT_EQ(callsNamed("glTexImage2D").size(), 1u);
    EXPECT_EQ(first.texture, second.texture);
    EXPECT_GT(first.texture, 0);

    // Any further read of the image would now end the process.
    dir.remove("a.png");
    // This quad starts at -1 and needs a look-up of its own, which the cache has to answer from
    // memory. The other two keep the numbers stored in the first frame.
    Quad later(30, 10, 4, 4, "a.png");
    drawFrame({&first, &second, &later});

    EXPECT_TRUE(callsNamed("glTexImage2D").empty());
    EXPECT_EQ(later.texture, first.texture);
    EXPECT_TRUE(queue.empty());
}

} // namespace

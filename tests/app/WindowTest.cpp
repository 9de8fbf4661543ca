// The Window on a real X server with software OpenGL: modes, switches, textures and drawing.
#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "TestImages.h"
#include "gfx/Quad.h"
#include "gfx/RenderQueue.h"
#include "gfx/Renderer.h"
#include "gfx/Window.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The X server these tests run on has this screen size (see the test's command line).
const int kDesktopWidth = 1366;
const int kDesktopHeight = 768;

const Bytes kImage = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};

// Calls outside the game's table, for reading results back.
struct ReadBack {
    ReadBack()
    {
        getIntegerv = reinterpret_cast<GetIntegerv>(SDL_GL_GetProcAddress("glGetIntegerv"));
        getTexImage = reinterpret_cast<GetTexImage>(SDL_GL_GetProcAddress("glGetTexImage"));
        readPixels = reinterpret_cast<ReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
    }
    std::vector<GLint> viewport() const
    {
        std::vector<GLint> values(4);
        getIntegerv(GL_VIEWPORT, values.data());
        return values;
    }
    Bytes texture(Window& window, GLuint name) const
    {
        Bytes pixels(kImage.size());
        window.gl.glBindTexture(GL_TEXTURE_2D, name);
        getTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    // Window pixel (x, y) counted from the top-left corner, as R, G, B, A.
    Bytes pixel(const Window& window, int x, int y) const
    {
        Bytes rgba(4);
        readPixels(x, window.screen->h - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    using GetIntegerv = void(APIENTRY*)(GLenum, GLint*);
    using GetTexImage = void(APIENTRY*)(GLenum, GLint, GLenum, GLenum, GLvoid*);
    using ReadPixels = void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, GLvoid*);
    GetIntegerv getIntegerv;
    GetTexImage getTexImage;
    ReadPixels readPixels;
};

bool tableIsComplete(const GLFunctions& gl)
{
    void* entries[sizeof(GLFunctions) / sizeof(void*)];
    std::memcpy(entries, &gl, sizeof gl);
    for (void* entry : entries) {
        if (entry == nullptr) {
            return false;
        }
    }
    return true;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { dir.write("a.png", encodePng(PngImage{2, 2, 6, 8, kImage, {}, {}})); }
    void TearDown() override { SDL_Quit(); }

    // Draws one frame holding a quad of a.png and returns the texture it resolved to.
    GLuint drawImageQuad(Window& window)
    {
        Quad quad(160, 120, 32, 32, "a.png");
        queue.push(&quad);
        window.render(queue);
        EXPECT_TRUE(queue.empty());
        return GLuint(quad.texture);
    }

    void expectMode(const Window& window, int width, int height, bool fullscreen,
                    const std::vector<GLint>& viewport)
    {
        ASSERT_NE(window.screen, nullptr);
        EXPECT_EQ(window.screen->w, width);
        EXPECT_EQ(window.screen->h, height);
        EXPECT_EQ((window.screen->flags & SDL_FULLSCREEN) != 0, fullscreen);
        EXPECT_NE(window.screen->flags & SDL_OPENGL, 0u);
        EXPECT_TRUE(tableIsComplete(window.gl));
        EXPECT_EQ(ReadBack().viewport(), viewport);
    }

    ImageDir dir;
    RenderQueue queue;
};

TEST_F(WindowTest, OpensAWindowedOpenGLModeWithItsCaptionAndAFullViewport)
{
    Window window(640, 480, "Morbleck");

    expectMode(window, 640, 480, false, {0, 0, 640, 480});
    EXPECT_EQ(window.fullscreenWidth, kDesktopWidth);
    EXPECT_EQ(window.fullscreenHeight, kDesktopHeight);
    EXPECT_EQ(window.logicalWidth, 320);
    EXPECT_EQ(window.logicalHeight, 240);
    char* caption = nullptr;
    SDL_WM_GetCaption(&caption, nullptr);
    EXPECT_STREQ(caption, "Morbleck");
}

TEST_F(WindowTest, DrawsQuadsWithTheirTexelsInsideAWhiteBorder)
{
    Window window(640, 480, "Morbleck");
    // The 2 x 2 image over the whole logical screen: each texel covers a 320 x 240 quarter.
    Quad quad(160, 120, 320, 240, "a.png");
    queue.push(&quad);
    drawQueue(queue, window.gl, window.textures);

    const ReadBack read;
    EXPECT_EQ(read.pixel(window, 160, 120), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(read.pixel(window, 480, 120), (Bytes{0, 255, 0, 255}));
    EXPECT_EQ(read.pixel(window, 160, 360), (Bytes{0, 0, 255, 255}));
    EXPECT_EQ(read.pixel(window, 320, 0), (Bytes{255, 255, 255, 255})) << "border";
    EXPECT_EQ(read.pixel(window, 639, 240), (Bytes{255, 255, 255, 255})) << "border";
    // Half-transparent white over the cleared black.
    const Bytes blended = read.pixel(window, 480, 360);
    EXPECT_NEAR(blended[0], 128, 2);
    EXPECT_NEAR(blended[1], 128, 2);
}

TEST_F(WindowTest, ToggledTwiceComesBackWindowedWithTexturesInTheirNames)
{
    Window window(640, 480, "Morbleck");
    const GLuint texture = drawImageQuad(window);
    ASSERT_GT(texture, 0u);

    window.toggleFullscreen();
    expectMode(window, kDesktopWidth, kDesktopHeight, true, {203, 24, 960, 720});
    EXPECT_EQ(ReadBack().texture(window, texture), kImage);
    EXPECT_EQ(drawImageQuad(window), texture);

    window.toggleFullscreen();
    expectMode(window, 640, 480, false, {0, 0, 640, 480});
    EXPECT_EQ(ReadBack().texture(window, texture), kImage);
}

TEST_F(WindowTest, RefusedFullscreenSwitchIsReportedAndPlayGoesOnInThePreviousMode)
{
    Window window(640, 480, "Morbleck");
    const GLuint texture = drawImageQuad(window);
    // No display mode is this large, so SDL refuses the switch.
    window.fullscreenWidth = 100000;
    window.fullscreenHeight = 100000;

    ::testing::internal::CaptureStderr();
    window.toggleFullscreen();
    const std::string errors = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(errors.rfind("Video error: ", 0), 0u) << errors;
    expectMode(window, 640, 480, false, {0, 0, 640, 480});
    EXPECT_EQ(ReadBack().texture(window, texture), kImage);
    EXPECT_EQ(drawImageQuad(window), texture);
}

struct StartFailureCase {
    const char* description;
    const char* driver;
};

TEST(WindowStartTest, NoVideoOrNoOpenGLModeAtStartEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const StartFailureCase cases[] = {
        {"no video device", "no-such-driver"},
        {"video without OpenGL", "dummy"},
    };
    for (const StartFailureCase& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EXIT(
            {
                setenv("SDL_VIDEODRIVER", c.driver, 1);
                Window window(640, 480, "Morbleck");
            },
            ::testing::ExitedWithCode(1), "^Video error: .+\n$");
    }
}

} // namespace

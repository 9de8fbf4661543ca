// The Window on a real X server with software OpenGL: modes, switches, textures and drawing.
#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SdlLibrary.h"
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

// SDL 1.2 refuses a full-screen size that no display mode has. sdl12-compat grants any size:
// it draws the mode into a picture of that size and scales it onto the screen. There the
// switch goes through, and back.
TEST_F(WindowTest, FullscreenSizeWithoutADisplayModeIsRefusedOrScaledAndPlayGoesOn)
{
    Window window(640, 480, "Morbleck");
    const GLuint texture = drawImageQuad(window);
    // Larger than the X server's only mode. (Far larger sizes are no use on sdl12-compat: the
    // X server rejects the scaled picture's first upload and Xlib ends the process.)
    window.fullscreenWidth = 2000;
    window.fullscreenHeight = 2000;

    ::testing::internal::CaptureStderr();
    window.toggleFullscreen();
    const std::string errors = ::testing::internal::GetCapturedStderr();

    if (onSdl12Compat()) {
        EXPECT_EQ(errors, "");
        expectMode(window, 2000, 2000, true, {40, 280, 1920, 1440});
        EXPECT_EQ(ReadBack().texture(window, texture), kImage);
        EXPECT_EQ(drawImageQuad(window), texture);
        window.toggleFullscreen();
    } else {
        EXPECT_EQ(errors.rfind("Video error: ", 0), 0u) << errors;
    }
    expectMode(window, 640, 480, false, {0, 0, 640, 480});
    EXPECT_EQ(ReadBack().texture(window, texture), kImage);
    EXPECT_EQ(drawImageQuad(window), texture);
}

struct StartFailureCase {
    const char* description;
    // SDL_VIDEODRIVER, or null to leave SDL to choose.
    const char* driver;
    bool withDisplay;
};

// Printed by the Wayland client library when sdl12-compat's SDL 2 tries Wayland without a
// runtime directory; then comes our message.
const char* const kVideoErrorLine =
    "^(error: XDG_RUNTIME_DIR is invalid or not set in the environment.\n)?"
    "Video error: [^\n]+\n$";

TEST(WindowStartTest, NoVideoOrNoOpenGLModeAtStartEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const StartFailureCase cases[] = {
        {"no video device", "no-such-driver", true},
        {"video without OpenGL", "dummy", true},
        // SDL 1.2 finds no device; SDL 2 behind sdl12-compat falls back on its offscreen
        // driver, which shows nothing and so does not count.
        {"no display", nullptr, false},
    };
    for (const StartFailureCase& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EXIT(
            {
                if (c.driver != nullptr) {
                    setenv("SDL_VIDEODRIVER", c.driver, 1);
                }
                if (!c.withDisplay) {
                    unsetenv("DISPLAY");
                }
                Window window(640, 480, "Morbleck");
            },
            ::testing::ExitedWithCode(1), kVideoErrorLine);
    }
}

// Asked for by name, a driver without a window is the player's choice. Only sdl12-compat has
// one that can do OpenGL (SDL 2's offscreen driver); SDL 1.2 knows no such driver.
TEST(WindowStartTest, WindowlessDriverAskedForByNameIsUsed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (!onSdl12Compat()) {
        EXPECT_EXIT(
            {
                setenv("SDL_VIDEODRIVER", "offscreen", 1);
                Window window(640, 480, "Morbleck");
            },
            ::testing::ExitedWithCode(1), kVideoErrorLine);
        return;
    }
    const char* display = std::getenv("DISPLAY");
    const std::string savedDisplay = display != nullptr ? display : "";
    unsetenv("DISPLAY");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    {
        Window window(640, 480, "Morbleck");
        char name[32] = "";
        EXPECT_STREQ(SDL_VideoDriverName(name, sizeof name), "offscreen");
        ASSERT_NE(window.screen, nullptr);
        EXPECT_EQ(window.screen->w, 640);
        EXPECT_TRUE(tableIsComplete(window.gl));
    }
    SDL_Quit();
    unsetenv("SDL_VIDEODRIVER");
    setenv("DISPLAY", savedDisplay.c_str(), 1);
}

} // namespace

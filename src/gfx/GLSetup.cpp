// Entry-point lookup by name and the fixed-function state for drawing the logical screen.
#include "gfx/GLSetup.h"

#include <cstdio>
#include <cstdlib>

#include "gfx/Viewport.h"

namespace {

// Fills a GLFunctions table from a list that pairs each entry-point name with a setter for its
// field, then uses that table to set up 2-D drawing. lookUpGLFunctions has to come first, because
// setUpLogicalScreen calls straight through the table's pointers without checking them.
struct EntryPoint {
    const char* name;
    // Captureless lambdas convert to this plain function pointer, which lets each entry cast the
    // untyped address to its own field's signature.
    void (*store)(GLFunctions& gl, void* address);
};

// clang-format off
#define MORBLECK_GL_ENTRY(function)                                                      \
    {                                                                                    \
        #function, [](GLFunctions& gl, void* address) {                                  \
            gl.function = reinterpret_cast<decltype(gl.function)>(address);              \
        }                                                                                \
    }

// Lookup order is the table's field order.
const EntryPoint kEntryPoints[] = {
    MORBLECK_GL_ENTRY(glDeleteTextures), MORBLECK_GL_ENTRY(glGenTextures),
    MORBLECK_GL_ENTRY(glBindTexture),    MORBLECK_GL_ENTRY(glTexParameterf),
    MORBLECK_GL_ENTRY(glTexImage2D),     MORBLECK_GL_ENTRY(glClear),
    MORBLECK_GL_ENTRY(glMatrixMode),     MORBLECK_GL_ENTRY(glViewport),
    MORBLECK_GL_ENTRY(glLoadIdentity),   MORBLECK_GL_ENTRY(glOrtho),
    MORBLECK_GL_ENTRY(glBegin),          MORBLECK_GL_ENTRY(glBlendFunc),
    MORBLECK_GL_ENTRY(glEnable),         MORBLECK_GL_ENTRY(glEnd),
    MORBLECK_GL_ENTRY(glTexCoord2f),     MORBLECK_GL_ENTRY(glVertex2f),
    MORBLECK_GL_ENTRY(glLineWidth),
};

#undef MORBLECK_GL_ENTRY
// clang-format on

const GLfloat kBorderLineWidth = 4.0f;

} // namespace

// Addresses are stored as they are found, and the function returns only once the whole list is
// filled.
void lookUpGLFunctions(GLFunctions& gl, GLProcLookup lookUp)
{
    for (const EntryPoint& entry : kEntryPoints) {
        void* address = lookUp(entry.name);
        if (address == nullptr) {
            // Going on would leave a null entry that the renderer calls sooner or later.
            std::printf("OpenGL function %s not available.\n", entry.name);
            std::exit(1);
        }
        entry.store(gl, address);
    }
}

void setUpLogicalScreen(GLFunctions& gl, int windowWidth, int windowHeight, int logicalWidth,
                        int logicalHeight)
{
    gl.glMatrixMode(GL_PROJECTION);
    const Viewport viewport =
        centredViewport(windowWidth, windowHeight, logicalWidth, logicalHeight);
    gl.glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    gl.glLoadIdentity();
    // glOrtho multiplies the current matrix, so the identity must be loaded first. Passing
    // logicalHeight as bottom and 0 as top puts y = 0 at the upper edge.
    gl.glOrtho(0, logicalWidth, logicalHeight, 0, -1, 1);
    // Later matrix calls then leave the projection alone.
    gl.glMatrixMode(GL_MODELVIEW);

    gl.glEnable(GL_TEXTURE_2D);
    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Line width counts window pixels, not logical units, so the border does not thicken with the
    // viewport's scale.
    gl.glLineWidth(kBorderLineWidth);
}

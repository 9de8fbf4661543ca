// The OpenGL renderer: batches of textured quads in queue order, then the screen border.
#include "gfx/Renderer.h"

#include "gfx/GLFunctions.h"
#include "gfx/Quad.h"
#include "gfx/RenderQueue.h"
#include "gfx/TextureCache.h"

namespace {

// The border follows the logical screen's fixed size, whatever the window's fields say.
const GLfloat kBorderCorners[4][2] = {
    {0.0f, 0.0f}, {320.0f, 0.0f}, {320.0f, 240.0f}, {0.0f, 240.0f}};

const int32_t kUnresolvedTexture = -1;

// Texture 0 never holds an image, so what is drawn with it comes out in plain white.
void bindTexture(GLFunctions& gl, TextureCache& textures, GLuint texture)
{
#ifdef __EMSCRIPTEN__
    // WebGL samples a missing texture as black, not as no texture. Texturing stays on, with a
    // white texel standing in: switched off, it would cost the page's GL emulation a second
    // shader program to build on the first frame, the largest single wait of the page's start.
    if (texture == 0) {
        texture = textures.plainWhite();
    }
#else
    static_cast<void>(textures);
#endif
    gl.glBindTexture(GL_TEXTURE_2D, texture);
}

#ifdef __EMSCRIPTEN__
// Half the border line's four pixels in logical units: the page's canvas always shows the
// logical screen at 2 pixels per unit.
const GLfloat kBorderHalfWidth = 1.0f;

// The border's vertices carry a texture coordinate like every quad's (the plain white texture
// has one texel, so any will do): vertices of one layout share one shader program in the GL
// emulation, where a layout without it would need a second.
void emitBorderVertex(GLFunctions& gl, GLfloat x, GLfloat y)
{
    gl.glTexCoord2f(0.0f, 0.0f);
    gl.glVertex2f(x, y);
}

// The rectangle covering the edge from `from` to `to` (which share an x or a y), widened by
// kBorderHalfWidth on all sides so that neighbouring edges overlap at the corners.
void emitBorderEdge(GLFunctions& gl, const GLfloat* from, const GLfloat* to)
{
    const GLfloat left = (from[0] < to[0] ? from[0] : to[0]) - kBorderHalfWidth;
    const GLfloat right = (from[0] < to[0] ? to[0] : from[0]) + kBorderHalfWidth;
    const GLfloat top = (from[1] < to[1] ? from[1] : to[1]) - kBorderHalfWidth;
    const GLfloat bottom = (from[1] < to[1] ? to[1] : from[1]) + kBorderHalfWidth;
    emitBorderVertex(gl, left, top);
    emitBorderVertex(gl, right, top);
    emitBorderVertex(gl, right, bottom);
    emitBorderVertex(gl, left, bottom);
}
#endif

void emitQuad(GLFunctions& gl, const Quad& quad)
{
    const float hw = quad.width * 0.5f;
    const float hh = quad.height * 0.5f;
    gl.glTexCoord2f(quad.texLeft, quad.texTop);
    gl.glVertex2f(quad.x - hw, quad.y - hh);
    gl.glTexCoord2f(quad.texRight, quad.texTop);
    gl.glVertex2f(quad.x + hw, quad.y - hh);
    gl.glTexCoord2f(quad.texRight, quad.texBottom);
    gl.glVertex2f(quad.x + hw, quad.y + hh);
    gl.glTexCoord2f(quad.texLeft, quad.texBottom);
    gl.glVertex2f(quad.x - hw, quad.y + hh);
}

} // namespace

void drawQueue(RenderQueue& queue, GLFunctions& gl, TextureCache& textures)
{
    gl.glClear(GL_COLOR_BUFFER_BIT);

    while (!queue.empty()) {
        // Resolve before glBegin: a first use may read and upload the image.
        Quad* first = queue.front();
        if (first->texture == kUnresolvedTexture) {
            first->texture = int32_t(textures.get(first->textureName));
        }
        const int32_t texture = first->texture;
        bindTexture(gl, textures, GLuint(texture));
        gl.glBegin(GL_QUADS);
        while (!queue.empty() && queue.front()->texture == texture) {
            emitQuad(gl, *queue.front());
            queue.pop();
        }
        gl.glEnd();
    }

    bindTexture(gl, textures, 0);
#ifdef __EMSCRIPTEN__
    // WebGL draws lines one pixel wide only, so the border's four-pixel line is drawn as one
    // quad along each edge, kBorderHalfWidth to either side of it.
    gl.glBegin(GL_QUADS);
    for (int edge = 0; edge < 4; ++edge) {
        emitBorderEdge(gl, kBorderCorners[edge], kBorderCorners[(edge + 1) % 4]);
    }
#else
    gl.glBegin(GL_LINE_LOOP);
    for (const auto& corner : kBorderCorners) {
        gl.glVertex2f(corner[0], corner[1]);
    }
#endif
    gl.glEnd();
}

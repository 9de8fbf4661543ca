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
        gl.glBindTexture(GL_TEXTURE_2D, GLuint(texture));
        gl.glBegin(GL_QUADS);
        while (!queue.empty() && queue.front()->texture == texture) {
            emitQuad(gl, *queue.front());
            queue.pop();
        }
        gl.glEnd();
    }

    // Texture 0 never holds an image, so the loop comes out in plain white.
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    gl.glBegin(GL_LINE_LOOP);
    for (const auto& corner : kBorderCorners) {
        gl.glVertex2f(corner[0], corner[1]);
    }
    gl.glEnd();
}

// Drawing one frame's render queue with OpenGL, the part of Window::render before the swap.
#pragma once

struct GLFunctions;
class RenderQueue;
class TextureCache;

// Clears, drains `queue` in push order with one bind and one glBegin/glEnd per run of
// neighbouring quads with the same texture, then draws the white border round the logical
// screen. Unresolved quads (texture -1) get their texture from `textures`, once per quad.
void drawQueue(RenderQueue& queue, GLFunctions& gl, TextureCache& textures);

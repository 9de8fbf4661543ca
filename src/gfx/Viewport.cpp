// Integer-scale viewport arithmetic for the logical screen.
#include "gfx/Viewport.h"

// Fits the logical screen into the window at a whole scale, centred.
Viewport centredViewport(int windowWidth, int windowHeight, int logicalWidth, int logicalHeight)
{
    const int scaleX = windowWidth / logicalWidth;
    const int scaleY = windowHeight / logicalHeight;
    // The smaller scale fits both ways: 1000 x 500 for 320 x 240 gives 3 and 2, so 640 x 480 at
    // (180, 10).
    const int scale = scaleX < scaleY ? scaleX : scaleY;
    const int width = logicalWidth * scale;
    const int height = logicalHeight * scale;
    return Viewport{(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

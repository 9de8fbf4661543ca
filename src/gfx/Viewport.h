// Where the logical screen lands in a window: the largest whole-number scale that fits, centred.
#pragma once

struct Viewport {
    int x;
    int y;
    int width;
    int height;
};

// Scale 0 (an empty viewport) when the window is smaller than the logical screen.
Viewport centredViewport(int windowWidth, int windowHeight, int logicalWidth, int logicalHeight);

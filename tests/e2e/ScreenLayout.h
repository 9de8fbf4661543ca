// Where the game's pictures sit on the logical 320 x 240 screen, and how that maps to pixels.
#pragma once

#include "support/Image.h"

// A rectangle of the logical screen, in logical units from the top-left corner.
struct LogicalRect {
    int x;
    int y;
    int width;
    int height;
};

// Where the logical screen lands in a picture: its top-left pixel and the whole-number scale.
struct Viewport {
    int x;
    int y;
    int scale;

    PixelRect map(LogicalRect r) const
    {
        return {x + r.x * scale, y + r.y * scale, r.width * scale, r.height * scale};
    }
    PixelRect bounds() const { return {x, y, 320 * scale, 240 * scale}; }
};

// The 640 x 480 window holds the logical screen at scale 2.
constexpr Viewport kWindowed{0, 0, 2};

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;

// Title screen.
constexpr LogicalRect kTitlePicture{96, 56, 128, 128};
// The blinking strip, one unit inside its edges so that the picture above does not count.
constexpr LogicalRect kBlinkStrip{97, 185, 126, 30};
constexpr LogicalRect kCredit{228, 4, 90, 8};

// Play screen.
constexpr LogicalRect kHealthBarMiddle{12, 7, 294, 2};
constexpr LogicalRect kScore{20, 16, 50, 8};
// The cannon, less the bottom unit that the border covers.
constexpr LogicalRect kCannon{152, 232, 16, 7};
constexpr LogicalRect kBunkers[] = {
    {30, 198, 32, 26}, {102, 198, 32, 26}, {174, 198, 32, 26}, {246, 198, 32, 26}};
// The column in which a shot fired from the cannon's start rises: x 159.5 to 160.5.
constexpr int kShotLogicalX = 160;

// Cuts the alien and the cannon out of sprites.png and lays them out as square icons.
#include "Icons.h"

namespace {

// The sizes of the hicolor theme that the package installs.
const int kIconSizes[] = {32, 48, 64, 128, 256};

// Atlas cells in texels, and how large the game draws them on its 320 x 240 screen.
struct SpriteCell {
    int x, y, w, h;
    int unitsWide, unitsHigh;
};
// The first slow-march frame of the alien (2 x 8 grid, cell 0,2) at its smallest size, and
// the cannon (cell 0,0); both are drawn 16 x 8 units.
const SpriteCell kAlienCell = {0, 64, 128, 32, 16, 8};
const SpriteCell kCannonCell = {0, 0, 128, 32, 16, 8};

// The 640 x 480 window shows each unit as 2 x 2 pixels.
const int kPixelsPerUnit = 2;

// The cell as the game's renderer draws it in the window: one texel per pixel, taken at the
// pixel's centre (nearest-texel sampling), so the icon shows exactly what the player sees.
Image drawnInWindow(const Image& sprites, const SpriteCell& cell)
{
    Image out(cell.unitsWide * kPixelsPerUnit, cell.unitsHigh * kPixelsPerUnit);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            int u = cell.x + (2 * x + 1) * cell.w / (2 * out.width());
            int v = cell.y + (2 * y + 1) * cell.h / (2 * out.height());
            out.set(x, y, sprites.get(u, v));
        }
    return out;
}

// The alien stacked on the cannon, as on the play field: 32 x 32 pixels.
Image iconPicture(const Image& sprites)
{
    Image alien = drawnInWindow(sprites, kAlienCell);
    Image cannon = drawnInWindow(sprites, kCannonCell);
    Image picture(alien.width(), alien.height() + cannon.height());
    picture.blitScaled(alien, 0, 0, 1, 1);
    picture.blitScaled(cannon, 0, alien.height(), 1, 1);
    return picture;
}

} // namespace

std::vector<IconFile> makeIcons(const Image& sprites)
{
    Image picture = iconPicture(sprites);
    std::vector<IconFile> icons;
    for (int size : kIconSizes) {
        // The largest whole-number scale that fits, centred; a size between two multiples
        // gets a transparent margin rather than uneven pixels.
        int scale = size / picture.width();
        int margin = (size - picture.width() * scale) / 2;
        Image icon(size, size);
        icon.blitScaled(picture, margin, margin, scale, scale);
        icons.push_back({size, icon});
    }
    return icons;
}

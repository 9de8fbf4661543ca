// Cuts the alien and the cannon out of sprites.png and lays them out as square icons.
#include "Icons.h"

namespace {

// The sizes of the hicolor theme that the package installs.
const int kIconSizes[] = {32, 48, 64, 128, 256};

// The web page's icons: a favicon, and the home-screen sizes of a web app's manifest, plain
// and maskable.
struct WebIcon {
    int size;
    bool maskable;
};
const WebIcon kWebIcons[] = {{32, false}, {192, false}, {512, false}, {192, true}, {512, true}};

// A maskable icon may be cut to any shape that holds the centred circle of 80 % of its size;
// the picture's corners stay inside that circle. Its background is the page's black.
const int kSafeCirclePercent = 80;
const Rgba kMaskableBackground = {0, 0, 0, 255};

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

// The picture at the largest whole-number scale whose square fits in `room` pixels, centred on
// a `size` square of `background`; a size between two multiples gets a margin rather than
// uneven pixels.
Image scaledIcon(const Image& picture, int size, int room, Rgba background)
{
    int scale = room / picture.width();
    int margin = (size - picture.width() * scale) / 2;
    Image icon(size, size);
    icon.fillRect(0, 0, size, size, background);
    icon.blitScaled(picture, margin, margin, scale, scale);
    return icon;
}

// The side of the largest square inside the safe circle of a `size` icon: the circle's
// diameter over the square root of two, rounded down in whole numbers.
int safeSquare(int size)
{
    int diameter = size * kSafeCirclePercent / 100;
    int side = 0;
    while (2 * (side + 1) * (side + 1) <= diameter * diameter)
        ++side;
    return side;
}

} // namespace

std::vector<IconFile> makeIcons(const Image& sprites)
{
    Image picture = iconPicture(sprites);
    std::vector<IconFile> icons;
    for (int size : kIconSizes) {
        std::string name = "morbleck-" + std::to_string(size) + ".png";
        icons.push_back({name, scaledIcon(picture, size, size, Rgba{})});
    }
    return icons;
}

std::vector<IconFile> makeWebIcons(const Image& sprites)
{
    Image picture = iconPicture(sprites);
    std::vector<IconFile> icons;
    for (const WebIcon& web : kWebIcons) {
        std::string kind = web.maskable ? "maskable-" : "";
        int room = web.maskable ? safeSquare(web.size) : web.size;
        Rgba background = web.maskable ? kMaskableBackground : Rgba{};
        std::string name = "morbleck-" + kind + std::to_string(web.size) + ".png";
        icons.push_back({name, scaledIcon(picture, web.size, room, background)});
    }
    return icons;
}

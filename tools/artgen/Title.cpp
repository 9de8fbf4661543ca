// Paints the title picture, the blinking prompt and the two end-of-game banners.
#include "Title.h"

#include <cstdint>

#include "Font.h"
#include "Palette.h"
#include "Sprites.h"

using namespace colour;

namespace {

const int kWidth = 256;
const int kPictureTop = 0;
const int kPromptTop = 256;
const int kWonTop = 320;
const int kLostTop = 384;

const int kStarCount = 70;
const uint32_t kStarSeed = 20110101u;

const Rgba kShadow = {60, 10, 90, 200};

uint32_t nextRandom(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

void stars(Image& img, int top, int height)
{
    const Rgba tints[3] = {{255, 255, 255, 255}, {170, 200, 255, 255}, {255, 230, 170, 255}};
    uint32_t state = kStarSeed;
    for (int i = 0; i < kStarCount; ++i) {
        int x = static_cast<int>(nextRandom(state) % (kWidth / 2)) * 2;
        int y = top + 2 + static_cast<int>(nextRandom(state) % (height / 2 - 2)) * 2;
        Rgba c = tints[nextRandom(state) % 3];
        if (nextRandom(state) % 4 == 0) {
            c.a = 150; // distant, dimmer
        }
        img.fillRect(x, y, 2, 2, c);
        if (i % 11 == 0) { // a few twinkling crosses
            Rgba arm = c;
            arm.a = 140;
            img.fillRect(x - 2, y, 2, 2, arm);
            img.fillRect(x + 2, y, 2, 2, arm);
            img.fillRect(x, y - 2, 2, 2, arm);
            img.fillRect(x, y + 2, 2, 2, arm);
        }
    }
}

// Soft round glow behind the alien so it stands out from the stars.
void halo(Image& img, int cx, int cy, int rx, int ry)
{
    for (int y = cy - ry; y <= cy + ry; ++y)
        for (int x = cx - rx; x <= cx + rx; ++x) {
            int dx = (x - cx) * 100 / rx, dy = (y - cy) * 100 / ry;
            int d2 = dx * dx + dy * dy;
            if (d2 >= 10000)
                continue;
            img.blend(x, y, {120, 40, 200, static_cast<uint8_t>(90 - d2 * 90 / 10000)});
        }
}

// The title's lettering: a gradient with an outline, and the shadow one glyph pixel down and
// right; `highlight` with alpha 0 for none.
TextStyle shadedText(int scale, Rgba top, Rgba bottom, Rgba outline, Rgba highlight = {})
{
    TextStyle style;
    style.scale = scale;
    style.top = top;
    style.bottom = bottom;
    style.outline = outline;
    style.shadow = kShadow;
    style.shadowOffset = scale;
    style.highlight = highlight;
    return style;
}

void picture(Image& img)
{
    const int top = kPictureTop;
    stars(img, top, 200);

    drawText(img, "Morbleck", kWidth / 2, top + 18,
             shadedText(5, kYellow, kOrange, kOutline, {255, 250, 210, 255}));

    halo(img, kWidth / 2, top + 128, 100, 50);
    Image alien = alienArt();
    img.blitScaled(alien, kWidth / 2 - alien.width() * 2, top + 96, 4, 4);

    // The player's cannon behind its bunkers, firing up at the alien.
    img.fillRect(127, top + 176, 2, 18, kWhite);
    img.fillRect(127, top + 170, 2, 4, kWhite);
    // Its art leaves the two rows under its treads empty; the treads stand on the ground.
    Image cannon = cannonArt();
    img.blitScaled(cannon, kWidth / 2 - cannon.width(), top + 218, 2, 2);
    const Rgba blockLight = kLightGreen, blockBody = kGreen;
    for (int side = 0; side < 2; ++side) {
        int bx = side == 0 ? 28 : kWidth - 28 - 48;
        img.fillRect(bx + 8, top + 214, 32, 8, blockLight);
        img.fillRect(bx, top + 222, 48, 24, blockBody);
        img.fillRect(bx, top + 222, 48, 4, blockLight);
        img.fillRect(bx + 16, top + 238, 16, 8, {}); // the arch the cannon hides under
    }
    img.fillRect(0, top + 246, kWidth, 4, kDarkGreen);
    img.fillRect(0, top + 246, kWidth, 2, kGreen);
}

void prompt(Image& img)
{
    drawText(img, "PRESS SPACE", kWidth / 2, kPromptTop + 20,
             shadedText(3, kWhite, kYellow, kOutline));
}

// A four-pointed twinkle, arms `arm` texels long.
void sparkle(Image& img, int cx, int cy, int arm)
{
    for (int d = 1; d <= arm; ++d) {
        Rgba c = d <= arm / 2 ? kYellow : kGold;
        img.fillRect(cx - d * 2, cy, 2, 2, c);
        img.fillRect(cx + d * 2, cy, 2, 2, c);
        img.fillRect(cx, cy - d * 2, 2, 2, c);
        img.fillRect(cx, cy + d * 2, 2, 2, c);
    }
    img.fillRect(cx - 2, cy - 2, 6, 6, kYellow);
    img.fillRect(cx, cy, 2, 2, kWhite);
}

// Both banners share one style: the headline at four texels per glyph pixel with a highlight,
// a rim in a deep shade of its own colour (a dark outline would vanish on the black screen) and
// the shadow, and a line under it at two texels per glyph pixel.
TextStyle headline(Rgba top, Rgba bottom, Rgba rim, Rgba highlight)
{
    return shadedText(4, top, bottom, rim, highlight);
}

TextStyle byline(Rgba top, Rgba bottom, Rgba rim)
{
    TextStyle style;
    style.scale = 2;
    style.top = top;
    style.bottom = bottom;
    style.outline = rim;
    return style;
}

// The won strip is half as high as the lost one, so its headline and byline fill it alone.
void wonBanner(Image& img)
{
    sparkle(img, 14, kWonTop + 20, 5);
    sparkle(img, 240, kWonTop + 20, 5);
    sparkle(img, 30, kWonTop + 52, 2);
    sparkle(img, 224, kWonTop + 52, 2);
    drawText(img, "YOU WIN!", kWidth / 2, kWonTop + 6,
             headline(kYellow, kGold, {100, 46, 10, 255}, {255, 255, 230, 255}));
    drawText(img, "ALIEN DEFEATED", kWidth / 2, kWonTop + 45,
             byline(kLightGreen, kGreen, {14, 64, 32, 255}));
}

void lostBanner(Image& img)
{
    drawText(img, "GAME OVER", kWidth / 2, kLostTop + 8,
             headline({255, 120, 90, 255}, kRed, {96, 16, 28, 255}, {255, 210, 190, 255}));

    Image alien = alienArt();
    img.blitScaled(alien, kWidth / 2 - alien.width(), kLostTop + 52, 2, 2);
    img.fillRect(40, kLostTop + 84, kWidth - 80, 2, kGreen);
    img.fillRect(40, kLostTop + 86, kWidth - 80, 2, kDarkGreen);

    drawText(img, "THE ALIEN HAS LANDED", kWidth / 2, kLostTop + 104,
             byline(kWhite, kLilac, {64, 40, 110, 255}));
}

} // namespace

Image makeTitle()
{
    Image img(kWidth, 2 * kWidth);
    picture(img);
    prompt(img);
    wonBanner(img);
    lostBanner(img);
    return img;
}

// Paints sprites.png: hand-drawn grids for the characters, shaded shapes for effects.
#include "Sprites.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Palette.h"
#include "PixelArt.h"

using namespace colour;

const Palette kSpritePalette = {
    {'K', kOutline},
    {'W', kWhite},
    {'w', {176, 184, 216, 255}},
    {'Y', kYellow},
    {'y', kGold},
    {'p', kDarkViolet},
    {'P', kViolet},
    {'Q', kLilac},
    {'H', {236, 206, 255, 255}},
    {'G', {72, 230, 110, 255}},
    {'g', {24, 130, 60, 255}},
    {'R', {255, 60, 48, 255}},
    {'r', {150, 20, 24, 255}},
    {'m', {100, 16, 50, 255}},
    {'M', {196, 40, 96, 255}},
    {'N', {248, 120, 164, 255}},
    {'n', {255, 196, 214, 255}},
    {'c', kDarkTeal},
    {'C', kTeal},
    {'D', kCyan},
    {'S', kSteel},
    {'s', kDarkSteel},
    {'T', kLightSteel},
    {'O', kOrange},
    {'o', kRed},
};

namespace {

struct CellRect {
    const char* what;
    int x, y, w, h; // texels
};

// Cells per the game's atlas grids on a 256 x 256 image: 2 x 8 cells are 128 x 32,
// 16 x 16 cells 16 x 16, 4 x 8 cells 64 x 32, 2 x 16 cells 128 x 16, 2 x 4 cells 128 x 64.
// The beam and the sweep share the 2 x 8 cell (1, 0); the four small cells, the small
// satellite and the big satellite share row 1 of the 2 x 8 grid.
const CellRect kCannonCell = {"cannon (2x8 0,0)", 0, 0, 128, 32};
const CellRect kBeamCell = {"tall beam (2x16 1,0)", 128, 0, 128, 16};
const CellRect kSweepCell = {"sweep segment (2x16 1,1)", 128, 16, 128, 16};
const CellRect kBarCell = {"health bar (16x16 2,2)", 32, 32, 16, 16};
const CellRect kFirePieceCell = {"explosion piece (16x16 3,2)", 48, 32, 16, 16};
const CellRect kSparkPieceCell = {"shield-hit piece (16x16 2,3)", 32, 48, 16, 16};
const CellRect kBlockCell = {"bunker block (16x16 3,3)", 48, 48, 16, 16};
const CellRect kSmallSatelliteCell = {"small satellite (4x8 1,1)", 64, 32, 64, 32};
const CellRect kBigSatelliteCell = {"big satellite (2x8 1,1)", 128, 32, 128, 32};
const CellRect kAlienSlowCells[2] = {{"alien slow 1 (2x8 0,2)", 0, 64, 128, 32},
                                     {"alien slow 2 (2x8 1,2)", 128, 64, 128, 32}};
const CellRect kAlienFastCells[2] = {{"alien fast 1 (2x8 0,3)", 0, 96, 128, 32},
                                     {"alien fast 2 (2x8 1,3)", 128, 96, 128, 32}};
const CellRect kShieldCell = {"shield (2x4 0,3)", 0, 192, 128, 64};

// The alien is drawn at 32 x 16 so that each art pixel is half a unit at its smallest size
// and stays square at every size (4 x 2 texels in a 128 x 32 cell).
// Left halves only; the right half mirrors them.
const char* const kAlienSlow[2] = {
    R"(
    .KK.............
    KYYK............
    KYyK........KKKK
    .KPK......KKQQQQ
    ..KPK...KKQHHQQQ
    ...KPK.KQHHQQKKK
    ....KPKQHQQKWWWW
    .....KQHQPKWWWWW
    ....KQQPPPKWWWGG
    ...KQPPPPPKWWGKK
    ..KQPPPPPPKWWGKK
    ..KPPPPPPPKwWWGG
    ..KPPPPPPPPKwwww
    ..KppPPPPPPPKKKK
    ..KPPKpKPPKpKPPK
    .KPPK.KPPK..KPK.
    )",
    R"(
    ..KK............
    .KYYK...........
    .KYyK.......KKKK
    ..KPK.....KKQQQQ
    ..KPK...KKQHHQQQ
    ...KPK.KQHHQQKKK
    ....KPKQHQQKWWWW
    .....KQHQPKWWWWW
    ....KQQPPPKWWWGG
    ...KQPPPPPKWWGKK
    ..KQPPPPPPKWWGKK
    ..KPPPPPPPKwWWGG
    ..KPPPPPPPPKwwww
    ..KppPPPPPPPKKKK
    ..KPPKpKPPKpKPPK
    ...KPPK.KPPKKPPK
    )",
};

// Fast march: hotter colours, a frown over a red eye, bared teeth and kicking legs.
const char* const kAlienFast[2] = {
    R"(
    KK..............
    YYK.............
    YyKK........KKKK
    KKMK......KKNNNN
    ..KMK...KKNnnNNN
    ...KMK.KNnnNNNNN
    ....KMKNnNKKMMMM
    .....KNnNMKWKKMM
    ....KNNMMMKWWWKK
    ...KNMMMMMKWWRRR
    ..KNMMMMMMKWWRKK
    ..KMMMMMMMKwWRRR
    ..KMMMMMMMMKKKKK
    ..KmmMMMMMKWKWKW
    .KMMKmKMMKmmKMMK
    KMMK.KMMK...KMK.
    )",
    R"(
    .KK.............
    KYYK............
    KYyKK.......KKKK
    .KKMK.....KKNNNN
    ..KMK...KKNnnNNN
    ...KMK.KNnnNNNNN
    ....KMKNnNKKMMMM
    .....KNnNMKWKKMM
    ....KNNMMMKWWWKK
    ...KNMMMMMKWWRRR
    ..KNMMMMMMKWWRKK
    ..KMMMMMMMKwWRRR
    ..KMMMMMMMMKKKKK
    ..KmmMMMMMKWKWKW
    ..KMMKmKMMKmKMMK
    ...KMMK.KMMKKMMK
    )",
};

// 32 x 16 like the alien: the cannon is shown 16 x 8 on the screen's bottom edge, where the
// border line covers its last unit. So it stands whole on its treads one unit higher, and its
// two bottom rows stay empty.
const char* const kCannon = R"(
    ..............KK
    .............KDD
    .............KDC
    ...........KKKDC
    ........KKKDDCCC
    ......KKDDCCCCCc
    .....KDCCCCCCCCc
    ..KKKKKKKKKKKKKK
    .KDDDDDDDDDDDDDD
    KDCCCCCCCCCCCCCC
    KCCcCCCCCCYCCCCC
    KccccccccccccccC
    KsTsTsTsTsTsTsTs
    .KKKKKKKKKKKKKKK
    ................
    ................
)";

// 32 x 16: a saucer with a glass dome, shown 16 x 8.
const char* const kBigSatellite = R"(
    ................
    ................
    ...........KKKKK
    ..........KDDDDD
    .........KDWWDDD
    .........KDWDDDC
    ......KKKKKKKKKK
    ....KKTTTTTTTTTT
    ..KKSSTSSSSSSSSS
    .KSSSYSSSYSSSYSS
    KsSSSSSSSSSSSSSS
    .KssssssssssssKs
    ..KKKsssssssKKOK
    ....KKKKKKKK.KYK
    .............KOK
    ..............K.
)";

// Explosion and shield-hit pieces are shown 2 x 2 units: four art pixels each way.
const char* const kFirePiece = R"(
    OyyO
    yYWY
    yWWY
    OYYO
)";

const Palette kSparkPalette = {
    {'a', {40, 150, 230, 255}},
    {'b', {120, 220, 255, 255}},
    {'B', {210, 250, 255, 255}},
};
const char* const kSparkPiece = R"(
    abba
    bBBb
    bBBb
    abba
)";

// A bunker block is 4 x 4 units, one art pixel each. The arch's middle columns sit half a block
// higher than the others, so the grain repeats every two units down and every block across:
// the blocks then join into one solid mass with no seams, however many are shot away.
const Palette kBlockPalette = {{'e', {40, 132, 60, 255}}, {'E', kGreen}, {'F', {98, 200, 96, 255}}};
const char* const kBunkerBlock = R"(
    EEFE
    EeEE
    EEFE
    EeEE
)";

// Rim colours for the outer edge of each character: the dark outline that separates colours
// inside a sprite would vanish against the black sky, so where it meets the sky it takes a
// darker shade of the sprite's own colour, which still reads there.
const Rgba kAlienRim = {104, 70, 178, 255};
const Rgba kAngryAlienRim = {168, 44, 104, 255};
const Rgba kCannonRim = {30, 128, 150, 255};
const Rgba kSaucerRim = {104, 116, 150, 255};

// Recolours the outline pixels that touch the transparent outside (or the picture's edge).
Image rimmed(Image art, Rgba rim)
{
    const Image original = art;
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int y = 0; y < art.height(); ++y)
        for (int x = 0; x < art.width(); ++x) {
            if (original.get(x, y) != kOutline)
                continue;
            for (auto& step : steps) {
                int nx = x + step[0], ny = y + step[1];
                if (!original.inside(nx, ny) || original.get(nx, ny).a == 0) {
                    art.set(x, y, rim);
                    break;
                }
            }
        }
    return art;
}

// Scales art to fill its cell exactly; a picture that does not divide its cell is a mistake.
void place(Image& sheet, const Image& art, const CellRect& cell)
{
    if (art.width() == 0 || cell.w % art.width() != 0 || cell.h % art.height() != 0) {
        std::fprintf(stderr, "artgen: %dx%d art does not divide the %s cell\n", art.width(),
                     art.height(), cell.what);
        std::exit(1);
    }
    sheet.blitScaled(art, cell.x, cell.y, cell.w / art.width(), cell.h / art.height());
}

// Squared distance from the centre of a size x size grid, in half pixels so it stays integral.
int distance2(int x, int y, int size)
{
    int dx = 2 * x - (size - 1), dy = 2 * y - (size - 1);
    return dx * dx + dy * dy;
}

// Whether art pixel (x, y) of the 32 x 32 shield lies inside the bubble. The shield is twice as
// high as the alien and centred on it, so the alien fills rows 8 to 23 from edge to edge: the
// bubble keeps that band whole and closes it with a dome above and below.
bool insideShield(int x, int y)
{
    if (x < 0 || y < 0 || x > 31 || y > 31)
        return false;
    if (y >= 8 && y <= 23)
        return true;
    // Half-ellipse of 16 x 8 pixels on the band, in half pixels so it stays integral.
    int dx = 2 * x - 31, dy = y < 8 ? 2 * (8 - y) - 1 : 2 * (y - 23) - 1;
    return dx * dx * 16 * 16 + dy * dy * 32 * 32 <= 32 * 32 * 16 * 16;
}

// Squared distance, in pixels, from (x, y) to the nearest pixel outside the bubble.
int depthInShield(int x, int y)
{
    int best = 9 * 9;
    for (int v = -8; v <= 8; ++v)
        for (int u = -8; u <= 8; ++u)
            if (!insideShield(x + u, y + v))
                best = std::min(best, u * u + v * v);
    return best;
}

// The shield: a glassy bubble with a bright rim and a faint lattice; the alien shows through.
Image shieldArt()
{
    const int size = 32;
    Image art(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            if (!insideShield(x, y))
                continue;
            int depth = depthInShield(x, y);
            bool lightSide = x + y < 30; // the upper left catches the light
            Rgba c;
            if (depth <= 1)
                c = {120, 210, 255, 210};
            else if (depth <= 2)
                c = {200, 245, 255, static_cast<uint8_t>(lightSide ? 240 : 170)};
            else if (depth <= 9)
                c = {100, 200, 255, 110};
            else
                c = {80, 170, 255,
                     static_cast<uint8_t>(((x + y) % 6 == 0 || (x - y + 60) % 6 == 0) ? 90 : 45)};
            art.set(x, y, c);
        }
    // Glint on the upper left of the bubble.
    const int glint[][2] = {{7, 6}, {8, 5}, {9, 5}, {10, 4}, {6, 7}, {5, 8}, {5, 9}, {11, 4}};
    for (auto& p : glint)
        art.set(p[0], p[1], {255, 255, 255, 235});
    return art;
}

// Small satellite: a spiked steel mine with a red light, 16 x 16, shown 8 x 8.
Image smallSatelliteArt()
{
    const int size = 16;
    Image art(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int d2 = distance2(x, y, size);
            bool spike = ((x == 7 || x == 8) && (y <= 2 || y >= 13)) ||
                         ((y == 7 || y == 8) && (x <= 2 || x >= 13));
            if (d2 <= 9 * 9) {
                int light = (15 - x) + (15 - y) - 15; // >0 towards the upper left
                art.set(x, y, light > 5 ? kLightSteel : light > -5 ? kSteel : kDarkSteel);
            } else if (d2 <= 11 * 11) {
                art.set(x, y, kOutline);
            } else if (spike) {
                bool tip = x == 0 || y == 0 || x == size - 1 || y == size - 1;
                art.set(x, y, tip ? kLightSteel : kSteel);
            }
        }
    art.fillRect(7, 7, 2, 2, {255, 60, 48, 255});
    art.set(7, 7, {255, 200, 160, 255});
    return art;
}

// Tall beam: a vertical ray, 128 x 16 texels stretched over 32 x 240 units. Every row is the
// same, so the fifteenfold stretch down the screen shows no bands; across, one art pixel per
// unit (four texels) keeps the profile clean and symmetric at every whole scale.
Image beamArt()
{
    const int units = 32;
    // From the centre line outwards, one entry per unit; beyond the table the ray is clear.
    const Rgba profile[] = {
        {255, 255, 255, 255}, {255, 200, 245, 255}, {255, 130, 230, 235}, {230, 80, 210, 190},
        {190, 55, 195, 140},  {170, 45, 190, 110},  {140, 38, 180, 80},   {120, 34, 170, 60},
        {110, 30, 160, 45},   {100, 28, 150, 34},   {90, 24, 140, 24},    {80, 20, 130, 16},
    };
    const int reach = static_cast<int>(sizeof profile / sizeof profile[0]);
    Image line(units, 1);
    for (int x = 0; x < units; ++x) {
        int d = x < units / 2 ? units / 2 - 1 - x : x - units / 2;
        if (d < reach)
            line.set(x, 0, profile[d]);
    }
    Image art(128, 16);
    art.blitScaled(line, 0, 0, 128 / units, 16);
    return art;
}

// Sweep segment: nine of them, 32 and 38 units wide, make one line across the screen, so every
// column is the same and no joint or node shows however a width samples the cell. Down, one
// art pixel per unit (two texels).
Image sweepArt()
{
    // From the centre line outwards, one entry per unit; the segment is 8 units high.
    const Rgba profile[4] = {
        {255, 255, 255, 255}, {255, 160, 238, 245}, {225, 70, 205, 175}, {150, 40, 190, 90}};
    Image art(128, 16);
    for (int y = 0; y < 16; ++y) {
        int unit = y / 2;
        int d = unit < 4 ? 3 - unit : unit - 4;
        art.fillRect(0, y, 128, 1, profile[d]);
    }
    return art;
}

// Health bar rows: outline, highlight, body, shade, outline; stretched to 300 x 4 units.
Image barArt()
{
    const Rgba rows[16] = {kDarkRed,
                           kDarkRed,
                           {255, 190, 150, 255},
                           {255, 190, 150, 255},
                           {250, 90, 70, 255},
                           {250, 90, 70, 255},
                           {230, 50, 50, 255},
                           {230, 50, 50, 255},
                           {230, 50, 50, 255},
                           {230, 50, 50, 255},
                           {180, 30, 40, 255},
                           {180, 30, 40, 255},
                           {140, 20, 34, 255},
                           {140, 20, 34, 255},
                           kDarkRed,
                           kDarkRed};
    Image art(16, 16);
    for (int y = 0; y < 16; ++y)
        art.fillRect(0, y, 16, 1, rows[y]);
    return art;
}

} // namespace

Image alienArt()
{
    return rimmed(parseMirroredGrid(kAlienSlow[0], kSpritePalette), kAlienRim);
}
Image cannonArt()
{
    return rimmed(parseMirroredGrid(kCannon, kSpritePalette), kCannonRim);
}

Image makeSprites()
{
    Image sheet(256, 256);
    place(sheet, cannonArt(), kCannonCell);
    place(sheet, beamArt(), kBeamCell);
    place(sheet, sweepArt(), kSweepCell);
    place(sheet, barArt(), kBarCell);
    place(sheet, parseGrid(kFirePiece, kSpritePalette), kFirePieceCell);
    place(sheet, parseGrid(kSparkPiece, kSparkPalette), kSparkPieceCell);
    place(sheet, parseGrid(kBunkerBlock, kBlockPalette), kBlockCell);
    place(sheet, rimmed(smallSatelliteArt(), kSaucerRim), kSmallSatelliteCell);
    place(sheet, rimmed(parseMirroredGrid(kBigSatellite, kSpritePalette), kSaucerRim),
          kBigSatelliteCell);
    for (int f = 0; f < 2; ++f) {
        place(sheet, rimmed(parseMirroredGrid(kAlienSlow[f], kSpritePalette), kAlienRim),
              kAlienSlowCells[f]);
        place(sheet, rimmed(parseMirroredGrid(kAlienFast[f], kSpritePalette), kAngryAlienRim),
              kAlienFastCells[f]);
    }
    place(sheet, shieldArt(), kShieldCell);
    return sheet;
}

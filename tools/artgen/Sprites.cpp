// Paints sprites.png: hand-drawn grids for the characters, shaded shapes for effects.
#include "Sprites.h"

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

// 32 x 16 like the alien: the cannon is shown 16 x 8.
const char* const kCannon = R"(
    ..............KK
    .............KDD
    .............KDC
    .............KDC
    ............KKDC
    .........KKKDDCC
    .......KKDDDCCCC
    ......KDDCCCCCCc
    .....KDCCCCCCCCc
    ..KKKKKKKKKKKKKK
    .KDDDDDDDDDDDDDD
    KDCCCCCCCCCCCCCC
    KCCcCCCCCCYCCCCC
    KccccccccccccccC
    KsTsTsTsTsTsTsTs
    .KKKKKKKKKKKKKKK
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

// A bunker block is 4 x 4 units; 8 x 8 art puts one art pixel per screen pixel at 640 x 480.
const Palette kBlockPalette = {{'e', kDarkGreen}, {'E', kGreen}, {'F', kLightGreen}};
const char* const kBunkerBlock = R"(
    FFFFFFFE
    FEEEEEEe
    FEEEFEEe
    FEEEEEEe
    FEEEEEEe
    FEFEEEEe
    FEEEEEEe
    Eeeeeeee
)";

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

// The shield: a glassy bubble with a bright rim and a faint lattice; the alien shows through.
Image shieldArt()
{
    const int size = 32;
    Image art(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int d2 = distance2(x, y, size);
            int lightSide = (31 - x) + (31 - y); // larger towards the upper left
            Rgba c;
            if (d2 > 31 * 31)
                continue;
            else if (d2 > 29 * 29)
                c = {120, 210, 255, 200};
            else if (d2 > 26 * 26)
                c = {200, 245, 255, static_cast<uint8_t>(lightSide > 36 ? 240 : 170)};
            else if (d2 > 22 * 22)
                c = {100, 200, 255, 110};
            else
                c = {80, 170, 255,
                     static_cast<uint8_t>(((x + y) % 6 == 0 || (x - y + 60) % 6 == 0) ? 90 : 45)};
            art.set(x, y, c);
        }
    // Glint on the upper left of the bubble.
    const int glint[][2] = {{8, 6}, {9, 5}, {10, 5}, {7, 7}, {6, 8}, {6, 9}, {11, 4}, {5, 10}};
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

// Tall beam: a vertical ray, 128 x 16 texels for 32 x 240 units, so only its profile across
// matters; the glow fades out towards the edges.
Image beamArt()
{
    Image art(128, 16);
    for (int x = 0; x < 128; ++x) {
        int d = x < 64 ? 63 - x : x - 64; // texels from the centre line
        Rgba c;
        if (d < 5)
            c = {255, 255, 255, 255};
        else if (d < 12)
            c = {255, 150, 235, 235};
        else if (d < 22)
            c = {225, 70, 205, 160};
        else if (d < 36)
            c = {150, 40, 190, 90};
        else if (d < 52)
            c = {100, 30, 160, 40};
        else
            continue;
        for (int y = 0; y < 16; ++y) {
            Rgba row = c;
            if (d >= 12 && y % 4 == 1)
                row.a = static_cast<uint8_t>(row.a * 3 / 4); // faint scan lines
            art.set(x, y, row);
        }
    }
    return art;
}

// Sweep segment: a horizontal ray 8 units high; the ends taper so neighbours read as one line.
Image sweepArt()
{
    Image art(128, 16);
    for (int y = 0; y < 16; ++y) {
        int d = y < 8 ? 7 - y : y - 8;
        Rgba c;
        if (d < 2)
            c = {255, 255, 255, 255};
        else if (d < 4)
            c = {255, 150, 235, 240};
        else if (d < 6)
            c = {225, 70, 205, 170};
        else
            c = {150, 40, 190, 80};
        for (int x = 0; x < 128; ++x) {
            Rgba p = c;
            int edge = x < 64 ? x : 127 - x;
            if (edge < 4 && d >= 2)
                p.a = static_cast<uint8_t>(p.a / 2);
            if (d >= 2 && d < 4 && (x / 4) % 6 == 0)
                p = {255, 230, 250, 255}; // sparks along the core
            art.set(x, y, p);
        }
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
    return parseMirroredGrid(kAlienSlow[0], kSpritePalette);
}
Image cannonArt()
{
    return parseMirroredGrid(kCannon, kSpritePalette);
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
    place(sheet, smallSatelliteArt(), kSmallSatelliteCell);
    place(sheet, parseMirroredGrid(kBigSatellite, kSpritePalette), kBigSatelliteCell);
    for (int f = 0; f < 2; ++f) {
        place(sheet, parseMirroredGrid(kAlienSlow[f], kSpritePalette), kAlienSlowCells[f]);
        place(sheet, parseMirroredGrid(kAlienFast[f], kSpritePalette), kAlienFastCells[f]);
    }
    place(sheet, shieldArt(), kShieldCell);
    return sheet;
}

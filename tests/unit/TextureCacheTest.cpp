// The texture cache: one read per name text, reloads into the same names, RGBA uploads only.
#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FakeGL.h"
#include "TestImages.h"
#include "gfx/TextureCache.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A 1 x 1 opaque image whose red value tells the files apart.
std::string onePixelPng(uint8_t red)
{
    return encodePng(PngImage{1, 1, 6, 8, {red, 0, 0, 255}, {}, {}});
}

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override { resetFakeGL(); }

    ImageDir dir;
    GLFunctions gl = fakeGLFunctions();
    // Holds the address of the table above, so the two must stay in this order.
    TextureCache cache{&gl};
};

TEST_F(TextureCacheTest, EqualTextFromDifferentPointersSharesOneTextureAndOneRead)
{
    dir.write("sprites.png", onePixelPng(10));
    // Separate arrays, so the pointers differ and only the text can match.
    const char first[] = "sprites.png";
    const char second[] = "sprites.png";

    const GLuint texture = cache.get(first);
    dir.remove("sprites.png"); // a second read would now end the process
    EXPECT_EQ(cache.get(second), texture);

    EXPECT_EQ(callsNamed("glGenTextures").size(), 1u);
    EXPECT_EQ(callsNamed("glTexImage2D").size(), 1u);
    ASSERT_EQ(cache.entries.size(), 1u);
    EXPECT_EQ(cache.entries.begin()->first, first);
}

TEST_F(TextureCacheTest, LoadUploadsLevelZeroRgbaWithNearestSamplingAndClamping)
{
    dir.write("font.png", onePixelPng(77));

    const GLuint texture = cache.get("font.png");

    EXPECT_EQ(texture, 1u);
    // The texture is bound before the parameters and the upload because OpenGL applies both to
    // whatever is bound at that moment. The indexes below follow this order: the bind is call 1,
    // the parameters are calls 2 to 5 and the upload is call 6.
    EXPECT_EQ(callNames(), "glGenTextures glBindTexture glTexParameterf glTexParameterf "
                           "glTexParameterf glTexParameterf glTexImage2D");
    EXPECT_EQ(glCalls[1].args, (std::vector<double>{GL_TEXTURE_2D, 1}));
    const std::vector<std::vector<double>> parameters = {
        {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, 9728.0},
        {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, 9728.0},
        {GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, 10496.0},
        {GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, 10496.0},
    };
    for (size_t i = 0; i < parameters.size(); ++i) {
        EXPECT_EQ(glCalls[2 + i].args, parameters[i]) << "parameter " << i;
    }
    // The arguments are target, level, internal format, width, height, border, format and type.
    // The pixel data is recorded apart from them.
    EXPECT_EQ(glCalls[6].args,
              (std::vector<double>{GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE}));
    EXPECT_EQ(glCalls[6].pixels, (Bytes{77, 0, 0, 255}));
}

TEST_F(TextureCacheTest, ReloadAllRereadsEveryImageInNameOrderIntoItsOwnTexture)
{
    dir.write("title.png", onePixelPng(1));
    dir.write("sprites.png", onePixelPng(2));
    dir.write("font.png", onePixelPng(3));
    // Loaded in the reverse of name order, so that a reload in loading order would fail the checks
    // below.
    const GLuint title = cache.get("title.png");
    const GLuint sprites = cache.get("sprites.png");
    const GLuint font = cache.get("font.png");
    // The new context must get the files as they are now.
    dir.write("sprites.png", onePixelPng(20));
    glCalls.clear();

    cache.reloadAll();

    // Quads store the texture number once it is resolved, so a reload has to fill the existing
    // numbers. New ones would leave those quads pointing at the wrong texture.
    EXPECT_TRUE(callsNamed("glGenTextures").empty());
    const auto binds = callsNamed("glBindTexture");
    const auto uploads = callsNamed("glTexImage2D");
    ASSERT_EQ(binds.size(), 3u);
    ASSERT_EQ(uploads.size(), 3u);
    const GLuint expectedOrder[] = {font, sprites, title};
    const Bytes expectedPixels[] = {{3, 0, 0, 255}, {20, 0, 0, 255}, {1, 0, 0, 255}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(binds[i].args[1], expectedOrder[i]) << "reload " << i;
        EXPECT_EQ(uploads[i].pixels, expectedPixels[i]) << "reload " << i;
    }
    EXPECT_EQ(cache.get("sprites.png"), sprites);
}

// 3 x 2 images, so that padded rows (24-bit and 8-bit layouts) would show up as shifted pixels.
const uint8_t kColours[6][3] = {{255, 0, 0},  {0, 255, 0},    {0, 0, 255},
                                {10, 20, 30}, {200, 100, 50}, {255, 255, 255}};

// The result expected from formats without alpha: each pixel gains an alpha of 255.
Bytes opaqueColours()
{
    Bytes rgba;
    for (const auto& colour : kColours) {
        rgba.insert(rgba.end(), {colour[0], colour[1], colour[2], 255});
    }
    return rgba;
}

// Takes over the surface and frees it, so callers must not touch it afterwards. A failed ASSERT
// returns from this helper alone, and the test goes on.
void writeBmp(SDL_Surface* surface, const char* name)
{
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(SDL_SaveBMP(surface, ImageDir::pathOf(name).c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(surface);
}

// The ImageDir is unnamed because it only makes the signature fit LayoutCase::write. The file
// still reaches the right place, since a living ImageDir has set the working directory that pathOf
// is relative to.
void writePaletteBmp(const ImageDir&, const char* name)
{
    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, 3, 2, 8, 0, 0, 0, 0);
    SDL_Color colours[6];
    for (int i = 0; i < 6; ++i) {
        colours[i] = SDL_Color{kColours[i][0], kColours[i][1], kColours[i][2], 0};
    }
    SDL_SetColors(surface, colours, 0, 6);
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    for (int i = 0; i < 6; ++i) {
        // Rows are pitch bytes apart, which can be more than the 3 pixels need. Pixel 4 goes to 1
        // * pitch + 1. Each pixel holds its own number as palette index.
        pixels[(i / 3) * surface->pitch + i % 3] = uint8_t(i);
    }
    writeBmp(surface, name);
}

void writeRgbBmp(const ImageDir&, const char* name)
{
    SDL_Surface* surface =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 3, 2, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0);
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    for (int i = 0; i < 6; ++i) {
        Uint32 value = SDL_MapRGB(surface->format, kColours[i][0], kColours[i][1], kColours[i][2]);
        for (int byte = 0; byte < 3; ++byte) {
            // Writes the mapped value lowest byte first, which puts red first with the masks
            // above. A row has 9 bytes of pixels, and the BMP format pads that to 12, so a reader
            // that ignored the padding would shift the second row.
            pixels[(i / 3) * surface->pitch + (i % 3) * 3 + byte] = uint8_t(value >> (8 * byte));
        }
    }
    writeBmp(surface, name);
}

void writeRgbPng(const ImageDir& dir, const char* name)
{
    Bytes samples;
    for (const auto& colour : kColours) {
        samples.insert(samples.end(), colour, colour + 3);
    }
    // Colour type 2 is RGB without alpha, three samples for each of the six pixels.
    dir.write(name, encodePng(PngImage{3, 2, 2, 8, samples, {}, {}}));
}

void writeGreyPng(const ImageDir& dir, const char* name)
{
    // Colour type 0 has one grey sample per pixel. The test expects it copied to red, green and
    // blue, with alpha 255.
    dir.write(name, encodePng(PngImage{3, 2, 0, 8, {0, 50, 100, 150, 200, 255}, {}, {}}));
}

// Index 1 is the one fully transparent entry, which SDL_image turns into a colour key.
void writeKeyedPalettePng(const ImageDir& dir, const char* name)
{
    Bytes palette;
    for (const auto& colour : kColours) {
        palette.insert(palette.end(), colour, colour + 3);
    }
    // Colour type 3 stores palette indexes. The alpha list {255, 0} is shorter than the palette,
    // and PNG treats the entries it leaves out as opaque, so only index 1 is transparent.
    dir.write(name, encodePng(PngImage{3, 2, 3, 8, {0, 1, 2, 3, 4, 5}, palette, {255, 0}}));
}

// Translucent pixels: a blending copy would darken them and leave alpha 0.
void writeRgba16Png(const ImageDir& dir, const char* name)
{
    Bytes samples;
    const uint8_t alphas[6] = {255, 128, 0, 255, 64, 255};
    for (int i = 0; i < 6; ++i) {
        for (int channel = 0; channel < 3; ++channel) {
            // PNG stores 16-bit samples high byte first. The colour is in the high byte, and the
            // filler 0x5A in the low byte must not appear in the 8-bit result.
            samples.insert(samples.end(), {kColours[i][channel], 0x5A});
        }
        samples.insert(samples.end(), {alphas[i], 0x5A});
    }
    dir.write(name, encodePng(PngImage{3, 2, 6, 16, samples, {}, {}}));
}

// 32-bit TGA decodes to B, G, R, A bytes with SDL_SRCALPHA set; translucent and clear
// pixels show whether the conversion copies alpha or blends.
void writeBgraTga(const ImageDir& dir, const char* name)
{
    const uint8_t alphas[6] = {255, 128, 0, 255, 64, 255};
    // The lengths are given explicitly because the text contains zero bytes, at which a plain C
    // string would end. The three pieces make 3 + 9 + 6 = 18 bytes, the size of a TGA header.
    std::string tga = std::string("\0\0\x02", 3) + std::string(9, '\0');
    tga += std::string("\x03\0\x02\0\x20\x28", 6); // 3 x 2, 32 bits, top row first
    for (int i = 0; i < 6; ++i) {
        tga += char(kColours[i][2]);
        tga += char(kColours[i][1]);
        tga += char(kColours[i][0]);
        tga += char(alphas[i]);
    }
    dir.write(name, tga);
}

// Includes a clear pixel that still has a colour (9, 8, 7, 0) and one with alpha 1. Since this
// layout is RGBA already, the bytes must arrive unchanged, and blending, clearing or scaling by
// alpha would alter them.
const Bytes kRgbaSamples = {255, 0, 0, 255, 9, 8, 7, 0, 1,   2,   3,   128,
                            4,   5, 6, 1,   0, 0, 0, 0, 250, 251, 252, 253};

void writeRgbaPng(const ImageDir& dir, const char* name)
{
    dir.write(name, encodePng(PngImage{3, 2, 6, 8, kRgbaSamples, {}, {}}));
}

// Pairs a file name with the function that writes it, so one loop can cover formats that are
// produced in quite different ways.
struct LayoutCase {
    const char* name;
    void (*write)(const ImageDir& dir, const char* name);
    Bytes expected;
};

TEST_F(TextureCacheTest, EveryDecodedLayoutIsUploadedAsRgbaBytes)
{
    Bytes keyed = opaqueColours();
    // Pixel 1 takes bytes 4 to 7. The colour-keyed pixel is expected to be zero throughout, not
    // just in its alpha.
    std::fill(keyed.begin() + 4, keyed.begin() + 8, 0);
    // The colours of kColours with the alphas of the two translucent writers. The third pixel
    // keeps its blue although its alpha is 0.
    const Bytes translucent = {255, 0,  0,  255, 0,   255, 0,  128, 0,   0,   255, 0,
                               10,  20, 30, 255, 200, 100, 50, 64,  255, 255, 255, 255};
    const LayoutCase cases[] = {
        {"palette.bmp", writePaletteBmp, opaqueColours()},
        {"rgb.bmp", writeRgbBmp, opaqueColours()},
        {"rgb.png", writeRgbPng, opaqueColours()},
        {"grey.png", writeGreyPng, {0,   0,   0,   255, 50,  50,  50,  255, 100, 100, 100, 255,
                                    150, 150, 150, 255, 200, 200, 200, 255, 255, 255, 255, 255}},
        {"keyed.png", writeKeyedPalettePng, keyed},
        {"rgba16.png", writeRgba16Png, translucent},
        {"bgra.tga", writeBgraTga, translucent},
        {"rgba.png", writeRgbaPng, kRgbaSamples},
    };
    for (const LayoutCase& layout : cases) {
        SCOPED_TRACE(layout.name);
        // Each case has a name of its own, so the cache can't answer from an earlier case and must
        // decode the file just written.
        layout.write(dir, layout.name);
        glCalls.clear();

        cache.get(layout.name);

        const auto uploads = callsNamed("glTexImage2D");
        // Guards the indexing below and also shows that the image was uploaded once only.
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].args[3], 3);
        EXPECT_EQ(uploads[0].args[4], 2);
        EXPECT_EQ(uploads[0].pixels, layout.expected);
    }
}

struct UnreadableCase {
    const char* description;
    bool present;
    std::string contents;
};

TEST_F(TextureCacheTest, UnreadableImageEndsTheProcessNamingItsPath)
{
    // The truncated file is cut to 16 bytes: the 8-byte PNG signature, a 4-byte length and the
    // chunk name, with no header data after them. The length is passed because the text contains
    // zero bytes.
    const UnreadableCase cases[] = {
        {"missing", false, ""},
        {"not an image", true, "this is no picture"},
        {"truncated PNG", true, std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16)},
    };
    for (const UnreadableCase& unreadable : cases) {
        SCOPED_TRACE(unreadable.description);
        // Clears away the file of the previous case. Removing a file that isn't there is no error.
        dir.remove("x.png");
        if (unreadable.present) {
            dir.write("x.png", unreadable.contents);
        }
        // The call runs in a child process, so its exit doesn't end the test, and the parent's
        // cache never gains an entry for x.png that would spoil the next case. The expected
        // message is a regular expression matched against stderr, hence the escaped dots.
        EXPECT_EXIT(cache.get("x.png"), ::testing::ExitedWithCode(1),
                    "\\./data/img/x\\.png missing or corrupt\\.\n");
    }
}

TEST_F(TextureCacheTest, ImageGoneBeforeAReloadEndsTheProcess)
{
    dir.write("sprites.png", onePixelPng(1));
    dir.write("title.png", onePixelPng(2));
    cache.get("sprites.png");
    cache.get("title.png");
    // Both images are cached by now, and the damage matters only when the file is read again. In
    // name order sprites.png is reloaded first and succeeds, so the message has to name the second
    // image.
    dir.write("title.png", "damaged");

    EXPECT_EXIT(cache.reloadAll(), ::testing::ExitedWithCode(1),
                "\\./data/img/title\\.png missing or corrupt\\.\n");
}

} // namespace

// Loading images into OpenGL textures, converting any decoded pixel layout to RGBA bytes.
#include "gfx/TextureCache.h"

#include <SDL.h>
#include <SDL_endian.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char kImageDirectory[] = "./data/img/";

#ifdef __EMSCRIPTEN__
// WebGL knows no GL_CLAMP; clamping to the edge texel is what the game's cells need anyway.
const GLfloat kWrap = GL_CLAMP_TO_EDGE;
// plainWhite's one texel: R, G, B, A.
const unsigned char kWhiteTexel[4] = {0xFF, 0xFF, 0xFF, 0xFF};
#else
const GLfloat kWrap = GL_CLAMP;
#endif

// Masks under which a 32-bit pixel lies in memory as the bytes R, G, B, A.
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
const Uint32 kRedMask = 0xFF000000, kGreenMask = 0x00FF0000, kBlueMask = 0x0000FF00,
             kAlphaMask = 0x000000FF;
#else
const Uint32 kRedMask = 0x000000FF, kGreenMask = 0x0000FF00, kBlueMask = 0x00FF0000,
             kAlphaMask = 0xFF000000;
#endif

bool isRgbaBytes(const SDL_Surface* surface)
{
    const SDL_PixelFormat* format = surface->format;
    return format->BytesPerPixel == 4 && format->Rmask == kRedMask && format->Gmask == kGreenMask &&
           format->Bmask == kBlueMask && format->Amask == kAlphaMask &&
           surface->pitch == surface->w * 4;
}

// SDL_image hands back whatever layout the file has (palette, grey, RGB, other channel
// orders); OpenGL is told RGBA bytes, so anything else is copied into that layout first.
// Returns null if the copy cannot be made. Takes ownership of `decoded`.
SDL_Surface* toRgbaBytes(SDL_Surface* decoded)
{
    if (isRgbaBytes(decoded)) {
        return decoded;
    }
    SDL_Surface* converted = SDL_CreateRGBSurface(SDL_SWSURFACE, decoded->w, decoded->h, 32,
                                                  kRedMask, kGreenMask, kBlueMask, kAlphaMask);
    if (converted != nullptr) {
        // A new surface starts zeroed, so colour-keyed pixels, which the blit skips, come
        // out fully transparent. Without SDL_SRCALPHA the blit copies the source alpha
        // (opaque for sources without alpha) instead of blending onto the destination.
        SDL_SetAlpha(decoded, 0, SDL_ALPHA_OPAQUE);
        if (SDL_BlitSurface(decoded, nullptr, converted, nullptr) != 0 || !isRgbaBytes(converted)) {
            SDL_FreeSurface(converted);
            converted = nullptr;
        }
    }
    SDL_FreeSurface(decoded);
    return converted;
}

} // namespace

TextureCache::TextureCache(GLFunctions* gl) : gl(gl) {}

GLuint TextureCache::get(const char* name)
{
    const auto found = entries.lower_bound(name);
    if (found != entries.end() && std::strcmp(found->first, name) == 0) {
        return found->second;
    }
    const GLuint texture = load(name, 0);
    entries.emplace_hint(found, name, texture);
    return texture;
}

GLuint TextureCache::load(const char* name, GLuint texture)
{
    const std::string path = std::string(kImageDirectory) + name;
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (surface != nullptr) {
        surface = toRgbaBytes(surface);
    }
    if (surface == nullptr) {
        std::fprintf(stderr, "%s missing or corrupt.\n", path.c_str());
        std::exit(1);
    }

    if (texture == 0) {
        gl->glGenTextures(1, &texture);
    }
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    upload(surface->w, surface->h, surface->pixels);
    SDL_FreeSurface(surface);
    return texture;
}

void TextureCache::upload(int width, int height, const void* pixels)
{
    gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, kWrap);
    gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, kWrap);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels);
}

void TextureCache::reloadAll()
{
    for (const auto& entry : entries) {
        load(entry.first, entry.second);
    }
#ifdef __EMSCRIPTEN__
    if (white != 0) {
        loadWhite(white);
    }
#endif
}

#ifdef __EMSCRIPTEN__
GLuint TextureCache::plainWhite()
{
    if (white == 0) {
        white = loadWhite(0);
    }
    return white;
}

GLuint TextureCache::loadWhite(GLuint texture)
{
    if (texture == 0) {
        gl->glGenTextures(1, &texture);
    }
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    upload(1, 1, kWhiteTexel);
    return texture;
}
#endif

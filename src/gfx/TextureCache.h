// OpenGL textures for the image files under ./data/img/, loaded once each and kept by name.
#pragma once

#include <cstring>
#include <map>

#include "gfx/GLFunctions.h"

class TextureCache {
public:
    // gl is the window's table; it may still be empty, since nothing is loaded before first use.
    explicit TextureCache(GLFunctions* gl);
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of image `name`, read and uploaded on the first request for that text.
    // `name` is kept as the key without copying, so it must outlive the cache.
    GLuint get(const char* name);
    // Reads ./data/img/<name> and uploads it into `texture`, or into a new texture name when
    // `texture` is 0; returns the name used. An unreadable image ends the process (status 1).
    GLuint load(const char* name, GLuint texture);
    // Uploads every cached image again into its own texture name, in name order; for a new
    // OpenGL context after a video-mode change.
    void reloadAll();
#ifdef __EMSCRIPTEN__
    // A texture of one opaque white texel, made on the first request: what the page draws
    // where the desktop draws with no texture.
    GLuint plainWhite();
#endif

    struct NameLess {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };

    std::map<const char*, GLuint, NameLess> entries;
    GLFunctions* gl;
#ifdef __EMSCRIPTEN__
    // plainWhite's texture name; 0 until first requested.
    GLuint white = 0;
#endif

private:
    // Sets the game's sampling (nearest texel, clamped) on the bound texture and uploads
    // `pixels`, RGBA bytes of width x height, into it.
    void upload(int width, int height, const void* pixels);
#ifdef __EMSCRIPTEN__
    // As load, for the white texel: into `texture`, or a new name when it is 0.
    GLuint loadWhite(GLuint texture);
#endif
};

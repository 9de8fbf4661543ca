// A minimal PNG encoder for tests: any colour type and bit depth, stored deflate blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PngImage {
    int width;
    int height;
    int colourType; // 0 grey, 2 RGB, 3 palette, 6 RGBA
    int bitDepth;
    // The rows' sample bytes back to back, without filter bytes.
    std::vector<uint8_t> samples;
    std::vector<uint8_t> palette;      // RGB triples (PLTE), palette images only
    std::vector<uint8_t> transparency; // tRNS contents, if any
};

// A valid PNG file (uncompressed deflate blocks) of the image.
std::string encodePng(const PngImage& image);

// Image files for tests: a throwaway working directory holding ./data/img/, and a PNG encoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Makes a temporary directory with data/img/ inside and works in it until destroyed, so the
// texture cache reads its real path "./data/img/<name>".
class ImageDir {
public:
    ImageDir();
    ~ImageDir();
    ImageDir(const ImageDir&) = delete;
    ImageDir& operator=(const ImageDir&) = delete;

    // Relative to the working directory: "./data/img/<name>".
    static std::string pathOf(const std::string& name);
    void write(const std::string& name, const std::string& bytes) const;
    void remove(const std::string& name) const;

private:
    std::string previousDir;
    std::string root;
};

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

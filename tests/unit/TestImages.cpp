// Temporary image directories for the graphics tests.
#include "TestImages.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

const char kImageSubdir[] = "data/img";

} // namespace

ImageDir::ImageDir()
{
    previousDir = std::filesystem::current_path().string();
    char pattern[] = "/tmp/morbleck-gfx-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    root = pattern;
    std::filesystem::create_directories(root + "/" + kImageSubdir);
    std::filesystem::current_path(root);
}

ImageDir::~ImageDir()
{
    std::filesystem::current_path(previousDir);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::string ImageDir::pathOf(const std::string& name)
{
    return std::string("./") + kImageSubdir + "/" + name;
}

void ImageDir::write(const std::string& name, const std::string& bytes) const
{
    std::ofstream(pathOf(name), std::ios::binary) << bytes;
}

void ImageDir::remove(const std::string& name) const
{
    std::filesystem::remove(pathOf(name));
}

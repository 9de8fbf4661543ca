// Temporary image directories for the graphics tests.
#include "TestImages.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

const char kImageSubdir[] = "data/img";

} // namespace

ImageDir::ImageDir() : previousDir(std::filesystem::current_path().string()), root("morbleck-gfx")
{
    if (root.path().empty()) {
        throw std::runtime_error("no temporary directory");
    }
    std::filesystem::create_directories(root.file(kImageSubdir));
    std::filesystem::current_path(root.path());
}

// The directory itself goes with `root`, after the way out of it.
ImageDir::~ImageDir()
{
    std::filesystem::current_path(previousDir);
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

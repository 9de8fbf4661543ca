// Image files for tests: a throwaway working directory holding ./data/img/.
#pragma once

#include "PngEncoder.h"
#include "TempDir.h"

#include <string>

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
    TempDir root;
};

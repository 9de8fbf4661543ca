// A scratch directory for one test, removed with everything in it when the test ends.
#pragma once

#include <string>

class TempDir {
public:
    // Creates a fresh directory under the system's temporary directory.
    explicit TempDir(const std::string& prefix);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return dir; }
    // path() + "/" + relative.
    std::string file(const std::string& relative) const;

private:
    std::string dir;
};

// Copies a directory tree; false (with nothing promised about partial copies) on failure.
bool copyTree(const std::string& from, const std::string& to);
// Writes `bytes` as the whole content of `path`.
bool writeFile(const std::string& path, const std::string& bytes);

// What an install puts in place: the data as in the repository, only the launcher on PATH,
// crisp icons, and a desktop entry, metainfo and manual page that their own tools accept.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "InstalledTree.h"
#include "support/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

// Relative paths of the regular files below `dir`, sorted.
std::set<std::string> filesBelow(const std::string& dir)
{
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            files.insert(fs::relative(entry.path(), dir).string());
    return files;
}

// Lines of a tool's output that start with one of `prefixes`.
std::string linesStartingWith(const std::string& output, const std::vector<std::string>& prefixes)
{
    std::istringstream in(output);
    std::string line, found;
    while (std::getline(in, line))
        for (const std::string& prefix : prefixes)
            if (line.rfind(prefix, 0) == 0)
                found += line + "\n";
    return found;
}

// An RGBA picture as 32-bit values, compared whole.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
    bool operator==(const Picture& o) const
    {
        return width == o.width && height == o.height && pixels == o.pixels;
    }
};

Picture loadPicture(const std::string& path)
{
    Picture picture;
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (surface == nullptr)
        return picture;
    if (surface->format->BytesPerPixel == 4) {
        picture.width = surface->w;
        picture.height = surface->h;
        for (int y = 0; y < surface->h; ++y)
            for (int x = 0; x < surface->w; ++x) {
                auto* row = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
                Uint8 r, g, b, a;
                SDL_GetRGBA(reinterpret_cast<Uint32*>(row)[x], surface->format, &r, &g, &b, &a);
                // Fully transparent pixels are all alike, whatever colour they carry.
                picture.pixels.push_back(a == 0 ? 0 : (r << 24 | g << 16 | b << 8 | a));
            }
    }
    SDL_FreeSurface(surface);
    return picture;
}

// The picture cut to the box around its visible pixels, then shrunk by the largest factor
// for which every square block of that side is one colour. Pictures enlarged from one
// original by whole numbers give back the same original; a smoothed enlargement does not.
Picture smallestOriginal(const Picture& picture)
{
    int left = picture.width, top = picture.height, right = -1, bottom = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.at(x, y) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return {};
    int width = right - left + 1, height = bottom - top + 1;
    auto uniformBlocks = [&](int n) {
        if (width % n != 0 || height % n != 0)
            return false;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (picture.at(left + x, top + y) != picture.at(left + x / n * n, top + y / n * n))
                    return false;
        return true;
    };
    int n = std::min(width, height);
    while (!uniformBlocks(n))
        --n;
    Picture original{width / n, height / n, {}};
    for (int y = 0; y < original.height; ++y)
        for (int x = 0; x < original.width; ++x)
            original.pixels.push_back(picture.at(left + x * n, top + y * n));
    return original;
}

class InstalledFilesTest : public ::testing::TestWithParam<InstalledTree> {};

TEST_P(InstalledFilesTest, DataIsTheRepositorysDataByteForByte)
{
    const InstalledTree& tree = GetParam();
    std::string installed = tree.game() + "/data";
    std::string source = repositoryRoot() + "/data";
    ASSERT_TRUE(fs::is_directory(installed)) << installed;
    std::set<std::string> files = filesBelow(installed);
    EXPECT_EQ(files, filesBelow(source));
    for (const std::string& file : files)
        EXPECT_EQ(readFile(installed + "/" + file), readFile(source + "/" + file)) << file;
}

TEST_P(InstalledFilesTest, OnlyTheLauncherIsOnPathAndTheGameIsBesideIt)
{
    const InstalledTree& tree = GetParam();
    EXPECT_EQ(filesBelow(tree.root + "/" + tree.launcherDir), std::set<std::string>{"morbleck"});
    EXPECT_EQ(readFile(tree.launcher()).rfind("#!/bin/sh\n", 0), 0u);
    EXPECT_EQ(readFile(tree.program()).substr(0, 4), "\x7f"
                                                     "ELF");
    EXPECT_NE(tree.programDir, tree.launcherDir);
    for (const std::string& file : {tree.launcher(), tree.program()})
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::others_exec, fs::perms::others_exec)
            << file;
}

TEST_P(InstalledFilesTest, IconsAreCrispSquaresWithAlphaAtEverySize)
{
    const InstalledTree& tree = GetParam();
    Picture reference;
    for (int size : kIconSizes) {
        SCOPED_TRACE("icon " + std::to_string(size));
        std::string bytes = readFile(tree.icon(size));
        ASSERT_GT(bytes.size(), 26u) << tree.icon(size);
        // IHDR: width and height big-endian from byte 16, then bit depth and colour type.
        auto word = [&](int at) {
            return int(uint8_t(bytes[at])) << 24 | int(uint8_t(bytes[at + 1])) << 16 |
                   int(uint8_t(bytes[at + 2])) << 8 | int(uint8_t(bytes[at + 3]));
        };
        ASSERT_EQ(bytes.substr(1, 3), "PNG");
        EXPECT_EQ(word(16), size);
        EXPECT_EQ(word(20), size);
        EXPECT_EQ(int(bytes[24]), 8) << "bit depth";
        EXPECT_EQ(int(bytes[25]), 6) << "colour type: RGBA";

        Picture picture = loadPicture(tree.icon(size));
        ASSERT_EQ(picture.width, size);
        long transparent = std::count(picture.pixels.begin(), picture.pixels.end(), 0u);
        EXPECT_GT(transparent, 0) << "no transparent pixel";
        Picture original = smallestOriginal(picture);
        if (reference.width == 0)
            reference = original;
        EXPECT_TRUE(original == reference)
            << "not a whole-number enlargement of the smallest icon: its original is "
            << original.width << " x " << original.height << ", the smallest's " << reference.width
            << " x " << reference.height;
    }
}

TEST_P(InstalledFilesTest, DesktopEntryIsValidAndInTheArcadeGames)
{
    const InstalledTree& tree = GetParam();
    CommandResult result = runCommand({"desktop-file-validate", tree.desktopEntry()});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "");
    std::string entry = readFile(tree.desktopEntry());
    EXPECT_NE(entry.find("\nCategories=Game;ArcadeGame;\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=morbleck\n"), std::string::npos) << entry;
}

TEST_P(InstalledFilesTest, MetainfoIsValidWithThisRelease)
{
    const InstalledTree& tree = GetParam();
    CommandResult result =
        runCommand({"appstreamcli", "validate", "--no-net", "--pedantic", tree.metainfo()});
    EXPECT_EQ(result.status, 0) << result.output;
    // Pedantic notes and infos are advice; errors and warnings are not.
    EXPECT_EQ(linesStartingWith(result.output, {"E:", "W:"}), "") << result.output;
    std::string metainfo = readFile(tree.metainfo());
    EXPECT_NE(metainfo.find("<release version=\"" + projectVersion() + "\""), std::string::npos);
    EXPECT_NE(metainfo.find("<project_license>MIT</project_license>"), std::string::npos);
}

TEST_P(InstalledFilesTest, ManualPageIsCompressedAndLintFree)
{
    const InstalledTree& tree = GetParam();
    EXPECT_EQ(readFile(tree.manPage()).substr(0, 2), "\x1f\x8b") << "not gzip-compressed";
    // mandoc reads the compressed page itself; -W style reports everything it notices.
    CommandResult result = runCommand({"mandoc", "-Tlint", "-W", "style", tree.manPage()});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "");
    // The page names the files where this tree puts them, as installed for its prefix.
    CommandResult source = runCommand({"zcat", tree.manPage()});
    EXPECT_NE(source.output.find("/" + tree.gameDir + " ,\n"), std::string::npos) << source.output;
}

INSTANTIATE_TEST_SUITE_P(Install, InstalledFilesTest, ::testing::ValuesIn(installedTrees()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

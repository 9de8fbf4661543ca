// What the real game does with a missing, damaged or palette-based title picture.
#include "GameFixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr const char* kTitleMessage = "./data/img/title.png missing or corrupt.\n";

enum class Damage { Missing, TruncatedHalf, TruncatedHeader, NotAnImage };

struct DamageCase {
    const char* name;
    Damage damage;
};

// Names the case in test listings.
void PrintTo(const DamageCase& c, std::ostream* out)
{
    *out << c.name;
}

const DamageCase kDamageCases[] = {
    {"Missing", Damage::Missing},
    {"TruncatedHalf", Damage::TruncatedHalf},
    {"TruncatedHeader", Damage::TruncatedHeader},
    {"NotAnImage", Damage::NotAnImage},
};

void damage(const std::string& path, Damage how)
{
    std::string bytes = readFile(path);
    switch (how) {
    case Damage::Missing:
        std::filesystem::remove(path);
        break;
    case Damage::TruncatedHalf:
        writeFile(path, bytes.substr(0, bytes.size() / 2));
        break;
    case Damage::TruncatedHeader:
        writeFile(path, bytes.substr(0, 20));
        break;
    case Damage::NotAnImage:
        writeFile(path, "this is not a picture\n");
        break;
    }
}

class BrokenTitleImageTest : public GameFixture,
                             public ::testing::WithParamInterface<DamageCase> {};

TEST_P(BrokenTitleImageTest, EndsWithMessageAndStatusOne)
{
    std::string dir = copyData();
    damage(dir + "/data/img/title.png", GetParam().damage);
    ASSERT_TRUE(launch(inDirectory(dir)));
    auto result = waitExit(15000);
    ASSERT_TRUE(result.has_value()) << "still running 15 s after start\n" << describeGame();
    EXPECT_TRUE(result->exited && result->status == 1) << result->describe();
    // The message is the last line on standard error, whole; a decoder may chat before it.
    std::string err = gameStderr();
    std::string tail = err.size() >= std::string(kTitleMessage).size()
                           ? err.substr(err.size() - std::string(kTitleMessage).size())
                           : err;
    EXPECT_EQ(tail, kTitleMessage) << "stderr: [" << err << "]";
    EXPECT_TRUE(err.size() == tail.size() || err[err.size() - tail.size() - 1] == '\n')
        << "stderr: [" << err << "]";
    EXPECT_EQ(gameStdout().find("missing or corrupt"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(TitleImage, BrokenTitleImageTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

class PaletteImageTest : public GameFixture {};

// PNG colour type, the byte after width, height and bit depth in the IHDR chunk.
int pngColourType(const std::string& bytes)
{
    return bytes.size() > 25 ? static_cast<unsigned char>(bytes[25]) : -1;
}

// A title picture stored with a colour palette (and its transparency as a tRNS chunk) is
// decoded to 8-bit indices, not to the 32-bit pixels the renderer uploads; the game must show
// it all the same, transparent where the original is, not garbage.
TEST_F(PaletteImageTest, PaletteTitlePictureIsShownLikeTheOriginal)
{
    ASSERT_TRUE(launchToTitle());
    Image original = grabWindow();
    tapKey("Escape");
    ASSERT_TRUE(waitExit(5000).has_value());

    std::string dir = copyData();
    std::string title = dir + "/data/img/title.png";
    std::string command = "convert '" + repositoryRoot() +
                          "/data/img/title.png' -type PaletteAlpha 'PNG8:" + title + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "ImageMagick's convert failed: " << command;
    std::string bytes = readFile(title);
    ASSERT_EQ(pngColourType(bytes), 3) << "convert did not write a palette PNG";
    // Transparency lives in a tRNS chunk then, which the game must turn into alpha.
    ASSERT_NE(bytes.find("tRNS"), std::string::npos) << "the palette PNG has no transparency";

    ASSERT_TRUE(launchToTitle(inDirectory(dir)));
    Image palette = grabWindow();
    keepShot("original", original);
    keepShot("palette", palette);
    EXPECT_TRUE(whiteBorderShown(palette, kWindowed));
    // Reducing to 256 colours may shift a colour a little; a wrong pixel layout changes it all.
    EXPECT_LT(palette.meanDifference(original, kWindowed.map(kTitlePicture)), 8.0);
    EXPECT_EQ(gameStderr(), "");
}

} // namespace

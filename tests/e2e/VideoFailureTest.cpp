// Without a usable X display the real game stops at once with a video error.
#include "GameFixture.h"

#include <algorithm>
#include <filesystem>

namespace {

struct NoDisplayCase {
    const char* name;
    bool unset;
    // DISPLAY when it is set: a display number that no server listens on.
    const char* display;
};

// Names the case in test listings.
void PrintTo(const NoDisplayCase& c, std::ostream* out)
{
    *out << c.name;
}

const NoDisplayCase kNoDisplayCases[] = {
    {"DisplayUnset", true, ""},
    {"DisplayWithoutServer", false, ":987"},
};

// Lines that system libraries write while SDL tries its drivers, none of them the game's:
// sdl12-compat's SDL 2 tries Wayland, whose client library says this without a runtime
// directory.
const char* const kLibraryChatter[] = {
    "error: XDG_RUNTIME_DIR is invalid or not set in the environment.\n",
};

std::string withoutLibraryChatter(std::string text)
{
    for (const std::string line : kLibraryChatter) {
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line))
            text.erase(at, line.size());
    }
    return text;
}

class VideoFailureTest : public GameFixture, public ::testing::WithParamInterface<NoDisplayCase> {};

TEST_P(VideoFailureTest, EndsWithVideoErrorAndStatusOne)
{
    const NoDisplayCase& c = GetParam();
    if (!c.unset) {
        ASSERT_FALSE(std::filesystem::exists(std::string("/tmp/.X11-unix/X") + (c.display + 1)))
            << "a server listens on " << c.display;
    }
    LaunchOptions options;
    options.unsetDisplay = c.unset;
    if (!c.unset)
        options.display = c.display;
    ASSERT_TRUE(launch(options));
    auto result = waitExit(10000);
    ASSERT_TRUE(result.has_value()) << "still running 10 s after start\n" << describeGame();
    EXPECT_TRUE(result->exited && result->status == 1) << result->describe();
    std::string err = withoutLibraryChatter(gameStderr());
    EXPECT_EQ(err.rfind("Video error: ", 0), 0u) << "stderr: [" << gameStderr() << "]";
    // One line: the message and SDL's reason.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "stderr: [" << gameStderr() << "]";
    EXPECT_FALSE(x().findWindow("Morbleck").has_value());
}

INSTANTIATE_TEST_SUITE_P(NoDisplay, VideoFailureTest, ::testing::ValuesIn(kNoDisplayCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

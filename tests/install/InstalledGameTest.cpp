// The installed game started the way the desktop menu starts it, on a private X server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "InstalledTree.h"
#include "e2e/GameFixture.h"

namespace fs = std::filesystem;

namespace {

// The command of the Exec key in the [Desktop Entry] group; empty if there is none.
std::string desktopExec(const std::string& path)
{
    std::ifstream in(path);
    std::string line, group;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[')
            group = line;
        else if (group == "[Desktop Entry]" && line.rfind("Exec=", 0) == 0)
            return line.substr(5);
    }
    return "";
}

// What the menu does: a shell runs the entry's command, found in PATH, from wherever the
// desktop happens to be; here that is the root folder.
LaunchOptions fromMenu(const InstalledTree& tree, const std::string& exec)
{
    LaunchOptions options;
    options.workingDirectory = "/";
    options.command = {"/bin/sh", "-c", "exec " + exec};
    options.extraEnvironment["PATH"] = tree.root + "/" + tree.launcherDir + ":/usr/bin:/bin";
    return options;
}

std::string linkTarget(const std::string& path)
{
    std::error_code error;
    return fs::read_symlink(path, error).string();
}

class InstalledGameTest : public GameFixture,
                          public ::testing::WithParamInterface<InstalledTree> {};

TEST_P(InstalledGameTest, MenuCommandShowsTheTitleAndSpaceStartsAGame)
{
    const InstalledTree& tree = GetParam();
    std::string exec = desktopExec(tree.desktopEntry());
    ASSERT_FALSE(exec.empty()) << "no Exec key in " << tree.desktopEntry();
    ASSERT_TRUE(launchToTitle(fromMenu(tree, exec)));
    keepShot("title", grabWindow());

    // The launcher replaced itself with the installed game, running in its data's folder.
    std::string proc = "/proc/" + std::to_string(gameId());
    EXPECT_EQ(linkTarget(proc + "/exe"), fs::canonical(tree.program()).string());
    EXPECT_EQ(linkTarget(proc + "/cwd"), fs::canonical(tree.game()).string());

    ASSERT_TRUE(startGame("space"));
    tapKey("Escape");
    auto result = waitExit(5000);
    ASSERT_TRUE(result.has_value()) << "still running 5 s after Escape\n" << describeGame();
    EXPECT_TRUE(result->exited && result->status == 0) << result->describe();
    EXPECT_EQ(gameStderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Install, InstalledGameTest,
                         ::testing::Values(installedTrees()[0], installedTrees()[1],
                                           installedTrees()[2], tarballTop()),
                         [](const auto& info) { return std::string(info.param.name); });

// What is taken away from a copy of the installed tree, and the last line the player sees.
struct Removal {
    const char* name;
    const char* path; // below the game's folder
    bool gameFolder;  // the message names the game's folder
};

const Removal kRemovals[] = {
    {"DataFolder", "data", false},
    {"GameFolder", "", true},
};

void PrintTo(const Removal& removal, std::ostream* out)
{
    *out << removal.name;
}

class MissingDataTest : public GameFixture,
                        public ::testing::WithParamInterface<std::tuple<InstalledTree, Removal>> {};

TEST_P(MissingDataTest, EndsWithAMessageAndStatusOne)
{
    const auto& [tree, removal] = GetParam();
    InstalledTree copy = tree;
    copy.root = scratch() + "/tree";
    ASSERT_TRUE(copyTree(tree.root, copy.root));
    fs::remove_all(copy.game() + "/" + removal.path);

    ASSERT_TRUE(launch(fromMenu(copy, "morbleck")));
    auto result = waitExit(15000);
    ASSERT_TRUE(result.has_value()) << "still running 15 s after start\n" << describeGame();
    EXPECT_TRUE(result->exited && result->status == 1) << result->describe();
    // The game's own message (or the launcher's, when there is no folder to start the game
    // in) is the last line on standard error, whole.
    std::string expected = removal.gameFolder
                               ? "morbleck: the game's folder " +
                                     fs::weakly_canonical(copy.game()).string() + " is missing.\n"
                               : "./data/img/title.png missing or corrupt.\n";
    std::string err = gameStderr();
    ASSERT_GE(err.size(), expected.size()) << "stderr: [" << err << "]";
    EXPECT_EQ(err.substr(err.size() - expected.size()), expected) << "stderr: [" << err << "]";
    size_t start = err.size() - expected.size();
    EXPECT_TRUE(start == 0 || err[start - 1] == '\n') << "stderr: [" << err << "]";
}

INSTANTIATE_TEST_SUITE_P(Install, MissingDataTest,
                         ::testing::Combine(::testing::ValuesIn(installedTrees()),
                                            ::testing::ValuesIn(kRemovals)),
                         TreeAndCaseName());

} // namespace

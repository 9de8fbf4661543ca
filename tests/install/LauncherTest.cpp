// The installed launcher's contract, with a stand-in for the game that reports what it got:
// it runs the program in the game's folder, hands on every argument as it is and ends with
// the program's exit status, however it is reached.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <tuple>

#include "InstalledTree.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Prints its working folder and each argument in brackets, then ends with status 3.
const char* const kStandIn = "#!/bin/sh\n"
                             "pwd -P\n"
                             "for argument in \"$@\"; do printf '[%s]\\n' \"$argument\"; done\n"
                             "exit 3\n";

const std::vector<std::string> kArguments = {"one", "two words", "", "*", "--version"};
const char* const kEchoedArguments = "[one]\n[two words]\n[]\n[*]\n[--version]\n";

enum class Way { ByPath, ThroughPath, ThroughSymlink };

struct Invocation {
    const char* name;
    Way way;
};

void PrintTo(const Invocation& invocation, std::ostream* out)
{
    *out << invocation.name;
}

const Invocation kInvocations[] = {
    {"ByPath", Way::ByPath},
    {"ThroughPath", Way::ThroughPath},
    // A player's own link to the launcher, e.g. in ~/bin.
    {"ThroughSymlink", Way::ThroughSymlink},
};

class LauncherTest : public ::testing::TestWithParam<std::tuple<InstalledTree, Invocation>> {};

TEST_P(LauncherTest, RunsTheProgramInTheGameFolderWithTheSameArguments)
{
    const auto& [tree, invocation] = GetParam();
    TempDir scratch("morbleck-launcher");
    InstalledTree copy = tree;
    copy.root = scratch.file("tree");
    ASSERT_TRUE(copyTree(tree.root, copy.root));
    ASSERT_TRUE(writeFile(copy.program(), kStandIn));
    ASSERT_EQ(chmod(copy.program().c_str(), 0755), 0);

    std::vector<std::string> argv;
    std::map<std::string, std::string> environment;
    switch (invocation.way) {
    case Way::ByPath:
        argv = {copy.launcher()};
        break;
    case Way::ThroughPath:
        argv = {"morbleck"};
        environment["PATH"] = copy.root + "/" + copy.launcherDir + ":/usr/bin:/bin";
        break;
    case Way::ThroughSymlink:
        fs::create_directories(scratch.file("bin"));
        fs::create_symlink(copy.launcher(), scratch.file("bin/morbleck"));
        argv = {scratch.file("bin/morbleck")};
        break;
    }
    argv.insert(argv.end(), kArguments.begin(), kArguments.end());

    CommandResult result = runCommand(argv, environment, "/");
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.output, fs::canonical(copy.game()).string() + "\n" + kEchoedArguments);
}

INSTANTIATE_TEST_SUITE_P(Install, LauncherTest,
                         ::testing::Combine(::testing::ValuesIn(installedTrees()),
                                            ::testing::ValuesIn(kInvocations)),
                         TreeAndCaseName());

// The tarball's own launcher, which checks the game's libraries and hands on to the other.
INSTANTIATE_TEST_SUITE_P(TopLauncher, LauncherTest,
                         ::testing::Combine(::testing::Values(tarballTop()),
                                            ::testing::ValuesIn(kInvocations)),
                         TreeAndCaseName());

} // namespace

// The released arm64 game, from its .deb, run by qemu-user with Debian's arm64 libraries (Mesa's
// llvmpipe among them) on a private X server: its title, a game on Space, status 0 on Escape.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "e2e/GameFixture.h"

namespace {

// The emulator runs the game, and the renderer's code that it compiles, many times slower than
// a machine of its own would: the waits are long, not the game's frames.
constexpr int kWindowTimeoutMs = 120000;
constexpr int kScreenTimeoutMs = 60000;

class Arm64GameTest : public GameFixture {};

TEST_F(Arm64GameTest, ShowsTheTitleStartsOnSpaceAndEndsOnEscape)
{
    std::string root = scratch() + "/deb";
    std::string unpack = "dpkg -x '" MORBLECK_ARM64_DEB "' '" + root + "'";
    ASSERT_EQ(std::system(unpack.c_str()), 0) << unpack;

    // What the launcher does, with the emulator in front: no binfmt_misc starts arm64
    // programs on this machine.
    LaunchOptions options;
    options.command = {MORBLECK_QEMU_AARCH64, "-L", MORBLECK_ARM64_SYSROOT,
                       root + "/usr/libexec/morbleck/morbleck"};
    options.workingDirectory = root + "/usr/share/games/morbleck";
    ASSERT_TRUE(launch(options));
    ASSERT_TRUE(waitForWindow(kWindowTimeoutMs));
    bool title = waitUntil(
        [&] {
            Image shot = grabWindow();
            return titlePictureShown(shot, kWindowed) && creditShown(shot, kWindowed);
        },
        kScreenTimeoutMs);
    ASSERT_TRUE(title) << "the title screen did not appear\n" << describeGame();
    keepShot("title", grabWindow());

    bool started = holdKeyUntil(
        "space", [&] { return playFieldShown(grabWindow()); }, kScreenTimeoutMs);
    ASSERT_TRUE(started) << "the play field did not appear after Space\n" << describeGame();
    keepShot("play", grabWindow());

    tapKey("Escape");
    auto result = waitExit(kScreenTimeoutMs);
    ASSERT_TRUE(result.has_value()) << "still running after Escape\n" << describeGame();
    EXPECT_TRUE(result->exited && result->status == 0) << result->describe();
    EXPECT_EQ(gameStderr(), "");
}

} // namespace

// The install tests' trees, laid out as the build configured them, and running commands.
#include "InstalledTree.h"

#include <filesystem>
#include <ostream>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

#ifndef MORBLECK_STAGED_ROOT
#error "the install tests need the folder layout of this build and of the packages"
#endif

// Gives the install tests the folder layouts they check, turns a layout into full paths, and runs
// commands with their output captured. The layouts are built from the build's macros on the first
// call and then shared by const reference, so a test that needs a changed tree works on a copy.
// The path methods join a tree's root with its own folders, so one test body can serve several
// layouts. Commands run through ChildProcess, with output files in a scratch folder made for that
// run.
const std::vector<InstalledTree>& installedTrees()
{
    static const std::vector<InstalledTree> trees = [] {
        InstalledTree staged = {"Staged",
                                MORBLECK_STAGED_ROOT,
                                MORBLECK_STAGED_LAUNCHERDIR,
                                MORBLECK_STAGED_GAMEDIR,
                                MORBLECK_STAGED_PROGRAMDIR,
                                MORBLECK_STAGED_DATAROOTDIR,
                                MORBLECK_STAGED_MANDIR,
                                MORBLECK_STAGED_DOCDIR};
        // The package is configured for /usr, so it has Debian's layout for games.
        InstalledTree deb = {"Deb",
                             MORBLECK_DEB_ROOT,
                             "games",
                             "share/games/morbleck",
                             "libexec/morbleck",
                             "share",
                             "share/man",
                             "share/doc/morbleck"};
        // The tarball of the same build holds the same tree, without the /usr.
        InstalledTree tarball = deb;
        tarball.name = "Tarball";
        tarball.root = MORBLECK_TGZ_ROOT;
        return std::vector<InstalledTree>{staged, deb, tarball};
    }();
    return trees;
}

InstalledTree tarballTop()
{
    // Index 2 is the tarball, by the order of the list in installedTrees(). With launcherDir set
    // to "." the launcher path becomes root/./morbleck, while the other folders stay the same.
    InstalledTree top = installedTrees()[2];
    top.name = "TarballTop";
    top.launcherDir = ".";
    return top;
}

void PrintTo(const InstalledTree& tree, std::ostream* out)
{
    *out << tree.name;
}

// For size 48 and dataRootDir "share" this gives root/share/icons/hicolor/48x48/apps/morbleck.png.
std::string InstalledTree::icon(int size) const
{
    std::string side = std::to_string(size);
    return share("icons/hicolor/" + side + "x" + side + "/apps/morbleck.png");
}

std::string InstalledTree::metainfo() const
{
    return share(std::string("metainfo/") + MORBLECK_APP_ID + ".metainfo.xml");
}

std::string debPackagePath()
{
    for (const auto& entry : std::filesystem::directory_iterator(MORBLECK_PACKAGE_DIR))
        if (entry.path().extension() == ".deb")
            return entry.path().string();
    // With no .deb in the folder, the caller gets a path whose last part says so.
    return std::string(MORBLECK_PACKAGE_DIR) + "/no-deb-package-was-made";
}

std::string projectVersion()
{
    return MORBLECK_VERSION;
}

std::string repositoryRoot()
{
    return MORBLECK_SOURCE_DIR;
}

CommandResult runCommand(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& extraEnvironment,
                         const std::string& workingDirectory, int timeoutMs)
{
    TempDir scratch("morbleck-command");
    ChildProcess::Options options;
    // env looks the program up in PATH, as a shell would.
    options.argv = {"/usr/bin/env"};
    // env starts even when the named program is missing, so that case shows up as env's own exit
    // status and message, not as a failed start.
    options.argv.insert(options.argv.end(), argv.begin(), argv.end());
    options.workingDirectory = workingDirectory;
    options.environment = currentEnvironment({});
    for (const auto& [name, value] : extraEnvironment)
        options.environment[name] = value;
    options.stdoutPath = scratch.file("out");
    options.stderrPath = scratch.file("err");
    ChildProcess child(options);
    CommandResult result;
    if (!child.started()) {
        result.output = "cannot start " + argv[0] + ": " + child.launchError();
        return result;
    }
    std::optional<ExitResult> exit = child.waitExit(timeoutMs);
    // A timeout and a death by signal both leave status at -1. Stopping here means that a
    // timed-out process has ended before its output is read.
    if (exit && exit->exited)
        result.status = exit->status;
    else
        child.stop();
    result.output = child.stdoutText() + child.stderrText();
    return result;
}

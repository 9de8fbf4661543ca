// The installed trees that the install tests look at, and a helper that runs a command.
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <tuple>
#include <vector>

// One installed copy of the game: where its root is and where each kind of file lies below it.
struct InstalledTree {
    const char* name;
    std::string root;
    std::string launcherDir; // the folders below root
    std::string gameDir;
    std::string programDir;
    std::string dataRootDir;
    std::string manDir;
    std::string docDir;

    std::string launcher() const { return root + "/" + launcherDir + "/morbleck"; }
    std::string program() const { return root + "/" + programDir + "/morbleck"; }
    std::string game() const { return root + "/" + gameDir; }
    std::string share(const std::string& relative) const
    {
        return root + "/" + dataRootDir + "/" + relative;
    }
    std::string desktopEntry() const { return share("applications/morbleck.desktop"); }
    std::string icon(int size) const;
    std::string metainfo() const;
    std::string manPage() const { return root + "/" + manDir + "/man6/morbleck.6.gz"; }
};

// The tree that `cmake --install` of this build put into a scratch DESTDIR, and the trees
// unpacked from the Debian package (dpkg -x) and from the tarball.
const std::vector<InstalledTree>& installedTrees();

// The tarball's tree seen from the launcher at the top of its folder.
InstalledTree tarballTop();

// Names the tree in test listings.
void PrintTo(const InstalledTree& tree, std::ostream* out);

// Names a test of one installed tree and one case (any record with a `name`) in test listings.
struct TreeAndCaseName {
    template <class ParamInfo> std::string operator()(const ParamInfo& info) const
    {
        return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    }
};

const int kIconSizes[] = {32, 48, 64, 128, 256};

// The Debian package that CPack made, and the version it carries.
std::string debPackagePath();
std::string projectVersion();
std::string repositoryRoot();

struct CommandResult {
    int status = -1;    // the exit status, or -1 if the command did not exit normally in time
    std::string output; // standard output and standard error, in that order
};

// Runs argv[0] (a path, or a name looked up in PATH) and waits up to timeoutMs.
CommandResult runCommand(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& extraEnvironment = {},
                         const std::string& workingDirectory = "/", int timeoutMs = 60000);

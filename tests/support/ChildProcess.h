// A child process started with a chosen working directory and environment, its output captured to
// files.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

// How a child ended: exited with a status, or killed by a signal.
struct ExitResult {
    bool exited = false;
    int status = -1;
    int signal = 0;

    std::string describe() const;
};

// Owns one child process: the destructor kills it if it is still running, so a failing test never
// leaves a game or an X server behind. The child also dies with the test process
// (PR_SET_PDEATHSIG).
class ChildProcess {
public:
    struct Options {
        std::vector<std::string> argv;
        std::string workingDirectory;
        // The child's whole environment; nothing is inherited implicitly.
        std::map<std::string, std::string> environment;
        std::string stdoutPath;
        std::string stderrPath;
        // File descriptor of this process to hand on to the child under the same number, or -1.
        int inheritedFd = -1;
    };

    explicit ChildProcess(const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid > 0; }
    // Error text when the launch itself failed (fork, or an unusable working directory or output
    // path).
    const std::string& launchError() const { return error; }
    pid_t id() const { return pid; }

    // True while the child has not exited; reaps it when it has.
    bool running();
    // Waits up to timeoutMs for the child to end, polling; empty if it is still running then.
    std::optional<ExitResult> waitExit(int timeoutMs);
    // SIGTERM, a short grace period, then SIGKILL; always reaps.
    void stop();

    std::string stdoutText() const;
    std::string stderrText() const;

private:
    pid_t pid = -1;
    std::optional<ExitResult> result;
    std::string error;
    std::string stdoutPath;
    std::string stderrPath;
};

// The environment of this process, as a map, with the names in `drop` left out.
std::map<std::string, std::string> currentEnvironment(const std::vector<std::string>& drop);

// Whole contents of a file, or an empty string if it cannot be read.
std::string readFile(const std::string& path);

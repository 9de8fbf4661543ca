// Starting, watching and stopping child processes for the end-to-end tests.
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// Forks a child with a prepared argument list and environment, sends its output to two files, and
// tracks it until it is reaped. If the files cannot be opened or fork fails, pid stays negative
// and running(), waitExit() and stop() have nothing to act on. running() is the non-blocking check
// that waitExit() and stop() build on. Once the child is reaped, its ending is kept in result and
// later calls answer from there.
extern char** environ;

namespace {

constexpr int kPollMs = 5;
constexpr int kTermGraceMs = 2000;

ExitResult decodeStatus(int rawStatus)
{
    ExitResult r;
    if (WIFEXITED(rawStatus)) {
        r.exited = true;
        r.status = WEXITSTATUS(rawStatus);
    } else if (WIFSIGNALED(rawStatus)) {
        r.signal = WTERMSIG(rawStatus);
    }
    return r;
}

// Only async-signal-safe calls between fork and exec: everything is prepared before the fork.
[[noreturn]] void execChild(int parentPid, const char* dir, int outFd, int errFd, int keepFd,
                            char* const* argv, char* const* envp)
{
    // The death signal is not inherited over fork, so the child asks for it itself. If the parent
    // died before this call no signal would come, which is why the parent's pid is compared next.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parentPid) {
        _exit(127);
    }
    int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) {
        dup2(devNull, 0);
    }
    dup2(outFd, 1);
    dup2(errFd, 2);
    // dup2 has put the output files on 1 and 2, so their original descriptors can go with the
    // rest. A keepFd of -1 matches nothing.
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != keepFd) {
            close(fd);
        }
    }
    if (dir[0] != '\0' && chdir(dir) != 0) {
        _exit(126);
    }
    // execve does no PATH search, so argv[0] must be a path. A failure here reaches the parent as
    // exit status 127, not as a launch error.
    execve(argv[0], argv, envp);
    _exit(127);
}

} // namespace

std::string ExitResult::describe() const
{
    std::ostringstream out;
    if (exited) {
        out << "exit status " << status;
    } else if (signal != 0) {
        out << "killed by signal " << signal << " (" << strsignal(signal) << ")";
    } else {
        out << "not ended";
    }
    return out.str();
}

ChildProcess::ChildProcess(const Options& options)
    : stdoutPath(options.stdoutPath), stderrPath(options.stderrPath)
{
    int outFd = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int errFd = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (outFd < 0 || errFd < 0) {
        error = "cannot create output files " + stdoutPath + ", " + stderrPath;
        if (outFd >= 0)
            close(outFd);
        if (errFd >= 0)
            close(errFd);
        return;
    }

    std::vector<std::string> envStrings;
    for (const auto& [name, value] : options.environment) {
        envStrings.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    // The pointers refer to the strings' own buffers, so they are taken only once envStrings has
    // stopped growing.
    for (auto& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = options.argv;
    std::vector<char*> argv;
    for (auto& s : args)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    // The inherited descriptor must survive exec even if it was opened close-on-exec.
    if (options.inheritedFd >= 0) {
        int flags = fcntl(options.inheritedFd, F_GETFD);
        fcntl(options.inheritedFd, F_SETFD, flags & ~FD_CLOEXEC);
    }

    int parentPid = getpid();
    pid = fork();
    if (pid == 0) {
        execChild(parentPid, options.workingDirectory.c_str(), outFd, errFd, options.inheritedFd,
                  argv.data(), envp.data());
    }
    if (pid < 0) {
        error = std::string("fork failed: ") + strerror(errno);
    }
    close(outFd);
    close(errFd);
}

ChildProcess::~ChildProcess()
{
    stop();
}

bool ChildProcess::running()
{
    // The system may reuse a reaped pid, so waitpid is not called again once result is set.
    if (pid <= 0 || result) {
        return false;
    }
    int raw = 0;
    pid_t r = waitpid(pid, &raw, WNOHANG);
    if (r == pid) {
        result = decodeStatus(raw);
        return false;
    }
    return r == 0;
}

std::optional<ExitResult> ChildProcess::waitExit(int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (running()) {
        // The child is polled before the deadline is looked at, so a timeout of 0 makes one check
        // without sleeping.
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    return result;
}

void ChildProcess::stop()
{
    if (!running()) {
        return;
    }
    kill(pid, SIGTERM);
    if (waitExit(kTermGraceMs)) {
        return;
    }
    kill(pid, SIGKILL);
    int raw = 0;
    if (waitpid(pid, &raw, 0) == pid) {
        result = decodeStatus(raw);
    }
}

std::string ChildProcess::stdoutText() const
{
    return readFile(stdoutPath);
}

std::string ChildProcess::stderrText() const
{
    return readFile(stderrPath);
}

std::map<std::string, std::string> currentEnvironment(const std::vector<std::string>& drop)
{
    std::map<std::string, std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq == nullptr)
            continue;
        // Splitting at the first '=' keeps later ones in the value: A=b=c gives name A and value
        // b=c.
        std::string name(*e, size_t(eq - *e));
        bool dropped = false;
        for (const auto& d : drop)
            dropped = dropped || d == name;
        if (!dropped)
            env[name] = eq + 1;
    }
    return env;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // Copying to the end of the stream, not by file size, also works for /proc files, which report
    // size 0.
    text << in.rdbuf();
    return text.str();
}

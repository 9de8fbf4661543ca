// Starting a private Xvfb and waiting until it takes connections.
#include "XvfbServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Launches an Xvfb child, learns through a pipe which display number it took, and then probes the
// server's Unix socket until a connection succeeds. The constructor runs these steps in order and
// sets the display name only after the last one; a failure before that leaves it empty and puts
// the reason in the error string. Both waits block the caller, each with its own kStartTimeoutMs.
constexpr int kStartTimeoutMs = 15000;
constexpr int kConnectRetryMs = 20;
constexpr const char* kXvfbPath = "/usr/bin/Xvfb";

// Reads the display number that Xvfb writes, followed by a newline, once it listens.
std::string readDisplayNumber(int fd, int timeoutMs)
{
    std::string text;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // A read may return only part of the line, so pieces are joined until the newline: "1" and
    // then "2\n" give "12".
    while (text.find('\n') == std::string::npos) {
        // Worked out anew on each pass, so that output arriving in pieces can't stretch the total
        // wait.
        int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                           deadline - std::chrono::steady_clock::now())
                           .count());
        if (left <= 0)
            return "";
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, left) <= 0)
            return "";
        char buf[32];
        ssize_t n = read(fd, buf, sizeof buf);
        // 0 means end of file: the write end was closed before a whole line came.
        if (n <= 0)
            return "";
        text.append(buf, size_t(n));
    }
    return text.substr(0, text.find('\n'));
}

// Connects to the server's local socket, as Xlib would; no Xlib needed, so that users of this
// class link without X libraries.
bool acceptsConnections(const std::string& number, int timeoutMs)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = "/tmp/.X11-unix/X" + number;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // Each attempt takes a new socket, because the state of one whose connect failed is
        // unspecified.
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool ok =
            fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            close(fd);
        if (ok)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(kConnectRetryMs));
    }
    return false;
}

} // namespace

XvfbServer::XvfbServer(const std::string& screen, const std::string& logDir)
{
    int fds[2];
    if (pipe(fds) != 0) {
        error = "pipe failed";
        return;
    }
    ChildProcess::Options options;
    // -noreset: the server stays up between games, when its last client goes.
    options.argv = {kXvfbPath,   "-displayfd", std::to_string(fds[1]),
                    "-screen",   "0",          screen,
                    "-nolisten", "tcp",        "-noreset"};
    options.environment = currentEnvironment({"DISPLAY"});
    options.stdoutPath = logDir + "/xvfb.out";
    options.stderrPath = logDir + "/xvfb.err";
    options.inheritedFd = fds[1];
    server = std::make_unique<ChildProcess>(options);
    // The parent's copy of the write end has to be closed before reading. While it is open, a
    // server that dies early causes no end of file, and readDisplayNumber would sit out its whole
    // timeout.
    close(fds[1]);
    std::string number = server->started() ? readDisplayNumber(fds[0], kStartTimeoutMs) : "";
    close(fds[0]);

    if (number.empty()) {
        error = "Xvfb did not report a display: " + server->launchError() + server->stderrText();
        server->stop();
        return;
    }
    if (!acceptsConnections(number, kStartTimeoutMs)) {
        error = "Xvfb on :" + number + " accepts no connections: " + server->stderrText();
        server->stop();
        return;
    }
    display = ":" + number;
}

XvfbServer::~XvfbServer()
{
    // Null when the pipe could not be made, since the constructor returns before creating the
    // child.
    if (server)
        server->stop();
}

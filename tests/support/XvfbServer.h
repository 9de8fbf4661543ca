// A private Xvfb X server on a free display, started and stopped by the tests themselves.
#pragma once

#include <memory>
#include <string>

#include "ChildProcess.h"

// Starts `Xvfb -displayfd` (the server picks a free display number and reports it), waits until
// it accepts connections, and stops it when destroyed.
class XvfbServer {
public:
    // screen is Xvfb's "WIDTHxHEIGHTxDEPTH"; logDir receives the server's output.
    XvfbServer(const std::string& screen, const std::string& logDir);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool ready() const { return !display.empty(); }
    // Why the server is not ready, with its log.
    const std::string& failure() const { return error; }
    // The DISPLAY value for clients, e.g. ":3".
    const std::string& displayName() const { return display; }

private:
    std::unique_ptr<ChildProcess> server;
    std::string display;
    std::string error;
};

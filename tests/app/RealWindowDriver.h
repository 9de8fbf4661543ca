// The game's own window as the X server shows it, for tests that run the App in-process.
#pragma once

#include "support/Image.h"

#include <memory>
#include <optional>
#include <string>

class XSession;

// Keeps Xlib out of the tests that use it: its Window type and macros clash with the game's
// Window class and with GoogleTest.
class RealWindowDriver {
public:
    explicit RealWindowDriver(const std::string& displayName);
    ~RealWindowDriver();
    RealWindowDriver(const RealWindowDriver&) = delete;
    RealWindowDriver& operator=(const RealWindowDriver&) = delete;

    // A driver for the App's own window on the X server that DISPLAY names, attached as below;
    // empty on success, else why not.
    static std::string attachToGame(std::unique_ptr<RealWindowDriver>& driver);

    // Finds the viewable window with this caption, gives it the keyboard (there is no window
    // manager to do it) and switches the server's key repeat off; empty on success, else why not.
    std::string attach(const std::string& caption);
    // Whether a window manager has announced itself on the screen's root window and maps a
    // window.
    bool windowManagerRunning();
    // Whether the window manager names the attached window as the active one
    // (_NET_ACTIVE_WINDOW).
    bool gameIsActiveWindow();
    // A small window of the test's own takes the focus, and the game's window takes it back.
    void focusOtherWindow();
    void focusGame();
    // Real key events through XTest, by X key name ("space", "Left", "Shift_L").
    void keyDown(const std::string& keysymName);
    void keyUp(const std::string& keysymName);
    // The window's area as the screen shows it; empty if the window is gone.
    Image grab();
    // The icon the window carries for the window manager; empty if it has none.
    std::optional<IconPicture> icon();

private:
    std::unique_ptr<XSession> session;
    std::string displayName;
    unsigned long window = 0;
    unsigned long otherWindow = 0;
};

// A client connection to an X server: finds windows by caption, reads pixels, sends real input.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

#include "Image.h"

// Where a top-level window is and how big it is, in root coordinates.
struct WindowGeometry {
    int x;
    int y;
    int width;
    int height;
};

// Owns one Xlib connection. Key events go through XTest, so they travel the same way as the
// keyboard's: the server delivers them to the focused window.
class XSession {
public:
    explicit XSession(const std::string& displayName);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool connected() const { return display != nullptr; }
    // Whether the server has the XTest extension that the key input needs.
    bool hasXTest() const { return xtest; }
    int screenWidth() const;
    int screenHeight() const;

    // A viewable window whose WM_NAME is `caption`, searched through the whole tree.
    std::optional<Window> findWindow(const std::string& caption);
    std::optional<WindowGeometry> geometry(Window window);
    // A viewable top-level window of this size, captioned or not: SDL 1.2 shows full screen in
    // a window of its own without a caption, SDL 2 resizes the captioned one.
    std::optional<Window> findTopLevelSized(int width, int height);

    // The icon set on `window`: _NET_WM_ICON (SDL 2) if it has one, else the pixmap and mask of
    // its WM_HINTS (SDL 1.2); empty if neither.
    std::optional<IconPicture> icon(Window window);

    // Pixels of `rect` in root coordinates; read from the root so that child windows and
    // full-screen windows all count, exactly as the screen shows them.
    Image grabRoot(PixelRect rect);
    Image grabScreen();
    // The window's area as the screen shows it; empty if the window is gone.
    Image grabWindow(Window window);

    // The window that the window manager names active on the root (_NET_ACTIVE_WINDOW); none
    // without a window manager, or before it has made one active.
    std::optional<Window> activeWindow();
    // Gives `window` the keyboard focus and puts the pointer in its middle.
    void focus(Window window);
    // Hides `window` and shows it again, as a window manager iconifies and restores it.
    void hide(Window window);
    void show(Window window);
    // A small window of this client's own in the screen's bottom-right corner, shown (waited
    // for, as a window manager maps it), for the focus to go to; it goes with the session.
    Window openOtherWindow();
    void keyDown(const std::string& keysymName);
    void keyUp(const std::string& keysymName);
    // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
    void requestClose(Window window);

private:
    void key(const std::string& keysymName, bool down);
    std::optional<Window> search(Window root, const std::string& caption);

    Display* display = nullptr;
    bool xtest = false;
};

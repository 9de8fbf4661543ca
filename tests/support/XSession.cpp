// Window look-up, pixel read-back and XTest input against an X server.
#include "XSession.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

// How long a window manager may take to map a window, on a busy machine.
constexpr int kMapMs = 20000;
constexpr int kPollMs = 10;

// Xlib's default error handler ends the process; a window that vanishes between our look-up
// and our request (the game quitting) must only make that request fail.
int ignoreXErrors(Display*, XErrorEvent*)
{
    // Xlib ignores this value. A call that waits for a reply still shows the failure in its
    // result; one without a reply, such as XMapWindow, fails unnoticed.
    return 0;
}

// The position of one colour channel inside a pixel value, from the visual's mask.
struct Channel {
    unsigned long mask;
    int shift;
    int bits;
};

// Counts the zero bits below the mask, then the ones: 0xF800 gives shift 11 and 5 bits. The ones
// are taken to be contiguous. A mask of 0 gives 0 bits, and the test for it keeps the first loop
// from running forever.
Channel channelOf(unsigned long mask)
{
    Channel c{mask, 0, 0};
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++c.shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++c.bits;
    }
    return c;
}

// Brings a channel of any width to 8 bits. Wider ones lose their low bits (10-bit 1023 becomes
// 255); narrower ones are scaled so that full stays full: 5-bit 31 becomes 255 and 16 becomes 131.
// No bits at all reads as 0, which avoids a division by zero.
uint8_t channelValue(unsigned long pixel, const Channel& c)
{
    unsigned long v = (pixel & c.mask) >> c.shift;
    if (c.bits >= 8)
        return uint8_t(v >> (c.bits - 8));
    return uint8_t(c.bits == 0 ? 0 : v * 255 / ((1ul << c.bits) - 1));
}

} // namespace

// The error handler holds for the whole process, not just this connection. If the display does not
// open, display is null, and the methods that talk to the server must not be called.
XSession::XSession(const std::string& displayName)
{
    XSetErrorHandler(ignoreXErrors);
    display = XOpenDisplay(displayName.c_str());
    if (display == nullptr)
        return;
    int eventBase, errorBase, major, minor;
    xtest = XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor);
}

XSession::~XSession()
{
    if (display)
        XCloseDisplay(display);
}

int XSession::screenWidth() const
{
    return DisplayWidth(display, DefaultScreen(display));
}

int XSession::screenHeight() const
{
    return DisplayHeight(display, DefaultScreen(display));
}

// Goes depth first, a window before its children, because a window manager may put the captioned
// window inside a frame of its own. A window that is not viewable cannot match, but its children
// are still searched.
std::optional<Window> XSession::search(Window window, const std::string& caption)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name != nullptr) {
            bool match = caption == name;
            XFree(name);
            if (match)
                return window;
        }
    }
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return std::nullopt;
    std::optional<Window> found;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = search(children[i], caption);
    if (children)
        XFree(children);
    return found;
}

std::optional<Window> XSession::findWindow(const std::string& caption)
{
    return search(DefaultRootWindow(display), caption);
}

// The x and y among the attributes are relative to the parent, which may be a window manager's
// frame, so the window's own origin is translated to root coordinates instead.
std::optional<WindowGeometry> XSession::geometry(Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return std::nullopt;
    int rootX = 0, rootY = 0;
    Window child;
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rootX, &rootY,
                               &child))
        return std::nullopt;
    return WindowGeometry{rootX, rootY, attributes.width, attributes.height};
}

// Looks at the root's direct children alone, so under a window manager that adds frames the size
// compared is the frame's.
std::optional<Window> XSession::findTopLevelSized(int width, int height)
{
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return std::nullopt;
    std::optional<Window> found;
    // Top of the stacking order first: the one on top is the one the screen shows.
    for (unsigned int i = count; i > 0 && !found; --i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i - 1], &attributes) &&
            attributes.map_state == IsViewable && attributes.width == width &&
            attributes.height == height)
            found = children[i - 1];
    }
    if (children)
        XFree(children);
    return found;
}

// Tries the _NET_WM_ICON property first and falls back to the pixmap in the window's WM hints.
// Both paths give 0xAARRGGBB pixels; nullopt means neither gave a picture.
std::optional<IconPicture> XSession::icon(Window window)
{
    std::optional<IconPicture> found;
    Atom netIcon = XInternAtom(display, "_NET_WM_ICON", True);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (netIcon != None &&
        XGetWindowProperty(display, window, netIcon, 0, 1 << 20, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        // Format 32 comes as longs: width, height, then the pixels of the first picture.
        const long* values = reinterpret_cast<const long*>(data);
        // Checked before the pixels are read: a 16 by 16 picture needs 2 + 256 = 258 values.
        if (format == 32 && count >= 2 &&
            count >= 2 + static_cast<unsigned long>(values[0] * values[1])) {
            IconPicture picture;
            picture.width = int(values[0]);
            picture.height = int(values[1]);
            for (long i = 0; i < values[0] * values[1]; ++i)
                picture.argb.push_back(uint32_t(values[2 + i]));
            found = picture;
        }
        XFree(data);
    }
    if (found)
        return found;

    XWMHints* hints = XGetWMHints(display, window);
    if (hints == nullptr)
        return std::nullopt;
    if (hints->flags & IconPixmapHint) {
        Window root;
        int x, y;
        unsigned int width, height, border, depth;
        XGetGeometry(display, hints->icon_pixmap, &root, &x, &y, &width, &height, &border, &depth);
        XImage* colours =
            XGetImage(display, hints->icon_pixmap, 0, 0, width, height, AllPlanes, ZPixmap);
        // The mask is a one-plane bitmap in which a set bit means opaque. Without one the whole
        // icon is opaque.
        XImage* mask = (hints->flags & IconMaskHint)
                           ? XGetImage(display, hints->icon_mask, 0, 0, width, height, 1, XYPixmap)
                           : nullptr;
        if (colours != nullptr) {
            // A pixmap has no visual of its own; it is drawn in the screen's.
            Visual* visual = DefaultVisual(display, DefaultScreen(display));
            Channel red = channelOf(visual->red_mask), green = channelOf(visual->green_mask),
                    blue = channelOf(visual->blue_mask);
            IconPicture picture;
            picture.width = int(width);
            picture.height = int(height);
            for (int row = 0; row < int(height); ++row)
                for (int column = 0; column < int(width); ++column) {
                    unsigned long p = XGetPixel(colours, column, row);
                    bool opaque = mask == nullptr || XGetPixel(mask, column, row) != 0;
                    // Alpha is all or nothing: an opaque pure red pixel becomes 0xFFFF0000, and a
                    // masked one keeps its colour with alpha 0.
                    picture.argb.push_back(
                        (opaque ? 0xFF000000u : 0u) | uint32_t(channelValue(p, red)) << 16 |
                        uint32_t(channelValue(p, green)) << 8 | uint32_t(channelValue(p, blue)));
                }
            found = picture;
            XDestroyImage(colours);
        }
        if (mask != nullptr)
            XDestroyImage(mask);
    }
    XFree(hints);
    return found;
}

Image XSession::grabRoot(PixelRect rect)
{
    // XGetImage fails outright for a rectangle that leaves the screen.
    int x1 = std::min(rect.x + rect.width, screenWidth());
    int y1 = std::min(rect.y + rect.height, screenHeight());
    // The right and bottom edges were taken before this move, so the size shrinks with it: x -10
    // and width 100 give x 0 and width 90.
    rect.x = std::max(rect.x, 0);
    rect.y = std::max(rect.y, 0);
    rect.width = x1 - rect.x;
    rect.height = y1 - rect.y;
    if (rect.width <= 0 || rect.height <= 0)
        return Image();
    XImage* shot = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y,
                             unsigned(rect.width), unsigned(rect.height), AllPlanes, ZPixmap);
    if (shot == nullptr)
        return Image();
    Channel red = channelOf(shot->red_mask), green = channelOf(shot->green_mask),
            blue = channelOf(shot->blue_mask);
    Image out(rect.width, rect.height);
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) {
            unsigned long p = XGetPixel(shot, x, y);
            out.set(x, y, {channelValue(p, red), channelValue(p, green), channelValue(p, blue)});
        }
    XDestroyImage(shot);
    return out;
}

Image XSession::grabScreen()
{
    return grabRoot({0, 0, screenWidth(), screenHeight()});
}

// Copies the window's area from the root, so a window lying on top shows in the picture, and parts
// off the screen are cut away, leaving it smaller than the window.
Image XSession::grabWindow(Window window)
{
    auto g = geometry(window);
    if (!g)
        return Image();
    return grabRoot({g->x, g->y, g->width, g->height});
}

// Reads what the window manager publishes on the root window; without a manager that does so there
// is no answer.
std::optional<Window> XSession::activeWindow()
{
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", True);
    if (active == None)
        return std::nullopt;
    std::optional<Window> found;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), active, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        // Format 32 comes as longs.
        if (format == 32 && count == 1)
            found = Window(*reinterpret_cast<const long*>(data));
        XFree(data);
    }
    return found;
}

void XSession::focus(Window window)
{
    auto g = geometry(window);
    if (!g)
        return;
    // The pointer moves to the window's middle too, so it and the keyboard focus agree under a
    // manager whose focus follows the pointer.
    XTestFakeMotionEvent(display, DefaultScreen(display), g->x + g->width / 2, g->y + g->height / 2,
                         CurrentTime);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    // Waits until the server has handled the requests; without it they could sit in Xlib's output
    // buffer.
    XSync(display, False);
}

void XSession::hide(Window window)
{
    XUnmapWindow(display, window);
    XSync(display, False);
}

void XSession::show(Window window)
{
    XMapWindow(display, window);
    XSync(display, False);
}

// Opens a 32 by 32 window in the bottom right corner, which can take the focus from another. It is
// not destroyed here, so it normally lasts until the connection closes.
Window XSession::openOtherWindow()
{
    const int size = 32;
    Window root = DefaultRootWindow(display);
    Window other = XCreateSimpleWindow(display, root, screenWidth() - size, screenHeight() - size,
                                       size, size, 0, 0, 0);
    XStoreName(display, other, "other window");
    XMapWindow(display, other);
    XSync(display, False);
    // A window manager maps it in its own time, and only a window shown can take the focus.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMapMs);
    XWindowAttributes attributes;
    // Ends when the window is viewable, is gone or the deadline has passed; the caller gets the
    // window in all three cases.
    while (XGetWindowAttributes(display, other, &attributes) &&
           attributes.map_state != IsViewable && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    return other;
}

// XTest works with keys, not characters: the name becomes a keysym and then the code of a key that
// carries it. No modifier is added, so "A" presses the same key as "a". A name that is unknown or
// on no key throws before anything is sent.
void XSession::key(const std::string& keysymName, bool down)
{
    KeySym sym = XStringToKeysym(keysymName.c_str());
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (code == 0)
        throw std::invalid_argument("no key code for " + keysymName);
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XSync(display, False);
}

void XSession::keyDown(const std::string& keysymName)
{
    key(keysymName, true);
}

void XSession::keyUp(const std::string& keysymName)
{
    key(keysymName, false);
}

// Sends the message a window manager sends for its close button. It is a request: the program
// decides whether to quit, and nothing here waits for that.
void XSession::requestClose(Window window)
{
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

/*
 * Implements the cursor, pointer capture, display-mode, clock, sleep and program-start entries of
 * the native layer on Xlib, XRandR and POSIX. The display-mode, clock, sleep and spawn entries
 * first ask overrides(), and a function set there does the whole job instead. Cursor visibility is
 * a counter shared by showCursor and applyCursor: while it is negative, every window gets the
 * blank cursor. The capture window and the list of started children are file-local globals with no
 * locking.
 */
#include "platform/native/X11Internal.h"

#include <X11/extensions/Xrandr.h>

#include <cerrno>
#include <ctime>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace tessera
{
namespace native
{
namespace
{

// A nesting count starting at 0 (visible). showCursor(true) adds one and showCursor(false)
// subtracts one, so two hides need two shows before the cursor comes back.
int cursorCounter = 0;
// Made on first use by blank() and kept for the rest of the process; 0 means not made yet.
Cursor blankCursor = 0;
// The window holding the pointer grab, or null. Only setCapture sets it and only releaseCapture
// clears it.
Window* captureWindow = nullptr;
// Pids started by spawn that have not been collected yet.
std::vector<pid_t> children;

Cursor blank()
{
    if (!blankCursor)
    {
        Display* dpy = display();
        static const char empty[8] = {};
        // The same bitmap is both source and mask. The pixmap is freed as soon as the cursor has
        // been made from it.
        Pixmap pixmap = XCreateBitmapFromData(dpy, DefaultRootWindow(dpy), empty, 8, 8);
        XColor black = {};
        blankCursor = XCreatePixmapCursor(dpy, pixmap, pixmap, &black, &black, 0, 0);
        XFreePixmap(dpy, pixmap);
    }
    return blankCursor;
}

// Started programs are reaped once they end so that none stays a zombie.
void reapChildren()
{
    for (auto it = children.begin(); it != children.end();)
    {
        // With WNOHANG this returns 0 while the child still runs. Any other result, an ended child
        // or an error, drops the pid from the list.
        if (waitpid(*it, nullptr, WNOHANG) != 0)
            it = children.erase(it);
        else
            ++it;
    }
}

bool spawn(const std::vector<std::string>& arguments)
{
    if (overrides().spawn)
        return overrides().spawn(arguments);
    // Ended children are collected here, before each new start.
    reapChildren();
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // posix_spawnp needs a null-terminated argv. argv[0] is both the program searched for on PATH
    // and the first argument. The pointers point into arguments, which outlives the call.
    argv.push_back(nullptr);
    pid_t pid = 0;
    // A size below 2 means arguments was empty and only the terminator is present.
    if (argv.size() < 2 || posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    children.push_back(pid);
    return true;
}

// Returns the bits per pixel of the pixmap format with this depth. For example, a depth-24 format
// with 32 bits gives 32; when no format matches, the depth itself, 24, is returned.
int bitsPerPixel(Display* dpy, int depth)
{
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(dpy, &count);
    int bits = depth;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth)
            bits = formats[i].bits_per_pixel;
    if (formats)
        XFree(formats);
    return bits;
}

} // namespace

Overrides& overrides()
{
    static Overrides instance;
    return instance;
}

void applyCursor(Window* window)
{
    // A window whose X window does not exist yet is skipped. createXWindow calls this again once
    // the window exists.
    if (!window || !window->xid)
        return;
    if (cursorCounter < 0)
        XDefineCursor(display(), window->xid, blank());
    else
        XUndefineCursor(display(), window->xid);
}

int showCursor(bool show)
{
    const bool wasVisible = cursorCounter >= 0;
    cursorCounter += show ? 1 : -1;
    // Windows are touched only when the count crosses between 0 and -1. Going from 0 to -1 hides
    // the cursor; going from -1 to -2 changes nothing.
    if (wasVisible != (cursorCounter >= 0))
        forEachWindow(applyCursor);
    return cursorCounter;
}

bool setCursorPos(int x, int y)
{
    Display* dpy = display();
    // The target is relative to the root window, so x and y are screen coordinates. XFlush sends
    // the warp now rather than with the next request.
    XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, x, y);
    XFlush(dpy);
    return true;
}

bool getCursorPos(int& x, int& y)
{
    Display* dpy = display();
    ::Window root, child;
    int winX, winY;
    unsigned int mask;
    // x and y receive root-window (screen) coordinates; the other outputs are discarded.
    return XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &x, &y, &winX, &winY, &mask) == True;
}

namespace
{

bool translate(::Window from, ::Window to, int& x, int& y)
{
    ::Window child;
    int outX = 0, outY = 0;
    // This fails when the two windows are on different screens. x and y are then left unchanged.
    if (!XTranslateCoordinates(display(), from, to, x, y, &outX, &outY, &child))
        return false;
    x = outX;
    y = outY;
    return true;
}

} // namespace

bool clientToScreen(Window* window, int& x, int& y)
{
    return isWindow(window) && translate(window->xid, DefaultRootWindow(display()), x, y);
}

bool screenToClient(Window* window, int& x, int& y)
{
    return isWindow(window) && translate(DefaultRootWindow(display()), window->xid, x, y);
}

void setCapture(Window* window)
{
    // Calling again for the window that already has the capture does nothing, so the grab is not
    // renewed.
    if (!isWindow(window) || captureWindow == window)
        return;
    const unsigned int mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    // With owner_events False, every pointer event in the mask goes to this window, even while the
    // pointer is outside it.
    XGrabPointer(display(), window->xid, False, mask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    captureWindow = window;
}

void releaseCapture()
{
    if (!captureWindow)
        return;
    XUngrabPointer(display(), CurrentTime);
    XFlush(display());
    captureWindow = nullptr;
}

Window* getCapture()
{
    return captureWindow;
}

bool enumDisplaySettings(int index, DisplayMode& mode)
{
    if (overrides().enumDisplaySettings)
        return overrides().enumDisplaySettings(index, mode);
    Display* dpy = display();
    XRRScreenResources* resources = XRRGetScreenResources(dpy, DefaultRootWindow(dpy));
    if (!resources)
        return false;
    // index counts the modes in the XRandR resource list across all outputs. Every mode reports
    // the default screen's depth.
    const bool found = index >= 0 && index < resources->nmode;
    if (found)
    {
        mode.width = static_cast<int>(resources->modes[index].width);
        mode.height = static_cast<int>(resources->modes[index].height);
        mode.bitsPerPixel = bitsPerPixel(dpy, DefaultDepth(dpy, DefaultScreen(dpy)));
    }
    XRRFreeScreenResources(resources);
    return found;
}

bool changeDisplaySettings(const DisplayMode& mode, bool fullscreen)
{
    if (overrides().changeDisplaySettings)
        return overrides().changeDisplaySettings(mode, fullscreen);
    Display* dpy = display();
    // Only the current depth can be set. A mode asking for any other depth fails before the screen
    // is touched.
    if (mode.bitsPerPixel != bitsPerPixel(dpy, DefaultDepth(dpy, DefaultScreen(dpy))))
        return false;
    XRRScreenResources* resources = XRRGetScreenResources(dpy, DefaultRootWindow(dpy));
    if (!resources)
        return false;
    bool changed = false;
    // Stops at the first CRTC whose change succeeds. A CRTC with no outputs is passed over by the
    // noutput > 0 test.
    for (int c = 0; c < resources->ncrtc && !changed; ++c)
    {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(dpy, resources, resources->crtcs[c]);
        if (!crtc)
            continue;
        for (int m = 0; m < resources->nmode && crtc->noutput > 0; ++m)
        {
            const XRRModeInfo& info = resources->modes[m];
            if (static_cast<int>(info.width) != mode.width || static_cast<int>(info.height) != mode.height)
                continue;
            // Takes the first mode with the right width and height, whatever its refresh rate. The
            // CRTC keeps its position, rotation and outputs. The break means a failed set moves on
            // to the next CRTC.
            changed = XRRSetCrtcConfig(dpy, resources, resources->crtcs[c], CurrentTime, crtc->x, crtc->y, info.id,
                                       crtc->rotation, crtc->outputs, crtc->noutput) == Success;
            break;
        }
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    return changed;
}

int64_t queryPerformanceCounter()
{
    if (overrides().counter)
        return overrides().counter();
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Nanoseconds on the monotonic clock. The frequency is 1000000000, so counter / frequency
    // gives seconds.
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t queryPerformanceFrequency()
{
    if (overrides().frequency)
        return overrides().frequency();
    return 1000000000;
}

void sleep(unsigned int milliseconds)
{
    if (overrides().sleep)
    {
        overrides().sleep(milliseconds);
        return;
    }
    timespec duration;
    // For example, 1500 ms becomes 1 s plus 500000000 ns.
    duration.tv_sec = milliseconds / 1000;
    duration.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000;
    // When interrupted, nanosleep writes the remaining time back into duration, so each retry
    // sleeps only what is left.
    while (nanosleep(&duration, &duration) != 0 && errno == EINTR)
    {
    }
}

bool openURL(const std::string& url)
{
    if (url.empty())
        return false;
    // The URL is one argument of the handler: nothing in it is read by a shell.
    return spawn({"xdg-open", url});
}

} // namespace native
} // namespace tessera

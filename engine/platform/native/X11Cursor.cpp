// The cursor (hidden by a counter, as a blank cursor), its position, and the pointer capture.

#include "platform/native/X11Internal.h"

namespace tessera
{
namespace native
{
namespace
{

// Visibility follows the sign of this counter: the cursor shows while it is 0 or more, so two
// hides and one show leave it at -1 and still hidden.
int cursorCounter = 0;
// Created on first need by blank() and then shared by every window while the cursor is hidden; 0
// means not made yet.
Cursor blankCursor = 0;
Window* captureWindow = nullptr;

// An 8x8 all-zero bitmap serves as both source and mask, so the cursor draws no pixel; the bitmap
// is freed once the cursor holds it.
Cursor blank()
{
    if (!blankCursor)
    {
        Display* dpy = display();
        static const char empty[8] = {};
        Pixmap pixmap = XCreateBitmapFromData(dpy, DefaultRootWindow(dpy), empty, 8, 8);
        XColor black = {};
        blankCursor = XCreatePixmapCursor(dpy, pixmap, pixmap, &black, &black, 0, 0);
        XFreePixmap(dpy, pixmap);
    }
    return blankCursor;
}

// On success x and y are replaced by the coordinates in the target window; on failure they keep
// their input values.
bool translate(::Window from, ::Window to, int& x, int& y)
{
    ::Window child;
    int outX = 0, outY = 0;
    if (!XTranslateCoordinates(display(), from, to, x, y, &outX, &outY, &child))
        return false;
    x = outX;
    y = outY;
    return true;
}

} // namespace

// A handle whose X window is not created yet is skipped; createXWindow calls this again so a
// re-created X window gets the right cursor.
void applyCursor(Window* window)
{
    if (!window || !window->xid)
        return;
    if (cursorCounter < 0)
        XDefineCursor(display(), window->xid, blank());
    else
        XUndefineCursor(display(), window->xid);
}

// Windows are only updated when the count crosses from 0 to -1 or back: from 0 a hide gives -1 and
// every window gets the blank cursor, while a further hide to -2 changes nothing on screen.
int showCursor(bool show)
{
    const bool wasVisible = cursorCounter >= 0;
    cursorCounter += show ? 1 : -1;
    if (wasVisible != (cursorCounter >= 0))
        forEachWindow(applyCursor);
    return cursorCounter;
}

// The position is in root-window (screen) coordinates; the flush sends the warp at once, and the
// result is always true.
bool setCursorPos(int x, int y)
{
    Display* dpy = display();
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
    return XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &x, &y, &winX, &winY, &mask) == True;
}

bool clientToScreen(Window* window, int& x, int& y)
{
    return isWindow(window) && translate(window->xid, DefaultRootWindow(display()), x, y);
}

bool screenToClient(Window* window, int& x, int& y)
{
    return isWindow(window) && translate(DefaultRootWindow(display()), window->xid, x, y);
}

// Capturing the window that already holds the capture does nothing; with owner_events False,
// pointer events go to this window until releaseCapture.
void setCapture(Window* window)
{
    if (!isWindow(window) || captureWindow == window)
        return;
    const unsigned int mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    XGrabPointer(display(), window->xid, False, mask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    captureWindow = window;
}

// Without a capture there is nothing to ungrab; the flush makes the release take effect before the
// caller goes on.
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

} // namespace native
} // namespace tessera

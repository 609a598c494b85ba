// gtest first: the X headers define macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>

#include "support/Desktop.h"

#include "platform/PlatformInternal.h"
#include "platform/native/X11Internal.h"

namespace tessera
{
namespace test
{
namespace
{

// Side in pixels of the square window made at the screen's top-left corner.
const int OTHER_WINDOW_SIZE = 64;

// The sync makes the server answer the request, so an error from it has arrived before lastXError
// is read. The focus is then read back to check that it really moved. Both checks are non-fatal,
// so the test continues.
void moveFocus(::Window xid)
{
    Display* dpy = native::display();
    XSetInputFocus(dpy, xid, RevertToPointerRoot, CurrentTime);
    XSync(dpy, False);
    EXPECT_EQ(native::lastXError(), 0) << "the server refused the focus";
    ::Window focused = 0;
    int revert = 0;
    XGetInputFocus(dpy, &focused, &revert);
    EXPECT_EQ(focused, xid) << "the server did not move the focus";
}

// With no event mask the event goes to the program that made the window, as the keyboard's own
// events go to the program whose window has the focus.
void sendKeyEvent(::Window xid, bool down, unsigned long keysym, unsigned int modifiers)
{
    Display* dpy = native::display();
    XEvent event = {};
    event.xkey.type = down ? KeyPress : KeyRelease;
    event.xkey.display = dpy;
    event.xkey.window = xid;
    event.xkey.root = DefaultRootWindow(dpy);
    // The keycode comes from the server's current key mapping; a keysym that no key produces gives
    // 0.
    event.xkey.keycode = XKeysymToKeycode(dpy, keysym);
    event.xkey.state = modifiers;
    event.xkey.same_screen = True;
    XSendEvent(dpy, xid, False, 0, &event);
}

} // namespace

OtherWindow::OtherWindow()
{
    Display* dpy = native::display();
    ::Window focused = 0;
    // The focus, its revert mode and the pointer position are recorded first, so the destructor
    // can put them back exactly.
    XGetInputFocus(dpy, &focused, &_revertBefore);
    _focusBefore = focused;
    native::getCursorPos(_pointerX, _pointerY);
    const int screen = DefaultScreen(dpy);
    _xid = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 0, 0, OTHER_WINDOW_SIZE, OTHER_WINDOW_SIZE, 0,
                               BlackPixel(dpy, screen), WhitePixel(dpy, screen));
    XMapWindow(dpy, _xid);
    // Without a window manager the window is viewable, and so can take the focus, once mapped.
    XSync(dpy, False);
}

// Focus and pointer are restored before the window is destroyed. The final pump takes the focus
// and pointer messages this causes off the queue, so a later test does not receive them.
OtherWindow::~OtherWindow()
{
    Display* dpy = native::display();
    XSetInputFocus(dpy, _focusBefore, _revertBefore, CurrentTime);
    native::setCursorPos(_pointerX, _pointerY);
    XDestroyWindow(dpy, _xid);
    pumpMessages();
}

void OtherWindow::takeFocus()
{
    moveFocus(_xid);
}

void OtherWindow::focus(native::Window* window)
{
    ASSERT_TRUE(native::isWindow(window));
    moveFocus(window->xid);
}

void OtherWindow::releaseKey(unsigned long keysym)
{
    sendKeyEvent(_xid, false, keysym, 0);
    // The sync makes the server see the event before the test pumps messages.
    XSync(native::display(), False);
}

void OtherWindow::grabKeyboard()
{
    // Asynchronous modes for both keyboard and pointer, so neither is frozen while the grab lasts.
    EXPECT_EQ(XGrabKeyboard(native::display(), _xid, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    XSync(native::display(), False);
}

void OtherWindow::ungrabKeyboard()
{
    XUngrabKeyboard(native::display(), CurrentTime);
    XSync(native::display(), False);
}

void sendKey(native::Window* window, bool down, unsigned long keysym, unsigned int modifiers)
{
    ASSERT_TRUE(native::isWindow(window));
    sendKeyEvent(window->xid, down, keysym, modifiers);
}

void movePointer(native::Window* window, Point to)
{
    // The client point is converted to screen coordinates in place before the real pointer is
    // moved. The pump then dispatches the motion this produces.
    native::clientToScreen(window, to.first, to.second);
    native::setCursorPos(to.first, to.second);
    pumpMessages();
}

Point pointerIn(native::Window* window)
{
    Point at;
    native::getCursorPos(at.first, at.second);
    native::screenToClient(window, at.first, at.second);
    return at;
}

void pumpMessages()
{
    // The sync makes every event from the requests made so far reach the queue. peekMessage with
    // true then removes each message until the queue is empty.
    XSync(native::display(), False);
    native::Message message;
    while (native::peekMessage(message, true))
    {
        native::translateMessage(message);
        native::dispatchMessage(message);
    }
}

void resetKeyTranslation()
{
    PlatformState& state = platformState();
    state.shiftDown = false;
    state.capsLockOn = false;
    state.heldKeys.clear();
    state.releasedOnFocusLoss.clear();
}

} // namespace test
} // namespace tessera

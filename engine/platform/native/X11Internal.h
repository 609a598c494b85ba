#pragma once

// Internal to the X11 side of the native layer: the X objects behind its handles.

#include "platform/native/Native.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace tessera
{
namespace native
{

struct Window
{
    ::Window xid = 0;
    Colormap colormap = 0;
    std::string className;
    WindowProcedure procedure = nullptr;
    std::string title;
    unsigned int style = 0;
    unsigned int exStyle = 0;
    Rect rect; // screen coordinates; the client area is the whole window
    int pixelFormat = 0;
    bool mapped = false;
};

// --- X11Display.cpp ---------------------------------------------------------------------------

/** The open display; a fatal report when there is none. */
Display* display();
/** The open display, or null when none was opened yet (nothing is opened). */
Display* openedDisplay();
/** The atom of the window manager's close request. */
Atom deleteWindowAtom();
/** The X error code recorded by the last failing request, 0 for none; reading clears it. */
int lastXError();

// --- X11Window.cpp ----------------------------------------------------------------------------

/** The window behind an X window id, null when it is not one of ours. */
Window* findWindow(::Window xid);
/** Calls a function for every window of ours. */
void forEachWindow(void (*function)(Window*));
/** Creates (or re-creates) the X window of a handle with the visual given (null: default). */
bool createXWindow(Window* window, XVisualInfo* visual);

// --- X11Cursor.cpp ----------------------------------------------------------------------------

/** Applies the cursor (blank while hidden) to a window. */
void applyCursor(Window* window);

// --- X11Events.cpp, X11Keysyms.cpp ------------------------------------------------------------

/** Turns an X event into messages on the queue; true when it queued an event message. */
bool queueXEvent(const XEvent& event);
/** The virtual key of an unshifted key symbol, 0 for none. */
unsigned int virtualKeyOf(KeySym keysym, bool numLock);

} // namespace native
} // namespace tessera

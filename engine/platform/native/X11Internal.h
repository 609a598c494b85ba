#pragma once

// Internal to the native layer: the X objects behind its handles.

#include "platform/native/Native.h"

#include <GL/glx.h>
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

/** The open display; a fatal report when there is none. */
Display* display();

/** The window behind an X window id, null when it is not one of ours. */
Window* findWindow(::Window xid);

/** The framebuffer config of a 1-based pixel format, null when out of range. */
GLXFBConfig framebufferConfig(int format);

/** Creates (or re-creates) the X window of a handle with the visual given (null: default). */
bool createXWindow(Window* window, XVisualInfo* visual);

/** The virtual key of an unshifted key symbol, 0 for none. */
unsigned int virtualKeyOf(KeySym keysym, bool numLock);

/** Calls a function for every window of ours. */
void forEachWindow(void (*function)(Window*));

/** Applies the cursor (blank while hidden) to a window. */
void applyCursor(Window* window);

} // namespace native
} // namespace tessera

// Window classes and windows: each handle owns one X window, re-created when its visual changes.

#include "platform/native/X11Internal.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace tessera
{
namespace native
{
namespace
{

// One procedure per class name; registering a name again replaces it for later windows, while
// existing windows keep the procedure copied into them at creation.
std::map<std::string, WindowProcedure> classes;
// Owns every window; the raw pointers handed out are the handles, valid until destroyWindow erases
// the entry.
std::vector<std::unique_ptr<Window>> windows;

} // namespace

// A linear search by X id; events for X windows not created here find nothing and are dropped by
// queueXEvent.
Window* findWindow(::Window xid)
{
    for (auto& window : windows)
        if (window->xid == xid)
            return window.get();
    return nullptr;
}

void forEachWindow(void (*function)(Window*))
{
    for (auto& window : windows)
        function(window.get());
}

// A null name or procedure is refused; the name is copied into the map key.
bool registerClass(const char* className, WindowProcedure procedure)
{
    if (!className || !procedure)
        return false;
    classes[className] = procedure;
    return true;
}

// Each X window gets its own colormap for its visual. X rejects zero sizes, so an empty rect still
// creates a 1x1 window. lastXError syncs with the server, so a failed request is seen here; on
// failure the new colormap is freed and the handle's xid and colormap are left unchanged. Windows
// without STYLE_THICKFRAME get equal minimum and maximum size hints, and a handle already shown is
// mapped again.
bool createXWindow(Window* window, XVisualInfo* visual)
{
    Display* dpy = display();
    const int screen = DefaultScreen(dpy);
    ::Window root = RootWindow(dpy, screen);
    Visual* xVisual = visual ? visual->visual : DefaultVisual(dpy, screen);
    const int depth = visual ? visual->depth : DefaultDepth(dpy, screen);

    XSetWindowAttributes attributes = {};
    attributes.colormap = XCreateColormap(dpy, root, xVisual, AllocNone);
    attributes.border_pixel = 0;
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            StructureNotifyMask | ExposureMask | FocusChangeMask;
    const int width = std::max(1, window->rect.right - window->rect.left);
    const int height = std::max(1, window->rect.bottom - window->rect.top);
    ::Window xid = XCreateWindow(dpy, root, window->rect.left, window->rect.top, width, height, 0, depth, InputOutput,
                                 xVisual, CWColormap | CWBorderPixel | CWEventMask, &attributes);
    if (!xid || lastXError() != 0)
    {
        XFreeColormap(dpy, attributes.colormap);
        return false;
    }
    window->xid = xid;
    window->colormap = attributes.colormap;

    XStoreName(dpy, xid, window->title.c_str());
    XClassHint hint;
    hint.res_name = const_cast<char*>(window->className.c_str());
    hint.res_class = const_cast<char*>(window->className.c_str());
    XSetClassHint(dpy, xid, &hint);
    Atom deleteWindow = deleteWindowAtom();
    XSetWMProtocols(dpy, xid, &deleteWindow, 1);
    // A window without a thick frame keeps its size.
    if (!(window->style & STYLE_THICKFRAME))
    {
        XSizeHints* sizeHints = XAllocSizeHints();
        sizeHints->flags = PMinSize | PMaxSize;
        sizeHints->min_width = sizeHints->max_width = width;
        sizeHints->min_height = sizeHints->max_height = height;
        XSetWMNormalHints(dpy, xid, sizeHints);
        XFree(sizeHints);
    }
    applyCursor(window);
    if (window->mapped)
        XMapWindow(dpy, xid);
    XFlush(dpy);
    return true;
}

// A null or unregistered class name, or a negative size, gives null. The handle joins the list
// only once its X window exists; if creation fails the unique_ptr frees it.
Window* createWindow(const char* className, const std::string& title, unsigned int style, unsigned int exStyle, int x,
                     int y, int width, int height)
{
    auto found = className ? classes.find(className) : classes.end();
    if (found == classes.end() || width < 0 || height < 0)
        return nullptr;
    auto window = std::make_unique<Window>();
    window->className = found->first;
    window->procedure = found->second;
    window->title = title;
    window->style = style;
    window->exStyle = exStyle;
    window->rect = {x, y, x + width, y + height};
    if (!createXWindow(window.get(), nullptr))
        return nullptr;
    windows.push_back(std::move(window));
    return windows.back().get();
}

// Every entry point checks handles this way, so a destroyed or foreign pointer is rejected instead
// of being used.
bool isWindow(Window* window)
{
    for (auto& w : windows)
        if (w.get() == window)
            return true;
    return false;
}

// A non-window gives 0 without calling any procedure; otherwise the procedure runs at once,
// bypassing the message queue.
intptr_t sendMessage(Window* window, unsigned int type, uintptr_t wParam, intptr_t lParam)
{
    if (!isWindow(window))
        return 0;
    return window->procedure(window, type, wParam, lParam);
}

// The procedure sees MSG_DESTROY while the handle is still valid. The capture is released before
// its X window goes, queued messages for the handle are dropped, and erasing the entry frees the
// Window, so the pointer is dangling once this returns true.
bool destroyWindow(Window* window)
{
    if (!isWindow(window))
        return false;
    window->procedure(window, MSG_DESTROY, 0, 0);
    // The procedure may have destroyed it already.
    if (!isWindow(window))
        return true;
    Display* dpy = display();
    if (getCapture() == window)
        releaseCapture();
    XDestroyWindow(dpy, window->xid);
    XFreeColormap(dpy, window->colormap);
    XFlush(dpy);
    forgetMessagesOf(window);
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [window](const std::unique_ptr<Window>& w) { return w.get() == window; }),
                  windows.end());
    return true;
}

// mapped is recorded so createXWindow maps a re-created window again; the move after mapping
// restores the stored position, and XSync waits until the server has handled both.
bool showWindow(Window* window)
{
    if (!isWindow(window))
        return false;
    window->mapped = true;
    Display* dpy = display();
    XMapRaised(dpy, window->xid);
    XMoveWindow(dpy, window->xid, window->rect.left, window->rect.top);
    XSync(dpy, False);
    return true;
}

// The stored size is kept and only the origin moves, e.g. a 100x50 rect moved to (10, 20) becomes
// {10, 20, 110, 70}.
bool moveWindow(Window* window, int x, int y)
{
    if (!isWindow(window))
        return false;
    const int width = window->rect.right - window->rect.left;
    const int height = window->rect.bottom - window->rect.top;
    window->rect = {x, y, x + width, y + height};
    XMoveWindow(display(), window->xid, x, y);
    XFlush(display());
    return true;
}

// The window handle itself serves as the device context.
DeviceContext* getDC(Window* window)
{
    return isWindow(window) ? window : nullptr;
}

// Windows have no frame of their own to add here, so the rect is left as given and the result is
// always true.
bool adjustWindowRect(Rect&, unsigned int, unsigned int)
{
    return true;
}

bool getWindowRect(Window* window, Rect& rect)
{
    if (!isWindow(window))
        return false;
    rect = window->rect;
    return true;
}

// The client area is the whole window, so it is the window's size with its origin at 0, 0.
bool getClientRect(Window* window, Rect& rect)
{
    if (!isWindow(window))
        return false;
    rect = {0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
    return true;
}

} // namespace native
} // namespace tessera

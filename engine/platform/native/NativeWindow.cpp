/*
 * Owns the X connection, the registered window classes, the live windows and two message queues,
 * and turns X events into the queue's messages. display() opens the connection on first use,
 * retrying, and installs an error handler whose codes getLastError reads. createWindow finds a
 * class's procedure, builds the X window and keeps ownership in windows; other entries check a
 * handle with isWindow before using it. peekMessage serves posted messages before events and reads
 * X, through queueXEvent, only when both are empty. translateMessage pushes a character message to
 * the front of posted, and dispatchMessage calls the window's procedure.
 */
#include "platform/native/X11Internal.h"

#include "foundation/Logger.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace tessera
{
namespace native
{
namespace
{

// Opened once by openDisplay and not closed in this file.
Display* connection = nullptr;
// Interned once and set as each window's only WM protocol, so a close request arrives as a
// ClientMessage carrying this atom.
Atom wmDeleteWindow = 0;
// Keeps the latest error code until getLastError reads and clears it; a newer error overwrites an
// older one.
int lastError = 0;

// Class name to procedure. Registering a name again replaces its procedure.
std::map<std::string, WindowProcedure> classes;
// Owns every live window. The raw pointers handed out stay valid until destroyWindow erases the
// entry.
std::vector<std::unique_ptr<Window>> windows;
// Filled by postMessage and translateMessage. peekMessage empties it before looking at events.
std::deque<Message> posted;
// Messages converted from X events by queueXEvent.
std::deque<Message> events;

// Xlib's default handler ends the process; a failing request is recorded instead and the
// caller that cares reads it.
int recordError(Display*, XErrorEvent* event)
{
    lastError = event->error_code;
    // Returning lets Xlib carry on after the failed request.
    return 0;
}

} // namespace

namespace
{

// A server busy accepting many clients at once may refuse a connection for a moment.
bool openDisplay()
{
    if (connection)
        return true;
    // Up to ten attempts, waiting 50, 100, … 450 ms before the second to the tenth, 2250 ms in
    // all. native::sleep is used, so a test override of sleep applies here too.
    for (int attempt = 0; attempt < 10 && !connection; ++attempt)
    {
        if (attempt > 0)
            sleep(50 * static_cast<unsigned int>(attempt));
        connection = XOpenDisplay(nullptr);
    }
    if (!connection)
        return false;
    // The handler is process-wide and is installed only once a connection exists.
    XSetErrorHandler(recordError);
    // Held keys then repeat as key-downs without releases in between.
    Bool supported = False;
    // A server without this support is accepted; supported is never read.
    XkbSetDetectableAutoRepeat(connection, True, &supported);
    wmDeleteWindow = XInternAtom(connection, "WM_DELETE_WINDOW", False);
    return true;
}

} // namespace

Display* display()
{
    // Any failure to connect is fatal here. hasDisplay probes the same way without ending the
    // process.
    if (!openDisplay())
    {
        const char* name = std::getenv("DISPLAY");
        Logger::fatal("tessera::native::connect", "Failed to open the X display '%s'.", name ? name : "");
    }
    return connection;
}

void connect()
{
    display();
}

bool hasDisplay()
{
    return openDisplay();
}

int getLastError()
{
    // XSync waits until the server has handled every request sent so far. Errors from those
    // requests have therefore reached recordError before the code is read.
    if (connection)
        XSync(connection, False);
    const int error = lastError;
    lastError = 0;
    return error;
}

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

bool registerClass(const char* className, WindowProcedure procedure)
{
    if (!className || !procedure)
        return false;
    // The name is copied into the map key, so the caller's string need not outlive the call.
    classes[className] = procedure;
    return true;
}

bool unregisterClass(const char* className)
{
    return className && classes.erase(className) > 0;
}

bool createXWindow(Window* window, XVisualInfo* visual)
{
    Display* dpy = display();
    const int screen = DefaultScreen(dpy);
    ::Window root = RootWindow(dpy, screen);
    // Without a visual, the screen's default visual and depth are used. With one, the colormap is
    // made for that visual.
    Visual* xVisual = visual ? visual->visual : DefaultVisual(dpy, screen);
    const int depth = visual ? visual->depth : DefaultDepth(dpy, screen);

    XSetWindowAttributes attributes = {};
    attributes.colormap = XCreateColormap(dpy, root, xVisual, AllocNone);
    attributes.border_pixel = 0;
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            StructureNotifyMask | ExposureMask | FocusChangeMask;
    // A zero-sized X window is not allowed, so an empty rect is created as 1x1 while window->rect
    // keeps its own size.
    const int width = std::max(1, window->rect.right - window->rect.left);
    const int height = std::max(1, window->rect.bottom - window->rect.top);
    ::Window xid = XCreateWindow(dpy, root, window->rect.left, window->rect.top, width, height, 0, depth, InputOutput,
                                 xVisual, CWColormap | CWBorderPixel | CWEventMask, &attributes);
    // Because getLastError syncs, an error from XCreateWindow shows up here. The colormap is then
    // freed and the window is not kept.
    if (!xid || getLastError() != 0)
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
    XSetWMProtocols(dpy, xid, &wmDeleteWindow, 1);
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
    // Gives the new window the blank cursor if showCursor currently has the cursor hidden.
    applyCursor(window);
    // Only a window already marked shown is mapped here; otherwise mapping waits for showWindow.
    if (window->mapped)
        XMapWindow(dpy, xid);
    XFlush(dpy);
    return true;
}

Window* createWindow(const char* className, const std::string& title, unsigned int style, unsigned int exStyle, int x,
                     int y, int width, int height)
{
    auto found = className ? classes.find(className) : classes.end();
    // An unknown or null class name, or a negative size, yields null. A zero size is accepted.
    if (found == classes.end() || width < 0 || height < 0)
        return nullptr;
    auto window = std::make_unique<Window>();
    window->className = found->first;
    window->procedure = found->second;
    window->title = title;
    window->style = style;
    window->exStyle = exStyle;
    window->rect = {x, y, x + width, y + height};
    // On failure the unique_ptr frees the half-built window, and nothing has been added to
    // windows.
    if (!createXWindow(window.get(), nullptr))
        return nullptr;
    // Ownership moves into windows. The returned pointer is the handle that every other entry
    // checks with isWindow.
    windows.push_back(std::move(window));
    return windows.back().get();
}

bool isWindow(Window* window)
{
    for (auto& w : windows)
        if (w.get() == window)
            return true;
    return false;
}

bool destroyWindow(Window* window)
{
    if (!isWindow(window))
        return false;
    // The procedure runs while the window and its X window still exist.
    window->procedure(window, MSG_DESTROY, 0, 0);
    // The procedure may have destroyed it already.
    if (!isWindow(window))
        return true;
    Display* dpy = display();
    // The grab belongs to this window, so it is released before the X window goes away.
    if (getCapture() == window)
        releaseCapture();
    XDestroyWindow(dpy, window->xid);
    XFreeColormap(dpy, window->colormap);
    XFlush(dpy);
    // Queued messages for this window are removed so that none is delivered later to a new window
    // at the same address.
    auto isThis = [window](const Message& m) { return m.window == window; };
    posted.erase(std::remove_if(posted.begin(), posted.end(), isThis), posted.end());
    events.erase(std::remove_if(events.begin(), events.end(), isThis), events.end());
    // Erasing the unique_ptr frees the Window; the pointer must not be used after this.
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [window](const std::unique_ptr<Window>& w) { return w.get() == window; }),
                  windows.end());
    return true;
}

bool showWindow(Window* window)
{
    if (!isWindow(window))
        return false;
    window->mapped = true;
    Display* dpy = display();
    // XMapRaised maps and raises the window, and the move then applies the stored position. XSync
    // waits until the server has done both.
    XMapRaised(dpy, window->xid);
    XMoveWindow(dpy, window->xid, window->rect.left, window->rect.top);
    XSync(dpy, False);
    return true;
}

bool moveWindow(Window* window, int x, int y)
{
    if (!isWindow(window))
        return false;
    const int width = window->rect.right - window->rect.left;
    const int height = window->rect.bottom - window->rect.top;
    // Keeps the current size and changes only the position.
    window->rect = {x, y, x + width, y + height};
    XMoveWindow(display(), window->xid, x, y);
    XFlush(display());
    return true;
}

std::string getWindowTitle(Window* window)
{
    return isWindow(window) ? window->title : std::string();
}

DeviceContext* getDC(Window* window)
{
    // The window itself serves as its device context.
    return isWindow(window) ? window : nullptr;
}

bool adjustWindowRect(Rect&, unsigned int, unsigned int)
{
    // Returns the rect unchanged: no frame sizes are added.
    return true;
}

bool getWindowRect(Window* window, Rect& rect)
{
    if (!isWindow(window))
        return false;
    rect = window->rect;
    return true;
}

bool getClientRect(Window* window, Rect& rect)
{
    if (!isWindow(window))
        return false;
    // Same size as the window rect, placed at the origin. For example, {100, 50, 740, 530} gives
    // {0, 0, 640, 480}.
    rect = {0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
    return true;
}

int getScreenWidth()
{
    Display* dpy = display();
    return DisplayWidth(dpy, DefaultScreen(dpy));
}

int getScreenHeight()
{
    Display* dpy = display();
    return DisplayHeight(dpy, DefaultScreen(dpy));
}

// --- Events to messages ---------------------------------------------------------------------

namespace
{

unsigned int keyStateFlags(unsigned int state)
{
    // X button 2 is the middle button and button 3 the right one, hence the crossed mapping.
    unsigned int flags = 0;
    if (state & Button1Mask)
        flags |= MK_LBUTTON;
    if (state & Button2Mask)
        flags |= MK_MBUTTON;
    if (state & Button3Mask)
        flags |= MK_RBUTTON;
    if (state & ShiftMask)
        flags |= MK_SHIFT;
    if (state & ControlMask)
        flags |= MK_CONTROL;
    return flags;
}

unsigned int buttonFlag(unsigned int button)
{
    switch (button)
    {
    case Button1:
        return MK_LBUTTON;
    case Button2:
        return MK_MBUTTON;
    case Button3:
        return MK_RBUTTON;
    default:
        return 0;
    }
}

unsigned int keypadKey(KeySym keysym, bool numLock)
{
    // With NumLock on, a keypad key gives its digit key; otherwise it gives its navigation key. A
    // keysym not in the table gives 0.
    struct Pair
    {
        KeySym keysym;
        unsigned int navigation;
        unsigned int digit;
    };
    static const Pair keypad[] = {{XK_KP_Insert, VK_INSERT, VK_NUMPAD0},   {XK_KP_End, VK_END, VK_NUMPAD0 + 1},
                                  {XK_KP_Down, VK_DOWN, VK_NUMPAD0 + 2},   {XK_KP_Next, VK_NEXT, VK_NUMPAD0 + 3},
                                  {XK_KP_Left, VK_LEFT, VK_NUMPAD0 + 4},   {XK_KP_Begin, 12, VK_NUMPAD0 + 5},
                                  {XK_KP_Right, VK_RIGHT, VK_NUMPAD0 + 6}, {XK_KP_Home, VK_HOME, VK_NUMPAD0 + 7},
                                  {XK_KP_Up, VK_UP, VK_NUMPAD0 + 8},       {XK_KP_Prior, VK_PRIOR, VK_NUMPAD0 + 9},
                                  {XK_KP_Delete, VK_DELETE, VK_DECIMAL}};
    for (const Pair& pair : keypad)
        if (pair.keysym == keysym)
            return numLock ? pair.digit : pair.navigation;
    return 0;
}

} // namespace

/** The virtual key of an unshifted key symbol, 0 for none. */
unsigned int virtualKeyOf(KeySym keysym, bool numLock)
{
    // Lowercase letter keysyms map to the uppercase virtual key; for example, XK_b gives 'B'.
    // Uppercase letters and digits have keysyms equal to their ASCII codes and pass through
    // unchanged.
    if (keysym >= XK_a && keysym <= XK_z)
        return static_cast<unsigned int>('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z)
        return static_cast<unsigned int>(keysym);
    if (keysym >= XK_0 && keysym <= XK_9)
        return static_cast<unsigned int>(keysym);
    // Keysyms and virtual keys both run in order, so XK_F5 gives VK_F1 + 4.
    if (keysym >= XK_F1 && keysym <= XK_F24)
        return VK_F1 + static_cast<unsigned int>(keysym - XK_F1);
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return VK_NUMPAD0 + static_cast<unsigned int>(keysym - XK_KP_0);
    if (unsigned int key = keypadKey(keysym, numLock))
        return key;
    // Keysyms outside the ranges above and outside this table give 0.
    static const std::map<KeySym, unsigned int> table = {{XK_BackSpace, VK_BACK},
                                                         {XK_Tab, VK_TAB},
                                                         {XK_ISO_Left_Tab, VK_TAB},
                                                         {XK_Return, VK_RETURN},
                                                         {XK_KP_Enter, VK_RETURN},
                                                         {XK_Shift_L, VK_SHIFT},
                                                         {XK_Shift_R, VK_SHIFT},
                                                         {XK_Control_L, VK_CONTROL},
                                                         {XK_Control_R, VK_CONTROL},
                                                         {XK_Alt_L, VK_MENU},
                                                         {XK_Alt_R, VK_MENU},
                                                         {XK_Meta_L, VK_MENU},
                                                         {XK_Meta_R, VK_MENU},
                                                         {XK_ISO_Level3_Shift, VK_MENU},
                                                         {XK_Pause, VK_PAUSE},
                                                         {XK_Caps_Lock, VK_CAPITAL},
                                                         {XK_Escape, VK_ESCAPE},
                                                         {XK_space, VK_SPACE},
                                                         {XK_Prior, VK_PRIOR},
                                                         {XK_Next, VK_NEXT},
                                                         {XK_End, VK_END},
                                                         {XK_Home, VK_HOME},
                                                         {XK_Left, VK_LEFT},
                                                         {XK_Up, VK_UP},
                                                         {XK_Right, VK_RIGHT},
                                                         {XK_Down, VK_DOWN},
                                                         {XK_Print, VK_SNAPSHOT},
                                                         {XK_Insert, VK_INSERT},
                                                         {XK_Delete, VK_DELETE},
                                                         {XK_Super_L, VK_LWIN},
                                                         {XK_Super_R, VK_RWIN},
                                                         {XK_Menu, VK_APPS},
                                                         {XK_KP_Multiply, VK_MULTIPLY},
                                                         {XK_KP_Add, VK_ADD},
                                                         {XK_KP_Subtract, VK_SUBTRACT},
                                                         {XK_KP_Decimal, VK_DECIMAL},
                                                         {XK_KP_Divide, VK_DIVIDE},
                                                         {XK_Num_Lock, VK_NUMLOCK},
                                                         {XK_Scroll_Lock, VK_SCROLL},
                                                         {XK_semicolon, VK_OEM_1},
                                                         {XK_equal, VK_OEM_PLUS},
                                                         {XK_comma, VK_OEM_COMMA},
                                                         {XK_minus, VK_OEM_MINUS},
                                                         {XK_period, VK_OEM_PERIOD},
                                                         {XK_slash, VK_OEM_2},
                                                         {XK_grave, VK_OEM_3},
                                                         {XK_bracketleft, VK_OEM_4},
                                                         {XK_backslash, VK_OEM_5},
                                                         {XK_bracketright, VK_OEM_6},
                                                         {XK_apostrophe, VK_OEM_7},
                                                         {0x1008FF1B /* XF86Search */, VK_BROWSER_SEARCH}};
    auto found = table.find(keysym);
    return found != table.end() ? found->second : 0;
}

namespace
{

// The character a key-down makes, 0 for none (as the system's translation: Delete makes none,
// Shift+Tab makes a Tab).
uint32_t characterOf(XKeyEvent& event, unsigned int virtualKey)
{
    // Tab gives '\t' even with Shift held, because XK_ISO_Left_Tab also maps to VK_TAB.
    if (virtualKey == VK_TAB)
        return '\t';
    if (virtualKey == VK_DELETE)
        return 0;
    char text[8];
    KeySym keysym = NoSymbol;
    // XLookupString applies the held modifiers. A one-byte result is taken as the character.
    const int length = XLookupString(&event, text, sizeof(text), &keysym, nullptr);
    if (length == 1)
        return static_cast<unsigned char>(text[0]);
    // Keysyms of the form 0x01000000 plus a code point name a Unicode character directly, so
    // subtracting the base gives that code point.
    if (keysym >= 0x01000000 && keysym <= 0x0110FFFF)
        return static_cast<uint32_t>(keysym - 0x01000000);
    return 0;
}

void queueKey(Window* window, XKeyEvent& event, bool down)
{
    // The Mod2 modifier bit is read as NumLock.
    const bool numLock = (event.state & Mod2Mask) != 0;
    // Index 0 gives the unshifted keysym, so Shift+a still yields the 'A' virtual key.
    const KeySym keysym = XLookupKeysym(&event, 0);
    const unsigned int virtualKey = virtualKeyOf(keysym, numLock);
    // Alt, keys pressed with Alt held, and F10 are system keys: the game does not see them.
    const bool system = virtualKey == VK_MENU || virtualKey == VK_F10 || (event.state & Mod1Mask);
    Message message;
    message.window = window;
    message.type = down ? (system ? MSG_SYSKEYDOWN : MSG_KEYDOWN) : (system ? MSG_SYSKEYUP : MSG_KEYUP);
    message.wParam = virtualKey;
    // Repeat count 1, the scan code, the transition bits of a release.
    uintptr_t bits = 1 | ((event.keycode & 0xFFu) << 16);
    if (!down)
        bits |= 0xC0000000u;
    message.lParam = static_cast<intptr_t>(bits);
    // Only key-downs carry a character, which translateMessage later turns into a character
    // message.
    if (down)
        message.character = characterOf(event, virtualKey);
    events.push_back(message);
}

void queueButton(Window* window, XButtonEvent& event, bool down)
{
    Message message;
    message.window = window;
    // X reports wheel steps as presses of buttons 4 (up) and 5 (down).
    if (event.button == Button4 || event.button == Button5)
    {
        // One notch per press; the release carries nothing.
        if (!down)
            return;
        const int delta = event.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
        message.type = MSG_MOUSEWHEEL;
        // Same layout as packWheel: a delta of -120 is stored as 0xFF88 in the high word. The
        // point uses root (screen) coordinates, while button messages use window coordinates.
        message.wParam = keyStateFlags(event.state) | (static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16);
        message.lParam = packPoint(event.x_root, event.y_root);
        events.push_back(message);
        return;
    }
    // Indexed by X button number 1 to 3; index 0 is never used because of the range check below.
    static const unsigned int downTypes[] = {0, MSG_LBUTTONDOWN, MSG_MBUTTONDOWN, MSG_RBUTTONDOWN};
    static const unsigned int upTypes[] = {0, MSG_LBUTTONUP, MSG_MBUTTONUP, MSG_RBUTTONUP};
    if (event.button < Button1 || event.button > Button3)
        return;
    message.type = down ? downTypes[event.button] : upTypes[event.button];
    // The state is from before the event: the flags are from after it.
    unsigned int flags = keyStateFlags(event.state);
    // For example, pressing left with nothing held: the state lacks Button1Mask and the flags
    // become MK_LBUTTON. On release the state still has it and the flag is cleared.
    flags = down ? (flags | buttonFlag(event.button)) : (flags & ~buttonFlag(event.button));
    message.wParam = flags;
    message.lParam = packPoint(event.x, event.y);
    events.push_back(message);
}

void queueConfigure(Window* window, XConfigureEvent& event)
{
    const int oldWidth = window->rect.right - window->rect.left;
    const int oldHeight = window->rect.bottom - window->rect.top;
    // The stored rect follows every move and resize, but MSG_SIZE is queued only when the size
    // changes, with the width in the low word and the height in the high word.
    window->rect = {event.x, event.y, event.x + event.width, event.y + event.height};
    if (event.width == oldWidth && event.height == oldHeight)
        return;
    Message message;
    message.window = window;
    message.type = MSG_SIZE;
    message.lParam = packPoint(event.width, event.height);
    events.push_back(message);
}

} // namespace

void queueXEvent(const void* xEvent)
{
    XEvent event = *static_cast<const XEvent*>(xEvent);
    // Events for windows that are not in windows are dropped.
    Window* window = findWindow(event.xany.window);
    if (!window)
        return;
    switch (event.type)
    {
    case KeyPress:
    case KeyRelease:
        queueKey(window, event.xkey, event.type == KeyPress);
        break;
    case ButtonPress:
    case ButtonRelease:
        queueButton(window, event.xbutton, event.type == ButtonPress);
        break;
    case MotionNotify:
    {
        Message message;
        message.window = window;
        message.type = MSG_MOUSEMOVE;
        message.wParam = keyStateFlags(event.xmotion.state);
        message.lParam = packPoint(event.xmotion.x, event.xmotion.y);
        events.push_back(message);
        break;
    }
    case ConfigureNotify:
        queueConfigure(window, event.xconfigure);
        break;
    case ClientMessage:
        // The close request is posted rather than queued as an event, so it comes ahead of any
        // waiting events. defWindowProc handles it by destroying the window.
        if (static_cast<Atom>(event.xclient.data.l[0]) == wmDeleteWindow)
            postMessage(window, MSG_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

bool peekMessage(Message& message, bool remove)
{
    // X is read only when both queues are empty. The loop stops as soon as one event produced a
    // message, leaving the rest in X.
    if (posted.empty() && events.empty() && connection)
    {
        while (events.empty() && XPending(connection) > 0)
        {
            XEvent event;
            XNextEvent(connection, &event);
            queueXEvent(&event);
        }
    }
    // Posted messages always come before events.
    std::deque<Message>& queue = !posted.empty() ? posted : events;
    if (queue.empty())
        return false;
    message = queue.front();
    // With remove false the message is only looked at and stays at the front.
    if (remove)
        queue.pop_front();
    return true;
}

void postMessage(Window* window, unsigned int type, uintptr_t wParam, intptr_t lParam)
{
    Message message;
    message.window = window;
    message.type = type;
    message.wParam = wParam;
    message.lParam = lParam;
    posted.push_back(message);
}

void postQuitMessage(int exitCode)
{
    // MSG_QUIT has no window, so dispatchMessage returns 0 for it without calling any procedure.
    postMessage(nullptr, MSG_QUIT, static_cast<uintptr_t>(exitCode), 0);
}

bool translateMessage(const Message& message)
{
    if ((message.type != MSG_KEYDOWN && message.type != MSG_SYSKEYDOWN) || message.character == 0)
        return false;
    Message character;
    character.window = message.window;
    character.type = message.type == MSG_KEYDOWN ? MSG_CHAR : MSG_SYSCHAR;
    character.wParam = message.character;
    character.lParam = message.lParam;
    // Pushed to the front, so the character message is the next one returned, ahead of anything
    // already posted.
    posted.push_front(character);
    return true;
}

intptr_t dispatchMessage(const Message& message)
{
    // A null window or one already destroyed gives 0 without calling any procedure.
    if (!isWindow(message.window))
        return 0;
    return message.window->procedure(message.window, message.type, message.wParam, message.lParam);
}

intptr_t defWindowProc(Window* window, unsigned int type, uintptr_t, intptr_t)
{
    if (type == MSG_CLOSE)
        destroyWindow(window);
    return 0;
}

} // namespace native
} // namespace tessera

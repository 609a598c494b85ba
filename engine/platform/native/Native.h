#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessera
{

/**
 * The engine's own small windowing vocabulary, implemented over Xlib, GLX and XRandR: window
 * classes with window procedures, styles and rectangles, a message queue with virtual-key
 * codes and packed parameters, pixel formats and GL contexts, the cursor, display modes, a
 * high-resolution clock and opening URLs. The platform layer is written against this and
 * nothing else touches X.
 *
 * Every entry a test must vary goes through overrides() first when the override is set.
 */
namespace native
{

struct Window;
// A window's drawing surface. On X it is the window itself; kept apart to read like the
// operations that need one.
using DeviceContext = Window;
using GLContext = void*;

// --- Messages ---------------------------------------------------------------------------------

enum MessageType : unsigned int
{
    MSG_NULL = 0,
    MSG_DESTROY,
    MSG_SIZE,
    MSG_CLOSE,
    MSG_QUIT,
    MSG_KEYDOWN,
    MSG_KEYUP,
    MSG_CHAR,
    MSG_UNICHAR,
    MSG_SYSKEYDOWN,
    MSG_SYSKEYUP,
    MSG_SYSCHAR,
    MSG_MOUSEMOVE,
    MSG_LBUTTONDOWN,
    MSG_LBUTTONUP,
    MSG_RBUTTONDOWN,
    MSG_RBUTTONUP,
    MSG_MBUTTONDOWN,
    MSG_MBUTTONUP,
    MSG_MOUSEWHEEL,
    MSG_USER = 0x400
};

// Key-state flags of mouse messages (the low word of wParam).
enum KeyStateFlags : unsigned int
{
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010
};

// One wheel notch.
const int WHEEL_DELTA = 120;

struct Message
{
    Window* window = nullptr;
    unsigned int type = MSG_NULL;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    // For key-downs: the character the key makes with the modifiers held, 0 for none.
    uint32_t character = 0;
};

using WindowProcedure = intptr_t (*)(Window* window, unsigned int type, uintptr_t wParam, intptr_t lParam);

inline int loWordSigned(intptr_t value)
{
    return static_cast<int16_t>(static_cast<uintptr_t>(value) & 0xFFFF);
}
inline int hiWordSigned(intptr_t value)
{
    return static_cast<int16_t>((static_cast<uintptr_t>(value) >> 16) & 0xFFFF);
}
inline intptr_t packPoint(int x, int y)
{
    return static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFF) | ((static_cast<uint32_t>(y) & 0xFFFF) << 16));
}

// --- Virtual-key codes (the numbering the key table is written in) ------------------------------

enum VirtualKey : unsigned int
{
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,
    VK_PAUSE = 19,
    VK_CAPITAL = 20,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_PRINT = 42,
    VK_SNAPSHOT = 44,
    VK_INSERT = 45,
    VK_DELETE = 46,
    VK_LWIN = 91,
    VK_RWIN = 92,
    VK_APPS = 93,
    VK_NUMPAD0 = 96,
    VK_MULTIPLY = 106,
    VK_ADD = 107,
    VK_SUBTRACT = 109,
    VK_DECIMAL = 110,
    VK_DIVIDE = 111,
    VK_F1 = 112,
    VK_F10 = 121,
    VK_F12 = 123,
    VK_F13 = 124,
    VK_F24 = 135,
    VK_NUMLOCK = 144,
    VK_SCROLL = 145,
    VK_LSHIFT = 160,
    VK_RSHIFT = 161,
    VK_LCONTROL = 162,
    VK_RCONTROL = 163,
    VK_LMENU = 164,
    VK_RMENU = 165,
    VK_BROWSER_SEARCH = 170,
    VK_OEM_1 = 186,
    VK_OEM_PLUS = 187,
    VK_OEM_COMMA = 188,
    VK_OEM_MINUS = 189,
    VK_OEM_PERIOD = 190,
    VK_OEM_2 = 191,
    VK_OEM_3 = 192,
    VK_OEM_4 = 219,
    VK_OEM_5 = 220,
    VK_OEM_6 = 221,
    VK_OEM_7 = 222
};

// --- Windows ----------------------------------------------------------------------------------

enum WindowStyle : unsigned int
{
    STYLE_POPUP = 0x80000000u,
    STYLE_CAPTION = 0x00C00000u,
    STYLE_SYSMENU = 0x00080000u,
    STYLE_THICKFRAME = 0x00040000u,
    STYLE_MINIMIZEBOX = 0x00020000u,
    STYLE_MAXIMIZEBOX = 0x00010000u,
    STYLE_OVERLAPPEDWINDOW = 0x00CF0000u,
    STYLE_CLIPSIBLINGS = 0x04000000u,
    STYLE_CLIPCHILDREN = 0x02000000u
};

enum WindowExStyle : unsigned int
{
    EXSTYLE_WINDOWEDGE = 0x00000100u,
    EXSTYLE_APPWINDOW = 0x00040000u
};

struct Rect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

/** Opens the X display if needed; no display is a fatal report. */
void connect();
/** True when an X display can be opened (without a fatal report when it cannot). */
bool hasDisplay();
/** The X error code recorded by the last failing request, 0 for none; reading clears it. */
int getLastError();

bool registerClass(const char* className, WindowProcedure procedure);
bool unregisterClass(const char* className);

/**
 * Creates a window of a registered class; its visual is the default one until a pixel format
 * is set. Returns null on failure.
 */
Window* createWindow(const char* className, const std::string& title, unsigned int style, unsigned int exStyle, int x,
                     int y, int width, int height);
/** Sends the destroy message to the window's procedure, then destroys it. */
bool destroyWindow(Window* window);
bool isWindow(Window* window);
bool showWindow(Window* window);
bool moveWindow(Window* window, int x, int y);
std::string getWindowTitle(Window* window);
DeviceContext* getDC(Window* window);

/** The frame is the window manager's: the window rectangle equals the client rectangle. */
bool adjustWindowRect(Rect& rect, unsigned int style, unsigned int exStyle);
bool getWindowRect(Window* window, Rect& rect);
bool getClientRect(Window* window, Rect& rect);
int getScreenWidth();
int getScreenHeight();

// --- The message queue ----------------------------------------------------------------------

/** Posted messages first, then X events turned into messages. False when none is waiting. */
bool peekMessage(Message& message, bool remove);
void postMessage(Window* window, unsigned int type, uintptr_t wParam, intptr_t lParam);
void postQuitMessage(int exitCode);
/** Queues the character message of a key-down so that it is the next message. */
bool translateMessage(const Message& message);
intptr_t dispatchMessage(const Message& message);
/** The default handling: close destroys the window, the rest is ignored. */
intptr_t defWindowProc(Window* window, unsigned int type, uintptr_t wParam, intptr_t lParam);
/** Turns an X event (an XEvent*) into messages appended to the queue; used by tests. */
void queueXEvent(const void* xEvent);

// --- Pixel formats and contexts ----------------------------------------------------------------

/** The legacy description of a pixel format (numbers of bits; flags as below). */
struct PixelFormatDescriptor
{
    enum Flags : unsigned int
    {
        DRAW_TO_WINDOW = 0x4,
        SUPPORT_OPENGL = 0x20,
        DOUBLEBUFFER = 0x1
    };
    unsigned int flags = 0;
    int colorBits = 0;
    int depthBits = 0;
    int stencilBits = 0;
};

// Attributes of the attribute-based choice; a list of (attribute, value) pairs ending with 0.
enum PixelFormatAttribute : int
{
    PF_END = 0,
    PF_SAMPLES = 0x2042,
    PF_SAMPLE_BUFFERS = 0x2041,
    PF_DRAW_TO_WINDOW = 0x2001,
    PF_SUPPORT_OPENGL = 0x2010,
    PF_DOUBLE_BUFFER = 0x2011,
    PF_PIXEL_TYPE = 0x2013,
    PF_TYPE_RGBA = 0x202B,
    PF_COLOR_BITS = 0x2014,
    PF_DEPTH_BITS = 0x2022,
    PF_STENCIL_BITS = 0x2023
};

// Attributes of the attribute-based context creation.
enum ContextAttribute : int
{
    CONTEXT_END = 0,
    CONTEXT_MAJOR_VERSION = 0x2091,
    CONTEXT_MINOR_VERSION = 0x2092
};

/** The first pixel format (1-based) that fits the descriptor, 0 for none. */
int choosePixelFormat(DeviceContext* dc, const PixelFormatDescriptor& descriptor);
/** The attribute-based choice; false with count 0 when no format fits. */
bool choosePixelFormatAttribs(DeviceContext* dc, const int* attributes, int& format, unsigned int& count);
/** Sets the window's pixel format: re-creates the X window with that format's visual. */
bool setPixelFormat(DeviceContext* dc, int format, const PixelFormatDescriptor& descriptor);
/** The sample buffers of a pixel format. */
int getPixelFormatSamples(int format);

bool hasAttribPixelFormat();
bool hasAttribContext();

GLContext createContext(DeviceContext* dc);
GLContext createContextAttribs(DeviceContext* dc, GLContext share, const int* attributes);
bool makeCurrent(DeviceContext* dc, GLContext context);
bool deleteContext(GLContext context);
bool swapBuffers(DeviceContext* dc);

bool hasSwapInterval();
bool setSwapInterval(int interval);

// --- Cursor and mouse capture -------------------------------------------------------------------

/** Shows or hides the cursor by a counter; it is visible while the counter is not negative. */
int showCursor(bool show);
bool setCursorPos(int x, int y);
bool getCursorPos(int& x, int& y);
bool clientToScreen(Window* window, int& x, int& y);
bool screenToClient(Window* window, int& x, int& y);
void setCapture(Window* window);
void releaseCapture();
Window* getCapture();

// --- Display modes ----------------------------------------------------------------------------

struct DisplayMode
{
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};

bool enumDisplaySettings(int index, DisplayMode& mode);
bool changeDisplaySettings(const DisplayMode& mode, bool fullscreen);

// --- Time, processes ------------------------------------------------------------------------

int64_t queryPerformanceCounter();
int64_t queryPerformanceFrequency();
void sleep(unsigned int milliseconds);

/** Opens a URL with the desktop's handler (an argument vector, never a shell); true when started. */
bool openURL(const std::string& url);

// --- Test doubles ---------------------------------------------------------------------------

/** Replacements for the entries tests must vary; an empty function means the real one. */
struct Overrides
{
    std::function<bool(const int* attributes, int& format, unsigned int& count)> choosePixelFormatAttribs;
    std::function<bool()> hasSwapInterval;
    std::function<bool(int interval)> setSwapInterval;
    std::function<bool(int index, DisplayMode& mode)> enumDisplaySettings;
    std::function<bool(const DisplayMode& mode, bool fullscreen)> changeDisplaySettings;
    std::function<int64_t()> counter;
    std::function<int64_t()> frequency;
    std::function<void(unsigned int milliseconds)> sleep;
    // Starts a program with its argument vector; true when it was started.
    std::function<bool(const std::vector<std::string>& arguments)> spawn;
};

Overrides& overrides();

} // namespace native
} // namespace tessera

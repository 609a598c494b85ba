#pragma once

#include "foundation/EnumTable.h"
#include "platform/native/NativeQueue.h"
#include "platform/native/VirtualKeys.h"

#include <cstdint>
#include <string>

namespace tessera
{

/**
 * The engine's own small windowing vocabulary: window classes with window procedures, styles
 * and rectangles, a message queue with virtual-key codes and packed parameters, pixel formats
 * and GL contexts, the cursor, display modes, a high-resolution clock and opening URLs. The
 * platform layer is written against this and nothing else; the X11, GLX and POSIX files behind
 * it are the only code that knows the system.
 *
 * The entries tests must vary can be replaced through platform/native/NativeTestSeam.h.
 */
namespace native
{

struct Window;
// A window's drawing surface. On X it is the window itself; kept apart to read like the
// operations that need one.
using DeviceContext = Window;
using GLContext = void*;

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

/** Opens the display if needed; no display is a fatal report. */
void connect();
/**
 * Closes the display, if open: its GL driver then ends the threads it keeps per screen. Windows
 * and contexts of the closed display are not to be used again.
 */
void disconnect();
/** True when a display can be opened (without a fatal report when it cannot). */
bool hasDisplay();
/** The windowing system's code for the last failing request, 0 for none; reading clears it. */
int getLastError();

bool registerClass(const char* className, WindowProcedure procedure);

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
DeviceContext* getDC(Window* window);

/** The frame is the window manager's: the window rectangle equals the client rectangle. */
bool adjustWindowRect(Rect& rect, unsigned int style, unsigned int exStyle);
bool getWindowRect(Window* window, Rect& rect);
bool getClientRect(Window* window, Rect& rect);
int getScreenWidth();
int getScreenHeight();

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
/** Sets the window's pixel format: re-creates the window with that format's visual. */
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

} // namespace native

template <>
const EnumTable& enumTable<native::PixelFormatAttribute>();

template <>
const EnumTable& enumTable<native::ContextAttribute>();

} // namespace tessera

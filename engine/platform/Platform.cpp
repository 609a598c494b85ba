/*
 * Runs the desktop side of the engine. readWindowParameters turns the configuration's window
 * section into a size and mode. create registers the window class, switches the display for full
 * screen and hands over to initializeGL, which makes the window and its OpenGL context.
 * enterMessagePump then interleaves window messages with game frames. All of it shares one
 * PlatformState from platformState(), which also holds the focus and mouse-capture flags that
 * setMouseCaptured and setWindowFocused keep in step.
 */
#include "platform/PlatformInternal.h"

#include "core/FileSystem.h"
#include "core/Properties.h"
#include "foundation/Logger.h"
#include "game/GamePump.h"

#include <GL/glew.h>

namespace tessera
{
namespace
{

// Reporter names are part of the log format that tests and log readers match, so they are fixed
// text rather than the name of whichever function happens to send the report.
const char* const INITIALIZE_GL_REPORTER = "tessera::initializeGL";

// Filled by setArguments and handed out by reference from getArguments; empty until setArguments
// runs.
std::vector<std::string> arguments;

const char* const windowClassName = "tessera";

} // namespace

PlatformState& platformState()
{
    static PlatformState state;
    return state;
}

const std::vector<std::string>& Platform::getArguments()
{
    return arguments;
}

void Platform::setArguments(int argc, char** argv)
{
    // A negative argc counts as none, so the iterator range is never reversed.
    arguments.assign(argv, argv + (argc > 0 ? argc : 0));
}

Platform::~Platform()
{
    PlatformState& state = platformState();
    // The window may already be gone when the destructor runs, so it is destroyed only while the
    // native layer still knows it; the pointers are cleared either way.
    if (state.window && native::isWindow(state.window))
        native::destroyWindow(state.window);
    state.window = nullptr;
    state.dc = nullptr;
}

WindowParameters Platform::readWindowParameters(Properties* config)
{
    WindowParameters parameters;
    native::Rect& rect = parameters.rect;
    Properties* window = config ? config->getNamespace("window", true) : nullptr;
    if (window)
    {
        if (const char* title = window->getString("title"))
            parameters.title = title;
        parameters.fullscreen = window->getBool("fullscreen");
        parameters.resizable = window->getBool("resizable");
        parameters.samples = window->getInt("samples");
        const int x = window->getInt("x");
        const int y = window->getInt("y");
        const int width = window->getInt("width");
        const int height = window->getInt("height");
        // A zero in the configuration means unset: x and y keep the rectangle's own values, and a
        // size is laid from the left or top edge, e.g. x 100 with width 800 gives left 100, right
        // 900.
        if (x != 0)
            rect.left = x;
        if (y != 0)
            rect.top = y;
        if (width != 0)
            rect.right = rect.left + width;
        if (height != 0)
            rect.bottom = rect.top + height;
        // Full screen with no size asked for takes the whole screen.
        if (width == 0 && height == 0 && parameters.fullscreen)
        {
            rect.right = rect.left + native::getScreenWidth();
            rect.bottom = rect.top + native::getScreenHeight();
        }
    }
    // Any side still at 0 falls back to 1024 x 768 from the edge already set, so a null
    // configuration gives a 1024 x 768 window.
    if (rect.right == 0)
        rect.right = rect.left + 1024;
    if (rect.bottom == 0)
        rect.bottom = rect.top + 768;

    if (parameters.fullscreen)
    {
        // Full screen needs a 32-bit display mode of exactly this size; otherwise 1024 x 768.
        const int width = rect.right - rect.left;
        const int height = rect.bottom - rect.top;
        native::DisplayMode mode;
        bool found = false;
        // Stops at the first match or when the enumeration runs out; e.g. a 1920 x 1080 request
        // for which only 16-bit modes of that size exist ends at 1024 x 768.
        for (int index = 0; !found && native::enumDisplaySettings(index, mode); ++index)
            found = mode.width == width && mode.height == height && mode.bitsPerPixel == 32;
        if (!found)
        {
            rect.right = rect.left + 1024;
            rect.bottom = rect.top + 768;
        }
    }
    return parameters;
}

Platform* Platform::create(Game* game)
{
    // Set before anything loads, so later resource paths resolve from the working directory.
    FileSystem::setResourcePath("./");
    Platform* platform = new Platform(game);

    WindowParameters parameters = readWindowParameters(gamePump::config(game));
    native::connect();
    // The class must exist before initializeGL creates windows of it.
    if (!native::registerClass(windowClassName, windowProcedure))
        TESSERA_ERROR("Failed to register window class.");

    if (parameters.fullscreen)
    {
        native::DisplayMode mode;
        mode.width = parameters.rect.right - parameters.rect.left;
        mode.height = parameters.rect.bottom - parameters.rect.top;
        mode.bitsPerPixel = 32;
        // The display is switched before the window is made so the window matches the new mode; on
        // failure the game goes on in a window of the same size.
        if (!native::changeDisplaySettings(mode, true))
        {
            parameters.fullscreen = false;
            TESSERA_ERROR("Failed to start game in full-screen mode with resolution %dx%d.", mode.width, mode.height);
        }
    }

    if (!initializeGL(&parameters))
    {
        // Window creation already reported what failed; the process ends with status 0, no second report.
        std::exit(0);
    }
    // Shown only after initializeGL, which may replace the window it first made, so only the final
    // window appears.
    native::showWindow(platformState().window);
    return platform;
}

void Platform::swapBuffers()
{
    if (platformState().dc)
        native::swapBuffers(platformState().dc);
}

int Platform::enterMessagePump()
{
    gamePump::startClock();
    swapBuffers();
    gamePump::start();

    // Each pass handles one pending message or, when the queue is empty, runs one game frame and
    // presents it, so queued input always goes before the next frame.
    for (;;)
    {
        native::Message message;
        if (native::peekMessage(message, true))
        {
            native::translateMessage(message);
            native::dispatchMessage(message);
            // The quit message's wParam becomes the process exit code, after the game is shut
            // down.
            if (message.type == native::MSG_QUIT)
            {
                gamePump::shutdown();
                return static_cast<int>(message.wParam);
            }
        }
        else
        {
            gamePump::frame();
            swapBuffers();
        }
        // A game that stops itself ends the pump with exit code 0, without the quit path's
        // shutdown call.
        if (gamePump::stopped())
            return 0;
    }
}

namespace
{

// The centre is kept in client coordinates and converted to screen ones on each use, so it stays
// right after the window moves.
void warpToCaptureCenter(const PlatformState& state)
{
    int x = state.captureCenterX;
    int y = state.captureCenterY;
    native::clientToScreen(state.window, x, y);
    native::setCursorPos(x, y);
}

} // namespace

void Platform::setMouseCaptured(bool captured)
{
    PlatformState& state = platformState();
    if (captured == state.mouseCaptured)
        return;
    if (captured)
    {
        native::Rect client;
        native::getClientRect(state.window, client);
        // Half the client size, e.g. an 800 x 600 client area gives 400, 300.
        state.captureCenterX = static_cast<int>(static_cast<unsigned int>(client.right - client.left) / 2);
        state.captureCenterY = static_cast<int>(static_cast<unsigned int>(client.bottom - client.top) / 2);
    }
    state.mouseCaptured = captured;
    // Without the focus the pointer is the other window's: the focus's return applies the capture.
    if (!state.focused)
        return;
    // The cursor is hidden before the warp and shown only after it, so the jump to the centre is
    // never seen.
    if (captured)
        native::showCursor(false);
    warpToCaptureCenter(state);
    if (!captured)
        native::showCursor(true);
}

// Only a real change counts; with no capture set, only the flag changes. Losing the focus shows
// the cursor, and regaining it hides the cursor and puts the pointer back at the centre.
void setWindowFocused(bool focused)
{
    PlatformState& state = platformState();
    if (focused == state.focused)
        return;
    state.focused = focused;
    if (!state.mouseCaptured)
        return;
    native::showCursor(!focused);
    if (focused)
        warpToCaptureCenter(state);
}

bool Platform::isMouseCaptured()
{
    return platformState().mouseCaptured;
}

// --- Window and context ---------------------------------------------------------------------

bool createWindow(WindowParameters* parameters, native::Window** window, native::DeviceContext** dc)
{
    using namespace native;
    // The default is a fixed-size popup with caption and system menu; full screen drops the
    // caption, and resizable swaps in the overlapped style.
    unsigned int style = STYLE_POPUP | STYLE_CAPTION | STYLE_SYSMENU;
    unsigned int exStyle = EXSTYLE_APPWINDOW | EXSTYLE_WINDOWEDGE;
    Rect rect;
    std::string title;
    if (parameters)
    {
        if (parameters->fullscreen)
        {
            style = STYLE_POPUP;
            exStyle = EXSTYLE_APPWINDOW;
        }
        else if (parameters->resizable)
        {
            style = STYLE_OVERLAPPEDWINDOW;
        }
        rect = parameters->rect;
        title = parameters->title;
    }
    style |= STYLE_CLIPSIBLINGS | STYLE_CLIPCHILDREN;

    // Grows the rectangle by the frame for these styles, so the client area keeps the requested
    // size.
    adjustWindowRect(rect, style, exStyle);
    *window = native::createWindow(windowClassName, title, style, exStyle, 0, 0, rect.right - rect.left,
                                   rect.bottom - rect.top);
    if (!*window)
        TESSERA_ERROR("Failed to create window.");
    *dc = getDC(*window);
    if (!*dc)
        TESSERA_ERROR("Failed to get device context.");

    Rect placed;
    getWindowRect(*window, placed);
    // The window is made at 0, 0, so its rectangle's right and bottom are its full size; e.g. a
    // 1040-wide window on a 1920-wide screen lands at x 440.
    moveWindow(*window, (getScreenWidth() - placed.right) / 2, (getScreenHeight() - placed.bottom) / 2);
    return true;
}

namespace
{

// The same colour, depth and stencil sizes that chooseMultisampleFormat asks for, so the temporary
// and final formats have the same buffers.
native::PixelFormatDescriptor legacyDescriptor()
{
    native::PixelFormatDescriptor descriptor;
    descriptor.flags = native::PixelFormatDescriptor::DRAW_TO_WINDOW | native::PixelFormatDescriptor::SUPPORT_OPENGL |
                       native::PixelFormatDescriptor::DOUBLEBUFFER;
    descriptor.colorBits = 32;
    descriptor.depthBits = 24;
    descriptor.stencilBits = 8;
    return descriptor;
}

// Binds the core framebuffer entry points to the EXT ones when only the EXT extension exists.
void aliasFramebufferObjects()
{
    // Nothing to do when the core entry points exist or the EXT extension is absent; this needs
    // glewInit to have loaded both sets of pointers.
    if (GLEW_ARB_framebuffer_object || !GLEW_EXT_framebuffer_object)
        return;
    glBindFramebuffer = glBindFramebufferEXT;
    glBindRenderbuffer = glBindRenderbufferEXT;
    glCheckFramebufferStatus = glCheckFramebufferStatusEXT;
    glDeleteFramebuffers = glDeleteFramebuffersEXT;
    glDeleteRenderbuffers = glDeleteRenderbuffersEXT;
    glFramebufferRenderbuffer = glFramebufferRenderbufferEXT;
    glFramebufferTexture1D = glFramebufferTexture1DEXT;
    glFramebufferTexture2D = glFramebufferTexture2DEXT;
    glFramebufferTexture3D = glFramebufferTexture3DEXT;
    glGenFramebuffers = glGenFramebuffersEXT;
    glGenRenderbuffers = glGenRenderbuffersEXT;
    glGenerateMipmap = glGenerateMipmapEXT;
    glGetFramebufferAttachmentParameteriv = glGetFramebufferAttachmentParameterivEXT;
    glGetRenderbufferParameteriv = glGetRenderbufferParameterivEXT;
    glIsFramebuffer = glIsFramebufferEXT;
    glIsRenderbuffer = glIsRenderbufferEXT;
    glRenderbufferStorage = glRenderbufferStorageEXT;
}

// Releases the context and the window before the fatal report, under the fixed reporter name.
void fail(native::GLContext context, native::Window* window, const char* message)
{
    if (context)
        native::deleteContext(context);
    native::destroyWindow(window);
    Logger::fatal(INITIALIZE_GL_REPORTER, "%s", message);
}

} // namespace

int chooseMultisampleFormat(native::DeviceContext* dc, int& samples)
{
    using namespace native;
    // Index 1 holds the sample count and index 3 the sample-buffer flag, the two slots the
    // fall-back loop rewrites.
    int attributes[] = {PF_SAMPLES,
                        samples,
                        PF_SAMPLE_BUFFERS,
                        samples >= 1 ? 1 : 0,
                        PF_DRAW_TO_WINDOW,
                        1,
                        PF_SUPPORT_OPENGL,
                        1,
                        PF_DOUBLE_BUFFER,
                        1,
                        PF_PIXEL_TYPE,
                        PF_TYPE_RGBA,
                        PF_COLOR_BITS,
                        32,
                        PF_DEPTH_BITS,
                        24,
                        PF_STENCIL_BITS,
                        8,
                        PF_END};
    int format = 0;
    unsigned int count = 0;
    platformState().multiSampling = samples >= 1;
    if (choosePixelFormatAttribs(dc, attributes, format, count) && count > 0)
        return format;
    // With no samples asked for there is nothing lower to try.
    if (samples < 1)
        return 0;

    Logger::report(Logger::LEVEL_WARN, INITIALIZE_GL_REPORTER,
                   "Failed to choose pixel format with WGL_SAMPLES_ARB == %d. Attempting to fallback to "
                   "lower samples setting.",
                   samples);
    // Halves until a format is found or 0 has been tried: 8 tries 4, 2, 1, then 0 with sample
    // buffers off; samples is left at the count that worked.
    while (samples > 0)
    {
        samples /= 2;
        attributes[1] = samples;
        attributes[3] = samples >= 1 ? 1 : 0;
        if (choosePixelFormatAttribs(dc, attributes, format, count) && count > 0)
        {
            Logger::report(Logger::LEVEL_WARN, INITIALIZE_GL_REPORTER, "Found pixel format with WGL_SAMPLES_ARB == %d.",
                           samples);
            platformState().multiSampling = samples > 0;
            return format;
        }
    }
    platformState().multiSampling = false;
    return 0;
}

bool initializeGL(WindowParameters* parameters)
{
    PlatformState& state = platformState();
    native::Window* window = state.window;
    native::DeviceContext* dc = state.dc;
    if (parameters && !createWindow(parameters, &window, &dc))
        return false;

    // A plain pixel format and a temporary context come first, because glewInit needs a current
    // context before the attribute-based format and context functions can be loaded.
    const native::PixelFormatDescriptor descriptor = legacyDescriptor();
    const int legacyFormat = native::choosePixelFormat(dc, descriptor);
    if (legacyFormat == 0)
        fail(nullptr, window, "Failed to choose a pixel format.");
    if (!native::setPixelFormat(dc, legacyFormat, descriptor))
        fail(nullptr, window, "Failed to set the pixel format.");
    native::GLContext temporary = native::createContext(dc);
    if (!temporary)
        fail(nullptr, window, "Failed to create temporary context for initialization.");
    native::makeCurrent(dc, temporary);

    // Lets GLEW load entry points that the driver exports without listing them as extensions.
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK)
        fail(temporary, window, "Failed to initialize GLEW.");

    // Without the attribute functions the temporary legacy context stays as the game's context.
    if (!native::hasAttribPixelFormat() || !native::hasAttribContext())
    {
        state.context = temporary;
        state.window = window;
        state.dc = dc;
    }
    else
    {
        int samples = parameters ? parameters->samples : 0;
        const int format = chooseMultisampleFormat(dc, samples);
        if (parameters)
            parameters->samples = samples;
        if (format == 0)
            fail(temporary, window, "Failed to choose a pixel format.");

        if (parameters)
        {
            // A window's pixel format can be set only once, and this window already has the legacy
            // one, so the window is replaced before the multisample format is set.
            native::destroyWindow(window);
            if (!createWindow(parameters, &state.window, &state.dc))
            {
                native::deleteContext(temporary);
                return false;
            }
        }
        else
        {
            state.window = window;
            state.dc = dc;
        }
        if (!native::setPixelFormat(state.dc, format, descriptor))
            TESSERA_ERROR("Failed to set the pixel format: %d.", native::getLastError());

        // Asks for an OpenGL 3.1 context; the temporary one is deleted right after, whether or not
        // the new one was created.
        const int attributes[] = {native::CONTEXT_MAJOR_VERSION, 3, native::CONTEXT_MINOR_VERSION, 1,
                                  native::CONTEXT_END};
        state.context = native::createContextAttribs(state.dc, nullptr, attributes);
        native::deleteContext(temporary);
        if (!state.context)
            TESSERA_ERROR("Failed to create OpenGL context.");
        if (!native::makeCurrent(state.dc, state.context))
            TESSERA_ERROR("Failed to make the window current.");
    }

    // As in setVsync, the stored flag stays when a swap interval can be set and is forced off
    // otherwise.
    if (native::hasSwapInterval())
        native::setSwapInterval(state.vsync ? 1 : 0);
    else
        state.vsync = false;

    aliasFramebufferObjects();
    return true;
}

} // namespace tessera

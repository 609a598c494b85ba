#pragma once

// The platform layer's own pieces over the native layer: window creation, the GL set-up, the
// window procedure with its key table, and the process-wide state they share.

#include "core/Keyboard.h"
#include "platform/Platform.h"
#include "platform/native/Native.h"

#include <string>

namespace tessera
{

/** What the window is made with: read from the `window` namespace of the configuration. */
struct WindowParameters
{
    native::Rect rect;
    std::string title;
    bool fullscreen = false;
    bool resizable = false;
    // The multisample count asked for; initializeGL lowers it in place when it falls back.
    int samples = 0;
};

/** The window procedure of the class "tessera". */
intptr_t windowProcedure(native::Window* window, unsigned int type, uintptr_t wParam, intptr_t lParam);

/** Creates a centred window for the parameters (null: a default popup style). */
bool createWindow(WindowParameters* parameters, native::Window** window, native::DeviceContext** dc);

/** Creates the window (when given parameters) with its 3.1 context, current. */
bool initializeGL(WindowParameters* parameters);

/** The attribute-based pixel format with the multisample fall-back; lowers samples in place. */
int chooseMultisampleFormat(native::DeviceContext* dc, int& samples);

/** Virtual key to engine key. */
Keyboard::Key getKey(unsigned int virtualKey, bool shifted);

/** The process-wide state behind the platform layer. */
struct PlatformState
{
    native::Window* window = nullptr;
    native::DeviceContext* dc = nullptr;
    native::GLContext context = nullptr;
    bool multiSampling = false;
    bool vsync = true;
    bool cursorVisible = true;
    bool mouseCaptured = false;
    int captureCenterX = 0;
    int captureCenterY = 0;
    bool shiftDown = false;
    bool capsLockOn = false;
};

PlatformState& platformState();

} // namespace tessera

#pragma once

// The platform layer's own pieces over the native layer: window creation, the GL set-up, the
// window procedure with its key table, and the process-wide state they share.

#include "core/Keyboard.h"
#include "platform/Platform.h"
#include "platform/native/Native.h"

#include <string>
#include <vector>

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

/**
 * The window gained or lost the keyboard focus: a mouse capture the game set waits while the
 * focus is elsewhere (cursor shown, pointer free) and is applied again when it returns.
 */
void setWindowFocused(bool focused);

/** The process-wide state behind the platform layer. */
struct PlatformState
{
    native::Window* window = nullptr;
    native::DeviceContext* dc = nullptr;
    native::GLContext context = nullptr;
    bool multiSampling = false;
    bool vsync = true;
    bool cursorVisible = true;
    // What the game set; while the window lacks the focus the capture is not applied.
    bool mouseCaptured = false;
    int captureCenterX = 0;
    int captureCenterY = 0;
    bool shiftDown = false;
    bool capsLockOn = false;
    // Until the system says otherwise the window counts as focused: without a window manager
    // nothing ever gives it the focus.
    bool focused = true;
    // The virtual keys whose key-down reached the game and whose key-up has not, in press order.
    std::vector<unsigned int> heldKeys;
    // Keys released for the game when the focus went, whose own key-up is then not a second one.
    std::vector<unsigned int> releasedOnFocusLoss;
};

PlatformState& platformState();

} // namespace tessera

#pragma once

#include "core/Keyboard.h"
#include "core/Mouse.h"
#include "core/Touch.h"
#include "platform/native/Native.h"

#include <string>
#include <vector>

namespace tessera
{

class Game;
class Properties;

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

/**
 * The platform layer: the window with its OpenGL context, the message pump that drives the
 * game, and the translation of window messages into engine input events.
 */
class Platform
{
public:
    ~Platform();

    /** Sets up everything up to a visible window with a current GL context. */
    static Platform* create(Game* game);

    /** Runs the game until the window goes away; the process exit code. */
    static int enterMessagePump();

    static void swapBuffers();

    static void setMouseCaptured(bool captured);
    static bool isMouseCaptured();

    /** The command line the process was started with (for the script host's `arg` table). */
    static const std::vector<std::string>& getArguments();
    static void setArguments(int argc, char** argv);

    /** Builds the window parameters from a configuration (null: the defaults). */
    static WindowParameters readWindowParameters(Properties* config);

    // The engine's input dispatch: forms first, then the game, then the script callbacks.
    static void keyEventInternal(Keyboard::KeyEvent evt, int key);
    static bool mouseEventInternal(Mouse::MouseEvent evt, int x, int y, int wheelDelta);
    static void touchEventInternal(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex);
    static void resizeEventInternal(unsigned int width, unsigned int height);

private:
    explicit Platform(Game* game) : _game(game) {}

    Game* _game;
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

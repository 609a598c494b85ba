#pragma once

#include "core/Keyboard.h"
#include "core/Mouse.h"
#include "core/Touch.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessera
{

class Game;
class Properties;
struct WindowParameters;

/**
 * The platform layer: the window with its OpenGL context, the message pump that drives the
 * game, and the translation of window messages into engine input events. The game reaches the
 * window, the clock and the desktop only through the functions here.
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

    /** Stores the flag and sets the swap interval; without a swap interval the flag is forced off. */
    static void setVsync(bool enable);
    static bool isVsync();

    /** Turns GL multisampling on or off when the flag changes. */
    static void setMultiSampling(bool enabled);
    static bool isMultiSampling();

    /** Shows or hides the cursor once when the flag changes. */
    static void setCursorVisible(bool visible);
    static bool isCursorVisible();

    /** Opens a URL with the desktop's default handler; false for none or an empty one. */
    static bool launchURL(const char* url);

    /** The window's client size; false when there is no window. */
    static bool getClientSize(unsigned int& width, unsigned int& height);

    /** The high-resolution counter and its ticks per second. */
    static int64_t getPerformanceCounter();
    static int64_t getPerformanceFrequency();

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

} // namespace tessera

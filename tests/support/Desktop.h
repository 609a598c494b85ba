#pragma once

// The X server's desktop as a test drives it: another program's window that takes the keyboard
// focus, keys sent to the test window, the pointer really moved, and the message pump's steps.

#include "platform/native/Native.h"

#include <utility>

namespace tessera
{
namespace test
{

/**
 * Another program's window on the test display, for what the test window does while it lacks
 * the keyboard focus. It is mapped at the screen's top-left corner, clear of the test window,
 * and takes the focus as a click on another program does; what the keyboard does then goes to
 * it, and so never reaches the game.
 *
 *     auto other = std::make_unique<test::OtherWindow>();   // once the display is open
 *     other->takeFocus();
 *     other->releaseKey(XK_Up);                             // the game's window never sees this
 *     test::pumpMessages();
 *     test::OtherWindow::focus(test::GLContext::window());
 *     ...
 *     game.shutdown();
 *     other.reset();
 *
 * Its destructor gives the server's focus and the pointer back as they were when it was made,
 * and takes the messages that makes off the queue. The test window loses the focus then, so
 * destroy it once the game has shut down: the window procedure no longer listens.
 */
class OtherWindow
{
public:
    OtherWindow();
    ~OtherWindow();
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;

    /** Moves the keyboard focus here; the server has made the move (a failure otherwise). */
    void takeFocus();
    /** Gives the keyboard focus to one of the engine's windows, as takeFocus does. */
    static void focus(native::Window* window);
    /** The release of a key, as the keyboard makes it while this window has the focus. */
    void releaseKey(unsigned long keysym);
    /** A grab of the keyboard by this window, as a window manager's switcher makes one, and its end. */
    void grabKeyboard();
    void ungrabKeyboard();

private:
    unsigned long _xid = 0;
    unsigned long _focusBefore = 0;
    int _revertBefore = 0;
    int _pointerX = 0;
    int _pointerY = 0;
};

/**
 * A key going down or up, sent to the window itself (no focus needed) with the modifier state
 * (X's masks: ShiftMask ...) the keyboard would give it.
 */
void sendKey(native::Window* window, bool down, unsigned long keysym, unsigned int modifiers = 0);

/** A point of a window's client area. */
using Point = std::pair<int, int>;

/** Puts the pointer at a point of the window, as the player's hand moves it, and pumps the messages. */
void movePointer(native::Window* window, Point to);
/** Where the pointer is, in the window's client coordinates. */
Point pointerIn(native::Window* window);

/** Everything the server has sent for the engine's windows, through the message pump's translate and dispatch. */
void pumpMessages();

/**
 * The key translation's process-wide state as at start: no key held or released for a lost
 * focus, no shift, no caps lock. Tests that send keys start from it.
 */
void resetKeyTranslation();

} // namespace test
} // namespace tessera

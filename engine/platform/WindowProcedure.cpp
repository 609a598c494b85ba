/*
 * Turns the native messages of the platform window into engine keyboard, mouse, touch and resize
 * events and hands them to gamePump. windowProcedure handles only the window in PlatformState, and
 * only once the pump is initialized. Key messages pass through keyMessage, which keeps the
 * held-key and released-on-focus-loss lists in PlatformState. They then pass through translateKey,
 * which tracks shift and caps lock and maps the key with getKey. Mouse messages go through
 * translateMouse: while the mouse is captured, moves become offsets from a centre point that the
 * cursor is warped back to, and a left-button event the mouse dispatch returns false for is sent
 * again as a touch event.
 */
#include "game/GamePump.h"
#include "platform/Platform.h"
#include "platform/PlatformInternal.h"

#include <algorithm>
#include <cstdlib>

namespace tessera
{
namespace
{

using namespace native;

// Picks one of a keyTable row's two keys for the current shift state.
Keyboard::Key shiftedOrNot(bool shifted, Keyboard::Key plain, Keyboard::Key shiftedKey)
{
    return shifted ? shiftedKey : plain;
}

// The US layout's symbols on the digit keys 0 to 9.
const Keyboard::Key digitSymbols[10] = {Keyboard::KEY_RIGHT_PARENTHESIS,
                                        Keyboard::KEY_EXCLAM,
                                        Keyboard::KEY_AT,
                                        Keyboard::KEY_NUMBER,
                                        Keyboard::KEY_DOLLAR,
                                        Keyboard::KEY_PERCENT,
                                        Keyboard::KEY_CIRCUMFLEX,
                                        Keyboard::KEY_AMPERSAND,
                                        Keyboard::KEY_ASTERISK,
                                        Keyboard::KEY_LEFT_PARENTHESIS};

// Indexed by virtualKey - VK_NUMPAD0, so keypad 0 gives KEY_KP_INSERT and keypad 5 gives
// KEY_KP_FIVE; getKey returns these whatever the shift state.
const Keyboard::Key keypadDigits[10] = {Keyboard::KEY_KP_INSERT,  Keyboard::KEY_KP_END,  Keyboard::KEY_KP_DOWN,
                                        Keyboard::KEY_KP_PG_DOWN, Keyboard::KEY_KP_LEFT, Keyboard::KEY_KP_FIVE,
                                        Keyboard::KEY_KP_RIGHT,   Keyboard::KEY_KP_HOME, Keyboard::KEY_KP_UP,
                                        Keyboard::KEY_KP_PG_UP};

// One row of keyTable: a virtual key and the engine key it reports without and with shift in
// effect.
struct KeyPair
{
    unsigned int virtualKey;
    Keyboard::Key plain;
    Keyboard::Key shifted;
};

// Keys whose result does not depend on shift are listed with the same key twice.
const KeyPair keyTable[] = {
    {VK_BACK, Keyboard::KEY_BACKSPACE, Keyboard::KEY_BACKSPACE},
    {VK_ASCII_DELETE, Keyboard::KEY_BACKSPACE, Keyboard::KEY_BACKSPACE},
    {VK_TAB, Keyboard::KEY_TAB, Keyboard::KEY_BACK_TAB},
    {VK_RETURN, Keyboard::KEY_RETURN, Keyboard::KEY_RETURN},
    {VK_SHIFT, Keyboard::KEY_SHIFT, Keyboard::KEY_SHIFT},
    {VK_LSHIFT, Keyboard::KEY_SHIFT, Keyboard::KEY_SHIFT},
    {VK_RSHIFT, Keyboard::KEY_SHIFT, Keyboard::KEY_SHIFT},
    {VK_CONTROL, Keyboard::KEY_CTRL, Keyboard::KEY_CTRL},
    {VK_LCONTROL, Keyboard::KEY_CTRL, Keyboard::KEY_CTRL},
    {VK_RCONTROL, Keyboard::KEY_CTRL, Keyboard::KEY_CTRL},
    {VK_MENU, Keyboard::KEY_ALT, Keyboard::KEY_ALT},
    {VK_LMENU, Keyboard::KEY_ALT, Keyboard::KEY_ALT},
    {VK_RMENU, Keyboard::KEY_ALT, Keyboard::KEY_ALT},
    {VK_PAUSE, Keyboard::KEY_PAUSE, Keyboard::KEY_PAUSE},
    {VK_CAPITAL, Keyboard::KEY_CAPS_LOCK, Keyboard::KEY_CAPS_LOCK},
    {VK_ESCAPE, Keyboard::KEY_ESCAPE, Keyboard::KEY_ESCAPE},
    {VK_SPACE, Keyboard::KEY_SPACE, Keyboard::KEY_SPACE},
    {VK_PRIOR, Keyboard::KEY_PG_UP, Keyboard::KEY_PG_UP},
    {VK_NEXT, Keyboard::KEY_PG_DOWN, Keyboard::KEY_PG_DOWN},
    {VK_END, Keyboard::KEY_END, Keyboard::KEY_END},
    {VK_HOME, Keyboard::KEY_HOME, Keyboard::KEY_HOME},
    {VK_LEFT, Keyboard::KEY_LEFT_ARROW, Keyboard::KEY_LEFT_ARROW},
    {VK_UP, Keyboard::KEY_UP_ARROW, Keyboard::KEY_UP_ARROW},
    {VK_RIGHT, Keyboard::KEY_RIGHT_ARROW, Keyboard::KEY_RIGHT_ARROW},
    {VK_DOWN, Keyboard::KEY_DOWN_ARROW, Keyboard::KEY_DOWN_ARROW},
    {VK_PRINT, Keyboard::KEY_PRINT, Keyboard::KEY_PRINT},
    {VK_INSERT, Keyboard::KEY_INSERT, Keyboard::KEY_INSERT},
    {VK_DELETE, Keyboard::KEY_DELETE, Keyboard::KEY_DELETE},
    {VK_LWIN, Keyboard::KEY_HYPER, Keyboard::KEY_HYPER},
    {VK_RWIN, Keyboard::KEY_HYPER, Keyboard::KEY_HYPER},
    {VK_APPS, Keyboard::KEY_MENU, Keyboard::KEY_MENU},
    {VK_MULTIPLY, Keyboard::KEY_KP_MULTIPLY, Keyboard::KEY_KP_MULTIPLY},
    {VK_ADD, Keyboard::KEY_KP_PLUS, Keyboard::KEY_KP_PLUS},
    {VK_SUBTRACT, Keyboard::KEY_KP_MINUS, Keyboard::KEY_KP_MINUS},
    {VK_DECIMAL, Keyboard::KEY_KP_DELETE, Keyboard::KEY_KP_DELETE},
    {VK_DIVIDE, Keyboard::KEY_KP_DIVIDE, Keyboard::KEY_KP_DIVIDE},
    {VK_NUMLOCK, Keyboard::KEY_NUM_LOCK, Keyboard::KEY_NUM_LOCK},
    {VK_SCROLL, Keyboard::KEY_SCROLL_LOCK, Keyboard::KEY_SCROLL_LOCK},
    {VK_BROWSER_SEARCH, Keyboard::KEY_SEARCH, Keyboard::KEY_SEARCH},
    {VK_OEM_1, Keyboard::KEY_SEMICOLON, Keyboard::KEY_COLON},
    // Plus unshifted and equal shifted, as the key has always reported.
    {VK_OEM_PLUS, Keyboard::KEY_PLUS, Keyboard::KEY_EQUAL},
    {VK_OEM_COMMA, Keyboard::KEY_COMMA, Keyboard::KEY_LESS_THAN},
    {VK_OEM_MINUS, Keyboard::KEY_MINUS, Keyboard::KEY_UNDERSCORE},
    {VK_OEM_PERIOD, Keyboard::KEY_PERIOD, Keyboard::KEY_GREATER_THAN},
    {VK_OEM_2, Keyboard::KEY_SLASH, Keyboard::KEY_QUESTION},
    {VK_OEM_3, Keyboard::KEY_GRAVE, Keyboard::KEY_TILDE},
    {VK_OEM_4, Keyboard::KEY_LEFT_BRACKET, Keyboard::KEY_LEFT_BRACE},
    {VK_OEM_5, Keyboard::KEY_BACK_SLASH, Keyboard::KEY_BAR},
    {VK_OEM_6, Keyboard::KEY_RIGHT_BRACKET, Keyboard::KEY_RIGHT_BRACE},
    {VK_OEM_7, Keyboard::KEY_APOSTROPHE, Keyboard::KEY_QUOTE},
};

// The generic code and both sided codes all drive the single shiftDown flag.
bool isShiftKey(unsigned int virtualKey)
{
    return virtualKey == VK_SHIFT || virtualKey == VK_LSHIFT || virtualKey == VK_RSHIFT;
}

// Updates the shift and caps-lock state in PlatformState before mapping, so a shift key-down
// already counts for its own event.
void translateKey(unsigned int type, unsigned int virtualKey)
{
    PlatformState& state = platformState();
    if (type == MSG_KEYDOWN)
    {
        if (isShiftKey(virtualKey))
            state.shiftDown = true;
        if (virtualKey == VK_CAPITAL)
            state.capsLockOn = !state.capsLockOn;
    }
    else if (isShiftKey(virtualKey))
    {
        state.shiftDown = false;
    }
    // Shift and caps lock cancel out: with shift held and caps lock on, VK_A maps to KEY_A, not
    // KEY_CAPITAL_A.
    const bool shifted = state.shiftDown != state.capsLockOn;
    // Any type other than MSG_KEYDOWN is reported as a release; releaseHeldKeys relies on this by
    // passing MSG_KEYUP.
    Platform::keyEventInternal(type == MSG_KEYDOWN ? Keyboard::KEY_PRESS : Keyboard::KEY_RELEASE,
                               getKey(virtualKey, shifted));
}

// Removes only the first match and reports whether there was one; keyMessage uses the result to
// spot a key-up that must be swallowed.
bool removeKey(std::vector<unsigned int>& keys, unsigned int virtualKey)
{
    auto found = std::find(keys.begin(), keys.end(), virtualKey);
    if (found == keys.end())
        return false;
    keys.erase(found);
    return true;
}

void keyMessage(unsigned int type, unsigned int virtualKey)
{
    PlatformState& state = platformState();
    if (type == MSG_KEYDOWN)
    {
        // Pressing again a key that was released at focus loss ends its pending state, so its next
        // key-up reaches the game.
        removeKey(state.releasedOnFocusLoss, virtualKey);
        // A held key repeats its key-down: it is still the one press.
        if (std::find(state.heldKeys.begin(), state.heldKeys.end(), virtualKey) == state.heldKeys.end())
            state.heldKeys.push_back(virtualKey);
    }
    else
    {
        // This key-up belongs to a key already released to the game at focus loss, so it is
        // dropped rather than reported twice.
        if (removeKey(state.releasedOnFocusLoss, virtualKey))
            return;
        removeKey(state.heldKeys, virtualKey);
    }
    // Repeated key-downs still reach translateKey and the game as presses; only the held list
    // ignores them.
    translateKey(type, virtualKey);
}

// The key-ups of the held keys go to whichever window has the focus: the game is told of them
// now, last pressed first, so that a letter pressed after shift is released as it was pressed.
void releaseHeldKeys()
{
    PlatformState& state = platformState();
    std::vector<unsigned int> held;
    // Swapping leaves heldKeys empty before any release is sent.
    held.swap(state.heldKeys);
    for (auto key = held.rbegin(); key != held.rend(); ++key)
    {
        // Recorded so the real key-up, when it arrives later, is swallowed by keyMessage. Example:
        // shift then A held gives held = [SHIFT, A]; A is released first while shiftDown is still
        // true, so the game sees KEY_CAPITAL_A released, then KEY_SHIFT.
        state.releasedOnFocusLoss.push_back(*key);
        translateKey(MSG_KEYUP, *key);
    }
}

// The window holds the system's capture while any button is down.
void updateCapture(Window* window, uintptr_t keyState)
{
    // The decision rests on the button bits in wParam, not on which message arrived: one button
    // still down keeps the capture after another is released.
    if (keyState & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))
        setCapture(window);
    else
        releaseCapture();
}

intptr_t translateMouseMove(Window* window, uintptr_t wParam, intptr_t lParam)
{
    PlatformState& state = platformState();
    // Read as signed so that positions left of or above the client area stay negative while
    // captured.
    int x = loWordSigned(lParam);
    int y = hiWordSigned(lParam);
    if (state.mouseCaptured)
    {
        // While another window has the focus the capture waits: the pointer crossing this window
        // is on its way elsewhere, not the player turning.
        if (!state.focused)
            return defWindowProc(window, MSG_MOUSEMOVE, wParam, lParam);
        // The move back to the centre that warping the cursor makes is not a move of the player.
        if (x == state.captureCenterX && y == state.captureCenterY)
            return defWindowProc(window, MSG_MOUSEMOVE, wParam, lParam);
        // setCursorPos takes screen coordinates, so the client-space centre is converted first.
        int screenX = state.captureCenterX;
        int screenY = state.captureCenterY;
        clientToScreen(window, screenX, screenY);
        setCursorPos(screenX, screenY);
        // Worked case: centre (400, 300) and pointer at (410, 295) send (10, -5) to the game, and
        // the cursor goes back to the centre.
        x -= state.captureCenterX;
        y -= state.captureCenterY;
    }
    // If the mouse dispatch returns true, or the left button is up, the move goes to the default
    // procedure. Otherwise a touch move is sent with the same x and y, which are relative while
    // captured.
    if (Platform::mouseEventInternal(Mouse::MOUSE_MOVE, x, y, 0) || !(wParam & MK_LBUTTON))
        return defWindowProc(window, MSG_MOUSEMOVE, wParam, lParam);
    Platform::touchEventInternal(Touch::TOUCH_MOVE, x, y, 0);
    return 0;
}

intptr_t translateMouse(Window* window, unsigned int type, uintptr_t wParam, intptr_t lParam)
{
    const int x = loWordSigned(lParam);
    const int y = hiWordSigned(lParam);
    switch (type)
    {
    case MSG_MOUSEMOVE:
        return translateMouseMove(window, wParam, lParam);
    // Capture is taken before dispatch, so a drag that leaves the window keeps reporting moves.
    case MSG_LBUTTONDOWN:
        updateCapture(window, wParam);
        if (!Platform::mouseEventInternal(Mouse::MOUSE_PRESS_LEFT_BUTTON, x, y, 0))
            Platform::touchEventInternal(Touch::TOUCH_PRESS, x, y, 0);
        return 0;
    // The release is dispatched first and the capture dropped after, so the release arrives while
    // capture is still held.
    case MSG_LBUTTONUP:
        if (!Platform::mouseEventInternal(Mouse::MOUSE_RELEASE_LEFT_BUTTON, x, y, 0))
            Platform::touchEventInternal(Touch::TOUCH_RELEASE, x, y, 0);
        updateCapture(window, wParam);
        return 0;
    // Right and middle buttons have no touch fallback and continue to the default procedure.
    case MSG_RBUTTONDOWN:
    case MSG_MBUTTONDOWN:
        updateCapture(window, wParam);
        Platform::mouseEventInternal(
            type == MSG_RBUTTONDOWN ? Mouse::MOUSE_PRESS_RIGHT_BUTTON : Mouse::MOUSE_PRESS_MIDDLE_BUTTON, x, y, 0);
        break;
    case MSG_RBUTTONUP:
    case MSG_MBUTTONUP:
        Platform::mouseEventInternal(
            type == MSG_RBUTTONUP ? Mouse::MOUSE_RELEASE_RIGHT_BUTTON : Mouse::MOUSE_RELEASE_MIDDLE_BUTTON, x, y, 0);
        updateCapture(window, wParam);
        break;
    case MSG_MOUSEWHEEL:
    {
        int clientX = x;
        int clientY = y;
        // Wheel positions are treated as screen coordinates and converted to client coordinates
        // for the game.
        screenToClient(window, clientX, clientY);
        // Counted in whole notches: a high word of twice WHEEL_DELTA gives 2, and anything under
        // one WHEEL_DELTA truncates to 0.
        const int delta = hiWordSigned(static_cast<intptr_t>(wParam)) / WHEEL_DELTA;
        Platform::mouseEventInternal(Mouse::MOUSE_WHEEL, clientX, clientY, delta);
        break;
    }
    default:
        break;
    }
    return defWindowProc(window, type, wParam, lParam);
}

} // namespace

// Checks the contiguous ranges first, then searches keyTable linearly; unknown keys give KEY_NONE.
// Shifted VK_2 gives digitSymbols[2], KEY_AT; unshifted it gives KEY_ZERO + 2. The letter and
// F-key arithmetic relies on the engine keys being consecutive in the same order as the virtual
// keys.
Keyboard::Key getKey(unsigned int virtualKey, bool shifted)
{
    if (virtualKey >= VK_0 && virtualKey <= VK_9)
        return shifted ? digitSymbols[virtualKey - VK_0]
                       : static_cast<Keyboard::Key>(Keyboard::KEY_ZERO + (virtualKey - VK_0));
    if (virtualKey >= VK_A && virtualKey <= VK_Z)
        return static_cast<Keyboard::Key>((shifted ? Keyboard::KEY_CAPITAL_A : Keyboard::KEY_A) + (virtualKey - VK_A));
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9)
        return keypadDigits[virtualKey - VK_NUMPAD0];
    if (virtualKey >= VK_F1 && virtualKey <= VK_F12)
        return static_cast<Keyboard::Key>(Keyboard::KEY_F1 + (virtualKey - VK_F1));
    for (const KeyPair& pair : keyTable)
        if (pair.virtualKey == virtualKey)
            return shiftedOrNot(shifted, pair.plain, pair.shifted);
    return Keyboard::KEY_NONE;
}

intptr_t windowProcedure(Window* window, unsigned int type, uintptr_t wParam, intptr_t lParam)
{
    // Before the pump is up, or for any other window, messages get only the default handling,
    // which destroys the window on MSG_CLOSE.
    if (!gamePump::initialized() || window != platformState().window)
        return defWindowProc(window, type, wParam, lParam);

    switch (type)
    {
    // Shuts the pump down, then posts the quit message that ends the message loop.
    case MSG_DESTROY:
        gamePump::shutdown();
        postQuitMessage(0);
        return 0;
    case MSG_SIZE:
        // The width is in the low word and the height in the high word.
        Platform::resizeEventInternal(static_cast<unsigned int>(loWordSigned(lParam)),
                                      static_cast<unsigned int>(hiWordSigned(lParam)));
        break;
    case MSG_CLOSE:
        // Ends the process at once, so no destroy message follows and gamePump::shutdown is not
        // reached here.
        std::exit(0);
    case MSG_KEYDOWN:
    case MSG_KEYUP:
        keyMessage(type, static_cast<unsigned int>(wParam));
        break;
    case MSG_KILLFOCUS:
        // Held keys are released while the window still counts as focused, before the flag is
        // cleared.
        releaseHeldKeys();
        setWindowFocused(false);
        break;
    case MSG_SETFOCUS:
        setWindowFocused(true);
        break;
    case MSG_CHAR:
    case MSG_UNICHAR:
        // The character code travels in the key argument; translateMessage is what produces
        // MSG_CHAR from a key-down.
        Platform::keyEventInternal(Keyboard::KEY_CHAR, static_cast<int>(wParam));
        break;
    case MSG_MOUSEMOVE:
    case MSG_LBUTTONDOWN:
    case MSG_LBUTTONUP:
    case MSG_RBUTTONDOWN:
    case MSG_RBUTTONUP:
    case MSG_MBUTTONDOWN:
    case MSG_MBUTTONUP:
    case MSG_MOUSEWHEEL:
        // Returns translateMouse's result directly: 0 where it handled the event itself, otherwise
        // the default procedure's result.
        return translateMouse(window, type, wParam, lParam);
    default:
        break;
    }
    return defWindowProc(window, type, wParam, lParam);
}

// --- Dispatch: forms first, then the game, then the script callbacks ---------------------------

void Platform::keyEventInternal(Keyboard::KeyEvent evt, int key)
{
    gamePump::keyEvent(evt, key);
}

bool Platform::mouseEventInternal(Mouse::MouseEvent evt, int x, int y, int wheelDelta)
{
    // The result tells translateMouse whether to skip the touch fallback.
    return gamePump::mouseEvent(evt, x, y, wheelDelta);
}

void Platform::touchEventInternal(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    gamePump::touchEvent(evt, x, y, contactIndex);
}

void Platform::resizeEventInternal(unsigned int width, unsigned int height)
{
    gamePump::resizeEvent(width, height);
}

} // namespace tessera

#include "game/GamePump.h"
#include "platform/Platform.h"

#include <cstdlib>

namespace tessera
{
namespace
{

using namespace native;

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

const Keyboard::Key keypadDigits[10] = {Keyboard::KEY_KP_INSERT,  Keyboard::KEY_KP_END,  Keyboard::KEY_KP_DOWN,
                                        Keyboard::KEY_KP_PG_DOWN, Keyboard::KEY_KP_LEFT, Keyboard::KEY_KP_FIVE,
                                        Keyboard::KEY_KP_RIGHT,   Keyboard::KEY_KP_HOME, Keyboard::KEY_KP_UP,
                                        Keyboard::KEY_KP_PG_UP};

struct KeyPair
{
    unsigned int virtualKey;
    Keyboard::Key plain;
    Keyboard::Key shifted;
};

// Keys whose result does not depend on shift are listed with the same key twice.
const KeyPair keyTable[] = {
    {8, Keyboard::KEY_BACKSPACE, Keyboard::KEY_BACKSPACE},
    {127, Keyboard::KEY_BACKSPACE, Keyboard::KEY_BACKSPACE},
    {9, Keyboard::KEY_TAB, Keyboard::KEY_BACK_TAB},
    {13, Keyboard::KEY_RETURN, Keyboard::KEY_RETURN},
    {16, Keyboard::KEY_SHIFT, Keyboard::KEY_SHIFT},
    {160, Keyboard::KEY_SHIFT, Keyboard::KEY_SHIFT},
    {161, Keyboard::KEY_SHIFT, Keyboard::KEY_SHIFT},
    {17, Keyboard::KEY_CTRL, Keyboard::KEY_CTRL},
    {162, Keyboard::KEY_CTRL, Keyboard::KEY_CTRL},
    {163, Keyboard::KEY_CTRL, Keyboard::KEY_CTRL},
    {18, Keyboard::KEY_ALT, Keyboard::KEY_ALT},
    {164, Keyboard::KEY_ALT, Keyboard::KEY_ALT},
    {165, Keyboard::KEY_ALT, Keyboard::KEY_ALT},
    {19, Keyboard::KEY_PAUSE, Keyboard::KEY_PAUSE},
    {20, Keyboard::KEY_CAPS_LOCK, Keyboard::KEY_CAPS_LOCK},
    {27, Keyboard::KEY_ESCAPE, Keyboard::KEY_ESCAPE},
    {32, Keyboard::KEY_SPACE, Keyboard::KEY_SPACE},
    {33, Keyboard::KEY_PG_UP, Keyboard::KEY_PG_UP},
    {34, Keyboard::KEY_PG_DOWN, Keyboard::KEY_PG_DOWN},
    {35, Keyboard::KEY_END, Keyboard::KEY_END},
    {36, Keyboard::KEY_HOME, Keyboard::KEY_HOME},
    {37, Keyboard::KEY_LEFT_ARROW, Keyboard::KEY_LEFT_ARROW},
    {38, Keyboard::KEY_UP_ARROW, Keyboard::KEY_UP_ARROW},
    {39, Keyboard::KEY_RIGHT_ARROW, Keyboard::KEY_RIGHT_ARROW},
    {40, Keyboard::KEY_DOWN_ARROW, Keyboard::KEY_DOWN_ARROW},
    {42, Keyboard::KEY_PRINT, Keyboard::KEY_PRINT},
    {45, Keyboard::KEY_INSERT, Keyboard::KEY_INSERT},
    {46, Keyboard::KEY_DELETE, Keyboard::KEY_DELETE},
    {91, Keyboard::KEY_HYPER, Keyboard::KEY_HYPER},
    {92, Keyboard::KEY_HYPER, Keyboard::KEY_HYPER},
    {93, Keyboard::KEY_MENU, Keyboard::KEY_MENU},
    {106, Keyboard::KEY_KP_MULTIPLY, Keyboard::KEY_KP_MULTIPLY},
    {107, Keyboard::KEY_KP_PLUS, Keyboard::KEY_KP_PLUS},
    {109, Keyboard::KEY_KP_MINUS, Keyboard::KEY_KP_MINUS},
    {110, Keyboard::KEY_KP_DELETE, Keyboard::KEY_KP_DELETE},
    {111, Keyboard::KEY_KP_DIVIDE, Keyboard::KEY_KP_DIVIDE},
    {144, Keyboard::KEY_NUM_LOCK, Keyboard::KEY_NUM_LOCK},
    {145, Keyboard::KEY_SCROLL_LOCK, Keyboard::KEY_SCROLL_LOCK},
    {170, Keyboard::KEY_SEARCH, Keyboard::KEY_SEARCH},
    {186, Keyboard::KEY_SEMICOLON, Keyboard::KEY_COLON},
    // Plus unshifted and equal shifted, as the key has always reported.
    {187, Keyboard::KEY_PLUS, Keyboard::KEY_EQUAL},
    {188, Keyboard::KEY_COMMA, Keyboard::KEY_LESS_THAN},
    {189, Keyboard::KEY_MINUS, Keyboard::KEY_UNDERSCORE},
    {190, Keyboard::KEY_PERIOD, Keyboard::KEY_GREATER_THAN},
    {191, Keyboard::KEY_SLASH, Keyboard::KEY_QUESTION},
    {192, Keyboard::KEY_GRAVE, Keyboard::KEY_TILDE},
    {219, Keyboard::KEY_LEFT_BRACKET, Keyboard::KEY_LEFT_BRACE},
    {220, Keyboard::KEY_BACK_SLASH, Keyboard::KEY_BAR},
    {221, Keyboard::KEY_RIGHT_BRACKET, Keyboard::KEY_RIGHT_BRACE},
    {222, Keyboard::KEY_APOSTROPHE, Keyboard::KEY_QUOTE},
};

bool isShiftKey(unsigned int virtualKey)
{
    return virtualKey == VK_SHIFT || virtualKey == VK_LSHIFT || virtualKey == VK_RSHIFT;
}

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
    const bool shifted = state.shiftDown != state.capsLockOn;
    Platform::keyEventInternal(type == MSG_KEYDOWN ? Keyboard::KEY_PRESS : Keyboard::KEY_RELEASE,
                               getKey(virtualKey, shifted));
}

// The window holds the system's capture while any button is down.
void updateCapture(Window* window, uintptr_t keyState)
{
    if (keyState & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))
        setCapture(window);
    else
        releaseCapture();
}

intptr_t translateMouseMove(Window* window, uintptr_t wParam, intptr_t lParam)
{
    PlatformState& state = platformState();
    int x = loWordSigned(lParam);
    int y = hiWordSigned(lParam);
    if (state.mouseCaptured)
    {
        // The move back to the centre that warping the cursor makes is not a move of the player.
        if (x == state.captureCenterX && y == state.captureCenterY)
            return defWindowProc(window, MSG_MOUSEMOVE, wParam, lParam);
        int screenX = state.captureCenterX;
        int screenY = state.captureCenterY;
        clientToScreen(window, screenX, screenY);
        setCursorPos(screenX, screenY);
        x -= state.captureCenterX;
        y -= state.captureCenterY;
    }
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
    case MSG_LBUTTONDOWN:
        updateCapture(window, wParam);
        if (!Platform::mouseEventInternal(Mouse::MOUSE_PRESS_LEFT_BUTTON, x, y, 0))
            Platform::touchEventInternal(Touch::TOUCH_PRESS, x, y, 0);
        return 0;
    case MSG_LBUTTONUP:
        if (!Platform::mouseEventInternal(Mouse::MOUSE_RELEASE_LEFT_BUTTON, x, y, 0))
            Platform::touchEventInternal(Touch::TOUCH_RELEASE, x, y, 0);
        updateCapture(window, wParam);
        return 0;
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
        screenToClient(window, clientX, clientY);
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

Keyboard::Key getKey(unsigned int virtualKey, bool shifted)
{
    if (virtualKey >= '0' && virtualKey <= '9')
        return shifted ? digitSymbols[virtualKey - '0'] : static_cast<Keyboard::Key>(virtualKey);
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return static_cast<Keyboard::Key>(shifted ? virtualKey : virtualKey - 'A' + 'a');
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD0 + 9)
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
    if (!gamePump::initialized() || window != platformState().window)
        return defWindowProc(window, type, wParam, lParam);

    switch (type)
    {
    case MSG_DESTROY:
        gamePump::shutdown();
        postQuitMessage(0);
        return 0;
    case MSG_SIZE:
        Platform::resizeEventInternal(static_cast<unsigned int>(loWordSigned(lParam)),
                                      static_cast<unsigned int>(hiWordSigned(lParam)));
        break;
    case MSG_CLOSE:
        std::exit(0);
    case MSG_KEYDOWN:
    case MSG_KEYUP:
        translateKey(type, static_cast<unsigned int>(wParam));
        break;
    case MSG_CHAR:
    case MSG_UNICHAR:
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

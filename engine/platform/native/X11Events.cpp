// X events turned into messages: virtual keys with their characters, buttons and the wheel with
// key-state flags, sizes, the keyboard focus and the window manager's close request.

#include "platform/native/X11Internal.h"

namespace tessera
{
namespace native
{
namespace
{

// Key symbols of this range carry a Unicode code point above this base.
const KeySym UNICODE_KEYSYM_FIRST = 0x01000000;
const KeySym UNICODE_KEYSYM_LAST = 0x0110FFFF;

unsigned int keyStateFlags(unsigned int state)
{
    unsigned int flags = 0;
    if (state & Button1Mask)
        flags |= MK_LBUTTON;
    if (state & Button2Mask)
        flags |= MK_MBUTTON;
    if (state & Button3Mask)
        flags |= MK_RBUTTON;
    if (state & ShiftMask)
        flags |= MK_SHIFT;
    if (state & ControlMask)
        flags |= MK_CONTROL;
    return flags;
}

unsigned int buttonFlag(unsigned int button)
{
    switch (button)
    {
    case Button1:
        return MK_LBUTTON;
    case Button2:
        return MK_MBUTTON;
    case Button3:
        return MK_RBUTTON;
    default:
        return 0;
    }
}

// The character a key-down makes, 0 for none (as the system's translation: Delete makes none,
// Shift+Tab makes a Tab).
uint32_t characterOf(XKeyEvent& event, unsigned int virtualKey)
{
    if (virtualKey == VK_TAB)
        return '\t';
    if (virtualKey == VK_DELETE)
        return 0;
    char text[8];
    KeySym keysym = NoSymbol;
    const int length = XLookupString(&event, text, sizeof(text), &keysym, nullptr);
    if (length == 1)
        return static_cast<unsigned char>(text[0]);
    if (keysym >= UNICODE_KEYSYM_FIRST && keysym <= UNICODE_KEYSYM_LAST)
        return static_cast<uint32_t>(keysym - UNICODE_KEYSYM_FIRST);
    return 0;
}

bool queueKey(Window* window, XKeyEvent event, bool down)
{
    const bool numLock = (event.state & Mod2Mask) != 0;
    const KeySym keysym = XLookupKeysym(&event, 0);
    const unsigned int virtualKey = virtualKeyOf(keysym, numLock);
    // Alt, keys pressed with Alt held, and F10 are system keys: the game does not see them.
    const bool system = virtualKey == VK_MENU || virtualKey == VK_F10 || (event.state & Mod1Mask);
    Message message;
    message.window = window;
    message.type = down ? (system ? MSG_SYSKEYDOWN : MSG_KEYDOWN) : (system ? MSG_SYSKEYUP : MSG_KEYUP);
    message.wParam = virtualKey;
    uintptr_t data = KEYDATA_REPEAT_ONE | ((event.keycode << KEYDATA_SCAN_CODE_SHIFT) & KEYDATA_SCAN_CODE_MASK);
    if (!down)
        data |= KEYDATA_PREVIOUS_DOWN | KEYDATA_RELEASED;
    message.lParam = static_cast<intptr_t>(data);
    if (down)
        message.character = characterOf(event, virtualKey);
    queueEvent(message);
    return true;
}

bool queueButton(Window* window, const XButtonEvent& event, bool down)
{
    Message message;
    message.window = window;
    if (event.button == Button4 || event.button == Button5)
    {
        // One notch per press; the release carries nothing.
        if (!down)
            return false;
        const int delta = event.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
        message.type = MSG_MOUSEWHEEL;
        message.wParam = packWheel(keyStateFlags(event.state), delta);
        message.lParam = packPoint(event.x_root, event.y_root);
        queueEvent(message);
        return true;
    }
    switch (event.button)
    {
    case Button1:
        message.type = down ? MSG_LBUTTONDOWN : MSG_LBUTTONUP;
        break;
    case Button2:
        message.type = down ? MSG_MBUTTONDOWN : MSG_MBUTTONUP;
        break;
    case Button3:
        message.type = down ? MSG_RBUTTONDOWN : MSG_RBUTTONUP;
        break;
    default:
        return false;
    }
    // The state is from before the event: the flags are from after it.
    unsigned int flags = keyStateFlags(event.state);
    flags = down ? (flags | buttonFlag(event.button)) : (flags & ~buttonFlag(event.button));
    message.wParam = flags;
    message.lParam = packPoint(event.x, event.y);
    queueEvent(message);
    return true;
}

bool queueMotion(Window* window, const XMotionEvent& event)
{
    Message message;
    message.window = window;
    message.type = MSG_MOUSEMOVE;
    message.wParam = keyStateFlags(event.state);
    message.lParam = packPoint(event.x, event.y);
    queueEvent(message);
    return true;
}

bool queueConfigure(Window* window, const XConfigureEvent& event)
{
    const int oldWidth = window->rect.right - window->rect.left;
    const int oldHeight = window->rect.bottom - window->rect.top;
    window->rect = {event.x, event.y, event.x + event.width, event.y + event.height};
    if (event.width == oldWidth && event.height == oldHeight)
        return false;
    Message message;
    message.window = window;
    message.type = MSG_SIZE;
    message.lParam = packPoint(event.width, event.height);
    queueEvent(message);
    return true;
}

bool queueFocus(Window* window, const XFocusChangeEvent& event)
{
    // A keyboard grab (a window manager's switcher, say) sends a pair of its own around the grab;
    // when the grab ends in a move of the focus, that move comes as an event of its own.
    if (event.mode == NotifyGrab || event.mode == NotifyUngrab)
        return false;
    // The focus moving to or from a child of the window, or following the pointer in and out
    // while the focus is the pointer's root, leaves the window's own focus as it was.
    if (event.detail == NotifyInferior || event.detail == NotifyPointer)
        return false;
    Message message;
    message.window = window;
    message.type = event.type == FocusIn ? MSG_SETFOCUS : MSG_KILLFOCUS;
    queueEvent(message);
    return true;
}

} // namespace

bool queueXEvent(const XEvent& event)
{
    Window* window = findWindow(event.xany.window);
    if (!window)
        return false;
    switch (event.type)
    {
    case KeyPress:
    case KeyRelease:
        return queueKey(window, event.xkey, event.type == KeyPress);
    case ButtonPress:
    case ButtonRelease:
        return queueButton(window, event.xbutton, event.type == ButtonPress);
    case MotionNotify:
        return queueMotion(window, event.xmotion);
    case ConfigureNotify:
        return queueConfigure(window, event.xconfigure);
    case FocusIn:
    case FocusOut:
        return queueFocus(window, event.xfocus);
    case ClientMessage:
        // The close request is posted: it goes ahead of the input already read.
        if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindowAtom())
            postMessage(window, MSG_CLOSE, 0, 0);
        return false;
    default:
        return false;
    }
}

void pollEvents()
{
    Display* dpy = openedDisplay();
    if (!dpy)
        return;
    bool queued = false;
    while (!queued && XPending(dpy) > 0)
    {
        XEvent event;
        XNextEvent(dpy, &event);
        queued = queueXEvent(event);
    }
}

} // namespace native
} // namespace tessera

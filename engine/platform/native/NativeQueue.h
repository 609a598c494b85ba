#pragma once

#include "foundation/EnumTable.h"

#include <cstdint>

namespace tessera
{
namespace native
{

struct Window;

// --- Messages ---------------------------------------------------------------------------------

enum MessageType : unsigned int
{
    MSG_NULL = 0,
    MSG_DESTROY,
    MSG_SIZE,
    MSG_CLOSE,
    MSG_QUIT,
    MSG_KEYDOWN,
    MSG_KEYUP,
    MSG_CHAR,
    MSG_UNICHAR,
    MSG_SYSKEYDOWN,
    MSG_SYSKEYUP,
    MSG_SYSCHAR,
    MSG_MOUSEMOVE,
    MSG_LBUTTONDOWN,
    MSG_LBUTTONUP,
    MSG_RBUTTONDOWN,
    MSG_RBUTTONUP,
    MSG_MBUTTONDOWN,
    MSG_MBUTTONUP,
    MSG_MOUSEWHEEL,
    // The window gained or lost the keyboard focus.
    MSG_SETFOCUS,
    MSG_KILLFOCUS,
    MSG_USER = 0x400
};

// Key-state flags of mouse messages (the low word of wParam).
enum KeyStateFlags : unsigned int
{
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010
};

// The fields of a key message's lParam.
enum KeyData : uint32_t
{
    KEYDATA_REPEAT_ONE = 0x00000001u,
    KEYDATA_SCAN_CODE_SHIFT = 16,
    KEYDATA_SCAN_CODE_MASK = 0x00FF0000u,
    KEYDATA_PREVIOUS_DOWN = 0x40000000u,
    KEYDATA_RELEASED = 0x80000000u
};

// One wheel notch.
const int WHEEL_DELTA = 120;

struct Message
{
    Window* window = nullptr;
    unsigned int type = MSG_NULL;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    // For key-downs: the character the key makes with the modifiers held, 0 for none.
    uint32_t character = 0;
};

using WindowProcedure = intptr_t (*)(Window* window, unsigned int type, uintptr_t wParam, intptr_t lParam);

inline int loWordSigned(intptr_t value)
{
    return static_cast<int16_t>(static_cast<uintptr_t>(value) & 0xFFFF);
}
inline int hiWordSigned(intptr_t value)
{
    return static_cast<int16_t>((static_cast<uintptr_t>(value) >> 16) & 0xFFFF);
}
inline intptr_t packPoint(int x, int y)
{
    return static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFF) | ((static_cast<uint32_t>(y) & 0xFFFF) << 16));
}
/** The wParam of a wheel message: the key-state flags and the signed delta in the high word. */
inline uintptr_t packWheel(unsigned int keyState, int delta)
{
    return (keyState & 0xFFFFu) | (static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16);
}

// --- The queue --------------------------------------------------------------------------------

/** Posted messages first, then the windowing system's events turned into messages. */
bool peekMessage(Message& message, bool remove);
void postMessage(Window* window, unsigned int type, uintptr_t wParam, intptr_t lParam);
void postQuitMessage(int exitCode);
/** Queues the character message of a key-down so that it is the next message. */
bool translateMessage(const Message& message);
intptr_t dispatchMessage(const Message& message);
/** The default handling: close destroys the window, the rest is ignored. */
intptr_t defWindowProc(Window* window, unsigned int type, uintptr_t wParam, intptr_t lParam);

// --- What the windowing system gives the queue and takes from it ---------------------------------

/** Appends a message made from a system event. */
void queueEvent(const Message& message);
/** Drops every waiting message of a window that is going away. */
void forgetMessagesOf(Window* window);
/** Moves waiting system events into the queue until a message is there or none is left. Windowing side. */
void pollEvents();
/** Calls the window's procedure; 0 when it is not a window. Windowing side. */
intptr_t sendMessage(Window* window, unsigned int type, uintptr_t wParam, intptr_t lParam);

} // namespace native

template <>
const EnumTable& enumTable<native::MessageType>();

} // namespace tessera

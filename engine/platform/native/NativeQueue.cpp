/*
 * Runs a two-queue message loop. posted holds messages the program queues itself: postMessage,
 * quit, and the character messages from translateMessage. events holds messages queueEvent takes
 * from the system poll. peekMessage always serves posted first and polls the system only when both
 * queues are empty. dispatchMessage passes a message to sendMessage. The file also names the
 * message types for EnumTable.
 */
#include "platform/native/NativeQueue.h"

#include "platform/native/Native.h"

#include <algorithm>
#include <deque>

namespace tessera
{
namespace native
{
namespace
{

std::deque<Message> posted;
std::deque<Message> events;

} // namespace

// With remove false the message stays at the front. If posted is empty and the poll adds nothing,
// the result is false.
bool peekMessage(Message& message, bool remove)
{
    if (posted.empty() && events.empty())
        pollEvents();
    std::deque<Message>& queue = !posted.empty() ? posted : events;
    if (queue.empty())
        return false;
    message = queue.front();
    if (remove)
        queue.pop_front();
    return true;
}

void postMessage(Window* window, unsigned int type, uintptr_t wParam, intptr_t lParam)
{
    Message message;
    message.window = window;
    message.type = type;
    message.wParam = wParam;
    message.lParam = lParam;
    posted.push_back(message);
}

void postQuitMessage(int exitCode)
{
    postMessage(nullptr, MSG_QUIT, static_cast<uintptr_t>(exitCode), 0);
}

bool translateMessage(const Message& message)
{
    // Only key-downs that carry a non-zero character produce a character message.
    if ((message.type != MSG_KEYDOWN && message.type != MSG_SYSKEYDOWN) || message.character == 0)
        return false;
    Message character;
    character.window = message.window;
    character.type = message.type == MSG_KEYDOWN ? MSG_CHAR : MSG_SYSCHAR;
    character.wParam = message.character;
    character.lParam = message.lParam;
    // Pushed to the front, so the character is the next message read, ahead of anything posted
    // earlier.
    posted.push_front(character);
    return true;
}

intptr_t dispatchMessage(const Message& message)
{
    return sendMessage(message.window, message.type, message.wParam, message.lParam);
}

// The parameters are ignored; only MSG_CLOSE has an effect, which is destroying the window.
intptr_t defWindowProc(Window* window, unsigned int type, uintptr_t, intptr_t)
{
    if (type == MSG_CLOSE)
        destroyWindow(window);
    return 0;
}

void queueEvent(const Message& message)
{
    events.push_back(message);
}

void forgetMessagesOf(Window* window)
{
    // Afterwards neither queue holds a message addressed to the window.
    auto isThis = [window](const Message& m) { return m.window == window; };
    posted.erase(std::remove_if(posted.begin(), posted.end(), isThis), posted.end());
    events.erase(std::remove_if(events.begin(), events.end(), isThis), events.end());
}

} // namespace native

namespace
{

// Every message type with its spelling, for the EnumTable below.
const EnumName messageTypeNames[] = {
    {"MSG_NULL", native::MSG_NULL},           {"MSG_DESTROY", native::MSG_DESTROY},
    {"MSG_SIZE", native::MSG_SIZE},           {"MSG_CLOSE", native::MSG_CLOSE},
    {"MSG_QUIT", native::MSG_QUIT},           {"MSG_KEYDOWN", native::MSG_KEYDOWN},
    {"MSG_KEYUP", native::MSG_KEYUP},         {"MSG_CHAR", native::MSG_CHAR},
    {"MSG_UNICHAR", native::MSG_UNICHAR},     {"MSG_SYSKEYDOWN", native::MSG_SYSKEYDOWN},
    {"MSG_SYSKEYUP", native::MSG_SYSKEYUP},   {"MSG_SYSCHAR", native::MSG_SYSCHAR},
    {"MSG_MOUSEMOVE", native::MSG_MOUSEMOVE}, {"MSG_LBUTTONDOWN", native::MSG_LBUTTONDOWN},
    {"MSG_LBUTTONUP", native::MSG_LBUTTONUP}, {"MSG_RBUTTONDOWN", native::MSG_RBUTTONDOWN},
    {"MSG_RBUTTONUP", native::MSG_RBUTTONUP}, {"MSG_MBUTTONDOWN", native::MSG_MBUTTONDOWN},
    {"MSG_MBUTTONUP", native::MSG_MBUTTONUP}, {"MSG_MOUSEWHEEL", native::MSG_MOUSEWHEEL},
    {"MSG_SETFOCUS", native::MSG_SETFOCUS},   {"MSG_KILLFOCUS", native::MSG_KILLFOCUS},
    {"MSG_USER", native::MSG_USER},
};

} // namespace

template <>
const EnumTable& enumTable<native::MessageType>()
{
    static const EnumTable table = makeEnumTable("native::MessageType", messageTypeNames);
    return table;
}

} // namespace tessera

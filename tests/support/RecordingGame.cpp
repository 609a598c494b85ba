/*
 * Records each call the engine makes on the game as one line of text, appended in call order to
 * the public calls vector, so a test can compare the sequence after driving the engine. Each event
 * method builds its line with describe, which writes a name and then space-separated arguments,
 * and with nameOf, which turns enum values into their enumerator names.
 */
#include "support/RecordingGame.h"

#include "foundation/EnumTable.h"

#include <sstream>
#include <string>

namespace tessera
{
namespace test
{
namespace
{

// Uses a fold expression to stream one space before each argument. For example,
// describe("mouseEvent", "MOUSE_MOVE", 5, 0, 0) gives "mouseEvent MOUSE_MOVE 5 0 0", and with no
// arguments only the name is written.
template <class... Args>
std::string describe(const char* name, Args... args)
{
    std::ostringstream text;
    text << name;
    ((text << ' ' << args), ...);
    return text.str();
}

// The enumerator's name; the number for a value without one.
template <class E>
std::string nameOf(E value)
{
    const char* name = enumTable<E>().nameOf(static_cast<int>(value));
    return *name ? std::string(name) : std::to_string(static_cast<int>(value));
}

} // namespace

// compare(0, prefix.size(), prefix) is 0 only when the call begins with the prefix, so a call
// shorter than the prefix never matches. An empty prefix matches every call, and matches keep
// their recorded order.
std::vector<std::string> RecordingGame::callsStartingWith(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& call : calls)
        if (call.compare(0, prefix.size(), prefix) == 0)
            found.push_back(call);
    return found;
}

void RecordingGame::record(const std::string& call)
{
    calls.push_back(call);
}

void RecordingGame::keyEvent(Keyboard::KeyEvent evt, int key)
{
    // A character event carries a character code, not a key.
    if (evt == Keyboard::KEY_CHAR)
        record(describe("keyEvent", nameOf(evt), key));
    else
        record(describe("keyEvent", nameOf(evt), nameOf(static_cast<Keyboard::Key>(key))));
}

void RecordingGame::touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    record(describe("touchEvent", nameOf(evt), x, y, contactIndex));
}

bool RecordingGame::mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta)
{
    record(describe("mouseEvent", nameOf(evt), x, y, wheelDelta));
    return consumeMouse;
}

void RecordingGame::resizeEvent(unsigned int width, unsigned int height)
{
    record(describe("resizeEvent", width, height));
}

void RecordingGame::gamepadEvent(Gamepad::GamepadEvent evt, Gamepad*)
{
    record(describe("gamepadEvent", nameOf(evt)));
}

void RecordingGame::initialize()
{
    record("initialize");
}

void RecordingGame::finalize()
{
    record("finalize");
}

void RecordingGame::update(float elapsedTime)
{
    record(describe("update", elapsedTime));
}

void RecordingGame::render(float elapsedTime)
{
    record(describe("render", elapsedTime));
}

} // namespace test
} // namespace tessera

#include "support/RecordingGame.h"

#include <sstream>

namespace tessera
{
namespace test
{
namespace
{

template <class... Args>
std::string describe(const char* name, Args... args)
{
    std::ostringstream text;
    text << name;
    ((text << ' ' << args), ...);
    return text.str();
}

} // namespace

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
    record(describe("keyEvent", evt, key));
}

void RecordingGame::touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    record(describe("touchEvent", evt, x, y, contactIndex));
}

bool RecordingGame::mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta)
{
    record(describe("mouseEvent", evt, x, y, wheelDelta));
    return consumeMouse;
}

void RecordingGame::resizeEvent(unsigned int width, unsigned int height)
{
    record(describe("resizeEvent", width, height));
}

void RecordingGame::gamepadEvent(Gamepad::GamepadEvent evt, Gamepad*)
{
    record(describe("gamepadEvent", evt));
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

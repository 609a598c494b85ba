#pragma once

#include "game/Game.h"

#include <string>
#include <vector>

namespace tessera
{
namespace test
{

/**
 * A game that records every slot call as text, in order ("initialize", "update 16",
 * "keyEvent KEY_PRESS KEY_A", "keyEvent KEY_CHAR 97", "mouseEvent MOUSE_MOVE 5 0 0", ...), so
 * tests can check what reached the game and when, and a failure names the events and keys. mouseEvent answers
 * `consumeMouse`. Being a Game, it becomes Game::getInstance() while it lives.
 */
class RecordingGame : public Game
{
public:
    std::vector<std::string> calls;
    bool consumeMouse = false;

    /** The calls whose text starts with `prefix`. */
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;
    void clearCalls() { calls.clear(); }

    void keyEvent(Keyboard::KeyEvent evt, int key) override;
    void touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex) override;
    bool mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta) override;
    void resizeEvent(unsigned int width, unsigned int height) override;
    void gamepadEvent(Gamepad::GamepadEvent evt, Gamepad* gamepad) override;

protected:
    void initialize() override;
    void finalize() override;
    void update(float elapsedTime) override;
    void render(float elapsedTime) override;

private:
    void record(const std::string& call);
};

} // namespace test
} // namespace tessera

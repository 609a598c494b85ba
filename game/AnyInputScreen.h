#pragma once

#include "GameScreen.h"
#include "Stopwatch.h"

/**
 * A screen that finishes on any input (a key, a touch, a mouse button) once it has been shown
 * for half a second; earlier input is forgotten.
 */
class AnyInputScreen : public GameScreen
{
public:
    static constexpr double INPUT_DELAY = 500.0;

    explicit AnyInputScreen(MainGame* game);

    /** Starts the children and the stopwatch. */
    void start() override;

    void keyEvent(tessera::Keyboard::KeyEvent evt, int key) override;
    void touchEvent(tessera::Touch::TouchEvent evt, int x, int y, unsigned int contactIndex) override;
    /** Moves and wheel turns never finish the screen. */
    bool mouseEvent(tessera::Mouse::MouseEvent evt, int x, int y, int wheelDelta) override;

private:
    void finishIfShownLongEnough();

    Stopwatch _stopwatch;
};

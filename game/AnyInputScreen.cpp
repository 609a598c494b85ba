/*
 * Passes every key, touch and mouse event to GameScreen first, then finishes the screen once the
 * stopwatch restarted in start shows INPUT_DELAY elapsed. Mouse events report themselves handled
 * whether or not they finish it.
 */
#include "AnyInputScreen.h"

using namespace tessera;

AnyInputScreen::AnyInputScreen(MainGame* game) : GameScreen(game)
{
}

void AnyInputScreen::start()
{
    GameScreen::start();
    _stopwatch.restart();
}

void AnyInputScreen::keyEvent(Keyboard::KeyEvent evt, int key)
{
    GameScreen::keyEvent(evt, key);
    finishIfShownLongEnough();
}

void AnyInputScreen::touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    GameScreen::touchEvent(evt, x, y, contactIndex);
    finishIfShownLongEnough();
}

bool AnyInputScreen::mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta)
{
    GameScreen::mouseEvent(evt, x, y, wheelDelta);
    // MOUSE_MOVE and MOUSE_WHEEL are still forwarded to the base class above; only the finishing
    // is skipped.
    if (evt != Mouse::MOUSE_MOVE && evt != Mouse::MOUSE_WHEEL)
        finishIfShownLongEnough();
    return true;
}

void AnyInputScreen::finishIfShownLongEnough()
{
    // With a delay of 500.0, an event at 499.9 on the stopwatch is dropped and one at 500.0
    // finishes the screen.
    if (_stopwatch.elapsed() < INPUT_DELAY)
        return;
    setDone(true);
    onFinished();
}

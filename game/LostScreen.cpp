/*
 * Shows a lost-race message. It finishes once the player has given input and its stopwatch has run
 * for SHOW_TIME; MainGame then sees isDone and moves on.
 */
#include "LostScreen.h"

#include "MainGame.h"

using namespace tessera;

LostScreen::LostScreen(MainGame* game) : GameScreen(game)
{
}

void LostScreen::start()
{
    GameScreen::start();
    // Restarted after the children start, so their start does not count toward the show time.
    _stopwatch.restart();
}

void LostScreen::update(float elapsedTime)
{
    GameScreen::update(elapsedTime);
    if (_inputSeen && _stopwatch.elapsed() >= SHOW_TIME)
    {
        // setDone comes before onFinished; the game checks isDone right after this update.
        setDone(true);
        onFinished();
    }
}

void LostScreen::render(float elapsedTime)
{
    GameScreen::render(elapsedTime);
    const Rectangle& viewport = _game->getViewport();
    drawScreenTexts(_game, texts(viewport.width, viewport.height));
}

void LostScreen::keyEvent(Keyboard::KeyEvent evt, int key)
{
    GameScreen::keyEvent(evt, key);
    _inputSeen = true;
}

void LostScreen::touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    GameScreen::touchEvent(evt, x, y, contactIndex);
    _inputSeen = true;
}

bool LostScreen::mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta)
{
    GameScreen::mouseEvent(evt, x, y, wheelDelta);
    if (evt != Mouse::MOUSE_MOVE && evt != Mouse::MOUSE_WHEEL)
        _inputSeen = true;
    return true;
}

std::vector<ScreenText> LostScreen::texts(float w, float h) const
{
    const double wide = w;
    // For a 1000 x 800 viewport, the first line sits at x 285, y 320, size 40, and the second at x
    // 357, y 440, size 25.
    return {
        {"FAIL: YOU LOSE.", static_cast<int>(wide / 3.5), static_cast<int>(h * 0.5f - h / 10.0f),
         static_cast<unsigned int>(w / 25.0f), 0xFF0000FF},
        {"PRESS ANY KEY", static_cast<int>(wide / 2.8), static_cast<int>(h / 20.0f + h * 0.5f),
         static_cast<unsigned int>(w / 40.0f), 0xFF0000FF},
    };
}

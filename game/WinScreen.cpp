/*
 * Lays out two lines sized from the viewport, a title chosen by whether the whole game was won and
 * a shared prompt, and draws them with drawScreenTexts.
 */
#include "WinScreen.h"

#include "MainGame.h"

WinScreen::WinScreen(MainGame* game, bool gameWon) : AnyInputScreen(game), _gameWon(gameWon)
{
}

void WinScreen::render(float elapsedTime)
{
    AnyInputScreen::render(elapsedTime);
    const tessera::Rectangle& viewport = _game->getViewport();
    drawScreenTexts(_game, texts(viewport.width, viewport.height));
}

std::vector<ScreenText> WinScreen::texts(float w, float h) const
{
    const double wide = w;
    // For an 800 x 600 viewport, the prompt sits at y 330 with size 20 and x 285 (800 / 2.8 in
    // double) on both screens.
    const int pressY = static_cast<int>(h / 20.0f + h * 0.5f);
    const unsigned int pressSize = static_cast<unsigned int>(w / 40.0f);
    if (_gameWon)
        return {
            {"YOU WON THIS GAME.", static_cast<int>(w / 10.0f), static_cast<int>(h * 0.5f - h / 10.0f),
             static_cast<unsigned int>(w / 18.0f), 0xFF00FFFF},
            {"PRESS ANY KEY", static_cast<int>(wide / 2.8), pressY, pressSize, 0xFF00FFFF},
        };
    return {
        {"YOU WON THIS RACE.", static_cast<int>(w / 6.0f), static_cast<int>(h * 0.5f - h / 10.0f),
         static_cast<unsigned int>(w / 20.0f), 0x00FFFFFF},
        {"PRESS ANY KEY", static_cast<int>(wide / 2.8), pressY, pressSize, 0x00C0C0FF},
    };
}

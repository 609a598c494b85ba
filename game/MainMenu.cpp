#include "MainMenu.h"

#include "MainGame.h"

#include "audio/AudioSource.h"

using namespace tessera;

MainMenu::MainMenu(MainGame* game) : AnyInputScreen(game), _song(AudioSource::create("res/MenuSong.ogg"))
{
    if (_song)
        _song->setLooped(true);
}

MainMenu::~MainMenu()
{
    if (_song)
        _song->release();
}

void MainMenu::start()
{
    AnyInputScreen::start();
    if (_song)
        _song->play();
}

void MainMenu::render(float elapsedTime)
{
    AnyInputScreen::render(elapsedTime);
    const Rectangle& viewport = _game->getViewport();
    drawScreenTexts(_game, texts(viewport.width, viewport.height));
}

void MainMenu::onFinished()
{
    if (_song)
        _song->stop();
}

std::vector<ScreenText> MainMenu::texts(float w, float h) const
{
    const double wide = w;
    return {
        {"MARROWIND", static_cast<int>(w / 7.0f), static_cast<int>(h * 0.5f - h / 3.0f),
         static_cast<unsigned int>(w / 22.0f), 0xFF00FFFF},
        {"SKIDDER", static_cast<int>(w * 0.125f), static_cast<int>(h * 0.5f - h * 0.25f),
         static_cast<unsigned int>(w / 6.0f), 0xFF00FFFF},
        {"USE ARROW KEYS", static_cast<int>(w * 0.25f), static_cast<int>(h * 0.125f + h * 0.5f),
         static_cast<unsigned int>(w / 25.0f), 0x800080FF},
        {"MADE WITH TESSERA", static_cast<int>(wide / 3.6), static_cast<int>(h / 3.0f + h * 0.5f),
         static_cast<unsigned int>(w / 50.0f), 0x00C0C0FF},
    };
}

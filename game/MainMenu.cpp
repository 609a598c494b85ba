/*
 * Builds the title screen. The constructor loads a looping song only when its file exists; start
 * plays it, onFinished stops it and the destructor releases it, and each of these checks for a
 * missing song. render recomputes four title lines from the viewport size every frame and hands
 * them to drawScreenTexts.
 */
#include "MainMenu.h"

#include "MainGame.h"

#include "audio/AudioSource.h"
#include "core/FileSystem.h"
#include "foundation/Logger.h"

using namespace tessera;

namespace
{

const char* const MENU_SONG_PATH = "res/MenuSong.ogg";
const char* const MENU_REPORTER = "MainMenu::MainMenu";

} // namespace

MainMenu::MainMenu(MainGame* game) : AnyInputScreen(game), _song(nullptr)
{
    // A missing song only silences the menu; the audio loader would end the game over it.
    if (FileSystem::fileExists(MENU_SONG_PATH))
        _song = AudioSource::create(MENU_SONG_PATH);
    else
        Logger::report(Logger::LEVEL_WARN, MENU_REPORTER, "Failed to find the menu song '%s'; the menu stays silent.",
                       MENU_SONG_PATH);
    // Checked again because the file test may have left _song null.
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

// Positions and sizes are fractions of the viewport. For 800 x 600, "MARROWIND" sits at x 114, y
// 100 with size 36, and "SKIDDER" at x 100, y 150 with size 133.
std::vector<ScreenText> MainMenu::texts(float w, float h) const
{
    // The last line's x is divided in double precision by 3.6, which gives 222 for a width of 800.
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

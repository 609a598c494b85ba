/*
 * Owns the current screen and moves the game between the menu, a race, the lost and won screens
 * and the end-of-game screen. Each update lets the screen update and then, once the screen is
 * done, deletes it and starts the next one, chosen by the state and, after a race, the player's
 * place. Before input reaches the screen, the game records held keys and touches; isKeyDown and
 * isTouchInRect answer from these. The font is loaded in initialize and released in finalize after
 * the last screen is deleted.
 */
#include "MainGame.h"

#include "GameScreen.h"
#include "LevelBase.h"
#include "LostScreen.h"
#include "MainMenu.h"
#include "WinScreen.h"

#include "foundation/Logger.h"
#include "graphics/Font.h"

using namespace tessera;

namespace
{

const char* const GAME_FONT_PATH = "res/Font.qmf";
const char* const INITIALIZE_REPORTER = "MainGame::initialize";

} // namespace

MainGame::MainGame() = default;

MainGame::~MainGame() = default;

void MainGame::initialize()
{
    // Every screen speaks through this font: without it the game has nothing to show.
    _font = Font::create(GAME_FONT_PATH);
    if (!_font)
        Logger::fatal(INITIALIZE_REPORTER, "Failed to load the game font '%s'.", GAME_FONT_PATH);
    setVsync(true);
    // Deletes any screen already present before the menu replaces it.
    deleteScreen();
    _state = MENU;
    _screen = new MainMenu(this);
    _screen->start();
}

void MainGame::finalize()
{
    deleteScreen();
    if (_font)
    {
        _font->release();
        _font = nullptr;
    }
}

void MainGame::update(float elapsedTime)
{
    if (_screen)
        _screen->update(elapsedTime);
    // Runs after the screen's update, so a finished screen is replaced before the next render.
    advanceState();
}

void MainGame::render(float elapsedTime)
{
    if (_screen)
        _screen->render(elapsedTime);
}

void MainGame::keyEvent(Keyboard::KeyEvent evt, int key)
{
    // Escape asks the game to exit, yet the key is still recorded and handed on to the screen.
    if (evt == Keyboard::KEY_PRESS && key == Keyboard::KEY_ESCAPE)
        exit();
    if (evt == Keyboard::KEY_PRESS)
        _pressedKeys.insert(key);
    else if (evt == Keyboard::KEY_RELEASE)
        _pressedKeys.erase(key);
    if (_screen)
        _screen->keyEvent(evt, key);
}

void MainGame::touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    // A release forgets the contact; a press or move within the slots stores its latest position.
    if (evt == Touch::TOUCH_RELEASE)
        _activeTouches.erase(contactIndex);
    else
    {
        if (evt == Touch::TOUCH_PRESS)
            _activeTouches.insert(contactIndex);
        // Contacts beyond the slots are tracked as held but have no position.
        if (contactIndex < TOUCH_SLOTS)
            _touchPositions[contactIndex] = Vector2(static_cast<float>(x), static_cast<float>(y));
    }
    if (_screen)
        _screen->touchEvent(evt, x, y, contactIndex);
}

bool MainGame::mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta)
{
    if (_screen)
        _screen->mouseEvent(evt, x, y, wheelDelta);
    return true;
}

bool MainGame::isKeyDown(Keyboard::Key key) const
{
    return _pressedKeys.count(key) != 0;
}

bool MainGame::isTouchInRect(const Rectangle& rect) const
{
    // Contacts past the slots have no position and never match; points on the rectangle's edges
    // count as inside.
    for (unsigned int contact : _activeTouches)
    {
        if (contact >= TOUCH_SLOTS)
            continue;
        const Vector2& p = _touchPositions[contact];
        if (p.x >= rect.x && p.x <= rect.x + rect.width && p.y >= rect.y && p.y <= rect.y + rect.height)
            return true;
    }
    return false;
}

void MainGame::switchToState(int state)
{
    // The old screen is deleted first, so its destructor clears the game's current scene before
    // the new screen's start sets its own.
    deleteScreen();
    _state = state;
    _screen = createScreen(state);
    if (_screen)
        _screen->start();
}

void MainGame::advanceState()
{
    if (!_screen || !_screen->isDone())
        return;
    int next = MENU;
    switch (_state)
    {
    case MENU:
        next = RACE;
        break;
    case RACE:
        next = racePlayerPlace() < 2 ? RACE_WON : RACE_LOST;
        break;
    // A lost race is replayed at the same level, since _levelIndex changes only after a win.
    case RACE_LOST:
        next = RACE;
        break;
    case RACE_WON:
        // After the last level the index returns to 0 for the next game.
        if (_levelIndex >= LEVEL_COUNT - 1)
        {
            _levelIndex = 0;
            next = GAME_WON;
        }
        else
        {
            ++_levelIndex;
            next = RACE;
        }
        break;
    case GAME_WON:
        next = MENU;
        break;
    default:
        // A state with no successor keeps its screen.
        return;
    }
    switchToState(next);
}

GameScreen* MainGame::createScreen(int state)
{
    switch (state)
    {
    case MENU:
        return new MainMenu(this);
    case RACE:
        return new LevelBase(this, _levelIndex);
    case RACE_LOST:
        return new LostScreen(this);
    case RACE_WON:
        return new WinScreen(this, false);
    case GAME_WON:
        return new WinScreen(this, true);
    default:
        // Leaves the game with no screen; update and render then skip it.
        return nullptr;
    }
}

void MainGame::deleteScreen()
{
    delete _screen;
    _screen = nullptr;
}

int MainGame::racePlayerPlace() const
{
    const auto* race = dynamic_cast<const LevelBase*>(_screen);
    // 0 when the current screen is not a race.
    return race ? race->getPlace(race->getPlayer()) : 0;
}

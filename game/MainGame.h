#pragma once

#include "game/Game.h"
#include "math/Rectangle.h"
#include "math/Vector2.h"

#include <array>
#include <set>

namespace tessera
{
class Font;
class Scene;
} // namespace tessera

class GameScreen;

/**
 * The racing game: owns the current screen, the font every screen draws with, the race being
 * played and the keys and touches held down. After every update it replaces a finished screen
 * by the next one: menu, race, race won or lost, game won, and back to the menu.
 */
class MainGame : public tessera::Game
{
public:
    // The screen states.
    static constexpr int MENU = 0;
    static constexpr int RACE = 1;
    static constexpr int RACE_LOST = 2;
    static constexpr int RACE_WON = 3;
    static constexpr int GAME_WON = 4;

    /** The races of one game, levelIndex 0 to LEVEL_COUNT - 1. */
    static constexpr int LEVEL_COUNT = 4;
    /** Touch positions are kept for the contact indexes below this. */
    static constexpr unsigned int TOUCH_SLOTS = 10;

    MainGame();
    /** Leaves the screen and the font alone: only finalize lets go of them. */
    ~MainGame() override;

    /** Escape ends the program at once; the other keys are tracked, then the screen gets the event. */
    void keyEvent(tessera::Keyboard::KeyEvent evt, int key) override;
    /** Tracks the contact, then the screen gets the event. */
    void touchEvent(tessera::Touch::TouchEvent evt, int x, int y, unsigned int contactIndex) override;
    /** The screen gets the event; always consumed, so the mouse never turns into touches. */
    bool mouseEvent(tessera::Mouse::MouseEvent evt, int x, int y, int wheelDelta) override;

    /** Whether the key is pressed and not released yet. */
    bool isKeyDown(tessera::Keyboard::Key key) const;
    /** Whether a held contact's last position lies in the rectangle, edges included. */
    bool isTouchInRect(const tessera::Rectangle& rect) const;

    /** Replaces the screen by a new, started one for the state. */
    void switchToState(int state);
    /** When the current screen is done, moves on to the next screen of the flow. */
    void advanceState();

    int getScreenState() const { return _state; }
    int getLevelIndex() const { return _levelIndex; }
    GameScreen* getScreen() const { return _screen; }
    /** Null only before initialize and after finalize: a game without "res/Font.qmf" ends at start-up. */
    tessera::Font* getFont() const { return _font; }

    /** The scene in which the race's components find and add their nodes; not owned. */
    tessera::Scene* getCurrentScene() const { return _currentScene; }
    void setCurrentScene(tessera::Scene* scene) { _currentScene = scene; }

protected:
    /** Loads the font, switches vertical sync on and shows the menu. */
    void initialize() override;
    /** Deletes the screen and lets go of the font. */
    void finalize() override;
    void update(float elapsedTime) override;
    void render(float elapsedTime) override;

private:
    GameScreen* createScreen(int state);
    void deleteScreen();
    /** The player's place in the finished race; 0 when it has none. */
    int racePlayerPlace() const;

    int _levelIndex = 0;
    int _state = MENU;
    std::set<int> _pressedKeys;
    std::set<unsigned int> _activeTouches;
    std::array<tessera::Vector2, TOUCH_SLOTS> _touchPositions;
    GameScreen* _screen = nullptr;
    tessera::Font* _font = nullptr;
    tessera::Scene* _currentScene = nullptr;
};

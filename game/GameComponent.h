#pragma once

#include "core/Keyboard.h"
#include "core/Mouse.h"
#include "core/Touch.h"

#include <vector>

class MainGame;

/**
 * A part of what the game shows: a screen at the top of a tree, the actors of a race below it.
 * The component does not own its children; a screen deletes its own (see GameScreen).
 */
class GameComponent
{
public:
    explicit GameComponent(MainGame* game);
    virtual ~GameComponent();

    GameComponent(const GameComponent&) = delete;
    GameComponent& operator=(const GameComponent&) = delete;

    /** Starts every child, in order. */
    virtual void start();
    /** Updates every child with the frame's elapsed game time in milliseconds. */
    virtual void update(float elapsedTime);
    /** Draws nothing; the children are not visited. */
    virtual void render(float elapsedTime);

    // Input is handed to every child; mouse events count as consumed.
    virtual void keyEvent(tessera::Keyboard::KeyEvent evt, int key);
    virtual void touchEvent(tessera::Touch::TouchEvent evt, int x, int y, unsigned int contactIndex);
    virtual bool mouseEvent(tessera::Mouse::MouseEvent evt, int x, int y, int wheelDelta);

    /** Called after the enabled flag changed (and the children followed it). */
    virtual void onEnabledChanged();

    bool isEnabled() const { return _enabled; }
    /** Nothing when unchanged; otherwise stored, handed to every child, then onEnabledChanged. */
    void setEnabled(bool enabled);

    MainGame* getGame() const { return _game; }

    /** Appends a child; who deletes it is up to the tree's screen. */
    void addChild(GameComponent* child);
    const std::vector<GameComponent*>& getChildren() const { return _children; }

protected:
    MainGame* _game;
    std::vector<GameComponent*> _children;

private:
    bool _enabled = true;
};

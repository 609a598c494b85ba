#pragma once

/*
 * The platform layer's one way up to the game. The message pump drives the game's life cycle
 * and the window procedure hands it the input; both sit below the game (see the layering note
 * at the top of engine/CMakeLists.txt), so they reach the one game object through these calls
 * instead of through Game.h. Every call but `config` acts on Game::getInstance().
 */

#include "core/Keyboard.h"
#include "core/Mouse.h"
#include "core/Touch.h"

namespace tessera
{

class Game;
class Properties;

namespace gamePump
{

/** The configuration of the given game, null without one. */
Properties* config(Game* game);

/** Whether a game exists and has been initialized. */
bool initialized();

/** Whether the game has stopped (is not initialized any more). */
bool stopped();

void startClock();
double gameTime();

/** Runs the game when it is not running yet. */
void start();
void frame();
void shutdown();

// Input and window events: the game first, then the script callbacks.
void keyEvent(Keyboard::KeyEvent evt, int key);
bool mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta);
void touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex);
void resizeEvent(unsigned int width, unsigned int height);

/** Calls a script function with no arguments when the game has a script controller. */
void runScript(const char* function);

} // namespace gamePump
} // namespace tessera

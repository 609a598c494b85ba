#include "game/GamePump.h"

#include "game/Game.h"
#include "script/ScriptController.h"
#include "ui/Form.h"

namespace tessera
{
namespace gamePump
{

Properties* config(Game* game)
{
    return game ? game->getConfig() : nullptr;
}

bool initialized()
{
    Game* game = Game::getInstance();
    return game && game->isInitialized();
}

bool stopped()
{
    return Game::getInstance()->getState() == Game::UNINITIALIZED;
}

void startClock()
{
    Game::startClock();
}

double gameTime()
{
    return Game::getGameTime();
}

void start()
{
    Game* game = Game::getInstance();
    if (game->getState() != Game::RUNNING)
        game->run();
}

void frame()
{
    Game::getInstance()->frame();
}

void shutdown()
{
    Game::getInstance()->shutdown();
}

void keyEvent(Keyboard::KeyEvent evt, int key)
{
    // The forms' key routing goes first; when it consumes the event, nothing else sees it.
    if (Form::keyEventInternal(evt, key))
        return;
    Game::getInstance()->keyEvent(evt, key);
    if (ScriptController* scripts = Game::getInstance()->getScriptController())
        scripts->keyEvent(evt, key);
}

bool mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta)
{
    // The forms' pointer routing goes first (told it is a mouse event); consumed -> true.
    if (Form::pointerEventInternal(true, evt, x, y, wheelDelta))
        return true;
    if (Game::getInstance()->mouseEvent(evt, x, y, wheelDelta))
        return true;
    ScriptController* scripts = Game::getInstance()->getScriptController();
    return scripts && scripts->mouseEvent(evt, x, y, wheelDelta);
}

void touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    Game::getInstance()->touchEvent(evt, x, y, contactIndex);
    // Forms are not asked.
    if (ScriptController* scripts = Game::getInstance()->getScriptController())
        scripts->touchEvent(evt, x, y, contactIndex);
}

void resizeEvent(unsigned int width, unsigned int height)
{
    Game* game = Game::getInstance();
    if (width != game->getWidth() || height != game->getHeight())
    {
        game->setSize(width, height);
        game->resizeEvent(width, height);
        if (ScriptController* scripts = game->getScriptController())
            scripts->resizeEvent(width, height);
    }
    // Every form refreshes its style data, with or without a change of size.
    Form::resizeEventInternal(width, height);
}

void runScript(const char* function)
{
    if (ScriptController* scripts = Game::getInstance() ? Game::getInstance()->getScriptController() : nullptr)
        scripts->executeFunction<void>(function);
}

} // namespace gamePump
} // namespace tessera

#include "platform/ScreenDisplayer.h"

#include "game/Game.h"
#include "platform/Platform.h"
#include "platform/native/Native.h"
#include "script/ScriptController.h"

namespace tessera
{
namespace
{
ScreenDisplayer* instance = nullptr;
}

ScreenDisplayer::~ScreenDisplayer()
{
    const long elapsed = static_cast<long>(Game::getGameTime() - _startTime);
    if (elapsed < static_cast<long>(_minimumTime))
        native::sleep(static_cast<unsigned int>(static_cast<long>(_minimumTime) - elapsed));
    if (instance == this)
        instance = nullptr;
}

void ScreenDisplayer::start(const char* function, unsigned long minimumTime)
{
    if (!instance)
        instance = new ScreenDisplayer();
    instance->_minimumTime = minimumTime;
    if (ScriptController* scripts = Game::getInstance() ? Game::getInstance()->getScriptController() : nullptr)
        scripts->executeFunction<void>(function);
    Platform::swapBuffers();
    instance->_startTime = Game::getGameTime();
}

void ScreenDisplayer::finish()
{
    delete instance;
    instance = nullptr;
}

} // namespace tessera

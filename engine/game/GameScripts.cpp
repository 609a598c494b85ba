#include "game/Game.h"

#include "core/Properties.h"
#include "foundation/Logger.h"
#include "script/ScriptController.h"

#include <memory>
#include <string>

namespace tessera
{

namespace
{
// Reporter names are part of the log format that tests and log readers match, so they are fixed
// text rather than the name of whichever function happens to send the report.
const char* const GAME_STARTUP_REPORTER = "tessera::Game::startup";
} // namespace

Game::ScriptListener::ScriptListener(const char* url)
{
    if (ScriptController* controller = Game::getInstance() ? Game::getInstance()->getScriptController() : nullptr)
        function = controller->loadUrl(url);
    else
        function = url ? url : "";
}

void Game::ScriptListener::timeEvent(long timeDiff, void*)
{
    if (ScriptController* controller = Game::getInstance() ? Game::getInstance()->getScriptController() : nullptr)
        // The "l" letter travels as an int; a lateness in milliseconds fits one.
        controller->executeFunction<void>(function.c_str(), "l", static_cast<int>(timeDiff));
}

void Game::schedule(float timeOffset, const char* function)
{
    if (!_scriptListeners)
        _scriptListeners = std::make_unique<std::vector<ScriptListener*>>();
    ScriptListener* listener = new ScriptListener(function);
    _scriptListeners->push_back(listener);
    schedule(timeOffset, listener, nullptr);
}

void Game::deleteScriptListeners()
{
    if (!_scriptListeners)
        return;
    for (ScriptListener* listener : *_scriptListeners)
        delete listener;
    _scriptListeners.reset();
}

// The `scripts` namespace of the configuration: callback name = file#function.
void Game::registerConfiguredScripts()
{
    Properties* scripts = _properties ? _properties->getNamespace("scripts", true) : nullptr;
    if (!scripts)
        return;
    scripts->rewind();
    while (const char* callback = scripts->getNextProperty())
    {
        const std::string url = scripts->getString() ? scripts->getString() : "";
        std::string file;
        std::string function;
        splitScriptUrl(url, &file, &function);
        if (file.empty() || function.empty())
            Logger::fatal(GAME_STARTUP_REPORTER, "Invalid %s script callback function '%s'.", callback, url.c_str());
        _scriptController->loadScript(file.c_str());
        _scriptController->registerCallback(callback, function.c_str());
    }
}

} // namespace tessera

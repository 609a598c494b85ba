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

char Game::scriptEventMark = 0;

Game::ScriptListener::ScriptListener(const char* url)
{
    if (ScriptController* controller = Game::getInstance() ? Game::getInstance()->getScriptController() : nullptr)
        function = ScriptFunction(controller->loadUrl(url));
    else
        function = ScriptFunction(url ? url : "");
}

void Game::ScriptListener::timeEvent(long timeDiff, void*)
{
    if (ScriptController* controller = Game::getInstance() ? Game::getInstance()->getScriptController() : nullptr)
        // The "l" letter travels as an int; a lateness in milliseconds fits one.
        controller->executeFunction<void>(function, "l", static_cast<int>(timeDiff));
}

// The game's own script listeners are told from others' by their cookie: each lives exactly as
// long as its one event.
bool Game::isScriptEvent(const TimeEvent& event)
{
    return event.cookie == &scriptEventMark && event.listener;
}

void Game::schedule(float timeOffset, const char* function)
{
    schedule(timeOffset, new ScriptListener(function), &scriptEventMark);
}

void Game::deleteScriptListeners()
{
    for (std::vector<TimeEvent>* events : {&_timeEvents, &_scheduledWhileFiring})
    {
        for (TimeEvent& event : *events)
        {
            if (isScriptEvent(event))
            {
                delete static_cast<ScriptListener*>(event.listener);
                event.listener = nullptr;
            }
        }
    }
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

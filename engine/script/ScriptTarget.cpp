#include "script/ScriptTarget.h"

#include "foundation/Logger.h"
#include "script/ScriptController.h"

#include <cstdarg>
#include <string_view>

namespace tessera
{

ScriptTarget::ScriptTarget() = default;

ScriptTarget::~ScriptTarget() = default;

void ScriptTarget::registerEvent(const char* eventName, const char* signature)
{
    if (!eventName)
        return;
    _signatures[eventName] = signature ? signature : "";
}

void ScriptTarget::addScriptCallback(const char* eventName, const char* function)
{
    const std::string name = eventName ? eventName : "";
    if (_signatures.count(name) == 0)
        TESSERA_ERROR("Attempting to add a script callback for unsupported event '%s'.", name.c_str());
    std::string functionName;
    if (ScriptController* controller = ScriptController::getActive())
    {
        functionName = controller->loadUrl(function);
    }
    else
    {
        std::string file;
        splitScriptUrl(function ? function : "", &file, &functionName);
        if (functionName.empty())
            functionName = file;
    }
    _callbacks[name].push_back(functionName);
}

void ScriptTarget::removeScriptCallback(const char* eventName, const char* function)
{
    const std::string name = eventName ? eventName : "";
    if (_signatures.count(name) == 0)
        TESSERA_ERROR("Attempting to remove a script callback for unsupported event '%s'.", name.c_str());
    std::string file;
    std::string functionName;
    splitScriptUrl(function ? function : "", &file, &functionName);
    if (functionName.empty())
        return;
    auto found = _callbacks.find(name);
    if (found == _callbacks.end())
        return;
    std::vector<std::string>& list = found->second;
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        if (*it == functionName)
        {
            list.erase(it);
            return;
        }
    }
}

const std::vector<std::string>* ScriptTarget::callbacksOf(const char* eventName) const
{
    auto found = _callbacks.find(std::string_view(eventName ? eventName : ""));
    return found == _callbacks.end() || found->second.empty() ? nullptr : &found->second;
}

// Only asked for events that have callbacks, which only registered events can have.
const std::string& ScriptTarget::signatureOf(const char* eventName) const
{
    return _signatures.find(std::string_view(eventName ? eventName : ""))->second;
}

// The walk is by index and re-reads the length, since a callback may add or remove callbacks
// of this very event; each call reads the arguments from its own copy of the list.
template <>
void ScriptTarget::fireScriptEvent<void>(const char* eventName, ...)
{
    ScriptController* controller = ScriptController::getActive();
    const std::vector<std::string>* callbacks = callbacksOf(eventName);
    if (!controller || !callbacks)
        return;
    const std::string signature = signatureOf(eventName);
    va_list args;
    va_start(args, eventName);
    for (size_t i = 0; i < callbacks->size(); ++i)
    {
        const std::string function = (*callbacks)[i];
        controller->executeFunctionV(function.c_str(), signature.c_str(), &args);
    }
    va_end(args);
}

template <>
bool ScriptTarget::fireScriptEvent<bool>(const char* eventName, ...)
{
    ScriptController* controller = ScriptController::getActive();
    const std::vector<std::string>* callbacks = callbacksOf(eventName);
    if (!controller || !callbacks)
        return false;
    const std::string signature = signatureOf(eventName);
    va_list args;
    va_start(args, eventName);
    bool consumed = false;
    for (size_t i = 0; i < callbacks->size() && !consumed; ++i)
    {
        const std::string function = (*callbacks)[i];
        consumed = controller->executeBoolFunctionV(function.c_str(), signature.c_str(), &args);
    }
    va_end(args);
    return consumed;
}

} // namespace tessera

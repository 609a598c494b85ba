#include "bindings/BindingChecks.h"
#include "bindings/Bindings.h"
#include "bindings/CoreResults.h"

#include "script/ScriptBinding.h"
#include "script/ScriptController.h"
#include "script/ScriptTarget.h"
#include "script/ScriptUtil.h"

#include <string>

namespace tessera
{
namespace
{

bool acceptsCallbackKind(lua_State* L)
{
    const int type = lua_type(L, 2);
    return type == LUA_TSTRING || type == LUA_TNIL;
}

// The function names of one callback kind, as a new list; the two names past the last kind
// name no list and are the script's error.
int callbacksOf(lua_State* L, ScriptController* controller)
{
    const auto kind = static_cast<ScriptController::ScriptCallback>(
        enumTable<ScriptController::ScriptCallback>().valueOf(lua_tostring(L, 2)));
    binding::checkedIndex(static_cast<unsigned int>(kind), ScriptController::CALLBACK_COUNT, 1,
                          "script callback kinds");
    const std::vector<ScriptFunction>& functions = controller->getCallbacks(kind);
    lua_createtable(L, static_cast<int>(functions.size()), 0);
    for (size_t i = 0; i < functions.size(); ++i)
    {
        const std::string& name = functions[i].getName();
        lua_pushlstring(L, name.data(), name.size());
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

// The converters end the process on a type nothing registered; a script's question is refused.
std::string enumName(const ScriptController* controller, const std::string& type, int value)
{
    if (!ScriptUtil::findEnum(type.c_str()))
        throw binding::ArgumentError{"Unrecognized enumeration type '" + type + "'."};
    return controller->enumToString(type, value);
}

// An event the object never registered is fatal for C++ callers; a script's is its error.
const char* checkedEvent(const ScriptTarget* target, const char* event)
{
    if (!target->hasScriptEvent(event))
        throw binding::ArgumentError{std::string("Unsupported script event '") + (event ? event : "") + "'."};
    return event;
}

void bindScriptController(lua_State* L)
{
    ClassBinding<ScriptController>(L, "ScriptController")
        .method(
            "loadScript", [](ScriptController* self, const char* path) { self->loadScript(path); },
            [](ScriptController* self, const char* path, bool forceReload) { self->loadScript(path, forceReload); })
        .method("loadUrl", &ScriptController::loadUrl)
        .method("registerCallback", &ScriptController::registerCallback)
        .method("unregisterCallback", &ScriptController::unregisterCallback)
        .overload("getCallbacks", binding::resultsMember<ScriptController, &callbacksOf>(2, &acceptsCallbackKind))
        .method("isScriptLoaded",
                [](const ScriptController* self, const std::string& path) { return self->isScriptLoaded(path); })
        .method("enumToString", &enumName)
        .method("callLogFunction", &ScriptController::callLogFunction)
        .staticMethod(
            "print", [](const char* text) { ScriptController::print(text); },
            [](const char* text, const char* more) { ScriptController::print(text, more); })
        .staticMethod("toCallback", &ScriptController::toCallback)
        .staticMethod("getActive", &ScriptController::getActive)
        .enumeration<ScriptController::ScriptCallback>();

    // A name to call a script function by; the controller interns it on its first call.
    ClassBinding<ScriptFunction>(L, "ScriptFunction")
        .constructor<>()
        .constructor<std::string>()
        .method("getName", &ScriptFunction::getName);
}

} // namespace

void bindScriptClasses(lua_State* L)
{
    bindScriptController(L);

    ClassBinding<ScriptTarget>(L, "ScriptTarget")
        .method("addScriptCallback", [](ScriptTarget* self, const char* event, const char* function)
                { self->addScriptCallback(checkedEvent(self, event), function); })
        .method("removeScriptCallback", [](ScriptTarget* self, const char* event, const char* function)
                { self->removeScriptCallback(checkedEvent(self, event), function); })
        .method("hasScriptEvent", &ScriptTarget::hasScriptEvent);
}

} // namespace tessera

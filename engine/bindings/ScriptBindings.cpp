#include "bindings/Bindings.h"

#include "script/ScriptBinding.h"
#include "script/ScriptController.h"
#include "script/ScriptTarget.h"

namespace tessera
{

void bindScriptClasses(lua_State* L)
{
    ClassBinding<ScriptController>(L, "ScriptController")
        .method(
            "loadScript", [](ScriptController* self, const char* path) { self->loadScript(path); },
            [](ScriptController* self, const char* path, bool forceReload) { self->loadScript(path, forceReload); })
        .method("loadUrl", &ScriptController::loadUrl)
        .method("registerCallback", &ScriptController::registerCallback)
        .method("unregisterCallback", &ScriptController::unregisterCallback)
        .staticMethod(
            "print", [](const char* text) { ScriptController::print(text); },
            [](const char* text, const char* more) { ScriptController::print(text, more); });

    ClassBinding<ScriptTarget>(L, "ScriptTarget")
        .method("addScriptCallback", &ScriptTarget::addScriptCallback)
        .method("removeScriptCallback", &ScriptTarget::removeScriptCallback);
}

} // namespace tessera

/*
 * Leaves the Lua state untouched; the cast only silences the unused parameter.
 */
#include "script/Bindings.h"

#include "script/ScriptBinding.h"

namespace tessera
{

void bindMathClasses(lua_State* L)
{
    (void)L;
}

} // namespace tessera

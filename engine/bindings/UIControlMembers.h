#pragma once

// What UIBindings.cpp lends the control classes bound in UIControlsBindings.cpp.

struct lua_State;

namespace tessera
{

/**
 * Makes the members and statics of a bound control class that hand out controls or layouts as
 * their base class (getParent, getControl, create ...) hand them out as their own kind; call it
 * once the class is bound.
 */
void retypeControlResults(lua_State* L, const char* name);

} // namespace tessera

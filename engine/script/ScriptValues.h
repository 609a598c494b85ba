#pragma once

struct lua_State;

namespace tessera
{
namespace scriptValues
{

/**
 * Objects of the bound class `metatable` (joined name) that the engine owns and may destroy
 * while a script keeps them (a node's collision object, say): every value lent to a script is
 * remembered, so that forget() can empty them. Counted objects (Ref) need no tracking: a value
 * lent of one is remembered under its Ref, whose destructor calls forget.
 */
void track(lua_State* state, const char* metatable);

/**
 * Empties every value a script was lent of the object at `instance` (as it was pushed, or its
 * Ref for a counted object): a later call on one is the script's error, not a use of freed
 * memory. For the object's destructor; a no-op without a running script controller.
 */
void forget(void* instance);

} // namespace scriptValues
} // namespace tessera

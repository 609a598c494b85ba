#pragma once

struct lua_State;

namespace tessera
{
namespace scriptValues
{

/**
 * Objects of the bound class `metatable` (joined name) that their owner may destroy while it
 * lives and a script keeps them (a node's collision object, a namespace that inheritance
 * rebuilds, say): every value lent to a script of one, and of the parts it lends in turn, is
 * remembered, so that forget() can empty them. Such an object calls forget as it goes. Counted
 * objects (Ref) need no tracking: a value lent of one is remembered under its Ref, whose
 * destructor calls forget; parts of a fixed place in their owner need none either, as the
 * value lent of one is remembered under that owner's Ref and empties with it.
 */
void track(lua_State* state, const char* metatable);

/**
 * Empties every value a script was lent of the object at `instance` (as it was pushed, or its
 * Ref for a counted object), and of the parts lent through those: a later call on one is the
 * script's error, not a use of freed memory. For the object's destructor; a no-op without a
 * running script controller.
 */
void forget(void* instance);

/**
 * The values of uncounted objects a script call is lent (its arguments: an event's pair, a
 * message being delivered) live for the call: the controller keeps each in slot `slot` of a
 * registry list while the call runs, and empties slots `from` + 1 .. `to` when it returns.
 */
void keepCallLent(lua_State* state, int index, int slot);
void emptyCallLent(lua_State* state, int from, int to);

} // namespace scriptValues
} // namespace tessera

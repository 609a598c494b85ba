#pragma once

/*
 * The call-signature language: how the variadic arguments of a script call are described and
 * pushed. One letter or bracket group per argument, read from the variadic arguments in order:
 * b bool (as int); c h i l char, short, int, long (all passed as int); d f double, float (as
 * double); p pointer (light userdata); s const char* (nil for null); u and a size letter an unsigned
 * value (passed as unsigned int, the size letter skipped); [Type] an enumeration value (int) passed as its
 * enumerator name; <Class> an object pointer passed borrowed.
 */

#include <lua.hpp>

#include <cstdarg>

namespace tessera
{

class ScriptController;

namespace callSignature
{

/** A fixed log format: the reporter name of every failed script call. */
extern const char* const reporter;

/**
 * Pushes the arguments the signature describes; enumeration names come from the controller's
 * converters. False (with a warning) when the stack cannot grow; an unknown letter or an
 * unclosed bracket is fatal.
 */
bool pushArguments(lua_State* L, const char* signature, va_list* args, const ScriptController& controller);

} // namespace callSignature
} // namespace tessera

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

/** Whether a letter is a plain value (a number, boolean, pointer or text): pushPlain pushes it. */
inline bool isPlainLetter(char letter)
{
    switch (letter)
    {
    case 'b':
    case 'c':
    case 'h':
    case 'i':
    case 'l':
    case 'd':
    case 'f':
    case 'p':
    case 's':
        return true;
    default:
        return false;
    }
}

/**
 * Pushes the next argument for a plain letter (isPlainLetter); inline, as the frame loop's
 * callbacks push every argument through it.
 */
inline void pushPlain(lua_State* L, char letter, va_list* args)
{
    switch (letter)
    {
    case 'b':
        lua_pushboolean(L, va_arg(*args, int));
        break;
    case 'd':
    case 'f':
        lua_pushnumber(L, va_arg(*args, double));
        break;
    case 'p':
        lua_pushlightuserdata(L, va_arg(*args, void*));
        break;
    case 's':
    {
        const char* text = va_arg(*args, const char*);
        text ? (void)lua_pushstring(L, text) : lua_pushnil(L);
        break;
    }
    default:
        // Every integer letter is read as an int: what a caller passes through varargs.
        lua_pushinteger(L, va_arg(*args, int));
        break;
    }
}

/**
 * Pushes the arguments the signature describes; enumeration names come from the controller's
 * converters. False (with a warning) when the stack cannot grow; an unknown letter or an
 * unclosed bracket is fatal.
 */
bool pushArguments(lua_State* L, const char* signature, va_list* args, const ScriptController& controller);

} // namespace callSignature
} // namespace tessera

/*
 * Walks a call-signature string one letter or bracket group at a time and pushes the matching
 * variadic argument onto the Lua stack for a script call. Plain letters go through the header's
 * inline pushPlain. 'u', enumeration groups and object groups are handled here: an enumeration's
 * name comes from the controller, and an object is pushed as lent for the call. The va_list is
 * shared by pointer, so each push consumes one argument from the caller's list.
 */
#include "script/CallSignature.h"

#include "foundation/Logger.h"
#include "script/ScriptController.h"
#include "script/ScriptUtil.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace tessera
{
namespace callSignature
{

const char* const reporter = "tessera::ScriptController::executeFunctionHelper";

bool pushArguments(lua_State* L, const char* signature, va_list* args, const ScriptController& controller)
{
    // A null or empty signature pushes nothing and returns true.
    for (const char* sig = signature; sig && *sig; ++sig)
    {
        // Room for one slot is checked before each push, since every letter or group pushes
        // exactly one value.
        if (!lua_checkstack(L, 1))
        {
            Logger::report(Logger::LEVEL_WARN, reporter, "Too many arguments.");
            return false;
        }
        if (isPlainLetter(*sig))
        {
            pushPlain(L, *sig, args);
            continue;
        }
        switch (*sig)
        {
        case 'u':
            // The size letter after 'u' is skipped: every unsigned form is read as an unsigned int.
            lua_pushunsigned(L, va_arg(*args, unsigned int));
            // A trailing 'u' with no size letter after it does not step past the terminator, so
            // the loop still ends normally.
            if (sig[1])
                ++sig;
            break;
        case '[':
        case '<':
        {
            // The group ends at the first matching close after the opener, so "[Key]" gives the
            // type name "Key".
            const char close = *sig == '[' ? ']' : '>';
            const char* end = std::strchr(sig, close);
            if (!end)
                Logger::fatal(reporter, "Invalid argument type '%d'.", *sig);
            if (close == ']')
            {
                const std::string name = controller.enumToString(std::string(sig + 1, end), va_arg(*args, int));
                lua_pushlstring(L, name.data(), name.size());
            }
            else
            {
                // Script events pass objects on every change: the joined name is built on the
                // stack when it fits (every class name does).
                void* object = va_arg(*args, void*);
                // Holds the class name with every ':' removed, so "<Control::Listener>" becomes
                // "ControlListener"; the length check leaves room for the terminator.
                char joined[128];
                if (static_cast<size_t>(end - sig - 1) < sizeof(joined))
                {
                    *std::remove_copy(sig + 1, end, joined, ':') = '\0';
                    // The class tag is looked up only for a non-null object; a null object or an
                    // unknown class is pushed by its joined name instead.
                    if (const void* tag = object ? controller.classTag(joined) : nullptr)
                        ScriptUtil::pushObject(L, object, static_cast<const ScriptUtil::ClassTag*>(tag), false,
                                               ScriptUtil::LENT_FOR_CALL);
                    else
                        ScriptUtil::pushObject(L, object, joined, false, ScriptUtil::LENT_FOR_CALL);
                }
                else
                    ScriptUtil::pushObject(L, object, ScriptUtil::joinedName(std::string(sig + 1, end).c_str()).c_str(),
                                           false, ScriptUtil::LENT_FOR_CALL);
            }
            // Leaves sig on the close bracket; the loop's increment then moves past it.
            sig = end;
            break;
        }
        default:
            Logger::fatal(reporter, "Invalid argument type '%d'.", *sig);
        }
    }
    return true;
}

} // namespace callSignature
} // namespace tessera

#pragma once

#include "foundation/EnumTable.h"

#include <cstdarg>
#include <string>

namespace tessera
{

/**
 * The engine's logging facade. Every engine report is three log calls at one level:
 * "<qualified function> -- ", the message, "\n". LEVEL_ERROR reports are fatal: after logging
 * they break into an attached debugger and end the process with status -1, even when the
 * level is disabled.
 */
class Logger
{
public:
    enum Level
    {
        LEVEL_INFO = 0,
        LEVEL_WARN = 1,
        LEVEL_ERROR = 2
    };

    /** A plain log sink; takes precedence over a script function and the default sink. */
    using LogFunction = void (*)(Level level, const char* message);

    /**
     * How messages reach a script function: installed by the script host. Returns false when
     * the script could not take the message (it is then printed by the default sink).
     */
    using ScriptSink = bool (*)(Level level, const char* function, const char* message);

    Logger() = delete;

    static void log(Level level, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void logv(Level level, const char* format, va_list args);

    static bool isEnabled(Level level);
    static void setEnabled(Level level, bool enabled);

    /** Routes a level to the named global script function (and drops its log function). */
    static void set(Level level, const char* scriptFunction);

    /** Routes a level to a plain function (and drops its script function); null restores the default. */
    static void set(Level level, LogFunction function);

    static void setScriptSink(ScriptSink sink);

    /** The name of a level's script function, empty when there is none. */
    static const std::string& getScriptFunction(Level level);

    /**
     * Logs a report under a function's qualified name. `function` may be a plain qualified
     * name or a compiler's pretty function signature, from which the name is taken.
     * A LEVEL_ERROR report does not return.
     */
    static void report(Level level, const char* function, const char* format, ...)
        __attribute__((format(printf, 3, 4)));

    static void reportv(Level level, const char* function, const char* format, va_list args);

    [[noreturn]] static void fatal(const char* function, const char* format, ...) __attribute__((format(printf, 2, 3)));

    /** "int tessera::Game::run(int)" -> "tessera::Game::run". */
    static std::string qualifiedName(const char* prettyFunction);
};

/** Script names of the enumerators; the script binding of Logger registers them. */
template <>
const EnumTable& enumTable<Logger::Level>();

} // namespace tessera

/** A warning under the enclosing function's qualified name; the caller carries on. */
#define TESSERA_WARN(...) ::tessera::Logger::report(::tessera::Logger::LEVEL_WARN, __PRETTY_FUNCTION__, __VA_ARGS__)

/** A fatal report under the enclosing function's qualified name; never returns. */
#define TESSERA_ERROR(...) ::tessera::Logger::fatal(__PRETTY_FUNCTION__, __VA_ARGS__)

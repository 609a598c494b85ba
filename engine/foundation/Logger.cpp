#include "foundation/Logger.h"

#include "foundation/Debugger.h"
#include "foundation/Print.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tessera
{
namespace
{

struct LevelRecord
{
    Logger::LogFunction function = nullptr;
    std::string scriptFunction;
    bool enabled = true;
};

LevelRecord records[3];
Logger::ScriptSink scriptSink = nullptr;

// Set while a message is on its way into a script; a report raised by that script's own
// failure then goes to the default sink instead of looping back into the script.
bool deliveringToScript = false;

// A formatter that keeps failing (an unconvertible wide string, say) must not make the
// buffer grow for ever: past this size the message is given up.
constexpr size_t MAX_MESSAGE_SIZE = 16u << 20;

LevelRecord& record(Logger::Level level)
{
    int index = static_cast<int>(level);
    if (index < 0 || index > 2)
        index = 2;
    return records[index];
}

void deliver(Logger::Level level, const char* text)
{
    LevelRecord& r = record(level);
    if (r.function)
    {
        r.function(level, text);
        return;
    }
    if (!r.scriptFunction.empty() && scriptSink && !deliveringToScript)
    {
        deliveringToScript = true;
        const bool delivered = scriptSink(level, r.scriptFunction.c_str(), text);
        deliveringToScript = false;
        if (delivered)
            return;
    }
    print("%s", text);
}

} // namespace

void Logger::logv(Level level, const char* format, va_list args)
{
    if (!isEnabled(level))
        return;

    char stackBuffer[1024];
    va_list attempt;
    va_copy(attempt, args);
    int length = std::vsnprintf(stackBuffer, sizeof(stackBuffer), format, attempt);
    va_end(attempt);
    if (length >= 0 && static_cast<size_t>(length) < sizeof(stackBuffer))
    {
        deliver(level, stackBuffer);
        return;
    }

    std::vector<char> heap;
    size_t size = sizeof(stackBuffer);
    for (;;)
    {
        size = length > 0 ? static_cast<size_t>(length) + 1 : size * 2;
        if (size > MAX_MESSAGE_SIZE)
        {
            print("%s", "tessera::Logger::log -- a message could not be formatted.\n");
            return;
        }
        if (heap.size() < size)
            heap.resize(size);
        va_copy(attempt, args);
        length = std::vsnprintf(heap.data(), heap.size(), format, attempt);
        va_end(attempt);
        if (length >= 0 && static_cast<size_t>(length) < heap.size())
            break;
    }
    heap[static_cast<size_t>(length)] = '\0';
    deliver(level, heap.data());
}

void Logger::log(Level level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    logv(level, format, args);
    va_end(args);
}

bool Logger::isEnabled(Level level)
{
    return record(level).enabled;
}

void Logger::setEnabled(Level level, bool enabled)
{
    record(level).enabled = enabled;
}

void Logger::set(Level level, const char* scriptFunction)
{
    LevelRecord& r = record(level);
    r.function = nullptr;
    r.scriptFunction = scriptFunction ? scriptFunction : "";
}

void Logger::set(Level level, LogFunction function)
{
    LevelRecord& r = record(level);
    r.function = function;
    r.scriptFunction.clear();
}

void Logger::setScriptSink(ScriptSink sink)
{
    scriptSink = sink;
}

const std::string& Logger::getScriptFunction(Level level)
{
    return record(level).scriptFunction;
}

std::string Logger::qualifiedName(const char* prettyFunction)
{
    std::string text = prettyFunction ? prettyFunction : "";
    // Drop the parameter list: the last top-level '(' ... ')' group.
    size_t end = text.size();
    size_t paren = std::string::npos;
    int depth = 0;
    for (size_t i = text.size(); i-- > 0;)
    {
        char c = text[i];
        if (c == ')')
            ++depth;
        else if (c == '(' && --depth == 0)
        {
            paren = i;
            break;
        }
    }
    if (paren != std::string::npos)
        end = paren;
    // Drop the return type and qualifiers: everything up to the last space outside <> and ()
    // (clang names an anonymous namespace "(anonymous namespace)"), and the '*' or '&' that
    // clang writes against the name ("const char *tessera::Foo::name").
    size_t begin = 0;
    depth = 0;
    for (size_t i = 0; i < end; ++i)
    {
        char c = text[i];
        if (c == '<' || c == '(')
            ++depth;
        else if (c == '>' || c == ')')
            --depth;
        else if (c == ' ' && depth == 0)
            begin = i + 1;
    }
    while (begin < end && (text[begin] == '*' || text[begin] == '&'))
        ++begin;
    std::string name = text.substr(begin, end - begin);
    for (const std::string anonymous : {"{anonymous}::", "(anonymous namespace)::"})
        for (size_t at; (at = name.find(anonymous)) != std::string::npos;)
            name.erase(at, anonymous.size());
    return name;
}

void Logger::reportv(Level level, const char* function, const char* format, va_list args)
{
    // Getters warn for every value they cannot read; with warnings off that must cost nothing.
    if (level != LEVEL_ERROR && !isEnabled(level))
        return;
    const std::string name = qualifiedName(function);
    log(level, "%s -- ", name.c_str());
    logv(level, format, args);
    log(level, "\n");
    if (level == LEVEL_ERROR)
    {
        debugger::breakIfAttached();
        std::exit(-1);
    }
}

void Logger::report(Level level, const char* function, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    reportv(level, function, format, args);
    va_end(args);
}

void Logger::fatal(const char* function, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    reportv(LEVEL_ERROR, function, format, args);
    va_end(args);
    std::exit(-1); // not reached: reportv ends the process for LEVEL_ERROR
}

namespace
{

const EnumName levelNames[] = {
    {"LEVEL_INFO", Logger::LEVEL_INFO},
    {"LEVEL_WARN", Logger::LEVEL_WARN},
    {"LEVEL_ERROR", Logger::LEVEL_ERROR},
};

} // namespace

template <>
const EnumTable& enumTable<Logger::Level>()
{
    static const EnumTable table = makeEnumTable("Logger::Level", levelNames);
    return table;
}

} // namespace tessera

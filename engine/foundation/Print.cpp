/*
 * Writes formatted text to standard error and mirrors the same text to the debugger output.
 */
#include "foundation/Print.h"

#include "foundation/Debugger.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace tessera
{

int print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // The list is copied before vfprintf consumes it, so the text can be formatted again into a
    // buffer of exactly written + 1 bytes.
    va_copy(again, args);
    const int written = std::vfprintf(stderr, format, args);
    va_end(args);
    if (written > 0)
    {
        std::vector<char> text(static_cast<size_t>(written) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        debugger::output(text.data());
    }
    va_end(again);
    return written;
}

} // namespace tessera

#pragma once

/*
 * Checks a binding makes before handing a script's counts, ranges and indices to the engine,
 * which trusts its callers with them. A refusal is the script's error, raised by the binding layer.
 */

#include "script/ScriptBinding.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace tessera
{
namespace binding
{

/** Refuses the call with a formatted message; the script sees it as its error. */
[[noreturn]] inline void refuse(const char* format, ...)
{
    char message[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    throw ArgumentError{message};
}

/** A text the engine cannot do without (a file's path, say): nil is refused, naming the parameter. */
inline const char* checkedText(const char* text, int parameter)
{
    if (!text)
        refuse("Parameter %d is nil where a text is needed.", parameter);
    return text;
}

/**
 * The number of elements a buffer fill with (start, count) replaces in a buffer of `total`:
 * start and count both 0 mean the whole buffer, a count of 0 runs to the end. A range that
 * does not lie inside the buffer is refused.
 */
inline size_t checkedRange(unsigned int start, unsigned int count, unsigned int total, const char* what)
{
    if (start == 0 && count == 0)
        return total;
    if (start > total || static_cast<uint64_t>(start) + count > total)
        refuse("The range of %u %s from %u does not lie inside the %u there are.", count, what, start, total);
    return count == 0 ? total - start : count;
}

/**
 * An index a script hands over, checked against the real count before the engine sees it:
 * anything from `size` on (negative numbers arrive as large unsigned ones) is the script's error
 * naming the parameter and what the count counts. Every binding that takes an index checks it
 * here, so that scripts meet one message whatever they index.
 */
inline unsigned int checkedIndex(unsigned int index, size_t size, int parameter, const char* counted)
{
    if (index < size)
        return index;
    refuse("Parameter %d: index %u is out of range (%zu %s).", parameter, index, size, counted);
}

/** A count a script asks the engine to allocate, refused above `limit`. */
inline unsigned int checkedCount(unsigned int count, unsigned int limit, int parameter, const char* counted)
{
    if (count <= limit)
        return count;
    char message[160];
    std::snprintf(message, sizeof(message), "Parameter %d: %u %s is too many (at most %u).", parameter, count, counted,
                  limit);
    throw ArgumentError{message};
}

} // namespace binding
} // namespace tessera

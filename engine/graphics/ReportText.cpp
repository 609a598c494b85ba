/*
 * Formats printf arguments in two passes: vsnprintf on a va_copy measures the text, since a
 * va_list is used up once read, then writes with room for the terminator.
 */
#include "graphics/ReportText.h"

#include <cstdarg>
#include <cstdio>

namespace tessera
{

std::string reportText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    // An empty result or a formatting error gives an empty string.
    if (length > 0)
    {
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(&text[0], text.size(), format, args);
        text.resize(static_cast<size_t>(length));
    }
    va_end(args);
    return text;
}

} // namespace tessera

/*
 * Keeps only the first error of a read: fail records an error only when none is held and always
 * returns a Refusal, and take moves the held error out and clears it.
 */
#include "assets/FirstRefusal.h"

#include <cstdarg>

namespace tessera
{

Refusal FirstRefusal::fail(const char* reporter, const char* format, ...)
{
    if (!_error)
    {
        va_list args;
        va_start(args, format);
        _error = LoadError::make(reporter, format, args);
        va_end(args);
    }
    return Refusal();
}

Refusal FirstRefusal::fail(LoadError&& error)
{
    if (!_error)
        _error = std::move(error);
    return Refusal();
}

bool FirstRefusal::take(LoadError* error)
{
    if (!_error)
        return true;
    if (error)
        *error = std::move(*_error);
    _error.reset();
    return false;
}

} // namespace tessera

/*
 * Builds load errors from printf-style formats and keeps a stack of refusal scopes in a file-level
 * pointer. Each LoadRefusals pushes itself when constructed and pops itself when destroyed. refuse
 * records the first refusal in the innermost scope, and settle turns it into that load's result.
 */
#include "foundation/LoadError.h"

#include "foundation/Logger.h"

#include <cstdio>
#include <utility>

namespace tessera
{

LoadError LoadError::make(const char* reporter, const char* format, va_list args)
{
    va_list again;
    // Measuring the length consumes the list, so a copy formats the text: a 12-character message
    // gives a 12-character string, and the copy writes it with its terminator into the string's
    // storage.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    // A negative length from a formatting failure gives an empty message.
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(&text[0], text.size() + 1, format, again);
    va_end(again);
    return LoadError{Logger::qualifiedName(reporter), std::move(text)};
}

LoadError LoadError::of(const char* reporter, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LoadError error = make(reporter, format, args);
    va_end(args);
    return error;
}

bool LoadError::fail(LoadError* error, const char* reporter, const char* format, ...)
{
    if (error)
    {
        va_list args;
        va_start(args, format);
        *error = make(reporter, format, args);
        va_end(args);
    }
    // Returns false even with no error to fill, so a reader can return the call's result directly.
    return false;
}

namespace
{
/** The innermost scope of the load under way; null when none is. */
LoadRefusals* innermostRefusals = nullptr;
} // namespace

LoadRefusals::LoadRefusals() : _outer(innermostRefusals)
{
    // Nested scopes chain through _outer, and the destructor restores the enclosing one, so scopes
    // must end in reverse order of creation.
    innermostRefusals = this;
}

LoadRefusals::~LoadRefusals()
{
    innermostRefusals = _outer;
}

bool LoadRefusals::settle(bool ok, LoadError* error)
{
    if (!_refused)
        return ok;
    if (error)
        *error = _first;
    return false;
}

void LoadRefusals::refuse(const char* reporter, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LoadError error = LoadError::make(reporter, format, args);
    va_end(args);
    refuse(std::move(error));
}

void LoadRefusals::refuse(LoadError error)
{
    LoadRefusals* scope = innermostRefusals;
    // Outside any load the refusal is reported, which ends the process, so the scope below is
    // never null.
    if (!scope)
        error.report();
    // Only the first refusal is kept; later ones in the same scope are dropped.
    if (!scope->_refused)
    {
        scope->_refused = true;
        scope->_first = std::move(error);
    }
}

void LoadError::report() const
{
    Logger::fatal(reporter.c_str(), "%s", message.c_str());
}

} // namespace tessera

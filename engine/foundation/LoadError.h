#pragma once

#include <cstdarg>
#include <string>

namespace tessera
{

/**
 * Why a file or a definition read from one was refused: the function that reports it and the
 * message of the engine's fatal report. Readers return it; the loads the engine calls make the
 * report, so that a reader under another (a scene file naming a camera) hands it up instead.
 */
struct LoadError
{
    std::string reporter;
    std::string message;

    /** The report `format` makes; `reporter` may be a qualified name or a pretty signature. */
    static LoadError make(const char* reporter, const char* format, va_list args);
    static LoadError of(const char* reporter, const char* format, ...) __attribute__((format(printf, 2, 3)));

    /** A reader's refusal: sets `*error` (when there is one) to the report `format` makes; false. */
    static bool fail(LoadError* error, const char* reporter, const char* format, ...)
        __attribute__((format(printf, 3, 4)));

    /** Ends the process with the engine's fatal report of this error (status -1). */
    [[noreturn]] void report() const;
};

/**
 * The load the engine calls over a parser `parse(T** result, LoadError* error)`: the result, or
 * the fatal report of the parser's error, made here and nowhere else.
 */
template <class T, class Parse>
T* loadOrReport(Parse parse)
{
    T* result = nullptr;
    LoadError error;
    if (!parse(&result, &error))
        error.report();
    return result;
}

} // namespace tessera

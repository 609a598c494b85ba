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
 * The refusals of what a load reads far below its parser, through functions whose results
 * cannot carry one (a Properties value that is not a number, an alignment no control knows).
 * While a scope lives, the first such refusal is kept for it instead of ending the process,
 * and the reading goes on with the function's default result; the load then hands the refusal
 * up as its own. Scopes nest, and a refusal goes to the innermost. Loads run on the main
 * thread only.
 */
class LoadRefusals
{
public:
    LoadRefusals();
    ~LoadRefusals();
    LoadRefusals(const LoadRefusals&) = delete;
    LoadRefusals& operator=(const LoadRefusals&) = delete;

    bool refused() const { return _refused; }

    /**
     * What the load under this scope answers: `ok` when nothing below it was refused, else
     * false with the first refusal in `*error` (it came first, so it is the cause).
     */
    bool settle(bool ok, LoadError* error);

    /**
     * A refusal made below a load: kept by the innermost scope, or, when no load is under way,
     * the engine's fatal report, as any other caller of the function gets it.
     */
    static void refuse(const char* reporter, const char* format, ...) __attribute__((format(printf, 2, 3)));
    /** The same for the refusal of a reader called below a load through a function that cannot return it. */
    static void refuse(LoadError error);

private:
    LoadRefusals* _outer;
    bool _refused = false;
    LoadError _first;
};

/** `parse(error)` under a scope of its own: false, with the first refusal below it, when any. */
template <class Parse>
bool parseRefusing(LoadError* error, Parse parse)
{
    LoadRefusals refusals;
    const bool ok = parse(error);
    return refusals.settle(ok, error);
}

/**
 * parseRefusing for a parser into a counted result, `parse(result, error)`: what it built before
 * a refusal below it turned the parse into a refusal is released, and the result is null.
 */
template <class T, class Parse>
bool parseRefusingInto(T** result, LoadError* error, Parse parse)
{
    *result = nullptr;
    if (parseRefusing(error, [&](LoadError* e) { return parse(result, e); }))
        return true;
    if (*result)
        (*result)->release();
    *result = nullptr;
    return false;
}

/**
 * The load the engine calls over a parser `parse(T** result, LoadError* error)`: the result, or
 * the fatal report of the parser's error (or of a refusal below it), made here for every load.
 */
template <class T, class Parse>
T* loadOrReport(Parse parse)
{
    T* result = nullptr;
    LoadError error;
    if (!parseRefusing(&error, [&](LoadError* e) { return parse(&result, e); }))
        error.report();
    return result;
}

} // namespace tessera

#pragma once

#include <cstdarg>
#include <optional>
#include <string>

namespace tessera
{

/**
 * Why a bundle or a scene file was refused: the function that reports it and the message of the
 * engine's fatal report. The readers return it; the loads the engine calls make the report.
 */
struct LoadError
{
    std::string reporter;
    std::string message;

    /** The report `format` makes; `reporter` may be a qualified name or a pretty signature. */
    static LoadError make(const char* reporter, const char* format, va_list args);

    /** Ends the process with the engine's fatal report of this error (status -1). */
    [[noreturn]] void report() const;
};

/**
 * What a reader returns once it has refused the file: false from one that says whether it read,
 * null from one that builds. The error itself is kept by the reader's owner.
 */
struct Refusal
{
    operator bool() const { return false; }

    template <class T>
    operator T*() const
    {
        return nullptr;
    }
};

/**
 * The first refusal of a read under way, kept until the read's parser hands it back. A reader
 * that refuses returns at once, and so does every reader above it, so the first is the only one.
 */
class FirstRefusal
{
public:
    Refusal fail(const char* reporter, const char* format, ...) __attribute__((format(printf, 3, 4)));
    Refusal fail(LoadError&& error);
    bool refused() const { return _error.has_value(); }

    /** True when nothing was refused; otherwise false with the refusal moved to `error`. */
    bool take(LoadError* error);

private:
    std::optional<LoadError> _error;
};

} // namespace tessera

#pragma once

#include "foundation/LoadError.h"

#include <optional>

namespace tessera
{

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

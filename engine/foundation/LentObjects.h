#pragma once

namespace tessera
{

/**
 * How an object of a layer below the scripts, which a script may have been lent (a Properties
 * namespace), tells the script layer that it goes: the script layer installs the hook, and the
 * object calls `forget` from its destructor. Counted objects have their own way (Ref).
 */
namespace lentObjects
{

using Hook = void (*)(void* object);

inline Hook& installedHook()
{
    // One for the program, constant-initialised: statics must stay trivially destructible.
    static Hook hook = nullptr;
    return hook;
}

inline void setHook(Hook hook)
{
    installedHook() = hook;
}

/** The object at `object` goes: values a script was lent of it empty. */
inline void forget(void* object)
{
    if (Hook hook = installedHook())
        hook(object);
}

} // namespace lentObjects
} // namespace tessera

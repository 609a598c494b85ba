#pragma once

#include <cstddef>
#include <utility>

namespace tessera
{

/**
 * Holds one reference on a counted object and gives it up when it goes, on whichever return its
 * scope ends: a reader that refuses part way returns at once and leaves nothing it half built
 * behind. Whether the holder takes over a reference the caller already owns or adds one of its
 * own is said where it is made: adoptRef for what a create or read just returned, retainRef for
 * an object someone else owns.
 */
template <class T>
class RefPtr
{
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    ~RefPtr() { drop(); }

    RefPtr(const RefPtr& other) : _object(other._object)
    {
        if (_object)
            _object->addRef();
    }
    RefPtr(RefPtr&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
    /** A holder of a derived class passes its reference on. */
    template <class U>
    RefPtr(RefPtr<U>&& other) noexcept : _object(other.take())
    {
    }
    RefPtr& operator=(RefPtr other) noexcept
    {
        std::swap(_object, other._object);
        return *this;
    }

    /** Takes over the reference the caller owns on `object` (null holds nothing). */
    static RefPtr adopt(T* object)
    {
        RefPtr held;
        held._object = object;
        return held;
    }
    /** Adds a reference of its own on `object` (null holds nothing). */
    static RefPtr retain(T* object)
    {
        if (object)
            object->addRef();
        return adopt(object);
    }

    T* get() const { return _object; }
    T* operator->() const { return _object; }
    T& operator*() const { return *_object; }
    // The engine's calls take plain pointers; the holder passes for one.
    operator T*() const { return _object; }

    /** Hands the reference to the caller, who now owns it; the holder is left empty. */
    T* take() { return std::exchange(_object, nullptr); }
    /** Gives up the reference now. */
    void reset() { drop(); }

private:
    void drop()
    {
        if (T* object = std::exchange(_object, nullptr))
            object->release();
    }

    T* _object = nullptr;
};

template <class T>
RefPtr<T> adoptRef(T* object)
{
    return RefPtr<T>::adopt(object);
}

template <class T>
RefPtr<T> retainRef(T* object)
{
    return RefPtr<T>::retain(object);
}

} // namespace tessera

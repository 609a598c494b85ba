#pragma once

namespace tessera
{

/**
 * Base of the engine's shared objects. The count starts at 1, owned by whoever created the
 * object; the release that brings it to 0 deletes the object through the virtual destructor.
 */
class Ref
{
public:
    void addRef() { ++_refCount; }
    void release();
    unsigned int getRefCount() const { return _refCount; }

    /**
     * Marks the object as lent to a layer above (a script's value that holds no reference of its
     * own): its destructor then calls the hook installed by setLentHook, so that such values can
     * be emptied. Objects never marked pay nothing.
     */
    void markLent() { _lent = true; }
    static void setLentHook(void (*hook)(Ref* object));

protected:
    Ref() = default;
    // A copy is a new object with a single owner, lent to nobody.
    Ref(const Ref&) : _refCount(1) {}
    Ref& operator=(const Ref&) { return *this; }
    virtual ~Ref();

private:
    unsigned int _refCount = 1;
    bool _lent = false;
};

/** Releases a Ref held in a pointer and clears the pointer. */
template <class T>
inline void safeRelease(T*& object)
{
    if (object)
    {
        object->release();
        object = nullptr;
    }
}

} // namespace tessera

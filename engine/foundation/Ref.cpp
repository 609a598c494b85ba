/*
 * Implements release, which deletes the object when its count drops to 0, and the lent hook that
 * the destructor calls for objects marked lent.
 */
#include "foundation/Ref.h"

namespace tessera
{

namespace
{
void (*lentHook)(Ref*) = nullptr;
}

void Ref::release()
{
    if (--_refCount == 0)
        delete this;
}

void Ref::setLentHook(void (*hook)(Ref* object))
{
    lentHook = hook;
}

Ref::~Ref()
{
    if (_lent && lentHook)
        lentHook(this);
}

} // namespace tessera

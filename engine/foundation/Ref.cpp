#include "foundation/Ref.h"

namespace tessera
{

void Ref::release()
{
    if (--_refCount == 0)
        delete this;
}

} // namespace tessera

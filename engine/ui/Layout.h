#pragma once

// Stand-in until the containers land: only what controls ask of their parent's layout.

#include "foundation/Ref.h"

namespace tessera
{

class Container;

/** How a container places its children. */
class Layout : public Ref
{
public:
    enum Type
    {
        LAYOUT_FLOW = 0,
        LAYOUT_VERTICAL = 1,
        LAYOUT_ABSOLUTE = 2
    };

    virtual Type getType() const = 0;
    virtual void update(Container* container) = 0;
};

} // namespace tessera

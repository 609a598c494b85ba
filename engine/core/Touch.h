#pragma once

#include "foundation/EnumTable.h"

namespace tessera
{

/** The touch vocabulary; on the desktop, touches are made from the left mouse button. */
class Touch
{
public:
    Touch() = delete;

    enum TouchEvent
    {
        TOUCH_PRESS = 0,
        TOUCH_RELEASE = 1,
        TOUCH_MOVE = 2
    };
};

/** Script names of the enumerators; the script binding of Touch registers them. */
template <>
const EnumTable& enumTable<Touch::TouchEvent>();

} // namespace tessera

#pragma once

#include "foundation/EnumTable.h"

namespace tessera
{

/** The mouse vocabulary. */
class Mouse
{
public:
    Mouse() = delete;

    // 2 is not used.
    enum MouseEvent
    {
        MOUSE_PRESS_LEFT_BUTTON = 0,
        MOUSE_RELEASE_LEFT_BUTTON = 1,
        MOUSE_PRESS_MIDDLE_BUTTON = 3,
        MOUSE_RELEASE_MIDDLE_BUTTON = 4,
        MOUSE_PRESS_RIGHT_BUTTON = 5,
        MOUSE_RELEASE_RIGHT_BUTTON = 6,
        MOUSE_MOVE = 7,
        MOUSE_WHEEL = 8
    };
};

/** Script names of the enumerators; the script binding of Mouse registers them. */
template <>
const EnumTable& enumTable<Mouse::MouseEvent>();

} // namespace tessera

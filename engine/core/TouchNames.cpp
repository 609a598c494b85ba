/*
 * Gives each Touch::TouchEvent its script name, in a table built once, on the first request, from
 * touchEventNames.
 */
#include "core/Touch.h"

namespace tessera
{

namespace
{

const EnumName touchEventNames[] = {
    {"TOUCH_PRESS", Touch::TOUCH_PRESS},
    {"TOUCH_RELEASE", Touch::TOUCH_RELEASE},
    {"TOUCH_MOVE", Touch::TOUCH_MOVE},
};

} // namespace

template <>
const EnumTable& enumTable<Touch::TouchEvent>()
{
    static const EnumTable table = makeEnumTable("Touch::TouchEvent", touchEventNames);
    return table;
}

} // namespace tessera

/*
 * Gives each Mouse::MouseEvent enumerator its script name, in a table that enumTable builds on its
 * first call and returns by reference after that.
 */
#include "core/Mouse.h"

namespace tessera
{

namespace
{

// There is one entry per enumerator, eight in all, and no entry has the value 2, since MouseEvent
// defines no enumerator with that value.
const EnumName mouseEventNames[] = {
    {"MOUSE_PRESS_LEFT_BUTTON", Mouse::MOUSE_PRESS_LEFT_BUTTON},
    {"MOUSE_RELEASE_LEFT_BUTTON", Mouse::MOUSE_RELEASE_LEFT_BUTTON},
    {"MOUSE_PRESS_MIDDLE_BUTTON", Mouse::MOUSE_PRESS_MIDDLE_BUTTON},
    {"MOUSE_RELEASE_MIDDLE_BUTTON", Mouse::MOUSE_RELEASE_MIDDLE_BUTTON},
    {"MOUSE_PRESS_RIGHT_BUTTON", Mouse::MOUSE_PRESS_RIGHT_BUTTON},
    {"MOUSE_RELEASE_RIGHT_BUTTON", Mouse::MOUSE_RELEASE_RIGHT_BUTTON},
    {"MOUSE_MOVE", Mouse::MOUSE_MOVE},
    {"MOUSE_WHEEL", Mouse::MOUSE_WHEEL},
};

} // namespace

template <>
const EnumTable& enumTable<Mouse::MouseEvent>()
{
    static const EnumTable table = makeEnumTable("Mouse::MouseEvent", mouseEventNames);
    return table;
}

} // namespace tessera

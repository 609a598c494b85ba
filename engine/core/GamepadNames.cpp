/*
 * Gives each Gamepad::GamepadEvent enumerator its script name. enumTable builds the table from
 * these pairs on its first call and returns the same object after that.
 */
#include "core/Gamepad.h"

namespace tessera
{

namespace
{

const EnumName gamepadEventNames[] = {
    {"CONNECTED_EVENT", Gamepad::CONNECTED_EVENT}, {"DISCONNECTED_EVENT", Gamepad::DISCONNECTED_EVENT},
    {"BUTTON_EVENT", Gamepad::BUTTON_EVENT},       {"JOYSTICK_EVENT", Gamepad::JOYSTICK_EVENT},
    {"TRIGGER_EVENT", Gamepad::TRIGGER_EVENT},
};

} // namespace

template <>
const EnumTable& enumTable<Gamepad::GamepadEvent>()
{
    static const EnumTable table = makeEnumTable("Gamepad::GamepadEvent", gamepadEventNames);
    return table;
}

} // namespace tessera

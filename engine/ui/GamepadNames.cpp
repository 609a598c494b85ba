/*
 * Gives the script binding the names of the gamepad event and button enumerators, and turns a
 * button name into its ButtonMapping. Both lookups read the same name tables, so a button missing
 * from buttonMappingNames cannot be reached by name.
 */
#include "ui/Gamepad.h"

#include "foundation/Logger.h"

#include <cstring>

namespace tessera
{

namespace
{

const EnumName gamepadEventNames[] = {
    {"CONNECTED_EVENT", Gamepad::CONNECTED_EVENT}, {"DISCONNECTED_EVENT", Gamepad::DISCONNECTED_EVENT},
    {"BUTTON_EVENT", Gamepad::BUTTON_EVENT},       {"JOYSTICK_EVENT", Gamepad::JOYSTICK_EVENT},
    {"TRIGGER_EVENT", Gamepad::TRIGGER_EVENT},
};

// Every entry's name starts with the 7-character "BUTTON_" prefix, which
// getButtonMappingFromString relies on when it skips to name + 7.
const EnumName buttonMappingNames[] = {
    {"BUTTON_A", Gamepad::BUTTON_A},         {"BUTTON_B", Gamepad::BUTTON_B},
    {"BUTTON_C", Gamepad::BUTTON_C},         {"BUTTON_X", Gamepad::BUTTON_X},
    {"BUTTON_Y", Gamepad::BUTTON_Y},         {"BUTTON_Z", Gamepad::BUTTON_Z},
    {"BUTTON_MENU1", Gamepad::BUTTON_MENU1}, {"BUTTON_MENU2", Gamepad::BUTTON_MENU2},
    {"BUTTON_MENU3", Gamepad::BUTTON_MENU3}, {"BUTTON_MENU4", Gamepad::BUTTON_MENU4},
    {"BUTTON_L1", Gamepad::BUTTON_L1},       {"BUTTON_L2", Gamepad::BUTTON_L2},
    {"BUTTON_L3", Gamepad::BUTTON_L3},       {"BUTTON_R1", Gamepad::BUTTON_R1},
    {"BUTTON_R2", Gamepad::BUTTON_R2},       {"BUTTON_R3", Gamepad::BUTTON_R3},
    {"BUTTON_UP", Gamepad::BUTTON_UP},       {"BUTTON_DOWN", Gamepad::BUTTON_DOWN},
    {"BUTTON_LEFT", Gamepad::BUTTON_LEFT},   {"BUTTON_RIGHT", Gamepad::BUTTON_RIGHT},
};

} // namespace

template <>
const EnumTable& enumTable<Gamepad::GamepadEvent>()
{
    // A function-local static, built on the first call and shared after that.
    static const EnumTable table = makeEnumTable("Gamepad::GamepadEvent", gamepadEventNames);
    return table;
}

template <>
const EnumTable& enumTable<Gamepad::ButtonMapping>()
{
    static const EnumTable table = makeEnumTable("Gamepad::ButtonMapping", buttonMappingNames);
    return table;
}

Gamepad::ButtonMapping Gamepad::getButtonMappingFromString(const char* string)
{
    if (string)
    {
        // The short form is the name without its "BUTTON_" prefix; both match exactly.
        const char* shortName = std::strncmp(string, "BUTTON_", 7) == 0 ? string + 7 : string;
        // For example, "UP" and "BUTTON_UP" both reduce to "UP" and match the entry for BUTTON_UP.
        for (const EnumName& name : buttonMappingNames)
            if (std::strcmp(shortName, name.name + 7) == 0)
                return static_cast<ButtonMapping>(name.value);
    }
    // Reached for null and for any name no entry matches; the caller cannot tell this BUTTON_A
    // from a real one.
    Logger::report(Logger::LEVEL_WARN, "tessera::Gamepad::getButtonMappingFromString", "Unknown GamepadButton string.");
    return BUTTON_A;
}

} // namespace tessera

#pragma once

#include "foundation/EnumTable.h"

namespace tessera
{

/**
 * A game controller. On the desktop every gamepad is virtual, made from a form named in the
 * configuration. Only the event vocabulary and the owning list's needs are here so far; the
 * buttons, joysticks and the form join with the gamepad support.
 */
class Gamepad
{
public:
    enum GamepadEvent
    {
        CONNECTED_EVENT = 0,
        DISCONNECTED_EVENT = 1,
        BUTTON_EVENT = 2,
        JOYSTICK_EVENT = 3,
        TRIGGER_EVENT = 4
    };

    // The game's gamepad list owns its gamepads and deletes them through this.
    virtual ~Gamepad() = default;
};

/** Script names of the enumerators; the script binding of Gamepad registers them. */
template <>
const EnumTable& enumTable<Gamepad::GamepadEvent>();

} // namespace tessera

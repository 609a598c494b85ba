#include "bindings/Bindings.h"
#include "bindings/CoreResults.h"

#include "core/Gesture.h"
#include "core/Keyboard.h"
#include "core/Mouse.h"
#include "core/Touch.h"
#include "math/Vector2.h"
#include "script/ScriptBinding.h"
#include "ui/Gamepad.h"

#include <climits>
#include <cstdio>

namespace tessera
{
namespace
{

struct Constant
{
    const char* name;
    lua_Integer value;
};

// Plain numeric constants of a class (flags and limits, not enumerations) in its table.
template <size_t N>
void addConstants(lua_State* L, const char* qualifiedName, const Constant (&constants)[N])
{
    ScriptUtil::pushClassTable(L, qualifiedName);
    for (const Constant& constant : constants)
    {
        lua_pushinteger(L, constant.value);
        lua_setfield(L, -2, constant.name);
    }
    lua_pop(L, 1);
}

/**
 * A stick or trigger index as the engine takes it: past the gamepad's counts the engine answers
 * as it does in C++ (0, or nothing written); what is no index at all is the script's error.
 */
unsigned int gamepadIndex(lua_Number index)
{
    if (!(index >= 0) || index > static_cast<lua_Number>(UINT_MAX) ||
        index != static_cast<lua_Number>(static_cast<long long>(index)))
    {
        char message[160];
        std::snprintf(message, sizeof(message), "Index %.17g is no index of a gamepad's sticks or triggers.", index);
        throw binding::ArgumentError{message};
    }
    return static_cast<unsigned int>(index);
}

// The stick's x and y as results; (0, 0) past the joystick count, where nothing is written.
int joystickValues(lua_State* L, Gamepad* gamepad)
{
    Vector2 values;
    gamepad->getJoystickValues(gamepadIndex(lua_tonumber(L, 2)), &values);
    return binding::pushResults(L, values.x, values.y);
}

} // namespace

void bindInputClasses(lua_State* L)
{
    ClassBinding<Keyboard>(L, "Keyboard").enumeration<Keyboard::KeyEvent>().enumeration<Keyboard::Key>();
    ClassBinding<Mouse>(L, "Mouse").enumeration<Mouse::MouseEvent>();
    ClassBinding<Touch>(L, "Touch").enumeration<Touch::TouchEvent>();
    ClassBinding<Gesture>(L, "Gesture").enumeration<Gesture::GestureEvent>();
    const Constant swipeDirections[] = {{"SWIPE_DIRECTION_UP", Gesture::SWIPE_DIRECTION_UP},
                                        {"SWIPE_DIRECTION_DOWN", Gesture::SWIPE_DIRECTION_DOWN},
                                        {"SWIPE_DIRECTION_LEFT", Gesture::SWIPE_DIRECTION_LEFT},
                                        {"SWIPE_DIRECTION_RIGHT", Gesture::SWIPE_DIRECTION_RIGHT}};
    addConstants(L, "Gesture", swipeDirections);
}

void bindInputGamepadClasses(lua_State* L)
{
    ClassBinding<Gamepad>(L, "Gamepad")
        .staticMethod("create", [](const char* formUrl) { return owned(Gamepad::create(formUrl)); })
        .method("getJoystickValues", [](const Gamepad* self, lua_Number index, Vector2* out)
                { self->getJoystickValues(gamepadIndex(index), out); })
        .overload("getJoystickValues",
                  binding::resultsMember<Gamepad, &joystickValues>(2, &binding::acceptsNumbersFrom<2>))
        .method("getTriggerValue",
                [](const Gamepad* self, lua_Number index) { return self->getTriggerValue(gamepadIndex(index)); });
    const Constant limits[] = {{"MAX_BUTTONS", Gamepad::MAX_BUTTONS},
                               {"MAX_JOYSTICKS", Gamepad::MAX_JOYSTICKS},
                               {"MAX_TRIGGERS", Gamepad::MAX_TRIGGERS}};
    addConstants(L, "Gamepad", limits);
}

} // namespace tessera

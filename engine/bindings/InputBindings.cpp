#include "bindings/Bindings.h"
#include "bindings/CoreResults.h"

#include "core/Gamepad.h"
#include "core/Gesture.h"
#include "core/Keyboard.h"
#include "core/Mouse.h"
#include "core/Touch.h"
#include "math/Vector2.h"
#include "script/ScriptBinding.h"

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

unsigned int joystickIndex(const Gamepad* gamepad, lua_Number index)
{
    return binding::checkedIndex(index, gamepad->getJoystickCount(), "the gamepad's joysticks");
}

// The stick's x and y as results.
int joystickValues(lua_State* L, Gamepad* gamepad)
{
    Vector2 values;
    gamepad->getJoystickValues(joystickIndex(gamepad, lua_tonumber(L, 2)), &values);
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
    // The members that index the sticks and triggers check the index against the gamepad's own
    // counts: the engine answers nothing or 0 past them, which would hide the script's mistake.
    ClassBinding<Gamepad>(L, "Gamepad")
        .staticMethod("create", [](const char* formUrl) { return owned(Gamepad::create(formUrl)); })
        .method("getJoystickValues", [](const Gamepad* self, lua_Number index, Vector2* out)
                { self->getJoystickValues(joystickIndex(self, index), out); })
        .overload("getJoystickValues",
                  binding::resultsMember<Gamepad, &joystickValues>(2, &binding::acceptsNumbersFrom<2>))
        .method("getTriggerValue",
                [](const Gamepad* self, lua_Number index) {
                    return self->getTriggerValue(
                        binding::checkedIndex(index, self->getTriggerCount(), "the gamepad's triggers"));
                });
    const Constant limits[] = {{"MAX_BUTTONS", Gamepad::MAX_BUTTONS},
                               {"MAX_JOYSTICKS", Gamepad::MAX_JOYSTICKS},
                               {"MAX_TRIGGERS", Gamepad::MAX_TRIGGERS}};
    addConstants(L, "Gamepad", limits);
}

} // namespace tessera

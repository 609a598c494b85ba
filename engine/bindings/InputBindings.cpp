#include "bindings/Bindings.h"

#include "core/Gesture.h"
#include "core/Keyboard.h"
#include "core/Mouse.h"
#include "core/Touch.h"
#include "script/ScriptBinding.h"

namespace tessera
{

void bindInputClasses(lua_State* L)
{
    ClassBinding<Keyboard>(L, "Keyboard").enumeration<Keyboard::KeyEvent>().enumeration<Keyboard::Key>();
    ClassBinding<Mouse>(L, "Mouse").enumeration<Mouse::MouseEvent>();
    ClassBinding<Touch>(L, "Touch").enumeration<Touch::TouchEvent>();
    ClassBinding<Gesture>(L, "Gesture").enumeration<Gesture::GestureEvent>();
}

} // namespace tessera

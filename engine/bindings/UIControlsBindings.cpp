/*
 * Registers the engine's UI control classes and the Gamepad with a Lua state so scripts can create
 * and drive them. Each control class goes through bindControlClass, which declares its C++ bases
 * plus Control, AnimationTarget and ScriptTarget and adds the members every control shares. Shared
 * label and button members are layered on next, then class-specific methods and a three-overload
 * create. bindUIControlsClasses runs every binder first and only then calls retypeControlResults
 * for each control name, then publishes Slider's precision limit as a constant.
 */
#include "bindings/BindingHelpers.h"
#include "bindings/Bindings.h"
#include "bindings/ControlMembers.h"
#include "bindings/UIControlMembers.h"

#include "core/Properties.h"
#include "script/ScriptBinding.h"
#include "ui/CheckBox.h"
#include "ui/Form.h"
#include "ui/Gamepad.h"
#include "ui/ImageControl.h"
#include "ui/JoystickControl.h"
#include "ui/Label.h"
#include "ui/Slider.h"
#include "ui/TextBox.h"

namespace tessera
{
namespace
{

/** Every control class is a Control, an animation target and a script target to scripts. */
template <class T, class... Bases>
ClassBinding<T> bindControlClass(lua_State* L, const char* name)
{
    ClassBinding<T> c(L, name);
    // The template keyword is needed because base is a member template of a dependent type;
    // without it the call parses as a comparison. Caller bases come first, so CheckBox ends up
    // with Button, Label, Control, AnimationTarget, ScriptTarget.
    c.template base<Bases..., Control, AnimationTarget, ScriptTarget>();
    // controlMembers<T> is passed as a function, not called, and members applies it to this
    // binding.
    c.members(controlMembers<T>);
    // Returned by value so each caller can keep chaining method, members and staticMethod calls.
    return c;
}

/** What labels and everything derived from them share, compiled once for all of them. */
void labelMembers(SharedMembers<Label>& c)
{
    // Written against Label pointers so the one set serves Label, Button, CheckBox, RadioButton,
    // TextBox and Slider, each of which adds it explicitly with members(labelMembers).
    c.method("getText", [](const Label* self) { return self->getText(); })
        .method("setText", [](Label* self, const char* text) { self->setText(text); });
}

// Used by Button, CheckBox and RadioButton; the mapping travels as the Gamepad::ButtonMapping
// enumeration registered in bindGamepad.
void buttonMembers(SharedMembers<Button>& c)
{
    c.method("getMapping", [](const Button* self) { return self->getMapping(); })
        .method("setMapping", [](Button* self, Gamepad::ButtonMapping mapping) { self->setMapping(mapping); });
}

void bindLabels(lua_State* L)
{
    // The three create overloads are told apart by argument types: a string, a string and a style,
    // or a style and a Properties reference whose address the C++ create receives. Every create in
    // this file wraps its result in owned.
    bindControlClass<Label>(L, "Label")
        .members(labelMembers)
        .staticMethod(
            "create", [](const char* id) { return owned(Label::create(id)); },
            [](const char* id, Theme::Style* style) { return owned(Label::create(id, style)); },
            [](Theme::Style* style, Properties& properties) { return owned(Label::create(style, &properties)); });
    // Label is named as an explicit base, so scripts see a Button as a Label as well as a Control.
    bindControlClass<Button, Label>(L, "Button")
        .members(labelMembers)
        .members(buttonMembers)
        .staticMethod(
            "create", [](const char* id) { return owned(Button::create(id)); },
            [](const char* id, Theme::Style* style) { return owned(Button::create(id, style)); },
            [](Theme::Style* style, Properties& properties) { return owned(Button::create(style, &properties)); });
    // The full chain Button then Label is listed, and both shared member sets are added again.
    bindControlClass<CheckBox, Button, Label>(L, "CheckBox")
        .members(labelMembers)
        .members(buttonMembers)
        .method("isChecked", [](const CheckBox* self) { return self->isChecked(); })
        .method("setChecked", [](CheckBox* self, bool checked) { self->setChecked(checked); })
        .staticMethod(
            "create", [](const char* id) { return owned(CheckBox::create(id)); },
            [](const char* id, Theme::Style* style) { return owned(CheckBox::create(id, style)); },
            [](Theme::Style* style, Properties& properties) { return owned(CheckBox::create(style, &properties)); });
    // Its own members are bound as plain member-function pointers rather than lambdas, unlike the
    // shared sets.
    bindControlClass<RadioButton, Button, Label>(L, "RadioButton")
        .members(labelMembers)
        .members(buttonMembers)
        .method("getGroupId", &RadioButton::getGroupId)
        .method("setGroupId", &RadioButton::setGroupId)
        .method("isSelected", &RadioButton::isSelected)
        .method("setSelected", &RadioButton::setSelected)
        .staticMethod(
            "create", [](const char* id) { return owned(RadioButton::create(id)); },
            [](const char* id, Theme::Style* style) { return owned(RadioButton::create(id, style)); },
            [](Theme::Style* style, Properties& properties) { return owned(RadioButton::create(style, &properties)); });
}

void bindTextBox(lua_State* L)
{
    // getInputMode is bound twice: as a member returning this box's mode and as a static turning a
    // name string into a mode. The InputMode enumeration is registered at the end of the chain.
    // The password character crosses as a one-character string, built by the getter with
    // std::string(1, c).
    bindControlClass<TextBox, Label>(L, "TextBox")
        .members(labelMembers)
        .method("getCaretLocation", &TextBox::getCaretLocation)
        .method("setCaretLocation", &TextBox::setCaretLocation)
        .method("getLastKeypress", &TextBox::getLastKeypress)
        .method("getPasswordChar", [](const TextBox* self) { return std::string(1, self->getPasswordChar()); })
        .method("setPasswordChar",
                [](TextBox* self, const char* character)
                {
                    // Only the first byte is used, so "ab" sets 'a'; a null or empty string leaves
                    // the current password character unchanged.
                    if (character && *character)
                        self->setPasswordChar(*character);
                })
        .method("getInputMode", [](const TextBox* self) { return self->getInputMode(); })
        .method("setInputMode", [](TextBox* self, TextBox::InputMode mode) { self->setInputMode(mode); })
        .method("getDisplayedText", [](const TextBox* self) { return self->getDisplayedText(); })
        .staticMethod("getInputMode", [](const char* name) { return TextBox::getInputMode(name); })
        .staticMethod(
            "create", [](const char* id) { return owned(TextBox::create(id)); },
            [](const char* id, Theme::Style* style) { return owned(TextBox::create(id, style)); },
            [](Theme::Style* style, Properties& properties) { return owned(TextBox::create(style, &properties)); })
        .enumeration<TextBox::InputMode>();
}

void bindSlider(lua_State* L)
{
    // Every Slider member is a direct member-function pointer; its MAX_VALUE_TEXT_PRECISION
    // constant is attached later, in bindUIControlsClasses.
    bindControlClass<Slider, Label>(L, "Slider")
        .members(labelMembers)
        .method("getMin", &Slider::getMin)
        .method("setMin", &Slider::setMin)
        .method("getMax", &Slider::getMax)
        .method("setMax", &Slider::setMax)
        .method("getStep", &Slider::getStep)
        .method("setStep", &Slider::setStep)
        .method("getValue", &Slider::getValue)
        .method("setValue", &Slider::setValue)
        .method("isValueTextVisible", &Slider::isValueTextVisible)
        .method("setValueTextVisible", &Slider::setValueTextVisible)
        .method("getValueTextAlignment", &Slider::getValueTextAlignment)
        .method("setValueTextAlignment", &Slider::setValueTextAlignment)
        .method("getValueTextPrecision", &Slider::getValueTextPrecision)
        .method("setValueTextPrecision", &Slider::setValueTextPrecision)
        .method("getValueText", &Slider::getValueText)
        .staticMethod(
            "create", [](const char* id) { return owned(Slider::create(id)); },
            [](const char* id, Theme::Style* style) { return owned(Slider::create(id, style)); },
            [](Theme::Style* style, Properties& properties) { return owned(Slider::create(style, &properties)); });
}

void bindImageControl(lua_State* L)
{
    // ImageControl has no Label base, so it gets only the common control members plus its own.
    bindControlClass<ImageControl>(L, "ImageControl")
        .method("setImage", &ImageControl::setImage)
        .method("getRegionSrc", &ImageControl::getRegionSrc)
        .method(
            "setRegionSrc", [](ImageControl* self, const Rectangle& region) { self->setRegionSrc(region); },
            [](ImageControl* self, float x, float y, float width, float height)
            { self->setRegionSrc(x, y, width, height); })
        .method("getRegionDst", &ImageControl::getRegionDst)
        .method("getUVs", &ImageControl::getUVs)
        .method(
            "setRegionDst", [](ImageControl* self, const Rectangle& region) { self->setRegionDst(region); },
            [](ImageControl* self, float x, float y, float width, float height)
            { self->setRegionDst(x, y, width, height); })
        .staticMethod(
            "create", [](const char* id) { return owned(ImageControl::create(id)); },
            [](const char* id, Theme::Style* style) { return owned(ImageControl::create(id, style)); },
            [](Theme::Style* style, Properties& properties)
            { return owned(ImageControl::create(style, &properties)); });
}

void bindJoystickControl(lua_State* L)
{
    // JoystickControl likewise has no Label base and gets no shared label or button members.
    bindControlClass<JoystickControl>(L, "JoystickControl")
        .method("getValue", &JoystickControl::getValue)
        .method("getRadius", &JoystickControl::getRadius)
        .method("setRadius", &JoystickControl::setRadius)
        .method("isRelative", &JoystickControl::isRelative)
        .method("setRelative", &JoystickControl::setRelative)
        .method("getIndex", &JoystickControl::getIndex)
        .method("setIndex", &JoystickControl::setIndex)
        .method("getDisplacement", &JoystickControl::getDisplacement)
        .method("getInnerRegionSize", &JoystickControl::getInnerRegionSize)
        .method("setInnerRegionSize", &JoystickControl::setInnerRegionSize)
        .method("getOuterRegionSize", &JoystickControl::getOuterRegionSize)
        .method("setOuterRegionSize", &JoystickControl::setOuterRegionSize)
        .staticMethod(
            "create", [](const char* id) { return owned(JoystickControl::create(id)); },
            [](const char* id, Theme::Style* style) { return owned(JoystickControl::create(id, style)); },
            [](Theme::Style* style, Properties& properties)
            { return owned(JoystickControl::create(style, &properties)); });
}

void bindGamepad(lua_State* L)
{
    // The game's list owns its gamepads: scripts only borrow them.
    ClassBinding<Gamepad>(L, "Gamepad")
        .staticMethod("getButtonMappingFromString", &Gamepad::getButtonMappingFromString)
        .method("isButtonDown", &Gamepad::isButtonDown)
        .method("getJoystickValues", &Gamepad::getJoystickValues)
        .method("getTriggerValue", &Gamepad::getTriggerValue)
        .method("isVirtual", &Gamepad::isVirtual)
        .method("getForm", &Gamepad::getForm)
        .method("getButtonCount", &Gamepad::getButtonCount)
        .method("getJoystickCount", &Gamepad::getJoystickCount)
        .method("getTriggerCount", &Gamepad::getTriggerCount)
        .method("getVendorId", &Gamepad::getVendorId)
        .method("getProductId", &Gamepad::getProductId)
        .method("getVendorString", &Gamepad::getVendorString)
        .method("getProductString", &Gamepad::getProductString)
        .method("draw", &Gamepad::draw)
        .method("update", &Gamepad::update)
        .enumeration<Gamepad::GamepadEvent>()
        .enumeration<Gamepad::ButtonMapping>();
}

} // namespace

void bindUIControlsClasses(lua_State* state)
{
    // Every class must be bound before the retyping loop below, as retypeControlResults requires.
    bindLabels(state);
    bindTextBox(state);
    bindSlider(state);
    bindImageControl(state);
    bindJoystickControl(state);
    bindGamepad(state);
    // These eight names must match the names given in the binders above; a control class bound
    // there but missing here keeps handing out controls and layouts typed as their base class.
    for (const char* name :
         {"Label", "Button", "CheckBox", "RadioButton", "TextBox", "Slider", "ImageControl", "JoystickControl"})
        retypeControlResults(state, name);
    // Added after the Slider class is bound, so the constant sits on the Slider table scripts
    // already see.
    binding::setConstant(state, "Slider", "MAX_VALUE_TEXT_PRECISION", Slider::MAX_VALUE_TEXT_PRECISION);
}

} // namespace tessera

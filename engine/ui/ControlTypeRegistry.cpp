/*
 * Keeps one program-wide table from upper-cased type names to creation functions. The table is
 * made and filled with the standard types on the first getInstance. registerType and createControl
 * both upper-case the name, so lookups ignore case. finalize deletes the table, so the next
 * getInstance starts again with only the standard types.
 */
#include "ui/ControlTypeRegistry.h"
#include "foundation/Text.h"

#include "ui/CheckBox.h"
#include "ui/Container.h"
#include "ui/Control.h"
#include "ui/ImageControl.h"
#include "ui/JoystickControl.h"
#include "ui/Label.h"
#include "ui/Slider.h"
#include "ui/TextBox.h"

#include <cctype>

namespace tessera
{
namespace
{

// The single instance pointer lives in a function-local static, so getInstance and finalize share
// it and finalize can set it back to null.
ControlTypeRegistry*& registry()
{
    static ControlTypeRegistry* instance = nullptr;
    return instance;
}

} // namespace

ControlTypeRegistry* ControlTypeRegistry::getInstance()
{
    ControlTypeRegistry*& instance = registry();
    if (!instance)
    {
        instance = new ControlTypeRegistry();
        // The standard types go in before any caller can register, so a caller who registers a
        // standard name (in any case) gets false.
        instance->registerStandardTypes();
    }
    return instance;
}

void ControlTypeRegistry::finalize()
{
    delete registry();
    registry() = nullptr;
}

bool ControlTypeRegistry::registerType(const char* name, CreateFunction function)
{
    if (!name || !function)
        return false;
    // emplace leaves an existing entry in place and reports false, so "label" after "LABEL" keeps
    // the first function.
    return _functions.emplace(upperCase(name), function).second;
}

Control* ControlTypeRegistry::createControl(const char* typeName, Theme::Style* style, Properties* properties) const
{
    // An unknown name gives null rather than a default control.
    auto it = _functions.find(upperCase(typeName));
    return it != _functions.end() ? it->second(style, properties) : nullptr;
}

void ControlTypeRegistry::registerStandardTypes()
{
    // In the order of the standard table.
    registerType("LABEL", &Label::create);
    registerType("BUTTON", &Button::create);
    registerType("CHECKBOX", &CheckBox::create);
    registerType("RADIOBUTTON", &RadioButton::create);
    registerType("CONTAINER", &Container::create);
    registerType("SLIDER", &Slider::create);
    registerType("TEXTBOX", &TextBox::create);
    registerType("JOYSTICK", &JoystickControl::create);
    registerType("IMAGE", &ImageControl::create);
}

} // namespace tessera

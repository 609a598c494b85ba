// The gamepad made from a form: its buttons and joystick controls are the gamepad's inputs.

#include "ui/Gamepad.h"

#include "foundation/Logger.h"
#include "ui/Form.h"
#include "ui/JoystickControl.h"
#include "ui/Label.h"

#include <cstring>

namespace tessera
{

// Returns nullptr and logs a warning when the URL is null or the form cannot be built. Otherwise
// the form is set not to consume input so events still reach the game, and its controls are bound.
Gamepad* Gamepad::create(const char* formUrl)
{
    Form* form = formUrl ? Form::create(formUrl) : nullptr;
    if (!form)
    {
        Logger::report(Logger::LEVEL_WARN, "tessera::Gamepad::create", "Failed to create the gamepad form '%s'.",
                       formUrl ? formUrl : "");
        return nullptr;
    }
    Gamepad* gamepad = new Gamepad();
    gamepad->_form = form;
    form->setConsumeInputEvents(false);
    gamepad->bindControls(form);
    return gamepad;
}

Gamepad::~Gamepad()
{
    // Drops the references bindControls took with addRef for each slotted control, then the form
    // itself.
    for (Control*& control : _joysticks)
        safeRelease(control);
    for (Control*& control : _buttons)
        safeRelease(control);
    safeRelease(_form);
}

// Walks containers depth first and binds only leaves. A joystick or button whose index is out of
// range is still counted and set to consume input, but gets no slot. A later control with the same
// index replaces the earlier one.
void Gamepad::bindControls(Control* control)
{
    if (control->isContainer())
    {
        for (Control* child : static_cast<Container*>(control)->getControls())
            bindControls(child);
        return;
    }
    Control** slot = nullptr;
    if (std::strcmp(control->getType(), "joystick") == 0)
    {
        // Only two sticks exist; a control of any other index gets no slot.
        const int index = static_cast<JoystickControl*>(control)->getIndex();
        if (index >= 0 && index < static_cast<int>(MAX_JOYSTICKS))
            slot = &_joysticks[index];
        control->setConsumeInputEvents(true);
        ++_joystickCount;
    }
    else if (std::strcmp(control->getType(), "button") == 0)
    {
        const unsigned int mapping = static_cast<Button*>(control)->getMapping();
        if (mapping < MAX_BUTTONS)
            slot = &_buttons[mapping];
        control->setCanFocus(false);
        control->setConsumeInputEvents(true);
        ++_buttonCount;
    }
    if (slot)
    {
        // The reference is added before the old occupant is released, so binding the same control
        // twice cannot drop it.
        control->addRef();
        safeRelease(*slot);
        *slot = control;
    }
}

Control* Gamepad::slotControl(Control** slot) const
{
    // A control whose top-level form is no longer this gamepad's form loses its slot reference
    // here.
    if (*slot && (*slot)->getTopLevelForm() != _form)
        safeRelease(*slot);
    return *slot;
}

bool Gamepad::isButtonDown(ButtonMapping mapping) const
{
    const unsigned int index = static_cast<unsigned int>(mapping);
    if (index >= MAX_BUTTONS)
        return false;
    // Without a form the state is a bit of _buttonMask; for mapping 3 that is bit 1u << 3 == 8.
    if (!_form)
        return (_buttonMask & (1u << index)) != 0;
    Control* button = slotControl(&_buttons[index]);
    return button && button->getState() == Control::ACTIVE;
}

void Gamepad::getJoystickValues(unsigned int index, Vector2* outValues) const
{
    // The index must be below both the count of bound joysticks and MAX_JOYSTICKS; otherwise
    // outValues is left unchanged.
    if (!outValues || index >= _joystickCount || index >= MAX_JOYSTICKS)
        return;
    if (!_form)
    {
        *outValues = _joystickValues[index];
        return;
    }
    Control* joystick = slotControl(&_joysticks[index]);
    *outValues = joystick ? static_cast<JoystickControl*>(joystick)->getValue() : Vector2::zero();
}

float Gamepad::getTriggerValue(unsigned int index) const
{
    // Triggers are reported only when no form is present; a form-based gamepad always returns 0.
    if (_form || index >= _triggerCount || index >= MAX_TRIGGERS)
        return 0.0f;
    return _triggerValues[index];
}

void Gamepad::draw()
{
    if (_form && _form->isEnabled())
        _form->draw();
}

void Gamepad::update(float)
{
}

} // namespace tessera

#pragma once

#include "foundation/EnumTable.h"
#include "math/Vector2.h"

#include <string>

namespace tessera
{

class Control;
class Form;

/**
 * A game controller: buttons, up to two joysticks and triggers. On the desktop every gamepad is
 * virtual: an on-screen form whose buttons act as the gamepad's buttons (by their mapping) and
 * whose joystick controls act as its sticks (by their index). The game's gamepad list owns them.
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

    enum ButtonMapping
    {
        BUTTON_A = 0,
        BUTTON_B = 1,
        BUTTON_C = 2,
        BUTTON_X = 3,
        BUTTON_Y = 4,
        BUTTON_Z = 5,
        BUTTON_MENU1 = 6,
        BUTTON_MENU2 = 7,
        BUTTON_MENU3 = 8,
        BUTTON_MENU4 = 9,
        BUTTON_L1 = 10,
        BUTTON_L2 = 11,
        BUTTON_L3 = 12,
        BUTTON_R1 = 13,
        BUTTON_R2 = 14,
        BUTTON_R3 = 15,
        BUTTON_UP = 16,
        BUTTON_DOWN = 17,
        BUTTON_LEFT = 18,
        BUTTON_RIGHT = 19
    };

    static const unsigned int MAX_BUTTONS = 20;
    static const unsigned int MAX_JOYSTICKS = 2;
    static const unsigned int MAX_TRIGGERS = 2;

    /**
     * A virtual gamepad over the form file at `formUrl`; null, with a warning, when no form can be
     * made from it. The caller owns the gamepad.
     */
    static Gamepad* create(const char* formUrl);

    /** "A" or "BUTTON_A" and so on, exactly; any other name warns and gives BUTTON_A. */
    static ButtonMapping getButtonMappingFromString(const char* string);

    // The game's gamepad list owns its gamepads and deletes them through this.
    virtual ~Gamepad();

    /** Virtual: a button control mapped to it is pressed (ACTIVE). */
    bool isButtonDown(ButtonMapping mapping) const;
    /** Writes nothing for an index at or beyond the joystick count. */
    void getJoystickValues(unsigned int index, Vector2* outValues) const;
    /** 0 for a virtual gamepad or an index at or beyond the trigger count. */
    float getTriggerValue(unsigned int index) const;

    bool isVirtual() const { return _form != nullptr; }
    Form* getForm() const { return _form; }
    unsigned int getButtonCount() const { return _buttonCount; }
    unsigned int getJoystickCount() const { return _joystickCount; }
    unsigned int getTriggerCount() const { return _triggerCount; }
    unsigned int getVendorId() const { return _vendorId; }
    unsigned int getProductId() const { return _productId; }
    const char* getVendorString() const { return _vendorString.c_str(); }
    const char* getProductString() const { return _productString.c_str(); }

    /** Draws the form unless it is disabled. */
    void draw();
    /** Nothing to poll on the desktop. */
    void update(float elapsedTime);

protected:
    Gamepad() = default;

private:
    Gamepad(const Gamepad&) = delete;
    Gamepad& operator=(const Gamepad&) = delete;

    void bindControls(Control* control);
    /** The slot's control while it still belongs to the form; a removed one is let go. */
    Control* slotControl(Control** slot) const;

    int _handle = 0x7FFFFFFF;
    unsigned int _buttonCount = 0;
    unsigned int _joystickCount = 0;
    unsigned int _triggerCount = 0;
    unsigned int _vendorId = 0;
    unsigned int _productId = 0;
    std::string _vendorString = "None";
    std::string _productString = "Virtual";
    Form* _form = nullptr;
    // Each slot holds a reference, so a control removed from the form never dangles here.
    mutable Control* _joysticks[MAX_JOYSTICKS] = {};
    mutable Control* _buttons[MAX_BUTTONS] = {};
    unsigned int _buttonMask = 0;
    Vector2 _joystickValues[MAX_JOYSTICKS];
    float _triggerValues[MAX_TRIGGERS] = {};
};

/** Script names of the enumerators; the script binding of Gamepad registers them. */
template <>
const EnumTable& enumTable<Gamepad::GamepadEvent>();
template <>
const EnumTable& enumTable<Gamepad::ButtonMapping>();

} // namespace tessera

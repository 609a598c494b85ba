#pragma once

#include "ui/Label.h"

#include <string>

namespace tessera
{

/**
 * A number between a minimum and a maximum, chosen by touch along the track, the mouse wheel
 * (while focused), the arrow keys or a gamepad's second stick; optionally rounded to a step
 * and shown as a value text.
 */
class Slider : public Label
{
public:
    /**
     * The value text shows at most this many digits after the point: with the sign and the 39
     * digits of the largest float before it, what one printf conversion is sure to produce (4095
     * characters); a larger precision is formatted as this one.
     */
    static constexpr int MAX_VALUE_TEXT_PRECISION = 4095 - 41;

    static Slider* create(const char* id, Theme::Style* style = nullptr);
    static Control* create(Theme::Style* style, Properties* properties);

    const char* getType() const override;
    void addListener(Control::Listener* listener, int eventFlags) override;

    float getMin() const { return _min; }
    void setMin(float min) { _min = min; }
    float getMax() const { return _max; }
    void setMax(float max) { _max = max; }
    float getStep() const { return _step; }
    void setStep(float step) { _step = step; }
    float getValue() const { return _value; }
    /** Clamped into [min, max]; a change fires VALUE_CHANGED. */
    void setValue(float value);

    bool isValueTextVisible() const { return _valueTextVisible; }
    void setValueTextVisible(bool visible);
    Font::Justify getValueTextAlignment() const { return _valueTextAlignment; }
    void setValueTextAlignment(Font::Justify alignment) { _valueTextAlignment = alignment; }
    int getValueTextPrecision() const { return _valueTextPrecision; }
    /** Digits after the point as printf takes them: a negative precision gives its default of six. */
    void setValueTextPrecision(int precision);
    const char* getValueText() const { return _valueText.c_str(); }

protected:
    Slider();
    ~Slider() override;

    void initialize(const char* typeName, Theme::Style* style, Properties* properties) override;
    bool touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex) override;
    bool keyEvent(Keyboard::KeyEvent evt, int key) override;
    bool mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta) override;
    bool gamepadEvent(Gamepad::GamepadEvent evt, Gamepad* gamepad, unsigned int analogIndex) override;
    void update(float elapsedTime) override;
    void applyStateStyle(State state) override;
    void computeBounds() override;
    unsigned int drawIcons(Form* form, const Rectangle& clip) override;
    unsigned int drawCaption(Form* form, const Rectangle& clip) override;

private:
    float roundToStep(float value) const;
    void setValueFromPoint(int x);
    void updateValueText();

    float _min = 0.0f;
    float _max = 0.0f;
    float _step = 0.0f;
    float _value = 0.0f;
    float _stickDelta = 0.0f;
    Theme::ThemeImage* _minImage = nullptr;
    Theme::ThemeImage* _maxImage = nullptr;
    Theme::ThemeImage* _trackImage = nullptr;
    Theme::ThemeImage* _markerImage = nullptr;
    bool _valueTextVisible = false;
    Font::Justify _valueTextAlignment = Font::ALIGN_BOTTOM_HCENTER;
    int _valueTextPrecision = 0;
    std::string _valueText;
    float _trackHeight = 0.0f;
    float _stickValue = 0.0f;
};

} // namespace tessera

/*
 * A focusable label with a value clamped to [min, max], optionally snapped to a step, drawn as a
 * track with end caps and a marker. Touch, wheel, arrow keys and the second gamepad stick all turn
 * into setValue. setValue clamps the value, fires VALUE_CHANGED only on a change and refreshes the
 * formatted value text. gamepadEvent records the stick's deflection and update applies it once per
 * frame. drawIcons centres the track in the height left over by the caption and the value text,
 * and drawCaption draws both texts.
 */
#include "ui/Slider.h"

#include "core/Properties.h"
#include "foundation/Logger.h"
#include "graphics/SpriteBatch.h"
#include "ui/Form.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tessera
{

Slider::Slider()
{
    _canFocus = true;
}

Slider::~Slider() = default;

Slider* Slider::create(const char* id, Theme::Style* style)
{
    Slider* slider = new Slider();
    slider->setId(id);
    slider->initialize("Slider", style, nullptr);
    return slider;
}

Control* Slider::create(Theme::Style* style, Properties* properties)
{
    Slider* slider = new Slider();
    slider->initialize("Slider", style, properties);
    return slider;
}

void Slider::initialize(const char* typeName, Theme::Style* style, Properties* properties)
{
    Label::initialize(typeName, style, properties);
    float value = 0.0f;
    if (properties)
    {
        _min = properties->getFloat("min");
        _max = properties->getFloat("max");
        value = properties->getFloat("value");
        _step = properties->getFloat("step");
        const char* visible = properties->getString("valueTextVisible");
        // Only the exact string "true" turns the value text on.
        _valueTextVisible = visible && std::strcmp(visible, "true") == 0;
        if (properties->exists("valueTextPrecision"))
            setValueTextPrecision(properties->getInt("valueTextPrecision"));
        if (properties->exists("valueTextAlignment"))
            _valueTextAlignment = Font::getJustify(properties->getString("valueTextAlignment"));
    }
    // The value read from the properties is clamped to the range read just before it.
    setValue(value);
    updateValueText();
}

const char* Slider::getType() const
{
    return "slider";
}

void Slider::addListener(Control::Listener* listener, int eventFlags)
{
    if (eventFlags & Listener::TEXT_CHANGED)
        Logger::fatal("tessera::Slider::addListener", "TEXT_CHANGED event is not applicable to Slider.");
    Control::addListener(listener, eventFlags);
}

void Slider::setValue(float value)
{
    // Values outside the range are clamped: with min 0 and max 10, 12 becomes 10.
    if (value < _min)
        value = _min;
    else if (value > _max)
        value = _max;
    // The text is refreshed even when the value is unchanged, so a precision change set earlier
    // still shows.
    if (value != _value)
    {
        _value = value;
        fireControlEvent(Listener::VALUE_CHANGED);
    }
    updateValueText();
}

void Slider::setValueTextVisible(bool visible)
{
    _valueTextVisible = visible;
    updateValueText();
}

void Slider::setValueTextPrecision(int precision)
{
    _valueTextPrecision = precision;
    updateValueText();
}

void Slider::updateValueText()
{
    // Hidden value text is not kept up to date; setValueTextVisible refreshes it when it is shown.
    if (!_valueTextVisible)
        return;
    // Measured first, so no value (however large) can overflow the text.
    const int precision = std::min(_valueTextPrecision, MAX_VALUE_TEXT_PRECISION);
    // snprintf with a null buffer returns the length needed. A negative precision is treated by
    // printf as omitted, which gives six digits.
    const int length = std::snprintf(nullptr, 0, "%.*f", precision, static_cast<double>(_value));
    if (length < 0)
        return;
    // The extra byte holds snprintf's terminator and is trimmed off afterwards.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(&text[0], text.size(), "%.*f", precision, static_cast<double>(_value));
    text.resize(static_cast<size_t>(length));
    _valueText = text;
}

float Slider::roundToStep(float value) const
{
    // In floating point throughout: an integer cast would overflow for large quotients.
    if (_step > 0.0f)
        return std::trunc(std::round(value / _step)) * _step;
    return value;
}

void Slider::setValueFromPoint(int x)
{
    // Subtracting the marker width keeps the marker inside the track at both ends.
    const float markerWidth = _markerImage ? _markerImage->getRegion().width : 0.0f;
    const float range = _contentBounds.width - markerWidth;
    // A track no wider than the marker has no positions: its value is the minimum.
    float fraction = range > 0.0f ? static_cast<float>(x) / range : 0.0f;
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    // With range 0..100, content width 220 and a marker 20 wide, x = 50 gives 0.25 and so 25; with
    // step 10 that rounds 2.5 up to 3, giving 30.
    setValue(roundToStep((_max - _min) * fraction + _min));
}

bool Slider::touchEvent(Touch::TouchEvent evt, int x, int, unsigned int)
{
    // A press always sets the value; a move sets it only while the slider is being dragged
    // (ACTIVE).
    if (evt == Touch::TOUCH_PRESS || (evt == Touch::TOUCH_MOVE && getState() == ACTIVE))
    {
        setValueFromPoint(x);
        return true;
    }
    return false;
}

bool Slider::mouseEvent(Mouse::MouseEvent evt, int, int, int wheelDelta)
{
    // The wheel adjusts only a focused slider.
    if (evt != Mouse::MOUSE_WHEEL || !hasFocus())
        return false;
    // Inside a scrolling container the wheel scrolls the container instead.
    for (Container* parent = getParent(); parent; parent = parent->getParent())
        if (parent->getScroll() != Container::SCROLL_NONE)
            return false;
    // Each wheel unit moves 10% of the range: over 0..50, a delta of 2 adds 10 before snapping and
    // clamping.
    setValue(roundToStep((_max - _min) * 0.1f * static_cast<float>(wheelDelta) + _value));
    return true;
}

bool Slider::keyEvent(Keyboard::KeyEvent evt, int key)
{
    if (evt != Keyboard::KEY_PRESS)
        return false;
    // Without a step, each key press moves 0.5% of the range: 1 for a range of 200.
    const float delta = _step > 0.0f ? _step : (_max - _min) * 0.005f;
    switch (key)
    {
    case Keyboard::KEY_LEFT_ARROW:
        setValue(std::max(_min, _value - delta));
        return true;
    case Keyboard::KEY_RIGHT_ARROW:
        setValue(std::min(_max, _value + delta));
        return true;
    default:
        return false;
    }
}

bool Slider::gamepadEvent(Gamepad::GamepadEvent evt, Gamepad* gamepad, unsigned int analogIndex)
{
    // Only the second analog stick (index 1) drives the slider.
    if (evt != Gamepad::JOYSTICK_EVENT || analogIndex != 1 || !gamepad)
        return false;
    // Stepped stick movement accumulates from the current value.
    _stickValue = _value;
    Vector2 stick;
    gamepad->getJoystickValues(1, &stick);
    // Only the horizontal axis is used; it is applied every frame until the next joystick event
    // changes it.
    _stickDelta = stick.x;
    return true;
}

void Slider::update(float elapsedTime)
{
    Label::update(elapsedTime);
    // A centred stick leaves the value alone.
    if (_stickDelta == 0.0f)
        return;
    // Each frame moves 0.5% of the range times the deflection, whatever the elapsed time.
    const float change = (_max - _min) * 0.005f * _stickDelta;
    if (_step > 0.0f)
    {
        // With a step, the unrounded total builds up in `_stickValue`, so a small deflection
        // eventually crosses a step instead of being rounded away on each frame.
        _stickValue += change;
        setValue(roundToStep(_stickValue));
    }
    else
    {
        setValue(_value + change);
    }
}

void Slider::applyStateStyle(State state)
{
    Label::applyStateStyle(state);
    _minImage = getImage("minCap", state);
    _maxImage = getImage("maxCap", state);
    _trackImage = getImage("track", state);
    _markerImage = getImage("marker", state);
}

void Slider::computeBounds()
{
    Label::computeBounds();
    _trackHeight = 0.0f;
    // The track band is as tall as the tallest of the four images that exist.
    for (Theme::ThemeImage* image : {_minImage, _maxImage, _markerImage, _trackImage})
        if (image)
            _trackHeight = std::max(_trackHeight, image->getRegion().height);
    if (_autoSize & AUTO_SIZE_HEIGHT)
    {
        // Auto height adds the track band to the label's measured height, plus one font size when
        // the value text shows.
        float height = _bounds.height + _trackHeight;
        if (_valueTextVisible)
            height += static_cast<float>(getStateOverlay(NORMAL)->getFontSize());
        _bounds.height = _desiredBounds.height = height;
        _boundsBits &= ~BOUNDS_HEIGHT_PERCENTAGE_BIT;
    }
}

unsigned int Slider::drawIcons(Form* form, const Rectangle&)
{
    if (!form || !_minImage || !_maxImage || !_trackImage || !_markerImage)
        return 0;
    const float s = static_cast<float>(getStateOverlay(getState())->getFontSize());
    const float e = _contentBounds.height;
    float from = 0.0f, to = e;
    // The track is centred between from and to, and each text line takes s pixels at the top or
    // bottom. With only value text, or only a caption, that text's bottom alignment picks the end.
    // With both, each end gives up s: e = 60, s = 16 leaves 16..44 and centres the track at 30.
    if (_text.empty())
    {
        if (_valueTextVisible)
        {
            if (_valueTextAlignment & Font::ALIGN_BOTTOM)
                to = e - s;
            else
                from = s;
        }
    }
    else if (!_valueTextVisible)
    {
        if (getStateOverlay(getState())->getTextAlignment() & Font::ALIGN_BOTTOM)
            to = e - s;
        else
            from = s;
    }
    else
    {
        from = s;
        to = e - s;
    }
    const float centerY = (to - from) * 0.5f + _contentBounds.y + from;

    SpriteBatch* batch = getTheme()->getSpriteBatch();
    form->startBatch(batch);
    auto drawImage = [&](Theme::ThemeImage* image, float x, float y, float width, float height)
    {
        const Theme::UVs& uvs = image->getUVs();
        Vector4 color = image->getColor();
        color.w *= _opacity;
        batch->draw(x, y, width, height, uvs.u1, uvs.v1, uvs.u2, uvs.v2, color, _contentClipBounds);
    };
    const Rectangle& minRegion = _minImage->getRegion();
    const Rectangle& maxRegion = _maxImage->getRegion();
    const Rectangle& markerRegion = _markerImage->getRegion();
    // The track fills the space between the two caps.
    drawImage(_trackImage, _contentBounds.x + minRegion.width, centerY - _trackHeight * 0.5f,
              _contentBounds.width - minRegion.width - maxRegion.width, _trackHeight);
    drawImage(_minImage, _contentBounds.x, centerY - minRegion.height * 0.5f, minRegion.width, minRegion.height);
    drawImage(_maxImage, _contentBounds.x + _contentBounds.width - maxRegion.width, centerY - maxRegion.height * 0.5f,
              maxRegion.width, maxRegion.height);
    // With no range the marker rests at the start instead of at a position divided by zero.
    const float range = _max - _min;
    // The marker moves across the content width minus its own width: value 75 in 0..100 on a
    // 220-wide track with a 20-wide marker starts it 150 in.
    const float fraction = range != 0.0f ? (_value - _min) / range : 0.0f;
    drawImage(_markerImage, fraction * (_contentBounds.width - markerRegion.width) + _contentBounds.x,
              centerY - markerRegion.height * 0.5f, markerRegion.width, markerRegion.height);
    if (!form->isBatchingEnabled())
        batch->finish();
    // Four images are drawn, so four draws are counted.
    return 4;
}

unsigned int Slider::drawCaption(Form* form, const Rectangle& clip)
{
    // The value text adds one draw when it shows and a font exists.
    unsigned int count = Label::drawCaption(form, clip);
    if (_valueTextVisible && _font)
        count += drawString(form, _valueText.c_str(), _valueTextAlignment);
    return count;
}

} // namespace tessera

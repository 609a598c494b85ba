/*
 * Turns one touch contact into a stick value and draws a pad with a knob on it. initialize reads
 * the radius, relative mode, index and the inner and outer image sizes from the properties, and
 * the outer size becomes the pad's screen region. touchEvent lets one contact claim the stick and
 * turns its position into an offset from the pad's centre, with y up. It passes that offset to
 * moveTo, which limits the knob displacement to the radius and fires VALUE_CHANGED when the value
 * changes. Release clears both. drawIcons draws the outer image and then the inner image shifted
 * by the displacement.
 */
#include "ui/JoystickControl.h"

#include "core/Properties.h"
#include "foundation/Logger.h"
#include "graphics/SpriteBatch.h"
#include "ui/Form.h"

#include <cmath>

namespace tessera
{

JoystickControl::JoystickControl() = default;

JoystickControl::~JoystickControl()
{
    delete _innerSize;
    delete _outerSize;
}

JoystickControl* JoystickControl::create(const char* id, Theme::Style* style)
{
    JoystickControl* joystick = new JoystickControl();
    joystick->setId(id);
    joystick->initialize("Joystick", style, nullptr);
    return joystick;
}

Control* JoystickControl::create(Theme::Style* style, Properties* properties)
{
    JoystickControl* joystick = new JoystickControl();
    joystick->initialize("Joystick", style, properties);
    return joystick;
}

const char* JoystickControl::getType() const
{
    return "joystick";
}

void JoystickControl::addListener(Control::Listener* listener, int eventFlags)
{
    if (eventFlags & Listener::TEXT_CHANGED)
        Logger::fatal("tessera::JoystickControl::addListener", "TEXT_CHANGED event is not applicable to this control.");
    Control::addListener(listener, eventFlags);
}

void JoystickControl::setRadius(float radius)
{
    // Raising the radius to at least 1 keeps the divisions by `_radius` in moveTo finite and keeps
    // their sign.
    _radius = radius < 1.0f ? 1.0f : radius;
}

const Vector2& JoystickControl::getInnerRegionSize() const
{
    return _innerSize ? *_innerSize : Vector2::zero();
}

void JoystickControl::setInnerRegionSize(const Vector2& size)
{
    if (_innerSize)
        *_innerSize = size;
}

const Vector2& JoystickControl::getOuterRegionSize() const
{
    return _outerSize ? *_outerSize : Vector2::zero();
}

void JoystickControl::setOuterRegionSize(const Vector2& size)
{
    if (_outerSize)
        *_outerSize = size;
}

void JoystickControl::initialize(const char* typeName, Theme::Style* style, Properties* properties)
{
    Control::initialize(typeName, style, properties);
    if (!properties)
    {
        Logger::report(Logger::LEVEL_WARN, "tessera::JoystickControl::initialize",
                       "JoystickControl creation without properties object is unsupported.");
        // Returning here leaves both region sizes null, so their getters return zero, their
        // setters do nothing and the screen region keeps zero size.
        return;
    }
    if (properties->exists("radius"))
        setRadius(properties->getFloat("radius"));
    else
        Logger::report(Logger::LEVEL_WARN, "tessera::JoystickControl::initialize",
                       "JoystickControl: required attribute 'radius' is missing.");
    _relative = properties->getBool("relative", false);

    const State state = getState();
    Vector2 size;
    const Rectangle& inner = getImage("inner", state)->getRegion();
    // The inner size starts as the theme image's region and is replaced only by an "innerRegion"
    // string that parses as a Vector2; the outer size follows the same rule.
    _innerSize = new Vector2(inner.width, inner.height);
    if (properties->exists("innerRegion") && Properties::parseVector2(properties->getString("innerRegion"), &size))
        *_innerSize = size;
    const Rectangle& outer = getImage("outer", state)->getRegion();
    _outerSize = new Vector2(outer.width, outer.height);
    if (properties->exists("outerRegion") && Properties::parseVector2(properties->getString("outerRegion"), &size))
        *_outerSize = size;
    // Touch handling and drawing both measure the pad from this region, so it takes the outer
    // image's size.
    _screenRegion.width = _outerSize->x;
    _screenRegion.height = _outerSize->y;
    _index = properties->getInt("index");
}

void JoystickControl::moveTo(float dx, float dy)
{
    _displacement.set(dx, dy);
    Vector2 value;
    // When either axis is beyond the radius, the direction is normalized: with radius 10 and (20,
    // 0), the value is (1, 0) and the knob sits at (10, 0). Inside that square, (5, -5) gives the
    // value (0.5, -0.5) and the knob stays at (5, -5).
    if (std::fabs(dx) > _radius || std::fabs(dy) > _radius)
    {
        value.set(dx, dy);
        value.normalize();
        _displacement.set(value.x * _radius, value.y * _radius);
    }
    else
    {
        value.set(dx / _radius, dy / _radius);
    }
    // Listeners hear only real changes, so repeated moves to the same point raise no event.
    if (value != _value)
    {
        _value = value;
        fireControlEvent(Listener::VALUE_CHANGED);
    }
}

bool JoystickControl::touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    const float w = _screenRegion.width, h = _screenRegion.height;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    switch (evt)
    {
    case Touch::TOUCH_PRESS:
    {
        // While one contact holds the stick, any other press is refused, so only the first finger
        // steers.
        if (_contactIndex != -1)
            return false;
        _contactIndex = static_cast<int>(contactIndex);
        if (_relative)
        {
            // A relative pad is centred on the press point, shifted by the control's bounds
            // position, and its knob starts at the centre.
            _screenRegion.x = fx + _bounds.x - w * 0.5f;
            _screenRegion.y = fy + _bounds.y - h * 0.5f;
            moveTo(0.0f, 0.0f);
        }
        else
        {
            // A fixed pad measures from (w/2, h/2), with y flipped so that up is positive: for w =
            // h = 100, a press at (80, 20) gives (30, 30).
            moveTo(fx - w * 0.5f, h * 0.5f - fy);
        }
        return true;
    }
    case Touch::TOUCH_MOVE:
    {
        if (_contactIndex != static_cast<int>(contactIndex))
            return false;
        float ox = 0.0f, oy = 0.0f;
        if (_relative)
        {
            // These offsets recover the press point that the relative pad was centred on, so the
            // displacement is the movement since the press: a press at (40, 60) and a move to (55,
            // 50) give (15, 10).
            ox = _screenRegion.x - _bounds.x;
            oy = _screenRegion.y - _bounds.y;
        }
        moveTo(fx - ox - w * 0.5f, -(fy - oy - h * 0.5f));
        return true;
    }
    case Touch::TOUCH_RELEASE:
    {
        if (_contactIndex != static_cast<int>(contactIndex))
            return false;
        // Freeing the contact lets the next press claim the stick.
        _contactIndex = -1;
        _displacement.set(0.0f, 0.0f);
        // A stick released while already at rest raises no event.
        if (_value != Vector2::zero())
        {
            _value.set(0.0f, 0.0f);
            fireControlEvent(Listener::VALUE_CHANGED);
        }
        return true;
    }
    default:
        return false;
    }
}

unsigned int JoystickControl::drawIcons(Form* form, const Rectangle&)
{
    // A relative stick is drawn only while it is pressed (ACTIVE); zero draws are counted
    // otherwise.
    if (!form || (_relative && getState() != ACTIVE))
        return 0;
    const float w = _screenRegion.width, h = _screenRegion.height;
    if (!_relative)
    {
        // The fixed pad is centred in the content clip bounds again on every draw, so it follows
        // layout changes.
        _screenRegion.x = (_contentClipBounds.width - w) * 0.5f + _contentClipBounds.x;
        _screenRegion.y = (_contentClipBounds.height - h) * 0.5f + _contentClipBounds.y;
    }
    SpriteBatch* batch = getTheme()->getSpriteBatch();
    form->startBatch(batch);
    const State state = getState();
    unsigned int count = 0;
    auto drawImage = [&](Theme::ThemeImage* image, float x, float y, const Vector2& size)
    {
        const Theme::UVs& uvs = image->getUVs();
        // Relative images use the draw overload with z = 0 and no clip rectangle; fixed ones are
        // clipped to the content clip bounds.
        if (_relative)
            batch->draw(x, y, 0.0f, size.x, size.y, uvs.u1, uvs.v1, uvs.u2, uvs.v2, image->getColor());
        else
            batch->draw(x, y, size.x, size.y, uvs.u1, uvs.v1, uvs.u2, uvs.v2, image->getColor(), _contentClipBounds);
        ++count;
    };
    drawImage(getImage("outer", state), _screenRegion.x, _screenRegion.y, getOuterRegionSize());
    // The knob rests at the pad's centre and moves by the displacement (y up): placed at the
    // pad's corner it would show every stick off its pad.
    const Vector2 inner = getInnerRegionSize();
    drawImage(getImage("inner", state), _screenRegion.x + (w - inner.x) * 0.5f + _displacement.x,
              _screenRegion.y + (h - inner.y) * 0.5f - _displacement.y, inner);
    // The batch is finished here only when the form is not batching.
    if (!form->isBatchingEnabled())
        batch->finish();
    return count;
}

} // namespace tessera

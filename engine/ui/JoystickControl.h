#pragma once

#include "ui/Control.h"

namespace tessera
{

/**
 * An on-screen stick: its value is the finger's offset from the centre divided by the radius,
 * each axis limited to the radius. A fixed joystick sits centred in its clip; a relative one
 * appears around the press point and is drawn only while pressed.
 */
class JoystickControl : public Control
{
public:
    static JoystickControl* create(const char* id, Theme::Style* style = nullptr);
    static Control* create(Theme::Style* style, Properties* properties);

    const char* getType() const override;
    void addListener(Control::Listener* listener, int eventFlags) override;

    const Vector2& getValue() const { return _value; }
    /** The inner image's offset from the centre, y up. */
    const Vector2& getDisplacement() const { return _displacement; }
    float getRadius() const { return _radius; }
    /** Below 1 becomes 1. */
    void setRadius(float radius);
    bool isRelative() const { return _relative; }
    void setRelative(bool relative) { _relative = relative; }
    int getIndex() const { return _index; }
    void setIndex(int index) { _index = index; }

    /** Zero when the size was never set; a setter copies only into an existing size. */
    const Vector2& getInnerRegionSize() const;
    void setInnerRegionSize(const Vector2& size);
    const Vector2& getOuterRegionSize() const;
    void setOuterRegionSize(const Vector2& size);

protected:
    JoystickControl();
    ~JoystickControl() override;

    void initialize(const char* typeName, Theme::Style* style, Properties* properties) override;
    bool touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex) override;
    unsigned int drawIcons(Form* form, const Rectangle& clip) override;

private:
    void moveTo(float dx, float dy);

    float _radius = 1.0f;
    bool _relative = true;
    Rectangle _screenRegion;
    Vector2 _value;
    Vector2 _displacement;
    Vector2* _innerSize = nullptr;
    Vector2* _outerSize = nullptr;
    int _index = 0;
};

} // namespace tessera

#pragma once

#include "animation/AnimationTarget.h"
#include "core/Keyboard.h"
#include "core/Mouse.h"
#include "core/Touch.h"
#include "foundation/EnumTable.h"
#include "foundation/Ref.h"
#include "graphics/Font.h"
#include "math/Rectangle.h"
#include "math/Vector2.h"
#include "math/Vector4.h"
#include "script/ScriptTarget.h"
#include "ui/Gamepad.h"
#include "ui/Theme.h"

#include <map>
#include <string>
#include <vector>

namespace tessera
{

class Container;
class ControlTypeRegistry;
class Form;
class Properties;

/**
 * Base of every element of the forms UI. A control has a rectangle inside its parent's content
 * area, a stored state, a style whose state overlays give it skin, images, font and colours,
 * listeners and a script event for what happens to it, and three drawing layers (skin, icons,
 * caption). Containers lay controls out; the form drives update, input and drawing.
 */
class Control : public Ref, public AnimationTarget, public ScriptTarget
{
    friend class Container;
    friend class Form;
    friend class ControlTypeRegistry;

public:
    /** Bits; a state mask ORs them, STATE_ALL selects all five. */
    enum State
    {
        NORMAL = 0x01,
        FOCUS = 0x02,
        ACTIVE = 0x04,
        DISABLED = 0x08,
        HOVER = 0x10
    };

    static const unsigned char STATE_ALL = NORMAL | FOCUS | ACTIVE | DISABLED | HOVER;

    /** The values of Font::Justify. */
    enum Alignment
    {
        ALIGN_LEFT = 0x01,
        ALIGN_HCENTER = 0x02,
        ALIGN_RIGHT = 0x04,
        ALIGN_TOP = 0x10,
        ALIGN_VCENTER = 0x20,
        ALIGN_BOTTOM = 0x40,
        ALIGN_TOP_LEFT = ALIGN_TOP | ALIGN_LEFT,
        ALIGN_VCENTER_LEFT = ALIGN_VCENTER | ALIGN_LEFT,
        ALIGN_BOTTOM_LEFT = ALIGN_BOTTOM | ALIGN_LEFT,
        ALIGN_TOP_HCENTER = ALIGN_TOP | ALIGN_HCENTER,
        ALIGN_VCENTER_HCENTER = ALIGN_VCENTER | ALIGN_HCENTER,
        ALIGN_BOTTOM_HCENTER = ALIGN_BOTTOM | ALIGN_HCENTER,
        ALIGN_TOP_RIGHT = ALIGN_TOP | ALIGN_RIGHT,
        ALIGN_VCENTER_RIGHT = ALIGN_VCENTER | ALIGN_RIGHT,
        ALIGN_BOTTOM_RIGHT = ALIGN_BOTTOM | ALIGN_RIGHT
    };

    enum AutoSize
    {
        AUTO_SIZE_NONE = 0x00,
        AUTO_SIZE_WIDTH = 0x01,
        AUTO_SIZE_HEIGHT = 0x02,
        AUTO_SIZE_BOTH = AUTO_SIZE_WIDTH | AUTO_SIZE_HEIGHT
    };

    /** Animation properties: ids 1-7 (containers add 8). */
    static const int ANIMATE_POSITION = 1;
    static const int ANIMATE_POSITION_X = 2;
    static const int ANIMATE_POSITION_Y = 3;
    static const int ANIMATE_SIZE = 4;
    static const int ANIMATE_SIZE_WIDTH = 5;
    static const int ANIMATE_SIZE_HEIGHT = 6;
    static const int ANIMATE_OPACITY = 7;

    /** Dirty bits: the bounds must be computed again; the cached state style must be refreshed. */
    static const unsigned int DIRTY_BOUNDS = 0x01;
    static const unsigned int DIRTY_STATE = 0x02;

    /** What hears a control's events. Listeners are not reference counted. */
    class Listener
    {
    public:
        enum EventType
        {
            PRESS = 0x01,
            RELEASE = 0x02,
            CLICK = 0x04,
            VALUE_CHANGED = 0x08,
            TEXT_CHANGED = 0x10,
            MIDDLE_CLICK = 0x20,
            RIGHT_CLICK = 0x40,
            FOCUS_GAINED = 0x200,
            FOCUS_LOST = 0x400
        };

        virtual ~Listener() = default;
        virtual void controlEvent(Control* control, EventType evt) = 0;
    };

    // Identity and geometry.

    const char* getId() const;
    void setId(const char* id);

    /** The computed bounds' fields; the setters store desired values (a percentage as its fraction). */
    float getX() const;
    void setX(float x, bool percentage = false);
    float getY() const;
    void setY(float y, bool percentage = false);
    float getWidth() const;
    /** Also turns auto-sizing of the width off. */
    void setWidth(float width, bool percentage = false);
    float getHeight() const;
    /** Also turns auto-sizing of the height off. */
    void setHeight(float height, bool percentage = false);

    bool isXPercentage() const;
    bool isYPercentage() const;
    bool isWidthPercentage() const;
    bool isHeightPercentage() const;

    /** Plain pixels; the percentage bits are cleared. */
    void setPosition(float x, float y);
    void setSize(float width, float height);
    void setBounds(const Rectangle& bounds);

    /** Computed: position in the parent's content area, size in pixels. */
    const Rectangle& getBounds() const;
    /** Computed, in form coordinates. */
    const Rectangle& getAbsoluteBounds() const;
    /** Computed: the absolute bounds within the parent's content clip bounds. */
    const Rectangle& getClipBounds() const;
    /** Computed: the visible part in the control's own coordinates. */
    const Rectangle& getClip() const;
    /** Computed: the absolute bounds less the NORMAL skin border and the padding. */
    const Rectangle& getContentBounds() const;
    const Rectangle& getContentClipBounds() const;

    Alignment getAlignment() const;
    void setAlignment(Alignment alignment);
    /**
     * The alignment of one of the fifteen names (exact); any other name is fatal, or, while a
     * form is read, its refusal (LoadRefusals), and ALIGN_TOP_LEFT.
     */
    static Alignment getAlignment(const char* alignment);

    AutoSize getAutoSize() const;
    void setAutoSize(AutoSize mode);
    /** AUTO_SIZE_WIDTH, AUTO_SIZE_HEIGHT or AUTO_SIZE_BOTH (any case); others give `defaultValue`. */
    static AutoSize parseAutoSize(const char* autoSize, AutoSize defaultValue);

    bool isVisible() const;
    void setVisible(bool visible);
    /** This control and every ancestor are visible. */
    bool isVisibleInHierarchy() const;

    bool getConsumeInputEvents() const;
    void setConsumeInputEvents(bool consume);

    int getZIndex() const;
    /** Re-sorts an absolutely laid-out parent's children. */
    void setZIndex(int zIndex);

    int getFocusIndex() const;
    void setFocusIndex(int focusIndex);

    bool canFocus() const;
    void setCanFocus(bool acceptsFocus);

    // State and focus.

    virtual void setEnabled(bool enabled);
    bool isEnabled() const;
    /** No ancestor, nor this control, is DISABLED. */
    bool isEnabledInHierarchy() const;

    /** False when the control already has focus or cannot take it; else the form's focus moves here. */
    virtual bool setFocus();
    /** This control is the form's focus control. */
    bool hasFocus() const;

    /** The stored state, with HOVER reported as FOCUS when the control has focus. */
    State getState() const;

    virtual bool isContainer() const;
    virtual const char* getType() const;

    Container* getParent() const;
    /** True when `control` is a proper ancestor of this control. */
    bool isChild(Control* control) const;
    /** The root of the parent chain when it is a form; else null. */
    Form* getTopLevelForm() const;

    // Style.

    Theme* getTheme() const;
    Theme::Style* getStyle() const;
    /**
     * Takes another style: the control moves its theme reference to the new style's theme and
     * deletes its private copy of the old style, if it had one.
     */
    void setStyle(Theme::Style* style);

    /**
     * Style overrides. A setter makes the style private first (Theme::Style copy) and writes into
     * the overlays of the states in the mask that exist; a getter reads the overlay of one state.
     */
    void setOpacity(float opacity, unsigned char states = STATE_ALL);
    float getOpacity(State state = NORMAL) const;

    void setFont(Font* font, unsigned char states = STATE_ALL);
    Font* getFont(State state = NORMAL) const;
    void setFontSize(unsigned int fontSize, unsigned char states = STATE_ALL);
    unsigned int getFontSize(State state = NORMAL) const;
    void setTextColor(const Vector4& color, unsigned char states = STATE_ALL);
    const Vector4& getTextColor(State state = NORMAL) const;
    void setTextAlignment(Font::Justify alignment, unsigned char states = STATE_ALL);
    Font::Justify getTextAlignment(State state = NORMAL) const;
    void setTextRightToLeft(bool rightToLeft, unsigned char states = STATE_ALL);
    bool getTextRightToLeft(State state = NORMAL) const;

    void setBorder(float top, float bottom, float left, float right, unsigned char states = STATE_ALL);
    const Theme::SideRegions& getBorder(State state = NORMAL) const;
    void setSkinRegion(const Rectangle& region, unsigned char states = STATE_ALL);
    const Rectangle& getSkinRegion(State state = NORMAL) const;
    void setSkinColor(const Vector4& color, unsigned char states = STATE_ALL);
    const Vector4& getSkinColor(State state = NORMAL) const;

    void setImageRegion(const char* id, const Rectangle& region, unsigned char states = STATE_ALL);
    const Rectangle& getImageRegion(const char* id, State state) const;
    void setImageColor(const char* id, const Vector4& color, unsigned char states = STATE_ALL);
    const Vector4& getImageColor(const char* id, State state) const;
    const Theme::UVs& getImageUVs(const char* id, State state) const;

    void setCursorRegion(const Rectangle& region, unsigned char states = STATE_ALL);
    const Rectangle& getCursorRegion(State state) const;
    void setCursorColor(const Vector4& color, unsigned char states = STATE_ALL);
    const Vector4& getCursorColor(State state) const;
    const Theme::UVs& getCursorUVs(State state) const;

    void setMargin(float top, float bottom, float left, float right);
    const Theme::SideRegions& getMargin() const;
    void setPadding(float top, float bottom, float left, float right);
    const Theme::SideRegions& getPadding() const;

    // Events.

    /** Registers the listener for each of the bits PRESS..TEXT_CHANGED in the mask. */
    virtual void addListener(Control::Listener* listener, int eventFlags);
    /** Removes the listener from every event type. */
    virtual void removeListener(Control::Listener* listener);

    // Animation.

    int getAnimationPropertyComponentCount(int propertyId) const override;
    void getAnimationPropertyValue(int propertyId, AnimationValue* value) override;
    void setAnimationPropertyValue(int propertyId, AnimationValue* value, float blendWeight = 1.0f) override;

protected:
    Control();
    ~Control() override;

    // Input: coordinates relative to the absolute bounds; true means consumed.
    virtual bool touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex);
    virtual bool keyEvent(Keyboard::KeyEvent evt, int key);
    virtual bool mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta);
    virtual bool gamepadEvent(Gamepad::GamepadEvent evt, Gamepad* gamepad, unsigned int analogIndex);

    /** Refreshes the cached state style when needed and computes the effective opacity. */
    virtual void update(float elapsedTime);
    /** Caches what the state's overlay gives (the skin); clears DIRTY_STATE. */
    virtual void applyStateStyle(State state);
    /** The bounds from the desired bounds, the parent's content size and the alignment. */
    virtual void computeBounds();
    /** The absolute, clip, content and content clip rectangles; offset is the parent's scroll. */
    virtual void computeAbsoluteBounds(const Vector2& offset);

    /** The skin, icons and caption; the number of sprite or text draws issued. */
    virtual unsigned int draw(Form* form, const Rectangle& clip);
    virtual unsigned int drawSkin(Form* form, const Rectangle& clip);
    virtual unsigned int drawIcons(Form* form, const Rectangle& clip);
    virtual unsigned int drawCaption(Form* form, const Rectangle& clip);

    /** Resolves the style and, with properties, reads the control keys of a form file. */
    virtual void initialize(const char* typeName, Theme::Style* style, Properties* properties);

    /** The control's own hook, run first by fireControlEvent. */
    virtual void controlEvent(Control::Listener::EventType evt);

    /** The hook, the listeners of the event type, then the script event "controlEvent". */
    void fireControlEvent(Control::Listener::EventType evt);

    /**
     * Applies a pending state style and, when the bounds are dirty, computes them again.
     * True when any of the computed rectangles (or a child's) changed.
     */
    bool refreshLayout(const Vector2& offset);

    /** Sets dirty bits on this control. */
    void setDirty(unsigned int bits);
    bool isDirty(unsigned int bits) const;

    /** The overlay a state shows (missing ones fall back to NORMAL's). */
    Theme::Style::Overlay* getStateOverlay(State state) const;
    /** The overlay slots of the mask's states, in the order NORMAL..HOVER, missing ones as null. */
    std::vector<Theme::Style::Overlay*> collectOverlays(unsigned char states) const;
    /** An image of the state overlay's image list, or the theme's empty image. */
    Theme::ThemeImage* getImage(const char* id, State state) const;

    /** Replaces the shared style by a private copy, once. */
    void ownStyle();

    // Used while reading style keys; reference counted by the overlays.
    void setImageList(Theme::ImageList* imageList, unsigned char states = STATE_ALL);
    void setCursor(Theme::ThemeImage* cursor, unsigned char states = STATE_ALL);
    void setSkin(Theme::Skin* skin, unsigned char states = STATE_ALL);
    Theme::Skin* getSkin(State state) const;

    /** The control keys of a form-file namespace. */
    void readProperties(Properties* properties);

    /** The style keys of a namespace for the states of the mask. */
    void setStyleProperties(Properties* properties, unsigned char states);

    /** "10" is 10 pixels, "50%" is 0.5 as a percentage. */
    static float parseCoord(const char* text, bool* isPercentage);

    std::string _id;
    unsigned int _boundsBits = 0;
    Rectangle _desiredBounds;
    Rectangle _bounds;
    Rectangle _clip;
    Rectangle _absoluteBounds;
    Rectangle _clipBounds;
    Rectangle _contentBounds;
    Rectangle _contentClipBounds;
    unsigned int _dirtyBits = DIRTY_BOUNDS | DIRTY_STATE;
    bool _consumeInputEvents = true;
    Alignment _alignment = ALIGN_TOP_LEFT;
    AutoSize _autoSize = AUTO_SIZE_BOTH;
    std::map<int, std::vector<Listener*>>* _listeners = nullptr;
    Theme::Style* _style = nullptr;
    bool _visible = true;
    float _opacity = 1.0f;
    int _zIndex = -1;
    int _contactIndex = -1;
    int _focusIndex = -1;
    bool _canFocus = false;
    State _state = NORMAL;
    Container* _parent = nullptr;
    bool _styleOwned = false;
    Theme::Skin* _skin = nullptr;

    /** Bits of _boundsBits. */
    static const unsigned int BOUNDS_X_PERCENTAGE_BIT = 0x01;
    static const unsigned int BOUNDS_Y_PERCENTAGE_BIT = 0x02;
    static const unsigned int BOUNDS_WIDTH_PERCENTAGE_BIT = 0x04;
    static const unsigned int BOUNDS_HEIGHT_PERCENTAGE_BIT = 0x08;

private:
    /** The events the class announces to scripts. */
    const ScriptEvents& scriptEvents() const override;

    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    void updateDesired(float* field, float* computed, unsigned int bit, float value, bool percentage);
    bool isListening(Listener* listener, int eventType) const;
    /** "pairKey = first, second", else firstKey and secondKey apart: pixels, or a share with '%'. */
    void readCoordinates(Properties* properties, const char* pairKey, const char* firstKey, const char* secondKey,
                         void (Control::*setFirst)(float, bool), void (Control::*setSecond)(float, bool));
    void readAutoSize(Properties* properties);
    /** The state, margin and padding namespaces of a form-file namespace. */
    void readNamespaces(Properties* properties);

    // The theme of the style, held by one reference while the control lives.
    Theme* _theme = nullptr;
};

template <>
const EnumTable& enumTable<Control::State>();
template <>
const EnumTable& enumTable<Control::Alignment>();
template <>
const EnumTable& enumTable<Control::AutoSize>();
template <>
const EnumTable& enumTable<Control::Listener::EventType>();

} // namespace tessera

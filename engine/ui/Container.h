#pragma once

#include "math/Vector2.h"
#include "ui/Control.h"
#include "ui/Layout.h"

#include <vector>

namespace tessera
{

class Animation;
class AnimationClip;

/**
 * A control holding child controls: it builds them from its namespace of a form file, keeps
 * them in drawing and input order, places them with its layout, can size itself to them, clips
 * and draws them, scrolls them (drag, coasting, wheel, scroll-bar drag and page clicks, bars
 * that fade) and moves the focus among them. A form is the top-level container.
 */
class Container : public Control
{
    friend class Form;

public:
    enum Scroll
    {
        SCROLL_NONE = 0,
        SCROLL_HORIZONTAL = 1,
        SCROLL_VERTICAL = 2,
        SCROLL_BOTH = 3
    };

    /** The scroll-bar opacity, one component. */
    static const int ANIMATE_SCROLLBAR_OPACITY = 8;

    // Focus directions of shiftFocus: spatial, then by focus index.
    enum Direction
    {
        UP = 1,
        DOWN = 2,
        LEFT = 4,
        RIGHT = 8,
        NEXT = 16,
        PREVIOUS = 32
    };

    /** A new container with one reference for the caller. */
    static Container* create(const char* id, Theme::Style* style = nullptr,
                             Layout::Type layout = Layout::LAYOUT_ABSOLUTE);

    /** From a form-file namespace, initialised as "Container" (the registry's creation function). */
    static Control* create(Theme::Style* style, Properties* properties);

    /** The shared flow or absolute layout (one more reference), or a new vertical layout. */
    static Layout* createLayout(Layout::Type type);
    /** LAYOUT_ABSOLUTE for null or an unknown name; compared without case. */
    static Layout::Type getLayoutType(const char* name);
    /**
     * The scroll mode of a name, compared exactly; any other name is a fatal report, or a load's
     * refusal and SCROLL_NONE.
     */
    static Scroll getScroll(const char* name);

    ~Container() override;

    Layout* getLayout() const { return _layout; }
    void setLayout(Layout::Type type);

    /** Appends the control (taking one reference); the index it was appended at. */
    unsigned int addControl(Control* control);
    void insertControl(Control* control, unsigned int index);
    void removeControl(unsigned int index);
    void removeControl(const char* id);
    void removeControl(Control* control);

    Control* getControl(unsigned int index) const;
    /** Depth first, ids compared exactly. */
    Control* getControl(const char* id) const;
    unsigned int getControlCount() const { return static_cast<unsigned int>(_controls.size()); }
    const std::vector<Control*>& getControls() const { return _controls; }

    /** The first animation of that id among the children and their descendants. */
    Animation* getAnimation(const char* id = nullptr) const;

    Control* getActiveControl() const { return _activeControl; }
    void setActiveControl(Control* control);

    Scroll getScroll() const { return _scroll; }
    void setScroll(Scroll scroll);
    const Vector2& getScrollPosition() const { return _scrollPosition; }
    void setScrollPosition(const Vector2& position);
    bool isScrollBarsAutoHide() const { return _scrollBarsAutoHide; }
    void setScrollBarsAutoHide(bool autoHide);
    bool getScrollWheelRequiresFocus() const { return _scrollWheelRequiresFocus; }
    void setScrollWheelRequiresFocus(bool required) { _scrollWheelRequiresFocus = required; }
    float getScrollingFriction() const { return _scrollingFriction; }
    void setScrollingFriction(float friction) { _scrollingFriction = friction; }
    float getScrollWheelSpeed() const { return _scrollWheelSpeed; }
    void setScrollWheelSpeed(float speed) { _scrollWheelSpeed = speed; }
    /** The scroll bars' own opacity (faded when auto-hiding). */
    float getScrollBarOpacity() const { return _scrollBarOpacity; }
    /** Track position (x horizontal, y vertical) and length (width, height) of the bars. */
    const Rectangle& getScrollBarBounds() const { return _scrollBarBounds; }
    const Vector2& getScrollingVelocity() const { return _scrollingVelocity; }

    /** Whether a drag here (or in an ancestor) has moved more than 10 pixels from its start. */
    bool isScrolling() const;
    /** Ends any drag and coasting here and in every ancestor. */
    void stopScrolling();

    bool setFocus() override;
    bool isContainer() const override { return true; }
    const char* getType() const override;
    virtual bool isForm() const { return false; }

    int getAnimationPropertyComponentCount(int propertyId) const override;
    void getAnimationPropertyValue(int propertyId, AnimationValue* value) override;
    void setAnimationPropertyValue(int propertyId, AnimationValue* value, float blendWeight = 1.0f) override;

    /** Orders the children by zIndex, keeping the order of equal ones. */
    void sortControls();

    /** Sets dirty bits on every child and, through child containers, every descendant. */
    void markChildren(unsigned int bits);
    /** Lays out the visible children; true when any of them changed. */
    bool refreshChildren();

    /** Touch scrolling, coordinates relative to this container; never consumes. */
    bool scrollTouch(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex);
    /** Mouse scrolling: page clicks and bar drags, then the drag; the wheel. */
    bool scrollMouse(Mouse::MouseEvent evt, int x, int y, int wheelDelta);
    /** Scrolling driven from outside (a stick): velocity (-x, y) with a drag in progress. */
    void beginScrolling(float x, float y, bool resetTime);

    /** Moves the focus by a Direction; true when it moved. */
    bool shiftFocus(int direction);
    static bool canTakeFocus(Control* control);

protected:
    Container();

    void update(float elapsedTime) override;
    void applyStateStyle(Control::State state) override;
    void computeBounds() override;
    void computeAbsoluteBounds(const Vector2& offset) override;
    unsigned int draw(Form* form, const Rectangle& clip) override;
    void initialize(const char* typeName, Theme::Style* style, Properties* properties) override;

    /** One scroll frame: velocity, friction, clamping, bar bounds and the fade. */
    void stepScrolling();

private:
    void createChildren(Properties* properties);
    void detach(Control* control);
    void stopFading();
    void markScrolled();
    /** Game time since the last scroll frame, in milliseconds; the clock starts at the first. */
    float scrollFrameElapsed();
    /** The extent of the children, margins included. */
    void measureContent();
    /** Moves by the velocity, which slows unless a drag holds it; true when anything moved. */
    bool coast(float elapsed);
    /** Keeps the content over the client area; true when it had to move. */
    bool clampScrollPosition(float clientWidth, float clientHeight);
    void placeScrollBars(float clientWidth, float clientHeight);
    /** Starts auto-hidden bars fading once the content rests. */
    void fadeScrollBarsAtRest();
    void pressToScroll(int x, int y, unsigned int contactIndex);

    // One axis of scrolling, in the terms of the container's fields.
    struct ScrollAxis
    {
        float Rectangle::*start;
        float Rectangle::*size;
        float Vector2::*coordinate;
        float Container::*total;
        Theme::ThemeImage* Container::*bar;
        bool Container::*dragging;
    };
    static const ScrollAxis HORIZONTAL_AXIS;
    static const ScrollAxis VERTICAL_AXIS;
    /** A press at `press` on the bar of `axis`: beside its thumb it pages, on the thumb it starts a drag. */
    void pressScrollBar(const ScrollAxis& axis, const Vector2& press);
    void dragToScroll(int x, int y, double time);
    void scrollByDrag(int dx, int dy);
    void trackDragDirection(int x, int y, int dx, int dy, double time);
    /** Ends the drag: a quick release flings at the speed of the last stretch, a slow one stops. */
    void releaseScroll(double time);
    float verticalBarWidth() const;
    float horizontalBarHeight() const;
    const Theme::SideRegions& currentBorder() const;
    double now() const;
    bool shiftFocusSequential(int direction);
    bool shiftFocusSpatial(int direction);
    bool giveFocusTo(Control* control, int direction);
    bool containsControl(const Control* control) const;

    Layout* _layout = nullptr;
    std::vector<Control*> _controls;
    Control* _activeControl = nullptr;
    Theme::ThemeImage* _scrollBarTopCap = nullptr;
    Theme::ThemeImage* _scrollBarVertical = nullptr;
    Theme::ThemeImage* _scrollBarBottomCap = nullptr;
    Theme::ThemeImage* _scrollBarLeftCap = nullptr;
    Theme::ThemeImage* _scrollBarHorizontal = nullptr;
    Theme::ThemeImage* _scrollBarRightCap = nullptr;
    Scroll _scroll = SCROLL_NONE;
    Rectangle _scrollBarBounds;
    Vector2 _scrollPosition;
    bool _scrollBarsAutoHide = false;
    float _scrollBarOpacity = 1.0f;
    bool _scrolling = false;
    int _scrollingStartX = 0;
    int _scrollingStartY = 0;
    int _scrollingDirectionStartX = 0;
    int _scrollingDirectionStartY = 0;
    int _scrollingLastX = 0;
    int _scrollingLastY = 0;
    double _scrollingStartTimeX = 0.0;
    double _scrollingStartTimeY = 0.0;
    double _scrollingLastTime = 0.0;
    Vector2 _scrollingVelocity;
    float _scrollingFriction = 1.0f;
    float _scrollWheelSpeed = 400.0f;
    bool _scrollingRight = false;
    bool _scrollingDown = false;
    bool _draggingVerticalBar = false;
    bool _draggingHorizontalBar = false;
    AnimationClip* _scrollBarOpacityClip = nullptr;
    int _zIndexDefault = 0;
    double _lastFrameTime = 0.0;
    float _totalWidth = 0.0f;
    float _totalHeight = 0.0f;
    bool _scrollWheelRequiresFocus = false;
    bool _shiftingFocus = false;
};

/** Script names of the enumerators. */
template <>
const EnumTable& enumTable<Container::Scroll>();
template <>
const EnumTable& enumTable<Container::Direction>();

} // namespace tessera

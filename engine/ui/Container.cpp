#include "ui/Container.h"

#include "animation/AnimationClip.h"
#include "animation/AnimationValue.h"
#include "core/GameServices.h"
#include "core/Properties.h"
#include "foundation/Logger.h"
#include "foundation/Text.h"
#include "graphics/SpriteBatch.h"
#include "ui/ControlTypeRegistry.h"
#include "ui/Form.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace tessera
{
namespace
{

const char* const fadeAnimationId = "scrollbar-fade-out";
const unsigned long FADE_DURATION = 1500;
// A fling slows by the friction times this each second, and stops below STOP_SPEED (pixels a second).
const float FRICTION_RATE = 5.0f;
const float STOP_SPEED = 100.0f;
// A press on a scroll bar's track, beside its thumb, scrolls by the content's size over this.
const float TRACK_PAGES = 5.0f;
// A release after the finger rested this long (milliseconds) stops the content instead of flinging it.
const double FLING_IDLE_LIMIT = 100.0;

const EnumName scrollNames[] = {{"SCROLL_NONE", Container::SCROLL_NONE},
                                {"SCROLL_HORIZONTAL", Container::SCROLL_HORIZONTAL},
                                {"SCROLL_VERTICAL", Container::SCROLL_VERTICAL},
                                {"SCROLL_BOTH", Container::SCROLL_BOTH}};

const EnumName directionNames[] = {{"UP", Container::UP},     {"DOWN", Container::DOWN},
                                   {"LEFT", Container::LEFT}, {"RIGHT", Container::RIGHT},
                                   {"NEXT", Container::NEXT}, {"PREVIOUS", Container::PREVIOUS}};

// A scroll-bar drag moves the content by the ratio of content to visible size; a container
// with no size yet has no such ratio, and the result must fit an int.
int scaledDrag(float total, float visible, int delta)
{
    if (!(visible > 0.0f))
        return 0;
    const float scaled = total / visible * static_cast<float>(delta);
    const float limit = static_cast<float>(std::numeric_limits<int>::max() / 2);
    if (!std::isfinite(scaled))
        return 0;
    return static_cast<int>(std::max(-limit, std::min(limit, scaled)));
}

float ratio(float part, float whole)
{
    return whole > 0.0f ? part / whole : 0.0f;
}

float regionWidth(const Theme::ThemeImage* image)
{
    return image ? image->getRegion().width : 0.0f;
}

float regionHeight(const Theme::ThemeImage* image)
{
    return image ? image->getRegion().height : 0.0f;
}

} // namespace

template <>
const EnumTable& enumTable<Container::Scroll>()
{
    static const EnumTable table = makeEnumTable("Container::Scroll", scrollNames);
    return table;
}

template <>
const EnumTable& enumTable<Container::Direction>()
{
    static const EnumTable table = makeEnumTable("Container::Direction", directionNames);
    return table;
}

// --- creation --------------------------------------------------------------------------------

Container::Container() = default;

Container::~Container()
{
    stopFading();
    for (Control* control : _controls)
    {
        // A child that lives on elsewhere must not reach back into this container.
        control->_parent = nullptr;
        control->release();
    }
    _controls.clear();
    safeRelease(_layout);
}

Control* Container::create(Theme::Style* style, Properties* properties)
{
    // A fatal report about the file ends the program; a host that turns it into an exception
    // instead (the fuzz targets) gets the half-made container released on the way out.
    struct Pending
    {
        Container* container = new Container();
        ~Pending()
        {
            if (container)
                container->release();
        }
    } pending;
    pending.container->initialize("Container", style, properties);
    Container* container = pending.container;
    pending.container = nullptr;
    return container;
}

Container* Container::create(const char* id, Theme::Style* style, Layout::Type layout)
{
    Container* container = new Container();
    container->_layout = createLayout(layout);
    container->setId(id);
    container->initialize("Container", style, nullptr);
    return container;
}

Layout* Container::createLayout(Layout::Type type)
{
    switch (type)
    {
    case Layout::LAYOUT_FLOW:
        return FlowLayout::create();
    case Layout::LAYOUT_VERTICAL:
        return VerticalLayout::create();
    case Layout::LAYOUT_ABSOLUTE:
    default:
        return AbsoluteLayout::create();
    }
}

Layout::Type Container::getLayoutType(const char* name)
{
    if (!name)
        return Layout::LAYOUT_ABSOLUTE;
    const std::string type = upperCase(name);
    if (type == "LAYOUT_VERTICAL")
        return Layout::LAYOUT_VERTICAL;
    if (type == "LAYOUT_FLOW")
        return Layout::LAYOUT_FLOW;
    return Layout::LAYOUT_ABSOLUTE;
}

Container::Scroll Container::getScroll(const char* name)
{
    if (!name)
        return SCROLL_NONE;
    for (const EnumName& entry : scrollNames)
    {
        if (std::strcmp(name, entry.name) == 0)
            return static_cast<Scroll>(entry.value);
    }
    TESSERA_ERROR("Failed to get corresponding scroll state for unsupported value '%s'.", name);
}

void Container::initialize(const char* typeName, Theme::Style* style, Properties* properties)
{
    Control::initialize(typeName, style, properties);
    if (properties)
    {
        Properties* layoutSpace = nullptr;
        properties->rewind();
        while (Properties* space = properties->getNextNamespace())
        {
            if (std::strcmp(space->getNamespace(), "layout") == 0)
            {
                layoutSpace = space;
                break;
            }
        }
        // The layout is the container's before its spacings are read: a spacing that is no
        // number is a fatal report, and a host that turns it into an exception loses nothing.
        safeRelease(_layout);
        if (layoutSpace)
        {
            _layout = createLayout(getLayoutType(layoutSpace->getString("type")));
            if (_layout->getType() == Layout::LAYOUT_VERTICAL)
                static_cast<VerticalLayout*>(_layout)->setSpacing(layoutSpace->getInt("spacing"));
            else if (_layout->getType() == Layout::LAYOUT_FLOW)
                static_cast<FlowLayout*>(_layout)->setSpacing(layoutSpace->getInt("horizontalSpacing"),
                                                              layoutSpace->getInt("verticalSpacing"));
        }
        else
        {
            _layout = createLayout(getLayoutType(properties->getString("layout")));
        }

        setScroll(getScroll(properties->getString("scroll")));
        if (properties->getBool("scrollBarsAutoHide"))
        {
            _scrollBarsAutoHide = true;
            _scrollBarOpacity = 0.0f;
        }
        _scrollWheelRequiresFocus = properties->getBool("scrollWheelRequiresFocus");
        if (properties->exists("scrollingFriction"))
            _scrollingFriction = properties->getFloat("scrollingFriction");
        if (properties->exists("scrollWheelSpeed"))
            _scrollWheelSpeed = properties->getFloat("scrollWheelSpeed");

        createChildren(properties);
        if (_layout->getType() == Layout::LAYOUT_ABSOLUTE)
            sortControls();

        if (const char* active = properties->getString("activeControl"))
        {
            for (Control* control : _controls)
            {
                if (std::strcmp(control->getId(), active) == 0)
                {
                    _activeControl = control;
                    break;
                }
            }
        }
    }
    if (!_layout)
        _layout = createLayout(Layout::LAYOUT_ABSOLUTE);
}

void Container::createChildren(Properties* properties)
{
    properties->rewind();
    while (Properties* space = properties->getNextNamespace())
    {
        Control* control = ControlTypeRegistry::getInstance()->createControl(space->getNamespace(), _style, space);
        if (!control)
            continue;
        addControl(control);
        control->release();
    }
}

const char* Container::getType() const
{
    return "container";
}

// --- children --------------------------------------------------------------------------------

void Container::sortControls()
{
    std::stable_sort(_controls.begin(), _controls.end(),
                     [](const Control* a, const Control* b) { return a->getZIndex() < b->getZIndex(); });
}

bool Container::containsControl(const Control* control) const
{
    return std::find(_controls.begin(), _controls.end(), control) != _controls.end();
}

unsigned int Container::addControl(Control* control)
{
    if (!control)
        return 0;
    if (control->_parent == this)
    {
        auto it = std::find(_controls.begin(), _controls.end(), control);
        return it == _controls.end() ? 0 : static_cast<unsigned int>(it - _controls.begin());
    }
    // A container inside itself would make every walk of the tree endless.
    if (control == this || (control->isContainer() && isChild(control)))
    {
        TESSERA_WARN("A container cannot be added to itself or to one of its descendants.");
        return static_cast<unsigned int>(_controls.size());
    }

    if (control->getZIndex() == -1)
        control->setZIndex(_zIndexDefault++);
    if (control->getFocusIndex() == -1)
    {
        int largest = 0;
        for (const Control* child : _controls)
            largest = std::max(largest, child->getFocusIndex());
        // A form file may give a sibling the largest index there is: the newcomer shares it.
        control->setFocusIndex(largest < std::numeric_limits<int>::max() ? largest + 1 : largest);
    }

    control->addRef();
    if (Container* previous = control->_parent)
        previous->removeControl(control);
    _controls.push_back(control);
    control->_parent = this;
    setDirty(DIRTY_BOUNDS);

    if (_layout && _layout->getType() == Layout::LAYOUT_ABSOLUTE)
        sortControls();
    return static_cast<unsigned int>(_controls.size() - 1);
}

void Container::insertControl(Control* control, unsigned int index)
{
    if (!control)
        return;
    if (control->_parent && control->_parent != this)
        control->_parent->removeControl(control);
    if (control->_parent == this || containsControl(control))
        return;
    if (control == this || (control->isContainer() && isChild(control)))
    {
        TESSERA_WARN("A container cannot be added to itself or to one of its descendants.");
        return;
    }
    index = std::min(index, static_cast<unsigned int>(_controls.size()));
    control->addRef();
    _controls.insert(_controls.begin() + index, control);
    control->_parent = this;
    setDirty(DIRTY_BOUNDS);
}

void Container::detach(Control* control)
{
    control->_parent = nullptr;
    if (_activeControl == control)
        _activeControl = nullptr;
    // The focus and the pointer table let go of the whole subtree that leaves the form.
    Form::forgetControl(control);
    if (control->isContainer())
    {
        struct Forget
        {
            static void subtree(Container* container)
            {
                for (Control* child : container->_controls)
                {
                    Form::forgetControl(child);
                    if (child->isContainer())
                        subtree(static_cast<Container*>(child));
                }
            }
        };
        Forget::subtree(static_cast<Container*>(control));
    }
    setDirty(DIRTY_BOUNDS);
    control->release();
}

void Container::removeControl(unsigned int index)
{
    if (index >= _controls.size())
        return;
    Control* control = _controls[index];
    _controls.erase(_controls.begin() + index);
    detach(control);
}

void Container::removeControl(const char* id)
{
    if (!id)
        return;
    for (size_t i = 0; i < _controls.size(); ++i)
    {
        if (std::strcmp(_controls[i]->getId(), id) == 0)
        {
            removeControl(static_cast<unsigned int>(i));
            return;
        }
    }
}

void Container::removeControl(Control* control)
{
    auto it = std::find(_controls.begin(), _controls.end(), control);
    if (it != _controls.end())
        removeControl(static_cast<unsigned int>(it - _controls.begin()));
}

Control* Container::getControl(unsigned int index) const
{
    return index < _controls.size() ? _controls[index] : nullptr;
}

Control* Container::getControl(const char* id) const
{
    if (!id)
        return nullptr;
    for (Control* control : _controls)
    {
        if (std::strcmp(control->getId(), id) == 0)
            return control;
        if (control->isContainer())
        {
            if (Control* found = static_cast<Container*>(control)->getControl(id))
                return found;
        }
    }
    return nullptr;
}

Animation* Container::getAnimation(const char* id) const
{
    for (Control* control : _controls)
    {
        if (Animation* animation = control->AnimationTarget::getAnimation(id))
            return animation;
        if (control->isContainer())
        {
            if (Animation* animation = static_cast<Container*>(control)->getAnimation(id))
                return animation;
        }
    }
    return nullptr;
}

void Container::setLayout(Layout::Type type)
{
    if (_layout && _layout->getType() == type)
        return;
    safeRelease(_layout);
    _layout = createLayout(type);
    setDirty(DIRTY_BOUNDS);
}

void Container::setActiveControl(Control* control)
{
    if (!control || !containsControl(control))
        return;
    _activeControl = control;
    Control* focus = Form::getFocusControl();
    if (focus && focus != control && focus->isChild(this))
        Form::changeFocus(control);
}

void Container::markChildren(unsigned int bits)
{
    for (Control* control : _controls)
    {
        control->setDirty(bits);
        if (control->isContainer())
            static_cast<Container*>(control)->markChildren(bits);
    }
}

// --- layout ------------------------------------------------------------------------------------

void Container::update(float elapsedTime)
{
    Control::update(elapsedTime);
    for (Control* control : _controls)
        control->update(elapsedTime);
}

void Container::applyStateStyle(Control::State state)
{
    Control::applyStateStyle(state);
    // The images of a direction no longer scrolled are forgotten, not kept: they may belong to
    // a private style that a style change has deleted since.
    const bool vertical = (_scroll & SCROLL_VERTICAL) != 0;
    _scrollBarTopCap = vertical ? getImage("scrollBarTopCap", state) : nullptr;
    _scrollBarVertical = vertical ? getImage("verticalScrollBar", state) : nullptr;
    _scrollBarBottomCap = vertical ? getImage("scrollBarBottomCap", state) : nullptr;
    const bool horizontal = (_scroll & SCROLL_HORIZONTAL) != 0;
    _scrollBarLeftCap = horizontal ? getImage("scrollBarLeftCap", state) : nullptr;
    _scrollBarHorizontal = horizontal ? getImage("horizontalScrollBar", state) : nullptr;
    _scrollBarRightCap = horizontal ? getImage("scrollBarRightCap", state) : nullptr;
}

void Container::computeBounds()
{
    Control::computeBounds();
    if (_autoSize & AUTO_SIZE_WIDTH)
    {
        float width = 0.0f;
        for (const Control* control : _controls)
        {
            if (!control->isXPercentage() && !control->isWidthPercentage())
                width = std::max(width, control->getBounds().x + control->getBounds().width);
        }
        const Theme::SideRegions border = getBorder(NORMAL);
        const Theme::SideRegions padding = getPadding();
        width += border.left + border.right + padding.left + padding.right;
        _boundsBits &= ~BOUNDS_WIDTH_PERCENTAGE_BIT;
        _desiredBounds.width = width;
        _bounds.width = width;
    }
    if (_autoSize & AUTO_SIZE_HEIGHT)
    {
        float height = 0.0f;
        for (const Control* control : _controls)
        {
            if (!control->isYPercentage() && !control->isHeightPercentage())
                height = std::max(height, control->getBounds().y + control->getBounds().height);
        }
        const Theme::SideRegions border = getBorder(NORMAL);
        const Theme::SideRegions padding = getPadding();
        height += border.top + border.bottom + padding.top + padding.bottom;
        _boundsBits &= ~BOUNDS_HEIGHT_PERCENTAGE_BIT;
        _desiredBounds.height = height;
        _bounds.height = height;
    }
    if (_layout)
        _layout->update(this);
}

void Container::computeAbsoluteBounds(const Vector2& offset)
{
    Control::computeAbsoluteBounds(offset);
    if (_scroll & SCROLL_HORIZONTAL)
    {
        const float height = regionHeight(_scrollBarHorizontal);
        _contentBounds.height -= height;
        _contentClipBounds.height -= height;
    }
    if (_scroll & SCROLL_VERTICAL)
    {
        const float width = regionWidth(_scrollBarVertical);
        _contentBounds.width -= width;
        _contentClipBounds.width -= width;
    }
    stepScrolling();
}

bool Container::refreshChildren()
{
    bool changed = false;
    for (Control* control : _controls)
    {
        if (!control->isVisible())
            continue;
        if (control->refreshLayout(_scrollPosition))
        {
            changed = true;
            setDirty(DIRTY_BOUNDS);
            for (Container* ancestor = _parent; ancestor && ancestor->getAutoSize() != AUTO_SIZE_NONE;
                 ancestor = ancestor->_parent)
                ancestor->setDirty(DIRTY_BOUNDS);
        }
    }
    return changed;
}

// --- scrolling -----------------------------------------------------------------------------------

double Container::now() const
{
    return gameServices::absoluteTime();
}

float Container::verticalBarWidth() const
{
    return regionWidth(getImage("verticalScrollBar", getState()));
}

float Container::horizontalBarHeight() const
{
    return regionHeight(getImage("horizontalScrollBar", getState()));
}

const Theme::SideRegions& Container::currentBorder() const
{
    return _skin ? _skin->getBorder() : Theme::SideRegions::empty();
}

void Container::setScroll(Scroll scroll)
{
    if (scroll == _scroll)
        return;
    _scroll = scroll;
    setDirty(DIRTY_BOUNDS | DIRTY_STATE);
    if (_scroll != SCROLL_NONE)
        setCanFocus(true);
    else
        _scrollPosition.set(0.0f, 0.0f);
}

void Container::setScrollPosition(const Vector2& position)
{
    _scrollPosition = position;
    markScrolled();
}

void Container::setScrollBarsAutoHide(bool autoHide)
{
    if (autoHide == _scrollBarsAutoHide)
        return;
    _scrollBarsAutoHide = autoHide;
    setDirty(DIRTY_BOUNDS);
}

void Container::markScrolled()
{
    setDirty(DIRTY_BOUNDS);
    markChildren(DIRTY_BOUNDS);
}

void Container::stopFading()
{
    if (_scrollBarOpacityClip && _scrollBarOpacityClip->isPlaying())
    {
        _scrollBarOpacityClip->stop();
        _scrollBarOpacityClip = nullptr;
    }
    _scrollBarOpacity = 1.0f;
}

float Container::scrollFrameElapsed()
{
    const double time = now();
    if (_lastFrameTime == 0.0)
        _lastFrameTime = time;
    const float elapsed = static_cast<float>(time - _lastFrameTime);
    _lastFrameTime = time;
    return elapsed;
}

void Container::measureContent()
{
    _totalWidth = 0.0f;
    _totalHeight = 0.0f;
    for (const Control* control : _controls)
    {
        const Rectangle& bounds = control->getBounds();
        const Theme::SideRegions margin = control->getMargin();
        _totalWidth = std::max(_totalWidth, bounds.x + bounds.width + margin.right);
        _totalHeight = std::max(_totalHeight, bounds.y + bounds.height + margin.bottom);
    }
}

bool Container::coast(float elapsed)
{
    if (_scrollingVelocity.isZero())
        return false;
    const float dt = elapsed * 0.001f;
    _scrollPosition.x += _scrollingVelocity.x * dt;
    _scrollPosition.y += _scrollingVelocity.y * dt;
    // A held drag sets the velocity itself; only a free glide slows down.
    if (!_scrolling)
    {
        const float keep = 1.0f - _scrollingFriction * FRICTION_RATE * dt;
        _scrollingVelocity.x *= keep;
        _scrollingVelocity.y *= keep;
        if (std::fabs(_scrollingVelocity.x) < STOP_SPEED)
            _scrollingVelocity.x = 0.0f;
        if (std::fabs(_scrollingVelocity.y) < STOP_SPEED)
            _scrollingVelocity.y = 0.0f;
    }
    return true;
}

bool Container::clampScrollPosition(float clientWidth, float clientHeight)
{
    bool moved = false;
    if (-_scrollPosition.x > _totalWidth - clientWidth)
    {
        _scrollingVelocity.x = 0.0f;
        _scrollPosition.x = -(_totalWidth - clientWidth);
        moved = true;
    }
    if (-_scrollPosition.y > _totalHeight - clientHeight)
    {
        _scrollingVelocity.y = 0.0f;
        _scrollPosition.y = -(_totalHeight - clientHeight);
        moved = true;
    }
    if (_scrollPosition.x > 0.0f)
    {
        _scrollPosition.x = 0.0f;
        _scrollingVelocity.x = 0.0f;
        moved = true;
    }
    if (_scrollPosition.y > 0.0f)
    {
        _scrollPosition.y = 0.0f;
        _scrollingVelocity.y = 0.0f;
        moved = true;
    }
    return moved;
}

void Container::placeScrollBars(float clientWidth, float clientHeight)
{
    // Without content there is nothing to measure the bars against.
    _scrollBarBounds.y = ratio(-_scrollPosition.y, _totalHeight) * clientHeight;
    _scrollBarBounds.width = clientWidth < _totalWidth ? ratio(clientWidth, _totalWidth) * clientWidth : 0.0f;
    _scrollBarBounds.height = clientHeight < _totalHeight ? ratio(clientHeight, _totalHeight) * clientHeight : 0.0f;
    _scrollBarBounds.x = ratio(-_scrollPosition.x, _totalWidth) * clientWidth;
}

void Container::fadeScrollBarsAtRest()
{
    if (_scrolling || !_scrollingVelocity.isZero() || !_scrollBarsAutoHide || _scrollBarOpacity != 1.0f)
        return;
    _scrollBarOpacity = 0.99f;
    if (!_scrollBarOpacityClip)
    {
        // The fade animation is made once and played again on every later rest.
        Animation* animation = AnimationTarget::getAnimation(fadeAnimationId);
        if (!animation)
        {
            const float from = 0.99f;
            const float to = 0.0f;
            animation = createAnimationFromTo(fadeAnimationId, ANIMATE_SCROLLBAR_OPACITY, &from, &to,
                                              Curve::QUADRATIC_IN_OUT, FADE_DURATION);
        }
        if (animation)
            _scrollBarOpacityClip = animation->getClip();
    }
    if (_scrollBarOpacityClip)
        _scrollBarOpacityClip->play();
}

void Container::stepScrolling()
{
    if (_scroll == SCROLL_NONE)
        return;
    const float elapsed = scrollFrameElapsed();
    measureContent();

    const Theme::SideRegions& border = currentBorder();
    const Theme::SideRegions& padding = getPadding();
    const float clientWidth =
        _absoluteBounds.width - border.left - border.right - padding.left - padding.right - verticalBarWidth();
    const float clientHeight =
        _absoluteBounds.height - border.top - border.bottom - padding.top - padding.bottom - horizontalBarHeight();

    bool moved = coast(elapsed);
    moved = clampScrollPosition(clientWidth, clientHeight) || moved;
    placeScrollBars(clientWidth, clientHeight);
    fadeScrollBarsAtRest();
    if (moved)
        markScrolled();
}

void Container::pressToScroll(int x, int y, unsigned int contactIndex)
{
    const bool wasMoving = !_scrollingVelocity.isZero();
    _contactIndex = static_cast<int>(contactIndex);
    _scrollingStartX = _scrollingDirectionStartX = _scrollingLastX = x;
    _scrollingStartY = _scrollingDirectionStartY = _scrollingLastY = y;
    _scrollingVelocity.set(0.0f, 0.0f);
    _scrolling = true;
    _scrollingStartTimeX = 0.0;
    _scrollingStartTimeY = 0.0;
    stopFading();
    if (wasMoving)
        setDirty(DIRTY_BOUNDS);
}

void Container::scrollByDrag(int dx, int dy)
{
    // A bar moves the content the other way, as far as the bar's share of the content scales it.
    if (_draggingVerticalBar)
    {
        const int d = scaledDrag(_totalHeight, _absoluteBounds.height, dy);
        _scrollingVelocity.set(0.0f, static_cast<float>(-d));
        _scrollPosition.y -= static_cast<float>(d);
    }
    else if (_draggingHorizontalBar)
    {
        const int d = scaledDrag(_totalWidth, _absoluteBounds.width, dx);
        _scrollingVelocity.set(static_cast<float>(-d), 0.0f);
        _scrollPosition.x -= static_cast<float>(d);
    }
    else
    {
        _scrollingVelocity.set(static_cast<float>(dx), static_cast<float>(dy));
        _scrollPosition.x += static_cast<float>(dx);
        _scrollPosition.y += static_cast<float>(dy);
    }
}

void Container::trackDragDirection(int x, int y, int dx, int dy, double time)
{
    // A fling's speed is measured from where the drag last turned.
    if ((dx > 0) != _scrollingRight)
    {
        _scrollingDirectionStartX = x;
        _scrollingRight = dx > 0;
        _scrollingStartTimeX = time;
    }
    if ((dy > 0) != _scrollingDown)
    {
        _scrollingDirectionStartY = y;
        _scrollingDown = dy > 0;
        _scrollingStartTimeY = time;
    }
    if (_scrollingStartTimeX == 0.0)
        _scrollingStartTimeX = time;
    if (_scrollingStartTimeY == 0.0)
        _scrollingStartTimeY = time;
}

void Container::dragToScroll(int x, int y, double time)
{
    const int dx = x - _scrollingLastX;
    const int dy = y - _scrollingLastY;
    // The scroll clock restarts when the content starts to move: the time it rested is
    // no frame of motion.
    if (_scrollingVelocity.isZero())
        _lastFrameTime = time;
    scrollByDrag(dx, dy);
    _scrollingLastX = x;
    _scrollingLastY = y;
    trackDragDirection(x, y, dx, dy, time);
    markScrolled();
    _scrollingLastTime = time;
}

void Container::releaseScroll(double time)
{
    _contactIndex = -1;
    _scrolling = false;
    if (time - _scrollingLastTime > FLING_IDLE_LIMIT)
    {
        _scrollingVelocity.set(0.0f, 0.0f);
    }
    else
    {
        const float tx = static_cast<float>((time - _scrollingStartTimeX) * 0.001);
        const float ty = static_cast<float>((time - _scrollingStartTimeY) * 0.001);
        const float vx = tx > 0.0f ? static_cast<float>(_scrollingLastX - _scrollingDirectionStartX) / tx : 0.0f;
        const float vy = ty > 0.0f ? static_cast<float>(_scrollingLastY - _scrollingDirectionStartY) / ty : 0.0f;
        if (_draggingVerticalBar)
            _scrollingVelocity.set(0.0f, -(ratio(_totalHeight, _absoluteBounds.height) * vy));
        else if (_draggingHorizontalBar)
            _scrollingVelocity.set(-(ratio(_totalWidth, _absoluteBounds.width) * vx), 0.0f);
        else
            _scrollingVelocity.set(vx, vy);
    }
    setDirty(DIRTY_BOUNDS);
    _draggingVerticalBar = false;
    _draggingHorizontalBar = false;
}

bool Container::scrollTouch(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    const double time = now();
    switch (evt)
    {
    case Touch::TOUCH_PRESS:
        if (_contactIndex == -1)
            pressToScroll(x, y, contactIndex);
        break;
    case Touch::TOUCH_MOVE:
        if (_scrolling && _contactIndex == static_cast<int>(contactIndex))
            dragToScroll(x, y, time);
        break;
    case Touch::TOUCH_RELEASE:
        if (_contactIndex == static_cast<int>(contactIndex))
            releaseScroll(time);
        break;
    default:
        break;
    }
    return false;
}

bool Container::scrollMouse(Mouse::MouseEvent evt, int x, int y, int wheelDelta)
{
    switch (evt)
    {
    case Mouse::MOUSE_PRESS_LEFT_BUTTON:
    {
        const float fx = static_cast<float>(x);
        const float fy = static_cast<float>(y);
        if ((_scroll & SCROLL_VERTICAL) && _scrollBarVertical)
        {
            const float width = regionWidth(_scrollBarVertical);
            const float gap = _absoluteBounds.x + _absoluteBounds.width - (_contentBounds.x + _contentBounds.width);
            const float barX = _bounds.width - gap + gap * 0.5f - width * 0.5f;
            if (barX <= fx && fx <= barX + width)
            {
                const float top = _contentBounds.y - _absoluteBounds.y + _scrollBarBounds.y;
                if (fy < top)
                {
                    _scrollPosition.y += _totalHeight / TRACK_PAGES;
                    markScrolled();
                }
                else if (fy > top + _scrollBarBounds.height)
                {
                    _scrollPosition.y -= _totalHeight / TRACK_PAGES;
                    markScrolled();
                }
                else
                {
                    _draggingVerticalBar = true;
                }
            }
        }
        if ((_scroll & SCROLL_HORIZONTAL) && _scrollBarHorizontal)
        {
            const float height = regionHeight(_scrollBarHorizontal);
            const float gap = _absoluteBounds.y + _absoluteBounds.height - (_contentBounds.y + _contentBounds.height);
            const float barY = _bounds.height - gap + gap * 0.5f - height * 0.5f;
            if (barY <= fy && fy <= barY + height)
            {
                const float left = _contentBounds.x - _absoluteBounds.x + _scrollBarBounds.x;
                if (fx < left)
                {
                    _scrollPosition.x += _totalWidth / TRACK_PAGES;
                    markScrolled();
                }
                else if (fx > left + _scrollBarBounds.width)
                {
                    _scrollPosition.x -= _totalWidth / TRACK_PAGES;
                    markScrolled();
                }
                else
                {
                    _draggingHorizontalBar = true;
                }
            }
        }
        return scrollTouch(Touch::TOUCH_PRESS, x, y, 0);
    }
    case Mouse::MOUSE_RELEASE_LEFT_BUTTON:
        return scrollTouch(Touch::TOUCH_RELEASE, x, y, 0);
    case Mouse::MOUSE_MOVE:
        return scrollTouch(Touch::TOUCH_MOVE, x, y, 0);
    case Mouse::MOUSE_WHEEL:
        if (_scrollingVelocity.isZero())
            _lastFrameTime = now();
        stopFading();
        _draggingVerticalBar = false;
        _draggingHorizontalBar = false;
        _scrolling = false;
        _scrollingVelocity.y += static_cast<float>(wheelDelta) * _scrollWheelSpeed;
        setDirty(DIRTY_BOUNDS);
        return false;
    default:
        return false;
    }
}

void Container::beginScrolling(float x, float y, bool resetTime)
{
    _scrollingVelocity.set(-x, y);
    setDirty(DIRTY_BOUNDS);
    _scrolling = true;
    _scrollBarOpacity = 1.0f;
    stopFading();
    if (resetTime)
        _lastFrameTime = now();
}

void Container::stopScrolling()
{
    for (Container* container = this; container; container = container->_parent)
    {
        container->_scrollingVelocity.set(0.0f, 0.0f);
        container->_scrolling = false;
        container->setDirty(DIRTY_BOUNDS);
    }
}

bool Container::isScrolling() const
{
    if (_scrolling &&
        (std::abs(_scrollingLastX - _scrollingStartX) > 10 || std::abs(_scrollingLastY - _scrollingStartY) > 10))
        return true;
    return _parent ? _parent->isScrolling() : false;
}

// --- drawing ---------------------------------------------------------------------------------------

unsigned int Container::draw(Form* form, const Rectangle& clip)
{
    if (!_visible)
        return 0;
    unsigned int count = Control::draw(form, clip);

    for (Control* control : _controls)
    {
        const Rectangle& child = control->getClipBounds();
        if (_clipBounds.x - child.x > child.width || child.x - _clipBounds.x > _clipBounds.width)
            continue;
        if (_clipBounds.y - child.y > child.height || child.y - _clipBounds.y > _clipBounds.height)
            continue;
        count += control->draw(form, _contentClipBounds);
    }

    if (_scroll == SCROLL_NONE || !(_scrollBarOpacity > 0.0f) || !form || !getTheme())
        return count;

    SpriteBatch* batch = getTheme()->getSpriteBatch();
    if (!batch)
        return count;
    form->startBatch(batch);

    Rectangle barClip = _clipBounds;
    if (_scroll & SCROLL_VERTICAL)
        barClip.width += regionWidth(_scrollBarVertical);
    if (_scroll & SCROLL_HORIZONTAL)
        barClip.height += regionHeight(_scrollBarHorizontal);
    const float alpha = _opacity * _scrollBarOpacity;

    auto sprite = [&](const Theme::ThemeImage* image, float x, float y, float width, float height)
    {
        Vector4 color = image->getColor();
        color.w *= alpha;
        const Theme::UVs& uvs = image->getUVs();
        batch->draw(x, y, width, height, uvs.u1, uvs.v1, uvs.u2, uvs.v2, color, barClip);
    };

    if ((_scroll & SCROLL_VERTICAL) && _scrollBarBounds.height > 0.0f && _scrollBarTopCap && _scrollBarVertical &&
        _scrollBarBottomCap)
    {
        const float capWidth = regionWidth(_scrollBarTopCap);
        const float topHeight = regionHeight(_scrollBarTopCap);
        const float bottomHeight = regionHeight(_scrollBarBottomCap);
        const float gx = _contentBounds.x + _contentBounds.width;
        const float x = (_absoluteBounds.x + _absoluteBounds.width - gx) * 0.5f + gx - capWidth * 0.5f;
        const float y = _scrollBarBounds.y + _contentBounds.y;
        const float barHeight = _scrollBarBounds.height - topHeight - bottomHeight;
        sprite(_scrollBarTopCap, x, y, capWidth, topHeight);
        sprite(_scrollBarVertical, x, y + topHeight, capWidth, barHeight);
        sprite(_scrollBarBottomCap, x, y + topHeight + barHeight, capWidth, bottomHeight);
        count += 3;
    }
    if ((_scroll & SCROLL_HORIZONTAL) && _scrollBarBounds.width > 0.0f && _scrollBarLeftCap && _scrollBarHorizontal &&
        _scrollBarRightCap)
    {
        const float capHeight = regionHeight(_scrollBarLeftCap);
        const float leftWidth = regionWidth(_scrollBarLeftCap);
        const float rightWidth = regionWidth(_scrollBarRightCap);
        const float gy = _contentBounds.y + _contentBounds.height;
        const float y = (_absoluteBounds.y + _absoluteBounds.height - gy) * 0.5f + gy - capHeight * 0.5f;
        const float x = _scrollBarBounds.x + _contentBounds.x;
        const float barWidth = _scrollBarBounds.width - leftWidth - rightWidth;
        sprite(_scrollBarLeftCap, x, y, leftWidth, capHeight);
        sprite(_scrollBarHorizontal, x + leftWidth, y, barWidth, capHeight);
        sprite(_scrollBarRightCap, x + leftWidth + barWidth, y, rightWidth, capHeight);
        count += 3;
    }

    if (!form->isBatchingEnabled())
        batch->finish();
    return count;
}

// --- animation -------------------------------------------------------------------------------------

int Container::getAnimationPropertyComponentCount(int propertyId) const
{
    if (propertyId == ANIMATE_SCROLLBAR_OPACITY)
        return 1;
    return Control::getAnimationPropertyComponentCount(propertyId);
}

void Container::getAnimationPropertyValue(int propertyId, AnimationValue* value)
{
    if (propertyId == ANIMATE_SCROLLBAR_OPACITY)
    {
        value->setFloat(0, _scrollBarOpacity);
        return;
    }
    Control::getAnimationPropertyValue(propertyId, value);
}

void Container::setAnimationPropertyValue(int propertyId, AnimationValue* value, float blendWeight)
{
    if (propertyId == ANIMATE_SCROLLBAR_OPACITY)
    {
        _scrollBarOpacity = (value->getFloat(0) - _scrollBarOpacity) * blendWeight + _scrollBarOpacity;
        return;
    }
    Control::setAnimationPropertyValue(propertyId, value, blendWeight);
}

// --- focus -------------------------------------------------------------------------------------------

bool Container::setFocus()
{
    Control* focus = Form::getFocusControl();
    if (focus && (focus == this || focus->isChild(this)))
        return true;
    if (_activeControl && _activeControl->setFocus())
        return true;
    for (size_t i = 0; i < _controls.size(); ++i)
    {
        if (_controls[i]->setFocus())
            return true;
    }
    if (hasFocus() || !canFocus())
        return false;
    Form::changeFocus(this);
    return true;
}

bool Container::canTakeFocus(Control* control)
{
    if (!control || control->getFocusIndex() < 0 || !control->isEnabled() || !control->isVisible())
        return false;
    if (control->canFocus())
        return true;
    if (control->isContainer())
    {
        for (Control* child : static_cast<Container*>(control)->_controls)
        {
            if (canTakeFocus(child))
                return true;
        }
    }
    return false;
}

bool Container::giveFocusTo(Control* control, int direction)
{
    if (control->isContainer() && static_cast<Container*>(control)->shiftFocus(direction))
        return true;
    return control->setFocus();
}

bool Container::shiftFocus(int direction)
{
    // A tree laid out against itself (equal focus indices, children drawn outside their
    // container) can hand the shift back to a container already shifting: it declines then.
    if (_shiftingFocus)
        return false;
    _shiftingFocus = true;
    bool moved = false;
    switch (direction)
    {
    case UP:
    case DOWN:
    case LEFT:
    case RIGHT:
        moved = shiftFocusSpatial(direction);
        break;
    case NEXT:
    case PREVIOUS:
        moved = shiftFocusSequential(direction);
        break;
    default:
        break;
    }
    _shiftingFocus = false;
    return moved;
}

bool Container::shiftFocusSequential(int direction)
{
    const bool next = direction == NEXT;
    Control* focus = Form::getFocusControl();

    Control* anchor = nullptr;
    if (focus && focus->isChild(this))
    {
        for (Control* control = focus; control; control = control->_parent)
        {
            if (control->_parent == this)
            {
                anchor = control;
                break;
            }
        }
    }

    // Candidates are taken from a copy: giving focus may run listeners that change the list.
    const std::vector<Control*> children = _controls;
    int candidates = 0;
    for (Control* control : children)
    {
        if (canTakeFocus(control))
            ++candidates;
    }

    if (anchor)
    {
        const int index = anchor->getFocusIndex();
        Control* chosen = nullptr;
        for (Control* control : children)
        {
            if (!canTakeFocus(control))
                continue;
            const int candidate = control->getFocusIndex();
            if (next ? candidate > index && (!chosen || candidate < chosen->getFocusIndex())
                     : candidate < index && (!chosen || candidate > chosen->getFocusIndex()))
                chosen = control;
        }
        if (chosen && giveFocusTo(chosen, direction))
            return true;
        if (_parent && _parent->shiftFocus(direction))
            return true;
        if (candidates < 2)
            return false;
    }

    Control* chosen = nullptr;
    for (Control* control : children)
    {
        if (!canTakeFocus(control))
            continue;
        const int candidate = control->getFocusIndex();
        if (!chosen || (next ? candidate < chosen->getFocusIndex() : candidate > chosen->getFocusIndex()))
            chosen = control;
    }
    return chosen ? giveFocusTo(chosen, direction) : false;
}

bool Container::shiftFocusSpatial(int direction)
{
    Control* focus = Form::getFocusControl();
    if (!focus)
        return false;
    const Rectangle& from = focus->getAbsoluteBounds();
    Vector2 origin;
    switch (direction)
    {
    case UP:
        origin.set(from.x + from.width * 0.5f, from.y);
        break;
    case DOWN:
        origin.set(from.x + from.width * 0.5f, from.y + from.height);
        break;
    case LEFT:
        origin.set(from.x, from.y + from.height * 0.5f);
        break;
    default:
        origin.set(from.x + from.width, from.y + from.height * 0.5f);
        break;
    }

    const std::vector<Control*> children = _controls;
    Control* chosen = nullptr;
    float nearest = 0.0f;
    for (Control* control : children)
    {
        if (!canTakeFocus(control))
            continue;
        const Rectangle& b = control->getAbsoluteBounds();
        Vector2 point;
        bool onSide = false;
        switch (direction)
        {
        case UP:
            onSide = b.y + b.height <= from.y;
            point.set(b.x + b.width * 0.5f, b.y + b.height);
            break;
        case DOWN:
            onSide = b.y >= from.y + from.height;
            point.set(b.x + b.width * 0.5f, b.y);
            break;
        case LEFT:
            onSide = b.x + b.width <= from.x;
            point.set(b.x + b.width, b.y + b.height * 0.5f);
            break;
        default:
            onSide = b.x >= from.x + from.width;
            point.set(b.x, b.y + b.height * 0.5f);
            break;
        }
        if (!onSide)
            continue;
        const float distance = origin.distance(point);
        if (!chosen || distance < nearest)
        {
            chosen = control;
            nearest = distance;
        }
    }
    if (chosen)
        return giveFocusTo(chosen, direction);
    return _parent ? _parent->shiftFocus(direction) : false;
}

} // namespace tessera

/*
 * Implements a container's scrolling: touch and mouse input move a scroll position and set a
 * velocity, and a per-frame step glides, slows, bounds and displays that motion. A press records
 * the contact and the starting points. Each move shifts _scrollPosition and tracks where the drag
 * last turned. A release turns the latest stretch of the drag into a fling velocity in pixels a
 * second. stepScrolling then measures the children, coasts with friction, clamps the position into
 * the content, sizes the bar thumbs and starts the bar fade once everything rests. Scroll
 * positions are zero or negative: -50 on y shows the content from 50 pixels down.
 */
#include "ui/Container.h"

#include "animation/AnimationClip.h"
#include "core/GameServices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tessera
{
namespace
{

// Name under which the fade animation is created and later looked up again, so the container
// reuses one animation instead of building a new one on every rest.
const char* const fadeAnimationId = "scrollbar-fade-out";
// Duration handed to createAnimationFromTo for the scroll-bar fade.
const unsigned long FADE_DURATION = 1500;
// A fling slows by the friction times this each second, and stops below STOP_SPEED (pixels a second).
const float FRICTION_RATE = 5.0f;
const float STOP_SPEED = 100.0f;
// A press on a scroll bar's track, beside its thumb, scrolls by the content's size over this.
const float TRACK_PAGES = 5.0f;
// A release after the finger rested this long (milliseconds) stops the content instead of flinging it.
const double FLING_IDLE_LIMIT = 100.0;

// A scroll-bar drag moves the content by the ratio of content to visible size; a container
// with no size yet has no such ratio, and the result must fit an int.
int scaledDrag(float total, float visible, int delta)
{
    // The negated test also turns away a NaN size, not only zero or negative ones.
    if (!(visible > 0.0f))
        return 0;
    // Example: content 1000 tall in a container 250 tall, so a bar drag of 10 moves the content by
    // 40.
    const float scaled = total / visible * static_cast<float>(delta);
    // Clamping to half the int range keeps the float-to-int conversion below within range, since
    // an out-of-range conversion is undefined.
    const float limit = static_cast<float>(std::numeric_limits<int>::max() / 2);
    // An infinite or NaN product would pass through min and max unpredictably, so it scrolls
    // nothing instead.
    if (!std::isfinite(scaled))
        return 0;
    return static_cast<int>(std::max(-limit, std::min(limit, scaled)));
}

// A zero, negative or NaN whole gives 0, so the bar maths of an empty or unsized container yields
// zero rather than dividing by it.
float ratio(float part, float whole)
{
    return whole > 0.0f ? part / whole : 0.0f;
}

// The thickness of a scroll bar's image: its `size` across the axis it scrolls (a vertical bar's width).
float thicknessOf(const Theme::ThemeImage* bar, float Rectangle::*size)
{
    // With no image there is no bar to make room for. The member pointer picks either the width or
    // the height of the image's region.
    return bar ? bar->getRegion().*size : 0.0f;
}

} // namespace

// One axis of scrolling, in the terms of the container's fields: a press on a bar and its
// paging and dragging are written once for both.
const Container::ScrollAxis Container::HORIZONTAL_AXIS = {&Rectangle::x,
                                                          &Rectangle::width,
                                                          &Vector2::x,
                                                          &Container::_totalWidth,
                                                          &Container::_scrollBarHorizontal,
                                                          &Container::_draggingHorizontalBar};
// pressScrollBar tells the axes apart by the address of these two objects, so callers must pass
// HORIZONTAL_AXIS or VERTICAL_AXIS themselves, not copies of them.
const Container::ScrollAxis Container::VERTICAL_AXIS = {&Rectangle::y,
                                                        &Rectangle::height,
                                                        &Vector2::y,
                                                        &Container::_totalHeight,
                                                        &Container::_scrollBarVertical,
                                                        &Container::_draggingVerticalBar};

// --- scrolling -----------------------------------------------------------------------------------

double Container::now() const
{
    // Every scroll timestamp comes from here, and coast, scrollFrameElapsed and releaseScroll read
    // differences of these values as milliseconds.
    return gameServices::absoluteTime();
}

float Container::verticalBarWidth() const
{
    // The width of the current state's vertical bar image, which is subtracted from the client
    // width. getImage falls back to the theme's empty image when the state lists none.
    return thicknessOf(getImage("verticalScrollBar", getState()), &Rectangle::width);
}

float Container::horizontalBarHeight() const
{
    return thicknessOf(getImage("horizontalScrollBar", getState()), &Rectangle::height);
}

// Uses the skin cached by the last applied state, or an empty border when there is none, so the
// client sizes match what is drawn.
const Theme::SideRegions& Container::currentBorder() const
{
    return _skin ? _skin->getBorder() : Theme::SideRegions::empty();
}

// Turning scrolling on makes the container focusable. Turning it off puts the content back at the
// origin but leaves focusability as it was.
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

// The position is taken as given; stepScrolling pulls it back into the content range on its next
// frame.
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

// The children are dirtied as well, so they recompute their bounds after the content moves.
void Container::markScrolled()
{
    setDirty(DIRTY_BOUNDS);
    markChildren(DIRTY_BOUNDS);
}

void Container::stopFading()
{
    // Only a playing clip is stopped and dropped; a finished one stays held so
    // fadeScrollBarsAtRest can play it again.
    if (_scrollBarOpacityClip && _scrollBarOpacityClip->isPlaying())
    {
        _scrollBarOpacityClip->stop();
        _scrollBarOpacityClip = nullptr;
    }
    // Full opacity is required here, because fadeScrollBarsAtRest starts a fade only when the
    // opacity is exactly 1.
    _scrollBarOpacity = 1.0f;
}

float Container::scrollFrameElapsed()
{
    const double time = now();
    // A zero last time means no frame has been timed yet, so the first call reports 0 elapsed
    // instead of the whole clock value.
    if (_lastFrameTime == 0.0)
        _lastFrameTime = time;
    // Example: the last frame at 1000 and now at 1016 gives 16 milliseconds.
    const float elapsed = static_cast<float>(time - _lastFrameTime);
    _lastFrameTime = time;
    return elapsed;
}

// The content size is the farthest right and bottom edge of any child, margin included, measured
// from the content origin. With no children both are 0.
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

// Returns true whenever there was a velocity, whether from a held drag or a free glide, so the
// caller marks the content scrolled.
bool Container::coast(float elapsed)
{
    if (_scrollingVelocity.isZero())
        return false;
    // Velocities are in pixels per second, while elapsed is in milliseconds.
    const float dt = elapsed * 0.001f;
    _scrollPosition.x += _scrollingVelocity.x * dt;
    _scrollPosition.y += _scrollingVelocity.y * dt;
    // A held drag sets the velocity itself; only a free glide slows down.
    if (!_scrolling)
    {
        // Example: 1000 px/s with friction 1 over 16 ms moves 16 px, and keep = 1 - 1*5*0.016 =
        // 0.92 leaves 920 px/s. Once an axis falls under 100 it stops.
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

// Keeps the position between -(total - client) and 0: content 500 tall in a client area 200 tall
// may sit anywhere from -300 to 0. Hitting either end also zeroes that axis's velocity, so a fling
// stops at the edge.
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
    // Content smaller than the client area makes the first two tests push the position positive,
    // and these later tests bring it back to 0, so their order keeps such content at the origin.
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

// Thumb offset and length are in client pixels. Example: content 1000 tall, client 250, position
// -300 gives y = 0.3*250 = 75 and height = 0.25*250 = 62.5.
void Container::placeScrollBars(float clientWidth, float clientHeight)
{
    // Without content there is nothing to measure the bars against.
    _scrollBarBounds.y = ratio(-_scrollPosition.y, _totalHeight) * clientHeight;
    // A thumb length of 0 marks an axis whose content already fits.
    _scrollBarBounds.width = clientWidth < _totalWidth ? ratio(clientWidth, _totalWidth) * clientWidth : 0.0f;
    _scrollBarBounds.height = clientHeight < _totalHeight ? ratio(clientHeight, _totalHeight) * clientHeight : 0.0f;
    _scrollBarBounds.x = ratio(-_scrollPosition.x, _totalWidth) * clientWidth;
}

void Container::fadeScrollBarsAtRest()
{
    // A fade starts only at rest, with auto-hide on, and from full opacity, so it does not restart
    // every frame.
    if (_scrolling || !_scrollingVelocity.isZero() || !_scrollBarsAutoHide || _scrollBarOpacity != 1.0f)
        return;
    // Dropping just below 1 marks the fade as begun; the animation then runs from this value to 0.
    _scrollBarOpacity = 0.99f;
    if (!_scrollBarOpacityClip)
    {
        // The fade animation is made once and played again on every later rest.
        Animation* animation = AnimationTarget::getAnimation(fadeAnimationId);
        if (!animation)
        {
            const float from = 0.99f;
            const float to = 0.0f;
            // Drives ANIMATE_SCROLLBAR_OPACITY with an ease-in-out curve over FADE_DURATION.
            animation = createAnimationFromTo(fadeAnimationId, ANIMATE_SCROLLBAR_OPACITY, &from, &to,
                                              Curve::QUADRATIC_IN_OUT, FADE_DURATION);
        }
        if (animation)
            _scrollBarOpacityClip = animation->getClip();
    }
    // Creation may fail and leave no clip, in which case the bars stay at 0.99.
    if (_scrollBarOpacityClip)
        _scrollBarOpacityClip->play();
}

// Called once per frame. It does nothing while scrolling is off, and then leaves _lastFrameTime
// untouched.
void Container::stepScrolling()
{
    if (_scroll == SCROLL_NONE)
        return;
    const float elapsed = scrollFrameElapsed();
    measureContent();

    const Theme::SideRegions& border = currentBorder();
    const Theme::SideRegions& padding = getPadding();
    // The client area is the container's absolute size less its border, its padding and the room
    // for both bar images. clampScrollPosition and placeScrollBars measure against this same area.
    const float clientWidth =
        _absoluteBounds.width - border.left - border.right - padding.left - padding.right - verticalBarWidth();
    const float clientHeight =
        _absoluteBounds.height - border.top - border.bottom - padding.top - padding.bottom - horizontalBarHeight();

    // Coasting comes before clamping, so a glide never rests outside the content, and the thumbs
    // are placed from the clamped position.
    bool moved = coast(elapsed);
    moved = clampScrollPosition(clientWidth, clientHeight) || moved;
    placeScrollBars(clientWidth, clientHeight);
    fadeScrollBarsAtRest();
    if (moved)
        markScrolled();
}

void Container::pressToScroll(int x, int y, unsigned int contactIndex)
{
    // A press on moving content catches it: the velocity is dropped and the bounds are redrawn.
    const bool wasMoving = !_scrollingVelocity.isZero();
    _contactIndex = static_cast<int>(contactIndex);
    // The start point, the direction start and the last point all begin at the press, so the first
    // move measures from it.
    _scrollingStartX = _scrollingDirectionStartX = _scrollingLastX = x;
    _scrollingStartY = _scrollingDirectionStartY = _scrollingLastY = y;
    _scrollingVelocity.set(0.0f, 0.0f);
    _scrolling = true;
    // Zero start times are filled in by trackDragDirection on the first move.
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
        // Example: content 1000 tall in a container 250 tall, with the bar dragged down 10, moves
        // the content up 40.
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
        // A content drag moves the position by the pointer's own delta and keeps that delta as the
        // velocity while the drag is held.
        _scrollingVelocity.set(static_cast<float>(dx), static_cast<float>(dy));
        _scrollPosition.x += static_cast<float>(dx);
        _scrollPosition.y += static_cast<float>(dy);
    }
}

// A delta of zero counts as not right (or not down), so a move with no horizontal motion after
// rightward ones restarts the horizontal stretch.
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
    // The first move after a press supplies the start times that pressToScroll left at 0.
    if (_scrollingStartTimeX == 0.0)
        _scrollingStartTimeX = time;
    if (_scrollingStartTimeY == 0.0)
        _scrollingStartTimeY = time;
}

void Container::dragToScroll(int x, int y, double time)
{
    // The deltas are taken before _scrollingLastX and _scrollingLastY move on to this point.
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
    // releaseScroll compares its time with this one to tell a fling from a finger that rested.
    _scrollingLastTime = time;
}

void Container::releaseScroll(double time)
{
    _contactIndex = -1;
    _scrolling = false;
    // Example: a last move at 2000 and a release at 2150 exceed the limit of 100, so the content
    // just stops.
    if (time - _scrollingLastTime > FLING_IDLE_LIMIT)
    {
        _scrollingVelocity.set(0.0f, 0.0f);
    }
    else
    {
        // Example: 300 pixels since the drag last turned, over 150 ms, gives tx = 0.15 and vx =
        // 2000 px/s.
        const float tx = static_cast<float>((time - _scrollingStartTimeX) * 0.001);
        const float ty = static_cast<float>((time - _scrollingStartTimeY) * 0.001);
        const float vx = tx > 0.0f ? static_cast<float>(_scrollingLastX - _scrollingDirectionStartX) / tx : 0.0f;
        const float vy = ty > 0.0f ? static_cast<float>(_scrollingLastY - _scrollingDirectionStartY) / ty : 0.0f;
        // A bar fling is scaled by the content-to-container ratio and reversed, matching
        // scrollByDrag.
        if (_draggingVerticalBar)
            _scrollingVelocity.set(0.0f, -(ratio(_totalHeight, _absoluteBounds.height) * vy));
        else if (_draggingHorizontalBar)
            _scrollingVelocity.set(-(ratio(_totalWidth, _absoluteBounds.width) * vx), 0.0f);
        else
            _scrollingVelocity.set(vx, vy);
    }
    setDirty(DIRTY_BOUNDS);
    // The bar flags are cleared only after the velocity above has read them.
    _draggingVerticalBar = false;
    _draggingHorizontalBar = false;
}

// One contact is tracked at a time, and _contactIndex is -1 when none is. Returns false in every
// case, leaving the event unconsumed.
bool Container::scrollTouch(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    const double time = now();
    switch (evt)
    {
    case Touch::TOUCH_PRESS:
        // A second finger pressing during a drag is ignored.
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
    // Mouse input reuses the touch path as contact 0. A press checks the bars first, so
    // pressScrollBar can set the dragging flag that scrollByDrag reads.
    case Mouse::MOUSE_PRESS_LEFT_BUTTON:
    {
        const Vector2 press(static_cast<float>(x), static_cast<float>(y));
        if ((_scroll & SCROLL_VERTICAL) && _scrollBarVertical)
            pressScrollBar(VERTICAL_AXIS, press);
        if ((_scroll & SCROLL_HORIZONTAL) && _scrollBarHorizontal)
            pressScrollBar(HORIZONTAL_AXIS, press);
        return scrollTouch(Touch::TOUCH_PRESS, x, y, 0);
    }
    case Mouse::MOUSE_RELEASE_LEFT_BUTTON:
        return scrollTouch(Touch::TOUCH_RELEASE, x, y, 0);
    case Mouse::MOUSE_MOVE:
        return scrollTouch(Touch::TOUCH_MOVE, x, y, 0);
    case Mouse::MOUSE_WHEEL:
        // Resetting the clock at rest keeps the first glide frame from counting the idle time.
        if (_scrollingVelocity.isZero())
            _lastFrameTime = now();
        stopFading();
        _draggingVerticalBar = false;
        _draggingHorizontalBar = false;
        // The wheel starts a free glide, so coast slows it with friction. Each event adds
        // wheelDelta times _scrollWheelSpeed to the vertical velocity.
        _scrolling = false;
        _scrollingVelocity.y += static_cast<float>(wheelDelta) * _scrollWheelSpeed;
        setDirty(DIRTY_BOUNDS);
        return false;
    default:
        return false;
    }
}

// Ignores a press outside the bar's band across its axis; otherwise the press pages the content or
// starts a bar drag. The new position is not clamped here, since stepScrolling does that.
void Container::pressScrollBar(const ScrollAxis& axis, const Vector2& press)
{
    // The bar of an axis lies across the other one, centred in the gap the content leaves there.
    const ScrollAxis& across = &axis == &VERTICAL_AXIS ? HORIZONTAL_AXIS : VERTICAL_AXIS;
    const float thickness = thicknessOf(this->*axis.bar, across.size);
    const float gap = _absoluteBounds.*across.start + _absoluteBounds.*across.size -
                      (_contentBounds.*across.start + _contentBounds.*across.size);
    // Example: bounds 300 wide, a gap of 20 and a bar 10 thick give a band from 285 to 295.
    const float barStart = _bounds.*across.size - gap + gap * 0.5f - thickness * 0.5f;
    const float at = press.*across.coordinate;
    if (!(barStart <= at && at <= barStart + thickness))
        return;
    // Beside the thumb a press pages the content; on it, it starts a drag of the bar.
    const float thumb = _contentBounds.*axis.start - _absoluteBounds.*axis.start + _scrollBarBounds.*axis.start;
    const float along = press.*axis.coordinate;
    if (along < thumb)
    {
        // Example: content 1000 tall pages by 200 per press, and a press before the thumb moves
        // the content back toward its start.
        _scrollPosition.*axis.coordinate += this->*axis.total / TRACK_PAGES;
        markScrolled();
    }
    else if (along > thumb + _scrollBarBounds.*axis.size)
    {
        _scrollPosition.*axis.coordinate -= this->*axis.total / TRACK_PAGES;
        markScrolled();
    }
    else
    {
        this->*axis.dragging = true;
    }
}

// Velocity x is negated but y is not. Setting _scrolling keeps coast from slowing this velocity.
// resetTime restarts the frame clock so the next frame does not count idle time.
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

// Stops this container and every ancestor, so no enclosing container keeps gliding.
void Container::stopScrolling()
{
    for (Container* container = this; container; container = container->_parent)
    {
        container->_scrollingVelocity.set(0.0f, 0.0f);
        container->_scrolling = false;
        container->setDirty(DIRTY_BOUNDS);
    }
}

// A held drag counts only once it has moved more than 10 pixels from the press on either axis.
// Otherwise the answer comes from the parent, so a control inside a scrolling container reports
// true.
bool Container::isScrolling() const
{
    if (_scrolling &&
        (std::abs(_scrollingLastX - _scrollingStartX) > 10 || std::abs(_scrollingLastY - _scrollingStartY) > 10))
        return true;
    return _parent ? _parent->isScrolling() : false;
}

} // namespace tessera

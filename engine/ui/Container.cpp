/*
 * Builds containers from code or from a form-file namespace, keeps their child list with one
 * reference per child, sizes and lays the children out, draws them clipped to the content area
 * followed by the scroll-bar images, blends the scroll-bar opacity as an animation property, and
 * moves the focus among children. initialize settles the layout and scroll settings before it
 * creates the children from the nested namespaces. A child's _parent always names the container
 * holding its reference, and detach clears it, makes the form forget the whole subtree and drops
 * that reference. Focus moves either by focus index (NEXT/PREVIOUS) or by the nearest facing edge
 * (UP/DOWN/LEFT/RIGHT), and is passed to the parent when no child here takes it.
 */
#include "ui/Container.h"

#include "animation/AnimationClip.h"
#include "animation/AnimationValue.h"
#include "core/Properties.h"
#include "foundation/LoadError.h"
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

// Script names of the scroll modes; getScroll searches this table with an exact comparison, so the
// names are case-sensitive.
const EnumName scrollNames[] = {{"SCROLL_NONE", Container::SCROLL_NONE},
                                {"SCROLL_HORIZONTAL", Container::SCROLL_HORIZONTAL},
                                {"SCROLL_VERTICAL", Container::SCROLL_VERTICAL},
                                {"SCROLL_BOTH", Container::SCROLL_BOTH}};

const EnumName directionNames[] = {{"UP", Container::UP},     {"DOWN", Container::DOWN},
                                   {"LEFT", Container::LEFT}, {"RIGHT", Container::RIGHT},
                                   {"NEXT", Container::NEXT}, {"PREVIOUS", Container::PREVIOUS}};

// A missing image counts as zero size, so a scrolled direction whose bar image the style lacks
// takes no room from the content area.
float regionWidth(const Theme::ThemeImage* image)
{
    return image ? image->getRegion().width : 0.0f;
}

float regionHeight(const Theme::ThemeImage* image)
{
    return image ? image->getRegion().height : 0.0f;
}

} // namespace

// The function-local static builds the table once, on the first call, and every later call returns
// that same table.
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

// Each child gives up the reference it took in addControl or insertControl; the layout reference
// is dropped last.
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

// The registry's creation function: the properties are passed to initialize, which reads the
// layout, scroll settings and children from them.
Control* Container::create(Theme::Style* style, Properties* properties)
{
    Container* container = new Container();
    container->initialize("Container", style, properties);
    return container;
}

// The layout is set before initialize, and initialize only replaces it when properties are given,
// so with nullptr properties the layout chosen here stays.
Container* Container::create(const char* id, Theme::Style* style, Layout::Type layout)
{
    Container* container = new Container();
    container->_layout = createLayout(layout);
    container->setId(id);
    container->initialize("Container", style, nullptr);
    return container;
}

// Any type other than flow or vertical, including an unknown value, falls through to the absolute
// layout.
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

// The name is upper-cased first, so "layout_flow" and "Layout_Flow" both give LAYOUT_FLOW; any
// unmatched name gives LAYOUT_ABSOLUTE without a report.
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

// Unlike getLayoutType this compares exactly, so "scroll_both" is not found, is refused and yields
// SCROLL_NONE.
Container::Scroll Container::getScroll(const char* name)
{
    if (!name)
        return SCROLL_NONE;
    for (const EnumName& entry : scrollNames)
    {
        if (std::strcmp(name, entry.name) == 0)
            return static_cast<Scroll>(entry.value);
    }
    LoadRefusals::refuse(__PRETTY_FUNCTION__, "Failed to get corresponding scroll state for unsupported value '%s'.",
                         name);
    return SCROLL_NONE;
}

void Container::initialize(const char* typeName, Theme::Style* style, Properties* properties)
{
    Control::initialize(typeName, style, properties);
    if (properties)
    {
        // Only the first nested namespace named "layout" is used; when it exists it takes the
        // place of a plain "layout" string.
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
        // number is the load's refusal, and the reading goes on with the container whole.
        safeRelease(_layout);
        if (layoutSpace)
        {
            _layout = createLayout(getLayoutType(layoutSpace->getString("type")));
            // The layout's type decides which spacing keys are read: vertical reads "spacing",
            // flow reads "horizontalSpacing" and "verticalSpacing", absolute reads none.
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
        // Auto-hiding bars start fully transparent until scrolling shows them.
        if (properties->getBool("scrollBarsAutoHide"))
        {
            _scrollBarsAutoHide = true;
            _scrollBarOpacity = 0.0f;
        }
        _scrollWheelRequiresFocus = properties->getBool("scrollWheelRequiresFocus");
        // The exists checks keep the defaults (friction 1.0, wheel speed 400) when a key is absent
        // instead of overwriting them with what a missing float reads as.
        if (properties->exists("scrollingFriction"))
            _scrollingFriction = properties->getFloat("scrollingFriction");
        if (properties->exists("scrollWheelSpeed"))
            _scrollWheelSpeed = properties->getFloat("scrollWheelSpeed");

        // Children are created after the layout is set, so addControl already sorts them by zIndex
        // under an absolute layout; the sort here runs once more over the whole list.
        createChildren(properties);
        if (_layout->getType() == Layout::LAYOUT_ABSOLUTE)
            sortControls();

        // The active control is matched by id among direct children only; the first match wins.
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
    // Ensures every container leaves initialize with a layout, absolute by default.
    if (!_layout)
        _layout = createLayout(Layout::LAYOUT_ABSOLUTE);
}

// Each nested namespace is offered to the registry under its own name with this container's style;
// a namespace that yields no control is skipped. addControl takes its own reference, so the
// creation reference is released right after.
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
    // stable_sort keeps equal zIndex children in their current order: z values 0,1,0 become 0,0,1
    // with the two zeros unchanged relative to each other.
    std::stable_sort(_controls.begin(), _controls.end(),
                     [](const Control* a, const Control* b) { return a->getZIndex() < b->getZIndex(); });
}

bool Container::containsControl(const Control* control) const
{
    return std::find(_controls.begin(), _controls.end(), control) != _controls.end();
}

// Re-adding a child already here returns its current index without a second reference; if _parent
// is this but the list lacks it, 0 is returned.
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

    // -1 means unset: the child gets this container's next default zIndex, so unset children stack
    // in the order they were added.
    if (control->getZIndex() == -1)
        control->setZIndex(_zIndexDefault++);
    // An unset focus index becomes one past the largest among siblings: siblings 0, 3, 2 give 4,
    // and an empty container gives 1.
    if (control->getFocusIndex() == -1)
    {
        int largest = 0;
        for (const Control* child : _controls)
            largest = std::max(largest, child->getFocusIndex());
        // A form file may give a sibling the largest index there is: the newcomer shares it.
        control->setFocusIndex(largest < std::numeric_limits<int>::max() ? largest + 1 : largest);
    }

    // The reference is taken before the previous parent lets go, because that parent's
    // removeControl releases its reference and could otherwise free the control before it is
    // pushed here.
    control->addRef();
    if (Container* previous = control->_parent)
        previous->removeControl(control);
    _controls.push_back(control);
    control->_parent = this;
    setDirty(DIRTY_BOUNDS);

    // Only the absolute layout keeps children in zIndex order; the other layouts keep insertion
    // order.
    if (_layout && _layout->getType() == Layout::LAYOUT_ABSOLUTE)
        sortControls();
    return static_cast<unsigned int>(_controls.size() - 1);
}

// Unlike addControl this sets no default zIndex or focus index and does not re-sort.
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
    // An index past the end appends: with 3 children, index 10 becomes 3.
    index = std::min(index, static_cast<unsigned int>(_controls.size()));
    control->addRef();
    _controls.insert(_controls.begin() + index, control);
    control->_parent = this;
    setDirty(DIRTY_BOUNDS);
}

// Expects the control already erased from _controls; the release comes last because it may destroy
// the control.
void Container::detach(Control* control)
{
    control->_parent = nullptr;
    if (_activeControl == control)
        _activeControl = nullptr;
    // The focus and the pointer table let go of the whole subtree that leaves the form.
    Form::forgetControl(control);
    if (control->isContainer())
    {
        // Forget walks the removed container's descendants recursively so no focus or pointer
        // entry in the form keeps pointing into the removed subtree.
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

// An out-of-range index is ignored.
void Container::removeControl(unsigned int index)
{
    if (index >= _controls.size())
        return;
    Control* control = _controls[index];
    _controls.erase(_controls.begin() + index);
    detach(control);
}

// Searches direct children only, unlike getControl(id), and removes the first with that id.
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

// Depth first: each child is checked, then its whole subtree, before the next sibling, so a match
// deep inside an earlier child wins over a later direct child.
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

// This container's own animations are not searched, only those of its descendants; the base-class
// call avoids recursing through a child container's own override.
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

// Asking for the current type keeps the layout; a change marks the bounds dirty so the children
// are placed again.
void Container::setLayout(Layout::Type type)
{
    if (_layout && _layout->getType() == type)
        return;
    safeRelease(_layout);
    _layout = createLayout(type);
    setDirty(DIRTY_BOUNDS);
}

// Only a direct child becomes active; when the focus is elsewhere inside this container it also
// moves to that child.
void Container::setActiveControl(Control* control)
{
    if (!control || !containsControl(control))
        return;
    _activeControl = control;
    Control* focus = Form::getFocusControl();
    if (focus && focus != control && focus->isChild(this))
        Form::changeFocus(control);
}

// Recurses through child containers, so every descendant gets the bits, not just direct children.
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

// Each of the six bar images is looked up per state, so a state change can swap the images.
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

// Auto width is the farthest right edge among children placed and sized in pixels, plus border and
// padding: children at x 10 width 50 and x 80 width 30 give 110, and borders of 2 and paddings of
// 5 per side give 124.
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
        // Clearing the percentage bit stops the computed pixel size from being read as a
        // percentage later.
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
    // The layout runs after the size is known, so it places the children within the new bounds.
    if (_layout)
        _layout->update(this);
}

// The content and content-clip areas lose the bar thickness: the horizontal bar's height comes off
// the bottom, the vertical bar's width off the right.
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

// Invisible children are skipped; each changed child marks this container, and auto-sizing
// ancestors are marked up to the first one with AUTO_SIZE_NONE, whose size does not follow its
// children.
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

// --- drawing ---------------------------------------------------------------------------------------

unsigned int Container::draw(Form* form, const Rectangle& clip)
{
    if (!_visible)
        return 0;
    unsigned int count = Control::draw(form, clip);

    for (Control* control : _controls)
    {
        const Rectangle& child = control->getClipBounds();
        // A child is skipped when its clip bounds lie wholly outside this container's clip bounds
        // on either axis: with a clip at x 0 width 100, a child at x 150 gives 150 > 100 and is
        // not drawn.
        if (_clipBounds.x - child.x > child.width || child.x - _clipBounds.x > _clipBounds.width)
            continue;
        if (_clipBounds.y - child.y > child.height || child.y - _clipBounds.y > _clipBounds.height)
            continue;
        // Children are clipped to the content area, which excludes the bars.
        count += control->draw(form, _contentClipBounds);
    }

    // Bars are skipped when nothing scrolls, when their opacity is zero or NaN (the negated test
    // catches both), or when there is no form or theme.
    if (_scroll == SCROLL_NONE || !(_scrollBarOpacity > 0.0f) || !form || !getTheme())
        return count;

    SpriteBatch* batch = getTheme()->getSpriteBatch();
    if (!batch)
        return count;
    form->startBatch(batch);

    // The bar clip is widened by each scrolled bar's thickness so bar sprites at the edge of the
    // content area still fall inside it.
    Rectangle barClip = _clipBounds;
    if (_scroll & SCROLL_VERTICAL)
        barClip.width += regionWidth(_scrollBarVertical);
    if (_scroll & SCROLL_HORIZONTAL)
        barClip.height += regionHeight(_scrollBarHorizontal);
    // The control's opacity scales the bars' own opacity, and the product scales each image's
    // colour alpha.
    const float alpha = _opacity * _scrollBarOpacity;

    auto sprite = [&](const Theme::ThemeImage* image, float x, float y, float width, float height)
    {
        Vector4 color = image->getColor();
        color.w *= alpha;
        const Theme::UVs& uvs = image->getUVs();
        batch->draw(x, y, width, height, uvs.u1, uvs.v1, uvs.u2, uvs.v2, color, barClip);
    };

    // Drawn only with a positive track length and all three images. x centres the bar in the gap
    // right of the content: content x 0 width 190 and bounds x 0 width 200 give gx 190, centre
    // 195, and a cap width of 6 puts x at 192. The middle piece stretches over the track minus
    // both caps.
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
    // The horizontal bar mirrors the vertical one: centred vertically in the gap below the
    // content, with its middle stretched over the track width minus both caps.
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

    // When the form batches, the batch is left open here rather than finished.
    if (!form->isBatchingEnabled())
        batch->finish();
    return count;
}

// --- animation -------------------------------------------------------------------------------------

int Container::getAnimationPropertyComponentCount(int propertyId) const
{
    // The scroll-bar opacity is one float component; every other property is the base control's.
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
        // Linear blend: weight 1 sets the target, and with current 0.2, target 1.0 and weight 0.5
        // the result is 0.6.
        _scrollBarOpacity = (value->getFloat(0) - _scrollBarOpacity) * blendWeight + _scrollBarOpacity;
        return;
    }
    Control::setAnimationPropertyValue(propertyId, value, blendWeight);
}

// --- focus -------------------------------------------------------------------------------------------

bool Container::setFocus()
{
    // If the focus is already here or inside, nothing changes. Otherwise the active control is
    // tried, then children in list order (not focus order), and last the container itself.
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

// A negative focus index, a disabled or an invisible control never takes focus; a container that
// can't focus itself qualifies when any descendant can.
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

// A container is entered by shifting within it in the same direction, so NEXT lands on its lowest
// focus index; its own setFocus is the fallback.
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
        // The anchor is the direct child on the path from the focus up to this container, so focus
        // deep inside a child container still counts as being at that child.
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
            // The strictly nearest index on the chosen side wins: indices 1, 3, 5 with the anchor
            // at 3 give 5 for NEXT and 1 for PREVIOUS; a sibling sharing the anchor's index is
            // never picked.
            if (next ? candidate > index && (!chosen || candidate < chosen->getFocusIndex())
                     : candidate < index && (!chosen || candidate > chosen->getFocusIndex()))
                chosen = control;
        }
        if (chosen && giveFocusTo(chosen, direction))
            return true;
        // With nothing further here the parent moves on from this container; only when it can't,
        // and there are at least two candidates, does the choice wrap around.
        if (_parent && _parent->shiftFocus(direction))
            return true;
        if (candidates < 2)
            return false;
    }

    // Wrapping or starting fresh takes the lowest index for NEXT and the highest for PREVIOUS;
    // ties keep the first child in list order.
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
    // The origin is the midpoint of the focused control's edge facing the direction; RIGHT and
    // unknown values share the default branch.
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
        // A candidate must lie wholly on that side and is measured to the midpoint of its facing
        // edge: focus at y 100 height 20 moving DOWN has origin y 120, so a child at y 130 counts
        // and one at y 110 does not.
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
        // The nearest candidate wins; equal distances keep the first in list order.
        if (!chosen || distance < nearest)
        {
            chosen = control;
            nearest = distance;
        }
    }
    if (chosen)
        return giveFocusTo(chosen, direction);
    // Nothing on that side here passes the shift to the parent, which looks among its own
    // children.
    return _parent ? _parent->shiftFocus(direction) : false;
}

} // namespace tessera

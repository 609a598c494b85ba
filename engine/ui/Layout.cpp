/*
 * Positions a container's children. The absolute and flow layouts are single shared objects:
 * create adds a reference to the live one, and their destructors clear the file-scope pointer so
 * that the next create builds a fresh one. Flow fills rows left to right inside the content width
 * and wraps. Vertical stacks the visible children with spacing, in either list order. Both place
 * children through place with their margins, relative to the content origin.
 */
#include "ui/Layout.h"

#include "ui/Container.h"

#include <algorithm>

namespace tessera
{
namespace
{

AbsoluteLayout* sharedAbsolute = nullptr;
FlowLayout* sharedFlow = nullptr;

const EnumName layoutTypeNames[] = {{"LAYOUT_FLOW", Layout::LAYOUT_FLOW},
                                    {"LAYOUT_VERTICAL", Layout::LAYOUT_VERTICAL},
                                    {"LAYOUT_ABSOLUTE", Layout::LAYOUT_ABSOLUTE}};

// Layouts place children in whole pixels from their computed sizes; a real change marks the
// child for its next refresh.
void place(Control* child, float x, float y)
{
    child->setX(x, false);
    child->setY(y, false);
}

} // namespace

bool Layout::touchEvent(Touch::TouchEvent, int, int, unsigned int)
{
    return false;
}

template <>
const EnumTable& enumTable<Layout::Type>()
{
    static const EnumTable table = makeEnumTable("Layout::Type", layoutTypeNames);
    return table;
}

AbsoluteLayout* AbsoluteLayout::create()
{
    // The first call constructs the instance; each later call adds one reference to the same
    // object.
    if (sharedAbsolute)
        sharedAbsolute->addRef();
    else
        sharedAbsolute = new AbsoluteLayout();
    return sharedAbsolute;
}

AbsoluteLayout::~AbsoluteLayout()
{
    // Clearing the pointer when the shared instance is destroyed keeps create from handing out a
    // dead object.
    if (sharedAbsolute == this)
        sharedAbsolute = nullptr;
}

void AbsoluteLayout::update(Container* container)
{
    (void)container;
}

FlowLayout* FlowLayout::create()
{
    if (sharedFlow)
        sharedFlow->addRef();
    else
        sharedFlow = new FlowLayout();
    return sharedFlow;
}

FlowLayout::~FlowLayout()
{
    if (sharedFlow == this)
        sharedFlow = nullptr;
}

void FlowLayout::setSpacing(int horizontalSpacing, int verticalSpacing)
{
    _horizontalSpacing = horizontalSpacing;
    _verticalSpacing = verticalSpacing;
}

void FlowLayout::update(Container* container)
{
    const Theme::SideRegions border = container->getBorder(container->getState());
    const Theme::SideRegions padding = container->getPadding();
    // The limit is the content width: the container width minus its border and padding.
    const float limit = container->getBounds().width - border.left - border.right - padding.left - padding.right;

    float x = 0.0f;
    float rowTop = 0.0f;
    float rowHeight = 0.0f;
    for (Control* child : container->getControls())
    {
        if (!child->isVisible())
            continue;
        const Rectangle& bounds = child->getBounds();
        const Theme::SideRegions margin = child->getMargin();
        float left = x + margin.left;
        // A child wraps when its right edge would reach the limit; touching it counts. With limit
        // 100, x = 60 and width 40, the child starts a new row.
        if (limit <= bounds.width + left)
        {
            rowTop += static_cast<float>(_verticalSpacing) + rowHeight;
            left = margin.left;
            rowHeight = 0.0f;
        }
        place(child, left, margin.top + rowTop);
        // A row is as tall as its tallest child including vertical margins, and the next row
        // starts below it plus the vertical spacing.
        rowHeight = std::max(rowHeight, bounds.height + margin.top + margin.bottom);
        // The next child starts after this one's right margin plus the horizontal spacing.
        x = left + bounds.width + margin.right + static_cast<float>(_horizontalSpacing);
    }
}

VerticalLayout* VerticalLayout::create()
{
    return new VerticalLayout();
}

void VerticalLayout::update(Container* container)
{
    const std::vector<Control*>& children = container->getControls();
    const size_t count = children.size();
    float y = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        // Bottom-to-top walks the list from its end, so the last child is placed at the top.
        Control* child = children[_bottomToTop ? count - 1 - i : i];
        // Hidden children take no space in the stack.
        if (!child->isVisible())
            continue;
        const Theme::SideRegions margin = child->getMargin();
        const float top = y + margin.top;
        place(child, margin.left, top);
        y = top + child->getBounds().height + margin.bottom + static_cast<float>(_spacing);
    }
}

} // namespace tessera

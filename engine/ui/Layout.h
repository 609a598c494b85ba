#pragma once

#include "core/Touch.h"
#include "foundation/EnumTable.h"
#include "foundation/Ref.h"

namespace tessera
{

class Container;

/**
 * Places the children of a container. The absolute and flow layouts are shared by every
 * container that asks for them (so all flow containers use one spacing); each vertical layout
 * belongs to one container.
 */
class Layout : public Ref
{
public:
    enum Type
    {
        LAYOUT_FLOW = 0,
        LAYOUT_VERTICAL = 1,
        LAYOUT_ABSOLUTE = 2
    };

    virtual Type getType() const = 0;

    /** Positions the container's children from their computed sizes. */
    virtual void update(Container* container) = 0;

    /**
     * A touch on the container, offered to its layout; true when the layout used it. None of
     * the standard layouts does.
     */
    virtual bool touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex);

protected:
    Layout() = default;
    ~Layout() override = default;
};

/** Children keep the positions they were given. */
class AbsoluteLayout : public Layout
{
public:
    /** The shared instance, made on first use; one more reference for the caller. */
    static AbsoluteLayout* create();

    Type getType() const override { return LAYOUT_ABSOLUTE; }
    void update(Container* container) override;

private:
    AbsoluteLayout() = default;
    ~AbsoluteLayout() override;
};

/** Children left to right, wrapping into rows at the container's content width. */
class FlowLayout : public Layout
{
public:
    /** The shared instance, made on first use; one more reference for the caller. */
    static FlowLayout* create();

    Type getType() const override { return LAYOUT_FLOW; }
    void update(Container* container) override;

    int getHorizontalSpacing() const { return _horizontalSpacing; }
    int getVerticalSpacing() const { return _verticalSpacing; }
    void setSpacing(int horizontalSpacing, int verticalSpacing);

private:
    FlowLayout() = default;
    ~FlowLayout() override;

    int _horizontalSpacing = 0;
    int _verticalSpacing = 0;
};

/** Children stacked top to bottom (or bottom to top in list order reversed). */
class VerticalLayout : public Layout
{
public:
    /** A new layout of its own, with one reference for the caller. */
    static VerticalLayout* create();

    Type getType() const override { return LAYOUT_VERTICAL; }
    void update(Container* container) override;

    bool getBottomToTop() const { return _bottomToTop; }
    void setBottomToTop(bool bottomToTop) { _bottomToTop = bottomToTop; }
    int getSpacing() const { return _spacing; }
    void setSpacing(int spacing) { _spacing = spacing; }

private:
    VerticalLayout() = default;

    bool _bottomToTop = false;
    int _spacing = 0;
};

/** Script names of the enumerators. */
template <>
const EnumTable& enumTable<Layout::Type>();

} // namespace tessera

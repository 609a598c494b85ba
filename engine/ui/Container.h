#pragma once

// Stand-in until the containers land: what controls and their tests ask of a parent, with the
// names and meanings the containers will have. Replaced whole by the real container.

#include "math/Vector2.h"
#include "ui/Control.h"
#include "ui/Layout.h"

#include <algorithm>
#include <vector>

namespace tessera
{

class Container : public Control
{
public:
    enum Scroll
    {
        SCROLL_NONE = 0,
        SCROLL_HORIZONTAL = 0x01,
        SCROLL_VERTICAL = 0x02,
        SCROLL_BOTH = SCROLL_HORIZONTAL | SCROLL_VERTICAL
    };

    static const int ANIMATE_SCROLLBAR_OPACITY = 8;

    static Container* create(const char* id, Theme::Style* style, Layout::Type type = Layout::LAYOUT_ABSOLUTE)
    {
        Container* container = new Container();
        container->setId(id);
        container->initialize("Container", style, nullptr);
        (void)type;
        return container;
    }

    /** The registry's creation function: initialised as "Container" from a form-file namespace. */
    static Control* create(Theme::Style* style, Properties* properties)
    {
        Container* container = new Container();
        container->initialize("Container", style, properties);
        return container;
    }

    unsigned int addControl(Control* control)
    {
        if (control->_parent == this)
            return 0;
        if (control->getZIndex() == -1)
            control->setZIndex(_nextZIndex++);
        control->addRef();
        _controls.push_back(control);
        control->_parent = this;
        sortControls();
        return static_cast<unsigned int>(_controls.size() - 1);
    }

    void removeControl(unsigned int index)
    {
        Control* control = _controls[index];
        _controls.erase(_controls.begin() + index);
        control->_parent = nullptr;
        control->release();
    }

    unsigned int getControlCount() const { return static_cast<unsigned int>(_controls.size()); }
    Control* getControl(unsigned int index) const { return _controls[index]; }
    const std::vector<Control*>& getControls() const { return _controls; }

    Layout* getLayout() const { return &absoluteLayout(); }
    Scroll getScroll() const { return _scroll; }
    void setScroll(Scroll scroll)
    {
        if (_scroll == scroll)
            return;
        _scroll = scroll;
        setDirty(DIRTY_BOUNDS | DIRTY_STATE);
    }
    const Vector2& getScrollPosition() const { return _scrollPosition; }

    bool isContainer() const override { return true; }
    const char* getType() const override { return "container"; }
    virtual bool isForm() const { return false; }

    /** Stable by zIndex. */
    void sortControls()
    {
        std::stable_sort(_controls.begin(), _controls.end(),
                         [](const Control* a, const Control* b) { return a->getZIndex() < b->getZIndex(); });
    }

    bool refreshChildren()
    {
        bool changed = false;
        for (Control* control : _controls)
            if (control->isVisible() && control->refreshLayout(_scrollPosition))
                changed = true;
        return changed;
    }

    void markChildren(unsigned int bits)
    {
        for (Control* control : _controls)
        {
            control->setDirty(bits);
            if (control->isContainer())
                static_cast<Container*>(control)->markChildren(bits);
        }
    }

protected:
    Container() = default;
    ~Container() override
    {
        for (Control* control : _controls)
        {
            control->_parent = nullptr;
            control->release();
        }
    }

    void update(float elapsedTime) override
    {
        Control::update(elapsedTime);
        for (Control* control : _controls)
            control->update(elapsedTime);
    }

    unsigned int draw(Form* form, const Rectangle& clip) override
    {
        if (!isVisible())
            return 0;
        unsigned int count = Control::draw(form, clip);
        for (Control* control : _controls)
            count += control->draw(form, _contentClipBounds);
        return count;
    }

    std::vector<Control*> _controls;
    Scroll _scroll = SCROLL_NONE;
    Vector2 _scrollPosition;
    int _nextZIndex = 0;

private:
    class StandInLayout : public Layout
    {
    public:
        Type getType() const override { return LAYOUT_ABSOLUTE; }
        void update(Container*) override {}
    };

    static Layout& absoluteLayout()
    {
        static StandInLayout* layout = new StandInLayout();
        return *layout;
    }
};

} // namespace tessera

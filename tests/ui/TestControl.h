#pragma once

// A plain control for the tests: Control itself with its protected operations opened up, and
// its own event hook recorded.

#include "ui/Control.h"

#include <functional>
#include <vector>

namespace tessera
{
namespace test
{

class TestControl : public Control
{
public:
    /** Initialised as the type "Test" with the style and, when given, a form-file namespace. */
    static TestControl* create(const char* id, Theme::Style* style, Properties* properties = nullptr)
    {
        TestControl* control = new TestControl();
        control->setId(id);
        control->initialize("Test", style, properties);
        return control;
    }

    using Control::applyStateStyle;
    using Control::collectOverlays;
    using Control::computeAbsoluteBounds;
    using Control::computeBounds;
    using Control::draw;
    using Control::fireControlEvent;
    using Control::getSkin;
    using Control::getStateOverlay;
    using Control::isDirty;
    using Control::refreshLayout;
    using Control::setDirty;
    using Control::update;

    using Control::_desiredBounds;
    using Control::_state;

    /** The event types the control's own hook saw, in order. */
    std::vector<int> hooked;

protected:
    TestControl() = default;
    ~TestControl() override = default;

    void controlEvent(Control::Listener::EventType evt) override { hooked.push_back(evt); }
};

/** A listener that records what it hears and may act on each event. */
class RecordingListener : public Control::Listener
{
public:
    std::vector<int> heard;
    std::function<void(Control*, EventType)> onEvent;

    void controlEvent(Control* control, EventType evt) override
    {
        heard.push_back(evt);
        if (onEvent)
            onEvent(control, evt);
    }
};

} // namespace test
} // namespace tessera

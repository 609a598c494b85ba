/*
 * Checks sliders loaded from form files against the values that pointer presses, drags, arrow keys
 * and wheel steps leave on them. Each test builds a form with controlsForm() and adds slider
 * spaces made by slider(). It loads the form, looks each slider up by id and sends input through
 * the GL controls fixture. The form is released at the end of every test. The table-driven test
 * loads a fresh form for each case, so no value or press carries over from one case to the next.
 */
#include "ui/ControlsGLFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace tessera;
using formfiles::Space;

namespace
{

using SliderGLTest = test::ControlsGLTest;

// The kit's marker is 10 wide, so a 110-wide slider has 100 pixels of positions.
Space slider(const std::string& id, const std::string& min, const std::string& max, const std::string& step)
{
    // The slider sits at the origin and is 40 high, so a press at y 20 lands at mid-height and a
    // pointer x maps straight onto the track. For example, x 55 over 100 positions is a fraction
    // of 0.55. Bounds and step are passed as text because form-file properties are strings.
    return formfiles::control("slider", id, "0, 0", "110, 40").set("min", min).set("max", max).set("step", step);
}

TEST_F(SliderGLTest, APointAlongTheTrackGivesAValueRoundedToTheStep)
{
    struct Case
    {
        int x;
        float min, max, step;
        float expected;
    };
    // Worked case: x 30 in [-1, 1] is 0.3 of a range of 2, giving -0.4. That is 0.6 above the
    // minimum, or 1.2 steps of 0.5, which rounds to 1 step and gives -0.5. In the 3e10 case the
    // step count cannot fit an int, yet the result must land exactly on the maximum.
    const std::vector<Case> cases = {
        {55, 0, 10, 2, 6},                                   // 5.5 rounds to 3 steps of 2
        {55, 0, 10, 0, 5.5f},                                // no step: the plain fraction
        {0, 0, 10, 2, 0},         {105, 0, 10, 2, 10},       // beyond the positions: clamped to the maximum
        {30, -1, 1, 0.5f, -0.5f}, {100, 0, 3e10f, 1, 3e10f}, // a step count far beyond any integer
        {50, 5, 5, 0, 5},                                    // no range: the minimum, never NaN
    };
    for (const Case& c : cases)
    {
        // std::to_string writes each float with six decimals, and the form file reads that text
        // back.
        Form* form =
            load(controlsForm().add(slider("s", std::to_string(c.min), std::to_string(c.max), std::to_string(c.step))));
        ASSERT_NE(form, nullptr);
        Slider* s = static_cast<Slider*>(form->getControl("s"));
        // A click at mid-height on the track. The value is read only after the release.
        press(c.x, 20);
        release(c.x, 20);
        EXPECT_FLOAT_EQ(s->getValue(), c.expected) << c.x << " in [" << c.min << ", " << c.max << "] step " << c.step;
        // Drawing with the value just set exercises the draw path for each case before the form is
        // released.
        form->draw();
        form->release();
    }
}

TEST_F(SliderGLTest, ADragFollowsThePointerWhilePressed)
{
    Form* form = load(controlsForm().add(slider("s", "0", "100", "0")));
    ASSERT_NE(form, nullptr);
    Slider* s = static_cast<Slider*>(form->getControl("s"));
    test::RecordingListener listener;
    // Only VALUE_CHANGED is subscribed, so the count below covers just value changes.
    s->addListener(&listener, Control::Listener::VALUE_CHANGED);
    press(10, 20);
    drag(80, 20);
    EXPECT_FLOAT_EQ(s->getValue(), 80.0f);
    release(80, 20);
    // Checked after the release: the press, the drag and the release together must fire exactly
    // two VALUE_CHANGED events.
    EXPECT_EQ(listener.heard.size(), 2u);
    s->removeListener(&listener);
    form->release();
}

TEST_F(SliderGLTest, ArrowKeysMoveByTheStepOrAHalfPercent)
{
    // The smooth slider is placed at y 50 so the two sliders do not overlap. The stepped one
    // starts at 6, between its bounds.
    Form* form = load(controlsForm()
                          .add(slider("stepped", "0", "10", "2").set("value", "6"))
                          .add(slider("smooth", "0", "100", "0").set("position", "0, 50")));
    ASSERT_NE(form, nullptr);
    Slider* stepped = static_cast<Slider*>(form->getControl("stepped"));
    Slider* smooth = static_cast<Slider*>(form->getControl("smooth"));
    EXPECT_FLOAT_EQ(stepped->getValue(), 6.0f);

    ASSERT_TRUE(stepped->setFocus());
    // With a step of 2, one left arrow takes 6 to 4.
    pressKey(Keyboard::KEY_LEFT_ARROW);
    EXPECT_FLOAT_EQ(stepped->getValue(), 4.0f);
    // The value is reset before the listener is added, so this change is not heard.
    stepped->setValue(0.0f);
    test::RecordingListener listener;
    stepped->addListener(&listener, Control::Listener::VALUE_CHANGED);
    pressKey(Keyboard::KEY_LEFT_ARROW);
    EXPECT_FLOAT_EQ(stepped->getValue(), 0.0f);
    EXPECT_TRUE(listener.heard.empty()) << "at the minimum nothing changes";
    stepped->removeListener(&listener);

    // With no step, each arrow moves half of one percent of the range 0..100, which is 0.5. Two
    // right arrows reach 1.0 and a left arrow brings it back to 0.5.
    ASSERT_TRUE(smooth->setFocus());
    pressKey(Keyboard::KEY_RIGHT_ARROW);
    pressKey(Keyboard::KEY_RIGHT_ARROW);
    EXPECT_FLOAT_EQ(smooth->getValue(), 1.0f);
    pressKey(Keyboard::KEY_LEFT_ARROW);
    EXPECT_FLOAT_EQ(smooth->getValue(), 0.5f);
    form->release();
}

TEST_F(SliderGLTest, TheWheelMovesAFocusedSliderOutsideScrollingContainers)
{
    // A vertically scrolling container at y 100, whose inner slider takes its place. That places
    // the inner slider at the container's top-left, under the wheel point (20, 120).
    Space scroller = formfiles::control("container", "scroller", "0, 100", "200, 100").set("scroll", "SCROLL_VERTICAL");
    scroller.add(slider("inner", "0", "100", "0"));
    Form* form = load(controlsForm().add(slider("s", "0", "100", "0")).add(scroller));
    ASSERT_NE(form, nullptr);
    Slider* s = static_cast<Slider*>(form->getControl("s"));
    Slider* inner = static_cast<Slider*>(form->getControl("inner"));

    // One wheel step over the top slider while nothing has focus.
    wheel(20, 20, 1);
    EXPECT_FLOAT_EQ(s->getValue(), 0.0f) << "without focus the wheel is not the slider's";
    ASSERT_TRUE(s->setFocus());
    // Once focused, the same wheel step moves the 0..100 slider by 10.
    wheel(20, 20, 1);
    EXPECT_FLOAT_EQ(s->getValue(), 10.0f);

    // The inner slider has focus too, but it sits inside a scrolling container.
    ASSERT_TRUE(inner->setFocus());
    wheel(20, 120, 1);
    EXPECT_FLOAT_EQ(inner->getValue(), 0.0f) << "the container scrolls instead";
    form->release();
}

TEST_F(SliderGLTest, TheValueTextTakesThePrecisionAsPrintfDoes)
{
    struct Case
    {
        const char* precision;
        float value;
        std::string expected; // empty: a long number, written whole
    };
    // Past what one conversion is sure to produce, the digits stop at the most it is.
    const std::string longest = "0.5" + std::string(Slider::MAX_VALUE_TEXT_PRECISION - 1, '0');
    // Precision 0 turns 1.5 into "2", as printf does. Precision 1000 is still written in full,
    // while 2147483647 stops at the cap. 3e30 with two decimals has more than 30 characters, so it
    // is only checked by length.
    const std::vector<Case> cases = {
        {"2", 1.5f, "1.50"},
        {"0", 1.5f, "2"},
        {"-3", 1.5f, "1.500000"}, // a negative precision is printf's default
        {"20", 1.5f, "1.50000000000000000000"},
        {"1000", 0.5f, "0.5" + std::string(999, '0')},
        {"2147483647", 0.5f, longest},
        {"2", 3e30f, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.precision);
        // The maximum of 1e31 keeps the 3e30 case inside the range, so its value is not clamped.
        Form* form = load(controlsForm().add(slider("s", "0", "1e31", "0")
                                                 .set("valueTextVisible", "true")
                                                 .set("valueTextPrecision", c.precision)
                                                 .set("value", std::to_string(c.value))));
        ASSERT_NE(form, nullptr);
        Slider* s = static_cast<Slider*>(form->getControl("s"));
        EXPECT_TRUE(s->isValueTextVisible());
        // std::stoi reads the same text the form file was given, so even negative and huge
        // precisions must come back unchanged.
        EXPECT_EQ(s->getValueTextPrecision(), std::stoi(c.precision)) << "kept as given";
        if (!c.expected.empty())
            EXPECT_EQ(s->getValueText(), c.expected);
        else
            EXPECT_GT(std::string(s->getValueText()).size(), 30u) << "a long number is written whole";
        form->draw();
        form->release();
    }
}

} // namespace

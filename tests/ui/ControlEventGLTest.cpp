/*
 * Drives a TestControl directly, outside any form, to check how Control dispatches listener events
 * and blends animated properties. The fixture loads a one-style theme whose normal state has
 * opacity 0.5 and creates a fresh control for each test. A test that releases the control itself
 * sets the pointer to null, so TearDown does not release it again. RecordingListener collects the
 * event types each listener hears, and its onEvent hook lets a test change the lists or the
 * control during dispatch.
 */
#include "TestControl.h"
#include "UiGLFixture.h"
#include "animation/AnimationValue.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tessera;
using test::RecordingListener;
using test::TestControl;
using Listener = Control::Listener;

namespace
{

class ControlEventGLTest : public test::UiGLTest
{
protected:
    void SetUp() override
    {
        test::UiGLTest::SetUp();
        theme = loadTheme("style Test\n{\nstateNormal\n{\nopacity = 0.5\n}\n}\n");
        ASSERT_NE(theme, nullptr);
        control = TestControl::create("c", theme->getStyle("Test"));
    }

    void TearDown() override
    {
        // control is null when a test has already released it, as the release test does.
        if (control)
            control->release();
        theme->release();
        test::UiGLTest::TearDown();
    }

    Theme* theme = nullptr;
    TestControl* control = nullptr;
};

TEST_F(ControlEventGLTest, ListenersHearTheirEventTypesInOrderAfterTheControlsOwnHook)
{
    RecordingListener first, second;
    std::vector<const char*> order;
    first.onEvent = [&](Control*, Listener::EventType) { order.push_back("first"); };
    second.onEvent = [&](Control*, Listener::EventType) { order.push_back("second"); };
    // first ends up in the CLICK list twice and in the PRESS list once. Each list keeps the order
    // in which listeners were added.
    control->addListener(&first, Listener::CLICK | Listener::PRESS);
    control->addListener(&second, Listener::CLICK);
    control->addListener(&first, Listener::CLICK);

    control->fireControlEvent(Listener::CLICK);
    // The control's own hook runs once per fire, however many listeners are registered.
    EXPECT_EQ(control->hooked, (std::vector<int>{Listener::CLICK}));
    EXPECT_EQ(order, (std::vector<const char*>{"first", "second", "first"})) << "added twice, heard twice";
    // No listener asked for RELEASE, so first stays at its two CLICK calls.
    control->fireControlEvent(Listener::RELEASE);
    EXPECT_EQ(first.heard.size(), 2u);

    control->removeListener(&first);
    control->fireControlEvent(Listener::CLICK);
    control->fireControlEvent(Listener::PRESS);
    EXPECT_EQ(first.heard.size(), 2u) << "removed from every list, both times it was added";
    EXPECT_EQ(second.heard.size(), 2u);
    // Removing a listener that is already gone and adding a null listener both leave dispatch
    // working, and second hears nothing more.
    control->removeListener(&second);
    control->removeListener(&second);
    control->addListener(nullptr, Listener::CLICK);
    control->fireControlEvent(Listener::CLICK);
    EXPECT_EQ(second.heard.size(), 2u);
}

TEST_F(ControlEventGLTest, OnlyTheFiveLowestEventTypesCanBeListenedTo)
{
    RecordingListener listener;
    control->addListener(&listener, Listener::FOCUS_GAINED | Listener::FOCUS_LOST | Listener::MIDDLE_CLICK |
                                        Listener::RIGHT_CLICK | Listener::TEXT_CHANGED | Listener::VALUE_CHANGED);
    for (Listener::EventType evt : {Listener::FOCUS_GAINED, Listener::FOCUS_LOST, Listener::MIDDLE_CLICK,
                                    Listener::RIGHT_CLICK, Listener::TEXT_CHANGED, Listener::VALUE_CHANGED})
        control->fireControlEvent(evt);
    // Of the six events subscribed and fired, only TEXT_CHANGED and VALUE_CHANGED reach the
    // listener. The other four never arrive.
    EXPECT_EQ(listener.heard, (std::vector<int>{Listener::TEXT_CHANGED, Listener::VALUE_CHANGED}));
    EXPECT_EQ(control->hooked.size(), 6u) << "the control's own hook hears them all";
    control->removeListener(&listener);
}

TEST_F(ControlEventGLTest, ListenersMayChangeTheListsWhileTheyAreWalked)
{
    RecordingListener remover, removed, added, late;
    // The first listener removes itself and the next one, and adds another.
    remover.onEvent = [&](Control* c, Listener::EventType)
    {
        c->removeListener(&remover);
        c->removeListener(&removed);
        c->addListener(&added, Listener::CLICK);
    };
    control->addListener(&remover, Listener::CLICK);
    control->addListener(&removed, Listener::CLICK);
    control->addListener(&late, Listener::CLICK);

    // In this walk remover runs first, so removed is gone before its turn and added joins too late
    // for this event. late is still called.
    control->fireControlEvent(Listener::CLICK);
    EXPECT_EQ(remover.heard.size(), 1u);
    EXPECT_TRUE(removed.heard.empty()) << "removed before its turn, it is not called";
    EXPECT_TRUE(added.heard.empty()) << "added during the walk, it hears the next event";
    EXPECT_EQ(late.heard.size(), 1u);

    control->fireControlEvent(Listener::CLICK);
    EXPECT_EQ(remover.heard.size(), 1u);
    EXPECT_EQ(added.heard.size(), 1u);
    EXPECT_EQ(late.heard.size(), 2u);

    // Removing every listener deletes the lists in the middle of a walk.
    RecordingListener clearer;
    clearer.onEvent = [&](Control* c, Listener::EventType)
    {
        c->removeListener(&clearer);
        c->removeListener(&added);
        c->removeListener(&late);
    };
    control->removeListener(&added);
    control->removeListener(&late);
    control->addListener(&clearer, Listener::PRESS);
    control->addListener(&late, Listener::PRESS);
    // clearer removes late before late's turn, so late stays at the two CLICK calls it already
    // heard. The walk has to carry on even though its list is emptied.
    control->fireControlEvent(Listener::PRESS);
    EXPECT_EQ(late.heard.size(), 2u);
}

TEST_F(ControlEventGLTest, AListenerThatReleasesTheControlDoesNotEndItsEvent)
{
    RecordingListener releaser, after;
    // The listener releases the control in the middle of its own event and clears the fixture's
    // pointer, so TearDown skips it.
    releaser.onEvent = [&](Control* c, Listener::EventType)
    {
        c->release();
        control = nullptr;
    };
    control->addListener(&releaser, Listener::CLICK);
    control->addListener(&after, Listener::CLICK);
    // firing keeps the pointer for the call, because control is set to null inside it.
    TestControl* firing = control;
    firing->fireControlEvent(Listener::CLICK);
    EXPECT_EQ(control, nullptr);
    EXPECT_EQ(after.heard.size(), 1u) << "the control lived until its event was over";
}

TEST_F(ControlEventGLTest, AnimationBlendsFromTheComputedBoundsAndOpacity)
{
    control->setBounds(Rectangle(10, 20, 100, 50));
    // With true, x is stored as a fraction: 0.5 of the 640-pixel viewport lays out at 320.
    control->setX(0.5f, true);
    control->refreshLayout(Vector2());
    control->update(0.0f);
    // Each case blends halfway, at 0.5, from now to target. Position (320, 20) to (340, 40) gives
    // (330, 30), with x stored as 330 / 640. x from 320 to 0 gives 160 = 0.25. Size 100 x 50 to
    // 200 x 150 gives 150 x 100.
    const struct
    {
        int property;
        std::vector<float> now;
        std::vector<float> target;
        Rectangle desired;
        bool xPercentage;
    } cases[] = {
        // x is 50 % of the 640-pixel viewport: the blended pixels stay a percentage of it.
        {Control::ANIMATE_POSITION, {320, 20}, {340, 40}, Rectangle(330.0f / 640.0f, 30, 100, 50), true},
        {Control::ANIMATE_POSITION_X, {320}, {0}, Rectangle(0.25f, 20, 100, 50), true},
        {Control::ANIMATE_POSITION_Y, {20}, {0}, Rectangle(0.5f, 10, 100, 50), true},
        {Control::ANIMATE_SIZE, {100, 50}, {200, 150}, Rectangle(0.5f, 20, 150, 100), true},
        {Control::ANIMATE_SIZE_WIDTH, {100}, {0}, Rectangle(0.5f, 20, 50, 50), true},
        {Control::ANIMATE_SIZE_HEIGHT, {50}, {0}, Rectangle(0.5f, 20, 100, 25), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.property);
        // A fresh control per case means every blend starts from the same 320, 20, 100 x 50.
        TestControl* animated = TestControl::create("a", theme->getStyle("Test"));
        animated->setBounds(Rectangle(10, 20, 100, 50));
        animated->setX(0.5f, true);
        animated->refreshLayout(Vector2());
        // The component count is the number of floats the property carries: two for position and
        // size, one for each single axis.
        ASSERT_EQ(animated->getAnimationPropertyComponentCount(c.property), static_cast<int>(c.now.size()));
        AnimationValue value(static_cast<unsigned int>(c.now.size()));
        animated->getAnimationPropertyValue(c.property, &value);
        for (unsigned int i = 0; i < c.now.size(); ++i)
            EXPECT_FLOAT_EQ(value.getFloat(i), c.now[i]);
        value.setFloats(0, c.target.data(), static_cast<unsigned int>(c.target.size()));
        animated->setAnimationPropertyValue(c.property, &value, 0.5f);
        EXPECT_EQ(animated->_desiredBounds, c.desired);
        EXPECT_EQ(animated->isXPercentage(), c.xPercentage);
        animated->refreshLayout(Vector2());
        // x moves only for properties whose value is not above ANIMATE_POSITION_X. For example,
        // ANIMATE_POSITION gives 340 * 0.5 + 160 = 330 and ANIMATE_POSITION_X gives 160. The other
        // properties keep 320.
        EXPECT_FLOAT_EQ(animated->getBounds().x,
                        c.property <= Control::ANIMATE_POSITION_X ? c.target[0] * 0.5f + 160 : 320)
            << "laid out again, the control is where the animation put it";
        animated->release();
    }

    AnimationValue opacity(1);
    control->getAnimationPropertyValue(Control::ANIMATE_OPACITY, &opacity);
    EXPECT_FLOAT_EQ(opacity.getFloat(0), 0.5f);
    opacity.setFloat(0, 1.0f);
    // Blending 0.5 halfway to 1.0 gives 0.75, which is written into every state, so HOVER reads it
    // as well. Afterwards the control holds a style of its own, not the theme's Test style.
    control->setAnimationPropertyValue(Control::ANIMATE_OPACITY, &opacity, 0.5f);
    EXPECT_FLOAT_EQ(control->getOpacity(Control::HOVER), 0.75f) << "every state";
    EXPECT_NE(control->getStyle(), theme->getStyle("Test"));
    // Both of these property ids report -1 components.
    EXPECT_EQ(control->getAnimationPropertyComponentCount(8), -1);
    EXPECT_EQ(control->getAnimationPropertyComponentCount(0), -1);
}

} // namespace

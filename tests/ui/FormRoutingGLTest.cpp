/*
 * Feeds pointer input through the platform's window procedure and Form::pointerEventInternal, and
 * checks how forms route it. The pressed control holds its contact; hover follows the pointer;
 * later forms are asked first and consuming ones hide those below. Unconsumed events bubble to the
 * game, and a captured mouse is never routed. Each touch contact holds its own control, and a
 * removed control is dropped from pointer entries. Forms made or released during the update walk
 * do not upset it, and a resize marks the form's state dirty. Each test records listener events
 * and the game's calls, then releases the forms it holds.
 */
#include "ui/FormGLFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tessera;
using formfiles::Space;

namespace
{

using FormRoutingGLTest = test::FormGLTest;
using Events = std::vector<int>;

// The listener event bits are ORed into a mask for addListener and compared in the order they were
// heard.
const int press_ = Control::Listener::PRESS;
const int release_ = Control::Listener::RELEASE;
const int click_ = Control::Listener::CLICK;

// canFocus makes each box a focus target, which the focus checks below depend on.
Space box(const std::string& id, const std::string& position, const std::string& size)
{
    return formfiles::control("container", id, position, size).set("canFocus", "true");
}

TEST_F(FormRoutingGLTest, PressReleaseAndClickThroughThePlatformsMouseDispatch)
{
    Form* form = load(formSpace("f", "300, 200").add(box("button", "10, 10", "50, 20")));
    ASSERT_NE(form, nullptr);
    Control* button = form->getControl("button");
    test::RecordingListener listener;
    button->addListener(&listener, press_ | release_ | click_);

    // The button covers 10 to 60 across and 10 to 30 down. A release exactly at (60, 30) still
    // clicks, so its far edges count as inside. A release at (200, 150) gives a release without a
    // click.
    const struct
    {
        const char* name;
        int releaseX, releaseY;
        Events heard;
    } cases[] = {
        {"released inside", 20, 15, {press_, release_, click_}},
        {"released on the edge", 60, 30, {press_, release_, click_}},
        {"released outside", 200, 150, {press_, release_}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        listener.heard.clear();
        press(20, 15);
        EXPECT_EQ(button->getState(), Control::ACTIVE);
        // The drag ends far outside the button, yet the button stays ACTIVE.
        drag(250, 180);
        EXPECT_EQ(button->getState(), Control::ACTIVE) << "a pressed control keeps its contact wherever it goes";
        release(c.releaseX, c.releaseY);
        EXPECT_EQ(listener.heard, c.heard);
        EXPECT_NE(button->getState(), Control::ACTIVE);
    }
    // Press, drag and release all stayed with the form, so the game saw neither mouse nor touch
    // events.
    EXPECT_TRUE(game.callsStartingWith("mouseEvent").empty()) << "the form consumed every event";
    EXPECT_TRUE(game.callsStartingWith("touchEvent").empty());
    form->release();
}

TEST_F(FormRoutingGLTest, HoverFollowsThePointerAndARightPressFocusesWithoutAPress)
{
    Form* form = load(formSpace("f", "300, 200").add(box("button", "10, 10", "50, 20")));
    ASSERT_NE(form, nullptr);
    Control* button = form->getControl("button");
    test::RecordingListener listener;
    button->addListener(&listener, press_ | release_ | click_);

    hover(20, 15);
    EXPECT_EQ(button->getState(), Control::HOVER);
    hover(150, 150);
    EXPECT_EQ(button->getState(), Control::NORMAL);
    // At (150, 150), inside the 300 x 200 form but off the button, the hover passes from the
    // button to the form.
    EXPECT_EQ(form->getState(), Control::HOVER) << "the form itself is under the pointer now";
    hover(400, 400);
    EXPECT_EQ(form->getState(), Control::NORMAL);
    // Only the move to (400, 400), outside the form, reaches the game.
    EXPECT_EQ(game.callsStartingWith("mouseEvent MOUSE_MOVE").size(), 1u) << "outside every form the game sees it";

    // A right press focuses the focusable button, but sends no press, release or click to its
    // listener.
    send(native::MSG_RBUTTONDOWN, native::MK_RBUTTON, native::packPoint(20, 15));
    EXPECT_EQ(Form::getFocusControl(), button);
    EXPECT_TRUE(listener.heard.empty());
    click(400, 400);
    EXPECT_EQ(Form::getFocusControl(), nullptr) << "a press on nothing clears the focus";
    form->release();
}

TEST_F(FormRoutingGLTest, TheLaterFormIsAskedFirstAndAConsumingOneHidesTheFormsBelow)
{
    // above is loaded second and is asked first. It lies over below's button at (20, 15), and
    // although it has no controls it consumes the click there.
    Form* below = load(formSpace("below", "300, 200").add(box("button", "10, 10", "50, 20")), "below.form");
    Form* above = load(formSpace("above", "100, 100"), "above.form");
    ASSERT_NE(below, nullptr);
    ASSERT_NE(above, nullptr);
    EXPECT_EQ(Form::getForm("above"), above);
    test::RecordingListener listener;
    below->getControl("button")->addListener(&listener, click_);

    click(20, 15);
    EXPECT_TRUE(listener.heard.empty()) << "the form above consumes where it lies, controls or not";
    // Once above stops consuming, the click falls through to below's button.
    above->setConsumeInputEvents(false);
    click(20, 15);
    EXPECT_EQ(listener.heard, (Events{click_}));
    // Hidden, above is skipped even though it consumes again.
    above->setVisible(false);
    above->setConsumeInputEvents(true);
    click(20, 15);
    EXPECT_EQ(listener.heard, (Events{click_, click_})) << "an invisible form is passed over";
    above->release();
    below->release();
}

TEST_F(FormRoutingGLTest, UnconsumedEventsBubbleUpToTheGame)
{
    // Neither outer nor the form consumes, so a hover at (150, 80), inside outer but beside inner,
    // goes on to the game.
    Space outer = formfiles::control("container", "outer", "0, 0", "200, 100").set("consumeInputEvents", "false");
    outer.add(box("inner", "10, 10", "50, 20"));
    Form* form = load(formSpace("f", "300, 200").set("consumeInputEvents", "false").add(outer));
    ASSERT_NE(form, nullptr);
    Control* inner = form->getControl("inner");

    hover(150, 80);
    EXPECT_EQ(game.callsStartingWith("mouseEvent MOUSE_MOVE").size(), 1u) << "nothing there consumes";
    press(20, 15);
    // inner still consumes when pressed, so the press never reaches the game.
    EXPECT_TRUE(game.callsStartingWith("mouseEvent MOUSE_PRESS").empty());
    // Pressed, the control gets the rest of its contact's events; letting them through now,
    // they pass its ancestors, none of which consumes, and reach the game.
    inner->setConsumeInputEvents(false);
    release(20, 15);
    EXPECT_EQ(game.callsStartingWith("mouseEvent MOUSE_RELEASE").size(), 1u);
    // The released contact reaches the game both as a mouse event and as a touch event.
    EXPECT_EQ(game.callsStartingWith("touchEvent TOUCH_RELEASE").size(), 1u);
    form->release();
}

TEST_F(FormRoutingGLTest, ACapturedMouseNeverReachesTheForms)
{
    Form* form = load(formSpace("f", "300, 200").add(box("button", "10, 10", "50, 20")));
    ASSERT_NE(form, nullptr);
    test::RecordingListener listener;
    form->getControl("button")->addListener(&listener, press_ | release_ | click_);
    // With the mouse captured, pointerEventInternal refuses the press and the release, and leaves
    // the button's state and its listener untouched.
    platformState().mouseCaptured = true;
    EXPECT_FALSE(Form::pointerEventInternal(true, Mouse::MOUSE_PRESS_LEFT_BUTTON, 20, 15, 0));
    EXPECT_FALSE(Form::pointerEventInternal(true, Mouse::MOUSE_RELEASE_LEFT_BUTTON, 20, 15, 0));
    platformState().mouseCaptured = false;
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_EQ(form->getControl("button")->getState(), Control::NORMAL);
    form->release();
}

TEST_F(FormRoutingGLTest, TouchContactsHoldTheirOwnControlsUpToContactNine)
{
    Form* form =
        load(formSpace("f", "300, 200").add(box("left", "0, 0", "50, 50")).add(box("right", "100, 0", "50, 50")));
    ASSERT_NE(form, nullptr);
    Control* left = form->getControl("left");
    Control* right = form->getControl("right");
    test::RecordingListener leftHeard, rightHeard;
    left->addListener(&leftHeard, press_ | release_ | click_);
    right->addListener(&rightHeard, press_ | release_ | click_);

    // Contacts 3 and 9 each press their own box. They are released in the opposite order, and each
    // box still hears its full press, release and click.
    EXPECT_TRUE(Form::pointerEventInternal(false, Touch::TOUCH_PRESS, 10, 10, 3));
    EXPECT_TRUE(Form::pointerEventInternal(false, Touch::TOUCH_PRESS, 110, 10, 9));
    EXPECT_EQ(left->getState(), Control::ACTIVE);
    EXPECT_EQ(right->getState(), Control::ACTIVE);
    EXPECT_TRUE(Form::pointerEventInternal(false, Touch::TOUCH_RELEASE, 110, 10, 9));
    EXPECT_TRUE(Form::pointerEventInternal(false, Touch::TOUCH_RELEASE, 10, 10, 3));
    EXPECT_EQ(leftHeard.heard, (Events{press_, release_, click_}));
    EXPECT_EQ(rightHeard.heard, (Events{press_, release_, click_}));

    // Contact 10 and above are routed to what lies there, without states or events.
    EXPECT_TRUE(Form::pointerEventInternal(false, Touch::TOUCH_PRESS, 10, 10, 10));
    EXPECT_TRUE(Form::pointerEventInternal(false, Touch::TOUCH_RELEASE, 10, 10, 10));
    // Contact 10 left the left box NORMAL and added nothing to its three recorded events.
    EXPECT_EQ(left->getState(), Control::NORMAL);
    EXPECT_EQ(leftHeard.heard.size(), 3u);
    form->release();
}

TEST_F(FormRoutingGLTest, AControlThatGoesAwayLeavesNoPointerEntryBehind)
{
    Form* form =
        load(formSpace("f", "300, 200").add(box("target", "0, 0", "50, 50")).add(box("other", "100, 0", "50, 50")));
    ASSERT_NE(form, nullptr);
    Control* target = form->getControl("target");
    // Two contacts hover the same control; the first leaves it (it is NORMAL again) while the
    // second still holds it.
    Form::pointerEventInternal(false, Touch::TOUCH_MOVE, 10, 10, 1);
    Form::pointerEventInternal(false, Touch::TOUCH_MOVE, 20, 20, 2);
    Form::pointerEventInternal(false, Touch::TOUCH_MOVE, 110, 10, 1);
    EXPECT_EQ(target->getState(), Control::NORMAL);
    form->removeControl(target);
    // The second contact moves on: its entry must not reach the control that went away.
    Form::pointerEventInternal(false, Touch::TOUCH_MOVE, 120, 10, 2);
    // Contact 2 moves onto other and hovers it.
    EXPECT_EQ(form->getControl("other")->getState(), Control::HOVER);
    form->release();
}

// A control whose update runs a test's action: forms made and released while forms update.
class UpdateHook : public test::TestControl
{
public:
    static UpdateHook* create(const char* id)
    {
        // The hook is made directly rather than read from a file, with the style id Test.
        UpdateHook* hook = new UpdateHook();
        hook->setId(id);
        hook->initialize("Test", nullptr, nullptr);
        return hook;
    }
    std::function<void()> action;
    int updates = 0;

protected:
    // The action runs after the count and the base update, so it always runs inside the forms'
    // update walk.
    void update(float elapsedTime) override
    {
        ++updates;
        test::TestControl::update(elapsedTime);
        if (action)
            action();
    }
};

TEST_F(FormRoutingGLTest, FormsMadeOrReleasedDuringTheUpdateDoNotUpsetTheWalk)
{
    // Three forms are made by id without a file. Only first and third hold a control that counts
    // updates.
    Form* first = Form::create("first", nullptr);
    Form* second = Form::create("second", nullptr);
    Form* third = Form::create("third", nullptr);
    UpdateHook* firstHook = UpdateHook::create("hook1");
    UpdateHook* thirdHook = UpdateHook::create("hook3");
    first->addControl(firstHook);
    third->addControl(thirdHook);
    Form* made = nullptr;
    // On hook1's first update, the action releases second, which comes after first in the walk,
    // and makes a new form. Both happen at most once, since second is cleared and made is kept.
    firstHook->action = [&]()
    {
        if (second)
        {
            second->release();
            second = nullptr;
        }
        if (!made)
            made = Form::create("made", nullptr);
    };
    frame(16);
    EXPECT_EQ(thirdHook->updates, 1) << "the forms after the released one are still updated";
    EXPECT_EQ(Form::getForm("second"), nullptr) << "the released form is gone once the walk is over";
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Form::getForm("made"), made);
    // With the action cleared, the next frame only checks that hook1 keeps being updated.
    firstHook->action = nullptr;
    frame(16);
    EXPECT_EQ(firstHook->updates, 2);

    // Each control and form made here is given up once.
    firstHook->release();
    thirdHook->release();
    made->release();
    third->release();
    first->release();
}

// A form whose dirty bits the test can see.
class InspectedForm : public Form
{
public:
    static InspectedForm* create(const char* id)
    {
        InspectedForm* form = new InspectedForm();
        form->setId(id);
        form->initialize("Form", nullptr, nullptr);
        return form;
    }
    using Control::isDirty;
};

TEST_F(FormRoutingGLTest, EveryResizeMarksTheFormsStylesForRefresh)
{
    InspectedForm* form = InspectedForm::create("inspected");
    // The same size twice: the second resize changes nothing, yet it must still mark the state
    // dirty.
    const unsigned int sizes[][2] = {{320, 200}, {320, 200}};
    for (const auto& size : sizes)
    {
        // A frame lets the update clear DIRTY_STATE before each resize, which the assert checks.
        frame(16);
        ASSERT_FALSE(form->isDirty(Control::DIRTY_STATE));
        send(native::MSG_SIZE, 0, native::packPoint(static_cast<int>(size[0]), static_cast<int>(size[1])));
        EXPECT_TRUE(form->isDirty(Control::DIRTY_STATE)) << "with or without a change of size";
        EXPECT_FALSE(form->isDirty(Control::DIRTY_BOUNDS)) << "no new layout is asked for";
    }
    // Only one of the two resizes reaches the game's resizeEvent, though both of them marked the
    // form.
    EXPECT_EQ(game.callsStartingWith("resizeEvent").size(), 1u);
    form->release();
}

} // namespace

/*
 * Checks how forms move the keyboard focus. Tab and Shift-Tab follow focus indices through nested
 * containers. Tab wraps only where there is somewhere to go. A sibling added after the largest
 * index shares that index. Directional shifts pick the nearest control on that side. A container's
 * active control takes its focus, and a focused child is scrolled into view. Forms are built with
 * focusable and loaded through the fixture, and focusId reports the result.
 */
#include "ui/FormGLFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace tessera;
using formfiles::Space;

namespace
{

using FocusGLTest = test::FormGLTest;

// A focusable 50 × 20 container at the given position with the given focus index.
Space focusable(const std::string& id, const std::string& position, int focusIndex)
{
    return formfiles::control("container", id, position, "50, 20")
        .set("canFocus", "true")
        .set("focusIndex", std::to_string(focusIndex));
}

// Id of the form-wide focus control, or "(none)" so that comparisons still work when nothing has
// focus.
std::string focusId()
{
    Control* focus = Form::getFocusControl();
    return focus ? focus->getId() : "(none)";
}

// a (1), a group (2) holding g1 (1) and g2 (2), then b (3): Tab runs a, g1, g2, b and wraps to a;
// Shift-Tab runs the other way.
TEST_F(FocusGLTest, TabAndShiftTabWalkTheFocusIndicesThroughNestedContainers)
{
    Space group = formfiles::control("container", "group", "0, 50", "200, 100").set("focusIndex", "2");
    group.add(focusable("g1", "0, 0", 1)).add(focusable("g2", "60, 0", 2));
    Form* form =
        load(formSpace("f", "400, 300").add(focusable("a", "0, 0", 1)).add(group).add(focusable("b", "0, 200", 3)));
    ASSERT_NE(form, nullptr);

    // Nothing has focus yet, so Tab is not consumed and reaches the game as character 9.
    tab();
    EXPECT_EQ(focusId(), "(none)");
    EXPECT_EQ(game.callsStartingWith("keyEvent KEY_CHAR"), (std::vector<std::string>{"keyEvent KEY_CHAR 9"}))
        << "without a focus control Tab is the game's";

    // (10, 10) lies inside a, which covers 0..50 by 0..20.
    click(10, 10);
    ASSERT_EQ(focusId(), "a") << "a press gives focus";
    // Clears the recorded calls, so the check on consumed Tabs below sees only the keys sent after
    // this point.
    game.clearCalls();
    std::vector<std::string> forward;
    for (int i = 0; i < 4; ++i)
    {
        tab();
        forward.push_back(focusId());
    }
    EXPECT_EQ(forward, (std::vector<std::string>{"g1", "g2", "b", "a"}));

    // Shift held down turns each Tab into a backward step.
    shift(true);
    std::vector<std::string> backward;
    for (int i = 0; i < 4; ++i)
    {
        tab();
        backward.push_back(focusId());
    }
    shift(false);
    EXPECT_EQ(backward, (std::vector<std::string>{"b", "g2", "g1", "a"}));
    EXPECT_TRUE(game.callsStartingWith("keyEvent KEY_CHAR").empty()) << "a Tab that moves the focus is consumed";

    // Sent while a control has focus, to show the key still reaches the game.
    send(native::MSG_KEYDOWN, native::VK_ESCAPE);
    EXPECT_EQ(game.callsStartingWith("keyEvent KEY_PRESS KEY_ESCAPE").size(), 1u) << "Escape is never the UI's";
    form->release();
}

// The solo container has only one focusable child, so Tab has nowhere to go. The focus stays and
// the key goes to the game.
TEST_F(FocusGLTest, TabWrapsOnlyAmongAtLeastTwoFocusableChildren)
{
    Space solo = formfiles::control("container", "solo", "0, 0", "200, 100").set("focusIndex", "1");
    solo.add(focusable("only", "0, 0", 1));
    Form* form = load(formSpace("f", "400, 300").add(solo));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->getControl("only")->setFocus());
    tab();
    EXPECT_EQ(focusId(), "only");
    EXPECT_EQ(game.callsStartingWith("keyEvent KEY_CHAR").size(), 1u) << "nowhere to go: the game gets the key";
    form->release();
}

TEST_F(FocusGLTest, EqualFocusIndicesDoNotSendTheShiftRoundForever)
{
    // The group comes first and shares index 2 with "y": wrapping from the form picks the
    // group again, which is already shifting.
    Space group = formfiles::control("container", "group", "0, 0", "200, 100").set("focusIndex", "2");
    group.add(focusable("x", "0, 0", 1)).add(focusable("z", "60, 0", 2));
    Form* form = load(formSpace("f", "400, 300").add(group).add(focusable("y", "0, 200", 2)));
    ASSERT_NE(form, nullptr);
    // Starts the focus on z, the last child of the group, so the next Tab has to leave the group.
    ASSERT_TRUE(form->getControl("z")->setFocus());
    tab();
    // The focus stays on z, and the call returns rather than looping.
    EXPECT_EQ(focusId(), "z");
    form->release();
}

// A file may give a control the largest focus index there is: a sibling added after it without
// an index of its own shares that index instead of running past the end of the range.
TEST_F(FocusGLTest, ANewcomerAfterTheLargestFocusIndexSharesIt)
{
    const int largest = std::numeric_limits<int>::max();
    Form* form = load(formSpace("f", "400, 300")
                          .add(focusable("last", "0, 0", largest))
                          .add(formfiles::control("container", "after", "0, 100", "50, 20").set("canFocus", "true")));
    ASSERT_NE(form, nullptr);
    // The newcomer read from the file takes the largest index rather than one past it.
    EXPECT_EQ(form->getControl("after")->getFocusIndex(), largest);

    Container* added = Container::create("added");
    form->addControl(added);
    // A control added in code gets the same shared index.
    EXPECT_EQ(added->getFocusIndex(), largest);
    added->release();

    ASSERT_TRUE(form->getControl("last")->setFocus());
    tab();
    // Tab from the largest index still lands on some control.
    EXPECT_NE(focusId(), "(none)");
    form->release();
}

// Five controls on a grid 100 apart, with farRight at x 300. RIGHT from topLeft picks topRight,
// the nearer of the two on that side. UP from topLeft finds nothing, and 64 is no direction, so
// both return false and leave the focus where it was.
TEST_F(FocusGLTest, DirectionsChooseTheNearestFocusableControlOnThatSide)
{
    Form* form = load(formSpace("f", "400, 300")
                          .add(focusable("topLeft", "0, 0", 1))
                          .add(focusable("topRight", "100, 0", 2))
                          .add(focusable("bottomLeft", "0, 100", 3))
                          .add(focusable("bottomRight", "100, 100", 4))
                          .add(focusable("farRight", "300, 0", 5)));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->getControl("topLeft")->setFocus());
    const struct
    {
        int direction;
        const char* focus;
        bool moved;
    } steps[] = {
        {Container::RIGHT, "topRight", true},  {Container::DOWN, "bottomRight", true},
        {Container::LEFT, "bottomLeft", true}, {Container::UP, "topLeft", true},
        {Container::UP, "topLeft", false},     {64, "topLeft", false},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.direction);
        EXPECT_EQ(form->shiftFocus(step.direction), step.moved);
        EXPECT_EQ(focusId(), step.focus);
    }
    form->release();
}

TEST_F(FocusGLTest, TheActiveControlIsWhereAContainersFocusGoes)
{
    // "activeControl" names a direct child; a grandchild's id or an unknown one names none.
    Space inner = formfiles::control("container", "inner", "0, 60", "100, 30");
    inner.add(focusable("deep", "0, 0", 1));
    Space group = formfiles::control("container", "group", "0, 50", "300, 100").set("activeControl", "g2");
    group.add(focusable("g1", "0, 0", 1)).add(focusable("g2", "60, 0", 2)).add(inner);
    Space deepNamed = formfiles::control("container", "deepNamed", "0, 200", "100, 60").set("activeControl", "d2");
    deepNamed.add(formfiles::control("container", "holder", "0, 0", "100, 60").add(focusable("d2", "0, 0", 1)));
    Space unknownNamed = formfiles::control("container", "unknownNamed", "150, 200", "100, 60")
                             .set("activeControl", "nobody")
                             .add(focusable("u1", "0, 0", 1));
    Form* form =
        load(formSpace("f", "400, 300").add(focusable("a", "0, 0", 1)).add(group).add(deepNamed).add(unknownNamed));
    ASSERT_NE(form, nullptr);
    // Kept as a Container so its active control can be read and set directly.
    auto* box = static_cast<Container*>(form->getControl("group"));
    EXPECT_EQ(box->getActiveControl(), form->getControl("g2"));
    EXPECT_EQ(static_cast<Container*>(form->getControl("deepNamed"))->getActiveControl(), nullptr);
    EXPECT_EQ(static_cast<Container*>(form->getControl("unknownNamed"))->getActiveControl(), nullptr);

    // Focusing the container hands the focus on to g2, the child named by activeControl.
    ASSERT_TRUE(box->setFocus());
    EXPECT_EQ(focusId(), "g2") << "the container's focus goes to its active control";

    // Made active while the focus is inside the container: the focus follows.
    box->setActiveControl(form->getControl("g1"));
    EXPECT_EQ(box->getActiveControl(), form->getControl("g1"));
    EXPECT_EQ(focusId(), "g1");

    // Not a child (a grandchild, another container's child, none): nothing changes.
    for (const char* id : {"deep", "a", "u1"})
    {
        box->setActiveControl(form->getControl(id));
        EXPECT_EQ(box->getActiveControl(), form->getControl("g1")) << id;
        EXPECT_EQ(focusId(), "g1") << id;
    }
    box->setActiveControl(nullptr);
    EXPECT_EQ(box->getActiveControl(), form->getControl("g1"));

    // With the focus outside, the active control changes and the focus stays.
    click(10, 10);
    ASSERT_EQ(focusId(), "a");
    box->setActiveControl(form->getControl("g2"));
    EXPECT_EQ(box->getActiveControl(), form->getControl("g2"));
    EXPECT_EQ(focusId(), "a");

    // A focus gained inside makes that child the active one.
    click(10, 60);
    EXPECT_EQ(focusId(), "g1");
    EXPECT_EQ(box->getActiveControl(), form->getControl("g1"));
    form->release();
}

// Ten items 50 tall are stacked in a scrolling list 100 tall. Focusing one scrolls the list to
// show it and makes it the list's active control. Disabling or removing the list drops a focus
// held inside it.
TEST_F(FocusGLTest, AFocusedChildIsScrolledIntoViewAndLosesFocusWithItsContainer)
{
    Space layout("layout");
    layout.set("type", "LAYOUT_VERTICAL");
    Space list = formfiles::control("container", "list", "0, 0", "100, 100");
    list.set("style", "Scroller").set("scroll", "SCROLL_VERTICAL").add(layout);
    for (int i = 0; i < 10; ++i)
        list.add(formfiles::control("container", "item" + std::to_string(i), "", "80, 50").set("canFocus", "true"));
    Form* form = load(formSpace("f", "300, 200").add(list));
    ASSERT_NE(form, nullptr);
    Container* container = static_cast<Container*>(form->getControl("list"));

    ASSERT_TRUE(form->getControl("item9")->setFocus());
    // The item ends at 500; the content shows 100 of it.
    EXPECT_EQ(container->getScrollPosition().y, -400.0f);
    EXPECT_EQ(container->getActiveControl(), form->getControl("item9"));
    frame(16);
    // After one frame the item sits at 450 − 400 = 50 within the form.
    EXPECT_EQ(form->getControl("item9")->getAbsoluteBounds().y, 50.0f);
    ASSERT_TRUE(form->getControl("item0")->setFocus());
    // item0 starts at 0, so the list scrolls all the way back.
    EXPECT_EQ(container->getScrollPosition().y, 0.0f);

    container->setEnabled(false);
    EXPECT_EQ(focusId(), "(none)") << "disabling a container drops the focus inside it";
    container->setEnabled(true);
    ASSERT_TRUE(form->getControl("item3")->setFocus());
    form->removeControl(container);
    EXPECT_EQ(focusId(), "(none)") << "so does removing it";
    form->release();
}

} // namespace

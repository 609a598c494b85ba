/*
 * Loads small control forms through the controls GL fixture and checks the button family: labels
 * that size to their text, check boxes that parse and toggle, radio buttons that keep one
 * selection per group, buttons that read a gamepad mapping, and the loader that turns namespace
 * names into control types. Each test builds a form description with formfiles and loads it. It
 * then finds controls by id, drives them with the fixture's click, press, hover and key helpers,
 * and releases the form at the end. Event counts come from a RecordingListener, which is removed
 * before the form is released.
 */
#include "ui/ControlsGLFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessera;
using formfiles::Space;

namespace
{

using ButtonFamilyGLTest = test::ControlsGLTest;

// Casts without checking the type, so the caller must ask for the control's real class. A missing
// id still gives a null pointer, because a null pointer stays null under static_cast.
template <typename T>
T* find(Form* form, const char* id)
{
    return static_cast<T*>(form->getControl(id));
}

TEST_F(ButtonFamilyGLTest, AnAutoSizedLabelFollowsItsTextAndAFixedOneKeepsItsSize)
{
    Form* form =
        load(controlsForm()
                 .add(Space("label", "auto").set("text", "Hello").set("position", "0, 0"))
                 .add(formfiles::control("label", "fixed", "0, 100", "60, 30").set("text", "A much longer text")));
    ASSERT_NE(form, nullptr);
    Label* autoSized = find<Label>(form, "auto");
    Label* fixed = find<Label>(form, "fixed");
    ASSERT_NE(autoSized, nullptr);
    // measure gives the text's size in the label's font. The ASSERT_GT makes sure something was
    // measured, so the equality checks below are not comparing zeros.
    const Vector2 hello = measure("Hello");
    ASSERT_GT(hello.x, 0.0f);
    EXPECT_EQ(autoSized->getWidth(), hello.x);
    EXPECT_EQ(autoSized->getHeight(), hello.y);

    // The new width is read only after two frames have run, so the test expects the label to match
    // its text by then, not right after setText.
    autoSized->setText("Hello, wider world");
    game.frame();
    game.frame();
    EXPECT_EQ(autoSized->getWidth(), measure("Hello, wider world").x);
    EXPECT_GT(autoSized->getWidth(), hello.x);

    // The fixed label keeps the 60 x 30 from its file even though its text is far longer.
    EXPECT_EQ(fixed->getWidth(), 60.0f);
    EXPECT_EQ(fixed->getHeight(), 30.0f);

    // A null text is read back as the empty string, not as null.
    autoSized->setText(nullptr);
    EXPECT_STREQ(autoSized->getText(), "");
    form->release();
}

TEST_F(ButtonFamilyGLTest, ACheckBoxReadsExactlyTrueAndSizesForItsSquare)
{
    struct Case
    {
        const char* value;
        bool checked;
    };
    // Only the exact lowercase "true" checks the box: another case, "1", or no key at all leaves
    // it unchecked.
    const std::vector<Case> cases = {{"true", true}, {"True", false}, {"1", false}, {nullptr, false}};
    Space file = controlsForm();
    for (size_t i = 0; i < cases.size(); ++i)
    {
        // The index gives ids box0 to box3 and rows 40 apart, and ties each box to its case for
        // the check below.
        Space box("checkBox", "box" + std::to_string(i));
        box.set("position", "0, " + std::to_string(i * 40)).set("text", "Tick");
        if (cases[i].value)
            box.set("checked", cases[i].value);
        file.add(box);
    }
    Form* form = load(file);
    ASSERT_NE(form, nullptr);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(find<CheckBox>(form, ("box" + std::to_string(i)).c_str())->isChecked(), cases[i].checked)
            << (cases[i].value ? cases[i].value : "(none)");

    const Vector2 text = measure("Tick");
    CheckBox* box = find<CheckBox>(form, "box0");
    // The box is as high as its text but at least 16. For example, text 30 x 12 gives height 16
    // and width 30 + 16 + 5 = 51.
    const float height = std::max(text.y, 16.0f);
    EXPECT_EQ(box->getHeight(), height);
    EXPECT_EQ(box->getWidth(), text.x + height + 5.0f) << "text, a square as high as the box, and a gap of 5";
    EXPECT_STREQ(box->getType(), "checkBox");
    form->release();
}

TEST_F(ButtonFamilyGLTest, ACheckBoxTogglesOnClickAndOnReturnReleasedWhilePressed)
{
    Form* form = load(controlsForm().add(formfiles::control("checkBox", "box", "10, 10", "100, 30")));
    ASSERT_NE(form, nullptr);
    CheckBox* box = find<CheckBox>(form, "box");
    test::RecordingListener listener;
    box->addListener(&listener, Control::Listener::VALUE_CHANGED);

    // (20, 20) lies inside the box, which sits at (10, 10) and is 100 x 30.
    click(20, 20);
    EXPECT_TRUE(box->isChecked());
    click(20, 20);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(listener.heard.size(), 2u) << "one VALUE_CHANGED per click";

    hover(20, 20);
    key(Keyboard::KEY_PRESS, Keyboard::KEY_RETURN);
    key(Keyboard::KEY_RELEASE, Keyboard::KEY_RETURN);
    EXPECT_FALSE(box->isChecked()) << "Return while only hovered does nothing";

    // This is a press, not a click, so the box is still pressed when Return comes up. The release
    // at (200, 200) lands outside the box and adds no toggle, so the count moves from 2 to 3 only.
    press(20, 20);
    key(Keyboard::KEY_RELEASE, Keyboard::KEY_RETURN);
    EXPECT_TRUE(box->isChecked()) << "Return released while the box is pressed";
    release(200, 200);
    EXPECT_EQ(listener.heard.size(), 3u);

    // setChecked fires VALUE_CHANGED only when the checked state actually changes.
    box->setChecked(true);
    EXPECT_EQ(listener.heard.size(), 3u) << "no change, no event";
    box->setChecked(false);
    EXPECT_EQ(listener.heard.size(), 4u);
    box->removeListener(&listener);
    form->release();
}

TEST_F(ButtonFamilyGLTest, RadioButtonsClearOnlyTheirOwnGroup)
{
    Form* form = load(
        controlsForm()
            .add(formfiles::control("radioButton", "a1", "0, 0", "80, 30").set("group", "a"))
            .add(formfiles::control("radioButton", "a2", "0, 40", "80, 30").set("group", "a"))
            .add(formfiles::control("radioButton", "b1", "0, 80", "80, 30").set("group", "b").set("selected", "true"))
            .add(
                formfiles::control("radioButton", "a3", "0, 120", "80, 30").set("group", "a").set("selected", "true")));
    ASSERT_NE(form, nullptr);
    RadioButton* a1 = find<RadioButton>(form, "a1");
    RadioButton* a2 = find<RadioButton>(form, "a2");
    RadioButton* a3 = find<RadioButton>(form, "a3");
    RadioButton* b1 = find<RadioButton>(form, "b1");
    // Both "selected" keys hold because a3 and b1 are in different groups.
    EXPECT_TRUE(a3->isSelected());
    EXPECT_TRUE(b1->isSelected());
    EXPECT_STREQ(a2->getGroupId(), "a");

    test::RecordingListener heardA2, heardA3, heardB1;
    a2->addListener(&heardA2, Control::Listener::VALUE_CHANGED);
    a3->addListener(&heardA3, Control::Listener::VALUE_CHANGED);
    b1->addListener(&heardB1, Control::Listener::VALUE_CHANGED);

    // (10, 50) falls on a2, which spans y 40 to 70. Selecting a2 sends one event to a2 and one to
    // a3, which loses the selection. a1 was never selected, and b1 belongs to group b.
    click(10, 50);
    EXPECT_TRUE(a2->isSelected());
    EXPECT_FALSE(a3->isSelected());
    EXPECT_FALSE(a1->isSelected());
    EXPECT_TRUE(b1->isSelected()) << "another group is left alone";
    EXPECT_EQ(heardA2.heard.size(), 1u);
    EXPECT_EQ(heardA3.heard.size(), 1u);
    EXPECT_TRUE(heardB1.heard.empty());

    click(10, 50);
    EXPECT_EQ(heardA2.heard.size(), 1u) << "clicking a selected button fires nothing";

    // Unlike a click, setSelected on an already selected button clears its whole group first,
    // itself included. a2 therefore hears one event for the unselect and one for the select: 1 + 2
    // = 3.
    a2->setSelected(true);
    EXPECT_TRUE(a2->isSelected());
    EXPECT_EQ(heardA2.heard.size(), 3u) << "its group clear unselects it, then it is selected again";

    // (10, 10) is on a1, and the release point (300, 290) is outside every button, so only the
    // Return release does the selecting.
    press(10, 10);
    key(Keyboard::KEY_RELEASE, Keyboard::KEY_RETURN);
    release(300, 290);
    EXPECT_TRUE(a1->isSelected()) << "Return released while pressed selects";
    EXPECT_FALSE(a2->isSelected());

    // Unselecting by hand leaves group a with nothing selected.
    a1->setSelected(false);
    EXPECT_FALSE(a1->isSelected());
    a2->removeListener(&heardA2);
    a3->removeListener(&heardA3);
    b1->removeListener(&heardB1);
    form->release();
}

TEST_F(ButtonFamilyGLTest, ARadioButtonIsAButtonAndNoCheckBox)
{
    Form* form = load(controlsForm()
                          .add(formfiles::control("radioButton", "r", "0, 0", "80, 30").set("checked", "true"))
                          .add(formfiles::control("checkBox", "c", "0, 40", "80, 30")));
    ASSERT_NE(form, nullptr);
    Control* radio = form->getControl("r");
    // The casts show that RadioButton derives from Button but not from CheckBox, so the "checked"
    // key set on it above is not read.
    EXPECT_NE(dynamic_cast<Button*>(radio), nullptr);
    EXPECT_EQ(dynamic_cast<CheckBox*>(radio), nullptr);
    EXPECT_FALSE(static_cast<RadioButton*>(radio)->isSelected()) << "a check box's key means nothing to it";
    EXPECT_NE(dynamic_cast<CheckBox*>(form->getControl("c")), nullptr);
    form->release();
}

TEST_F(ButtonFamilyGLTest, ARemovedRadioButtonLeavesTheGroupsList)
{
    Form* form = load(controlsForm()
                          .add(formfiles::control("radioButton", "x1", "0, 0", "80, 30").set("selected", "true"))
                          .add(formfiles::control("radioButton", "x2", "0, 40", "80, 30")));
    ASSERT_NE(form, nullptr);
    // x1 was the group's selected button. The later setSelected on x2 clears the group, so this
    // passes only if removal also took x1 out of the group's list.
    form->removeControl("x1");
    RadioButton* x2 = find<RadioButton>(form, "x2");
    x2->setSelected(true);
    EXPECT_TRUE(x2->isSelected()) << "clearing the group walks no destroyed button";
    form->release();
}

TEST_F(ButtonFamilyGLTest, ButtonsReadTheirGamepadMapping)
{
    Form* form = load(controlsForm()
                          .add(formfiles::control("button", "plain", "0, 0", "80, 30"))
                          .add(formfiles::control("button", "b", "0, 40", "80, 30").set("mapping", "BUTTON_B"))
                          .add(formfiles::control("button", "r1", "0, 80", "80, 30").set("mapping", "R1"))
                          .add(formfiles::control("button", "odd", "0, 120", "80, 30").set("mapping", "r1")));
    ASSERT_NE(form, nullptr);
    // With no mapping key a button maps to BUTTON_A. Both the full name BUTTON_B and the short R1
    // are accepted, and an unmatched name such as lowercase "r1" falls back to BUTTON_A.
    EXPECT_EQ(find<Button>(form, "plain")->getMapping(), Gamepad::BUTTON_A);
    EXPECT_EQ(find<Button>(form, "b")->getMapping(), Gamepad::BUTTON_B);
    EXPECT_EQ(find<Button>(form, "r1")->getMapping(), Gamepad::BUTTON_R1);
    EXPECT_EQ(find<Button>(form, "odd")->getMapping(), Gamepad::BUTTON_A) << "names are case-sensitive";
    EXPECT_TRUE(find<Button>(form, "plain")->canFocus());
    form->release();
}

TEST_F(ButtonFamilyGLTest, EveryStandardTypeIsMadeFromItsNamespace)
{
    struct Case
    {
        const char* space;
        const char* type;
    };
    // Namespace names match in any case ("LABEL", "Button", "checkbox"), while getType always
    // answers in one canonical spelling.
    const std::vector<Case> cases = {
        {"label", "label"},
        {"LABEL", "label"},
        {"Button", "button"},
        {"checkbox", "checkBox"},
        {"radioButton", "radioButton"},
        {"textBox", "textBox"},
        {"slider", "slider"},
        {"image", "image"},
        {"joystick", "joystick"},
    };
    Space file = controlsForm();
    for (size_t i = 0; i < cases.size(); ++i)
        file.add(formfiles::control(cases[i].space, "c" + std::to_string(i), "0, 0", "10, 10").set("radius", "5"));
    Form* form = load(file);
    ASSERT_NE(form, nullptr);
    // All nine namespaces must be recognised, otherwise the count falls short and the indices
    // below shift.
    ASSERT_EQ(form->getControlCount(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_STREQ(form->getControl(static_cast<unsigned int>(i))->getType(), cases[i].type) << cases[i].space;
    // Indices 8 and 7 are the joystick and image entries, which have no style key and come out
    // with the styles "Joystick" and "Image".
    EXPECT_STREQ(form->getControl(8u)->getStyle()->getId(), "Joystick");
    EXPECT_STREQ(form->getControl(7u)->getStyle()->getId(), "Image");
    form->release();
}

TEST_F(ButtonFamilyGLTest, ListenersForEventsAControlNeverFiresEndTheProgram)
{
    struct Case
    {
        const char* space;
        int mask;
        const char* message;
    };
    // The messages are regular expressions, so "\\." matches a literal dot. The button and textBox
    // cases report Label::addListener, so Label's check handles them. For the button, whose mask
    // holds two events, TEXT_CHANGED is the one reported.
    const std::vector<Case> cases = {
        {"label", Control::Listener::VALUE_CHANGED,
         "tessera::Label::addListener -- VALUE_CHANGED event is not applicable to this control\\."},
        {"button", Control::Listener::TEXT_CHANGED | Control::Listener::VALUE_CHANGED,
         "tessera::Label::addListener -- TEXT_CHANGED event is not applicable to this control\\."},
        {"checkBox", Control::Listener::TEXT_CHANGED,
         "tessera::CheckBox::addListener -- TEXT_CHANGED event is not applicable to CheckBox\\."},
        {"radioButton", Control::Listener::TEXT_CHANGED,
         "tessera::RadioButton::addListener -- TEXT_CHANGED event is not applicable to RadioButton\\."},
        {"textBox", Control::Listener::VALUE_CHANGED,
         "tessera::Label::addListener -- VALUE_CHANGED event is not applicable to this control\\."},
        {"slider", Control::Listener::TEXT_CHANGED,
         "tessera::Slider::addListener -- TEXT_CHANGED event is not applicable to Slider\\."},
        {"joystick", Control::Listener::TEXT_CHANGED,
         "tessera::JoystickControl::addListener -- TEXT_CHANGED event is not applicable to this control\\."},
    };
    Space file = controlsForm();
    for (size_t i = 0; i < cases.size(); ++i)
        file.add(formfiles::control(cases[i].space, "c" + std::to_string(i), "0, 0", "10, 10").set("radius", "5"));
    Form* form = load(file);
    ASSERT_NE(form, nullptr);
    test::RecordingListener listener;
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EXIT(form->getControl(static_cast<unsigned int>(i))->addListener(&listener, cases[i].mask),
                    ::testing::ExitedWithCode(255), cases[i].message)
            << cases[i].space;
    // What each does accept.
    Control* check = form->getControl(2u);
    // Index 2 is the checkBox and index 4 the textBox, per the order of the cases. These calls
    // complete without ending the program.
    check->addListener(&listener, Control::Listener::VALUE_CHANGED | Control::Listener::CLICK);
    check->removeListener(&listener);
    Control* text = form->getControl(4u);
    text->addListener(&listener, Control::Listener::TEXT_CHANGED);
    text->removeListener(&listener);
    form->release();
}

} // namespace

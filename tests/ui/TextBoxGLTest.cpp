/*
 * Checks a text box against key sequences, text replacement, password masking and pointer presses.
 * Key sequences are written as Step values built by CTRL_DOWN, CTRL_UP, down() and typed(), then
 * replayed through the fixture's key(). The editing table shares one form and one TEXT_CHANGED
 * listener across all cases. Before each case the test releases ctrl, sets the text, moves the
 * caret to 0 and clears what the listener heard, so the state a case ends in never leaks into the
 * next one.
 */
#include "ui/ControlsGLFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessera;
using formfiles::Space;

namespace
{

using TextBoxGLTest = test::ControlsGLTest;

/** One key step: a press, a release or a typed character. */
struct Step
{
    Keyboard::KeyEvent evt;
    int key;
};

// Ctrl is a separate step because it stays held across the steps that follow, until a CTRL_UP or
// the reset between cases.
const Step CTRL_DOWN{Keyboard::KEY_PRESS, Keyboard::KEY_CTRL};
const Step CTRL_UP{Keyboard::KEY_RELEASE, Keyboard::KEY_CTRL};

Step down(int key)
{
    return {Keyboard::KEY_PRESS, key};
}

// A KEY_CHAR step carries a character code to insert, not a key to act on.
Step typed(int key)
{
    return {Keyboard::KEY_CHAR, key};
}

TEST_F(TextBoxGLTest, EditingSequencesChangeTextAndCaret)
{
    struct Case
    {
        const char* name;
        const char* text;
        std::vector<Step> steps;
        const char* expected;
        unsigned int caret;
        size_t changes;
    };
    // Word moves in "one two": ctrl-Left from the end (7) stops at 4, the start of "two", and a
    // second ctrl-Left reaches 0. Ctrl-Delete at 0 removes "one " and leaves "two". Typing "ab"
    // fires two changes and ctrl-Backspace erases both letters as a third. Codes 8, 13, 27, 31 and
    // 1000 insert nothing and fire nothing.
    const std::vector<Case> cases = {
        {"typing then ctrl-Backspace",
         "",
         {typed('a'), typed('b'), CTRL_DOWN, down(Keyboard::KEY_BACKSPACE)},
         "",
         0,
         3},
        {"ctrl-Left from the end",
         "one two",
         {down(Keyboard::KEY_END), CTRL_DOWN, down(Keyboard::KEY_LEFT_ARROW)},
         "one two",
         4,
         0},
        {"ctrl-Right from the start", "one two", {CTRL_DOWN, down(Keyboard::KEY_RIGHT_ARROW)}, "one two", 4, 0},
        {"ctrl-Left twice",
         "one two",
         {down(Keyboard::KEY_END), CTRL_DOWN, down(Keyboard::KEY_LEFT_ARROW), down(Keyboard::KEY_LEFT_ARROW)},
         "one two",
         0,
         0},
        {"Delete at the start", "hello", {down(Keyboard::KEY_DELETE)}, "ello", 0, 1},
        {"Backspace at the end", "hello", {down(Keyboard::KEY_END), down(Keyboard::KEY_BACKSPACE)}, "hell", 4, 1},
        {"Backspace at the start", "hello", {down(Keyboard::KEY_BACKSPACE)}, "hello", 0, 0},
        {"Delete at the end", "hello", {down(Keyboard::KEY_END), down(Keyboard::KEY_DELETE)}, "hello", 5, 0},
        {"insert in the middle",
         "hello",
         {down(Keyboard::KEY_RIGHT_ARROW), down(Keyboard::KEY_RIGHT_ARROW), typed('X')},
         "heXllo",
         3,
         1},
        {"ctrl-Delete erases a word", "one two", {CTRL_DOWN, down(Keyboard::KEY_DELETE)}, "two", 0, 1},
        {"ctrl released moves by one",
         "one two",
         {CTRL_DOWN, CTRL_UP, down(Keyboard::KEY_RIGHT_ARROW)},
         "one two",
         1,
         0},
        {"control characters are not text", "ab", {typed(8), typed(13), typed(27), typed(31), typed(1000)}, "ab", 0, 0},
        {"Home and End", "abc", {down(Keyboard::KEY_END), down(Keyboard::KEY_HOME)}, "abc", 0, 0},
    };
    // One 300-wide box is reused by every case.
    Form* form = load(controlsForm().add(formfiles::control("textBox", "box", "0, 0", "300, 40")));
    ASSERT_NE(form, nullptr);
    TextBox* box = static_cast<TextBox*>(form->getControl("box"));
    // Key events reach the box only while it has focus, so failing here would make every case
    // meaningless.
    ASSERT_TRUE(box->setFocus());
    test::RecordingListener listener;
    box->addListener(&listener, Control::Listener::TEXT_CHANGED);
    for (const Case& c : cases)
    {
        // Releasing ctrl first means a previous case that left it held cannot turn this case's
        // arrows into word moves.
        key(Keyboard::KEY_RELEASE, Keyboard::KEY_CTRL);
        box->setText(c.text);
        // The caret is forced to 0 so each case starts from the same caret position.
        box->setCaretLocation(0);
        // Cleared after setText, so only changes caused by the steps are counted.
        listener.heard.clear();
        for (const Step& step : c.steps)
            key(step.evt, step.key);
        EXPECT_STREQ(box->getText(), c.expected) << c.name;
        EXPECT_EQ(box->getCaretLocation(), c.caret) << c.name;
        EXPECT_EQ(listener.heard.size(), c.changes) << c.name;
    }
    key(Keyboard::KEY_RELEASE, Keyboard::KEY_CTRL);
    // The last key event sent was the ctrl release.
    EXPECT_EQ(box->getLastKeypress(), Keyboard::KEY_CTRL);
    box->removeListener(&listener);
    form->release();
}

TEST_F(TextBoxGLTest, TheCaretStaysInsideTextThatShrinks)
{
    Form* form = load(controlsForm().add(formfiles::control("textBox", "box", "0, 0", "300, 40").set("text", "hello")));
    ASSERT_NE(form, nullptr);
    TextBox* box = static_cast<TextBox*>(form->getControl("box"));
    ASSERT_TRUE(box->setFocus());
    // The caret is clamped to the text length: 99 becomes 5 for "hello".
    box->setCaretLocation(99);
    EXPECT_EQ(box->getCaretLocation(), 5u);
    // Shrinking the text to "hi" pulls the caret back to 2.
    box->setText("hi");
    EXPECT_EQ(box->getCaretLocation(), 2u);
    // Backspace at 2 leaves "h" with the caret at 1. Delete at the end does nothing, and "!" is
    // inserted at the end, giving "h!".
    pressKey(Keyboard::KEY_BACKSPACE);
    pressKey(Keyboard::KEY_DELETE);
    type("!");
    EXPECT_STREQ(box->getText(), "h!");
    form->draw();
    form->release();
}

TEST_F(TextBoxGLTest, PasswordModeShowsMaskCharactersAndMovesOverOneWord)
{
    Form* form = load(controlsForm().add(
        formfiles::control("textBox", "box", "0, 0", "300, 40").set("inputMode", "PASSWORD").set("text", "ab cd")));
    ASSERT_NE(form, nullptr);
    TextBox* box = static_cast<TextBox*>(form->getControl("box"));
    EXPECT_EQ(box->getInputMode(), TextBox::PASSWORD);
    // Each of the five characters, including the space, is shown as the mask character.
    EXPECT_EQ(box->getDisplayedText(), "*****");
    box->setPasswordChar('#');
    EXPECT_EQ(box->getDisplayedText(), "#####");
    ASSERT_TRUE(box->setFocus());
    box->setCaretLocation(5);
    // Word moves in password mode work on the mask, which has no space, so ctrl-Left from 5 runs
    // straight to 0.
    pressKey(Keyboard::KEY_CTRL);
    pressKey(Keyboard::KEY_LEFT_ARROW);
    EXPECT_EQ(box->getCaretLocation(), 0u) << "the mask has no spaces";
    // Ctrl is released so it is not left held when the input mode is switched back.
    key(Keyboard::KEY_RELEASE, Keyboard::KEY_CTRL);
    box->setInputMode(TextBox::TEXT);
    EXPECT_EQ(box->getDisplayedText(), "ab cd");
    form->release();
}

TEST_F(TextBoxGLTest, AnUnknownInputModeEndsTheProgram)
{
    // Input mode names are case-sensitive, so "password" is refused and the process exits with
    // code 255. The message is matched as a regular expression, which is why the final dot is
    // escaped.
    EXPECT_EXIT(
        load(controlsForm().add(formfiles::control("textBox", "box", "0, 0", "300, 40").set("inputMode", "password"))),
        ::testing::ExitedWithCode(255),
        "tessera::TextBox::getInputMode -- Failed to get corresponding textbox inputmode for unsupported "
        "value 'password'\\.");
}

TEST_F(TextBoxGLTest, APressPlacesTheCaret)
{
    Form* form =
        load(controlsForm().add(formfiles::control("textBox", "box", "0, 0", "300, 60").set("text", "abcdef")));
    ASSERT_NE(form, nullptr);
    TextBox* box = static_cast<TextBox*>(form->getControl("box"));
    // Press points are derived from the measured text widths, so the test does not depend on the
    // font's glyph sizes.
    const float width = measure("abcdef").x;
    // A press to the right of the text and low in the 60-high box, past the only line, puts the
    // caret at 6, the end of "abcdef".
    press(static_cast<int>(width) + 40, 50);
    release(static_cast<int>(width) + 40, 50);
    EXPECT_EQ(box->getCaretLocation(), 6u) << "beyond the end of the last line: the end of the text";
    press(0, 2);
    release(0, 2);
    EXPECT_EQ(box->getCaretLocation(), 0u);
    // One pixel right of "abc" places the caret at 3. That is checked while the pointer is still
    // down.
    press(static_cast<int>(measure("abc").x) + 1, 5);
    EXPECT_EQ(box->getCaretLocation(), 3u);
    // Drawing happens while the press is held, before the release.
    form->draw();
    release(static_cast<int>(measure("abc").x) + 1, 5);
    form->release();
}

} // namespace

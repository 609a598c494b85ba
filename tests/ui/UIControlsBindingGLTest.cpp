/*
 * Creates every scriptable control type from Lua using one Label style with a font, sets a value
 * on each, and reads the values back through the bindings. It also checks that a radio button
 * exposes no checked state, and that layouts, gamepad mappings and enum names reach scripts as
 * expected.
 */
#include "ui/ScriptUiFixture.h"

#include <gtest/gtest.h>

using namespace tessera;

namespace
{

class UIControlsBindingGLTest : public test::ScriptUiGLTest
{
protected:
    // The style's normal state loads the engine font, which text-drawing controls such as the
    // label and text box are given.
    UIControlsBindingGLTest() : ScriptUiGLTest("style Label\n{\nstateNormal\n{\nfont = res/Font.qmf\n}\n}\n") {}
};

TEST_F(UIControlsBindingGLTest, ScriptsMakeAndDriveTheControls)
{
    EXPECT_EQ(
        run("t = Theme.create('test.theme') s = t:getStyle('Label') "
            "label = Label.create('l', s) label:setText('hi') "
            "box = CheckBox.create('c', s) box:setChecked(true) "
            "radio = RadioButton.create('r', s) radio:setGroupId('g') radio:setSelected(true) "
            "text = TextBox.create('t', s) text:setText('secret') text:setInputMode('PASSWORD') "
            "slider = Slider.create('s', s) slider:setMax(10) slider:setStep(2) slider:setValue(5.5) "
            "slider:setValueTextPrecision(3) "
            "image = ImageControl.create('i', s) image:setRegionDst(1, 2, 3, 4) "
            "stick = JoystickControl.create('j', s) button = Button.create('b', s) button:setMapping('BUTTON_Y')"),
        "");
    EXPECT_EQ(global("label:getText()"), "hi");
    EXPECT_EQ(global("label:getId()"), "l");
    EXPECT_EQ(global("box:isChecked()"), "true");
    EXPECT_EQ(global("radio:getGroupId()"), "g");
    EXPECT_EQ(global("radio:isSelected()"), "true");
    // A radio button is a button, not a check box: it is selected, never checked.
    EXPECT_EQ(global("radio.setChecked"), "nil");
    EXPECT_EQ(global("radio.isChecked"), "nil");
    // A non-empty result means calling the missing method raised a script error.
    EXPECT_NE(run("radio:setChecked(true)"), "");
    // This radio button never set a mapping, so it reports BUTTON_A.
    EXPECT_EQ(global("radio:getMapping()"), "BUTTON_A");
    // Freshly made layouts do not consume touches, so both report false.
    EXPECT_EQ(global("VerticalLayout.create():touchEvent('TOUCH_PRESS', 1, 2, 0)"), "false");
    EXPECT_EQ(global("Container.createLayout('LAYOUT_FLOW'):touchEvent('TOUCH_MOVE', 1, 2, 0)"), "false");
    // Password mode shows one asterisk per character, six for "secret".
    EXPECT_EQ(global("text:getDisplayedText()"), "******");
    EXPECT_EQ(global("text:getInputMode()"), "PASSWORD");
    // The stored value stays 5.5 even though the step is 2.
    EXPECT_EQ(global("slider:getValue()"), "5.5");
    EXPECT_EQ(global("slider:getValueTextPrecision()"), "3");
    EXPECT_EQ(global("image:getRegionDst():height()"), "4");
    // A joystick control is relative unless set otherwise.
    EXPECT_EQ(global("stick:isRelative()"), "true");
    EXPECT_EQ(global("button:getMapping()"), "BUTTON_Y");
    EXPECT_EQ(global("Gamepad.getButtonMappingFromString('L2')"), "BUTTON_L2");
    EXPECT_EQ(global("Gamepad.CONNECTED_EVENT"), "CONNECTED_EVENT");
    // Clearing every global and collecting frees the script-held controls before teardown.
    EXPECT_EQ(run("label = nil box = nil radio = nil text = nil slider = nil image = nil stick = nil button = nil "
                  "s = nil t = nil collectgarbage()"),
              "");
}

} // namespace

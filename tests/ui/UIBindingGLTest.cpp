/*
 * Drives the Lua bindings of Theme, its styles, overlays, skins and image lists, and of controls,
 * through a fixture built on one theme file. run executes a chunk and, as these checks rely on,
 * returns an empty string when the chunk succeeds. global evaluates an expression and returns its
 * value as text. Each test clears its script globals and collects garbage, so references held by
 * scripts are dropped before teardown.
 */
#include "TestControl.h"
#include "ui/ScriptUiFixture.h"

#include <gtest/gtest.h>

using namespace tessera;

namespace
{

class UIBindingGLTest : public test::ScriptUiGLTest
{
protected:
    // The test theme gets a single Button style whose normal state uses the atlas's frame skin and
    // icons list.
    UIBindingGLTest() : ScriptUiGLTest("style Button\n{\nstateNormal\n{\nskin = frame\nimageList = icons\n}\n}\n") {}
};

TEST_F(UIBindingGLTest, ScriptsReadThemesAndTheirPieces)
{
    EXPECT_EQ(run("t = Theme.create('test.theme') s = t:getStyle('button') o = s:getOverlay('OVERLAY_NORMAL') "
                  "skin = o:getSkin() uv = skin:getUVs('CENTER') icons = o:getImageList()"),
              "");
    EXPECT_EQ(global("t:getUrl()"), "test.theme");
    // Only the script's variable holds the theme, so its count is one.
    EXPECT_EQ(global("t:getRefCount()"), "1");
    EXPECT_EQ(global("s:getId()"), "Button");
    EXPECT_EQ(global("s:getTheme():getUrl()"), "test.theme");
    EXPECT_EQ(global("skin:getId()"), "frame");
    EXPECT_EQ(global("skin:getBorder():top()"), "8");
    // The centre slice starts at u = 8 / 64 = 0.125, past the frame's border of 8.
    EXPECT_EQ(global("uv:u1()"), "0.125");
    EXPECT_EQ(global("icons:getImage('CHECKED'):getRegion():x()"), "32");
    EXPECT_EQ(global("icons:getImageCount()"), "2");
    // No text colour is given for the normal state, so it is black and its x component is 0.
    EXPECT_EQ(global("o:getTextColor():x()"), "0");
    EXPECT_EQ(global("t:getEmptyStyle():getId()"), "EMPTY_STYLE");
    EXPECT_EQ(global("Theme.create('missing.theme')"), "nil");
    // Enum values reach scripts as their names in strings.
    EXPECT_EQ(global("Theme.Skin.CENTER"), "CENTER");
    // Dropping every global and collecting lets the script side release its references before the
    // fixture ends.
    EXPECT_EQ(run("t = nil s = nil o = nil skin = nil icons = nil collectgarbage()"), "");
}

TEST_F(UIBindingGLTest, ScriptsMakeControlsThroughTheRegistryAndStyleThem)
{
    EXPECT_EQ(run("t = Theme.create('test.theme') "
                  "c = ControlTypeRegistry.getInstance():createControl('CONTAINER', t:getStyle('Button'), nil) "
                  "c:setBounds(Rectangle.new(10, 20, 30, 40)) c:setAlignment('ALIGN_BOTTOM_RIGHT') "
                  "c:setTextColor(Vector4.new(1, 0, 0, 1), 2)"),
              "");
    EXPECT_EQ(global("c:getBounds():width()"), "30");
    EXPECT_EQ(global("c:getAlignment()"), "ALIGN_BOTTOM_RIGHT");
    EXPECT_EQ(global("c:getState()"), "NORMAL");
    // After the call only the focus colour is red, while the normal colour keeps x = 0.
    EXPECT_EQ(global("c:getTextColor('FOCUS'):x()"), "1");
    EXPECT_EQ(global("c:getTextColor('NORMAL'):x()"), "0");
    EXPECT_EQ(global("c:getBorder():left()"), "8");
    EXPECT_EQ(global("c:getTheme():getUrl()"), "test.theme");
    EXPECT_EQ(global("c:getRefCount()"), "1");
    EXPECT_EQ(global("Control.HOVER"), "HOVER");
    EXPECT_EQ(global("Control.Listener.CLICK"), "CLICK");
    // An unknown control type name gives nil to the script.
    EXPECT_EQ(global("ControlTypeRegistry.getInstance():createControl('nothing', nil, nil)"), "nil");
    EXPECT_EQ(run("c = nil t = nil collectgarbage()"), "");
}

TEST_F(UIBindingGLTest, TheControlEventReachesScriptsWithTheControlAndTheEventName)
{
    Theme* theme = Theme::create("test.theme");
    ASSERT_NE(theme, nullptr);
    test::TestControl* control = test::TestControl::create("button", theme->getStyle("Button"));
    ASSERT_EQ(
        run("heard = '' function onEvent(control, evt) heard = heard .. control:getId() .. ':' .. evt .. ' ' end"), "");
    // Binds the control's controlEvent to the global Lua function onEvent defined above.
    control->addScriptCallback("controlEvent", "onEvent");
    control->fireControlEvent(Control::Listener::CLICK);
    control->fireControlEvent(Control::Listener::FOCUS_GAINED);
    // Each event appends the control id and the event name, in the order the events were fired.
    EXPECT_EQ(global("heard"), "button:CLICK button:FOCUS_GAINED ");
    control->release();
    theme->release();
}

} // namespace

// The UI members scripts reach beyond the first bindings: controls handed over as their own
// kind, the container's lists and statics, theme pieces, and indices refused as script errors.
#include "ui/ScriptUiFixture.h"

#include <gtest/gtest.h>

using namespace tessera;

namespace
{

// Fixture for the script UI tests. Its base is given a theme style text, and its TearDown lets the
// script's objects go before the base fixture tears down.
class UiMembersFromScriptsGLTest : public test::ScriptUiGLTest
{
protected:
    // Hands the base fixture a Button style whose stateNormal overlay names the skin frame and the
    // image list icons. The theme test below reads those pieces back.
    UiMembersFromScriptsGLTest()
        : ScriptUiGLTest("style Button\n{\nstateNormal\n{\nskin = frame\nimageList = icons\n}\n}\n")
    {
    }

    void TearDown() override
    {
        // Dropping t leaves every control and theme piece the script built unreferenced, and the
        // collector runs before the base TearDown. The second cycle frees what the finalizers of
        // the first one leave.
        run("t = nil collectgarbage() collectgarbage()");
        test::ScriptUiGLTest::TearDown();
    }
};

TEST_F(UiMembersFromScriptsGLTest, ControlsComeBackAsTheirOwnKind)
{
    // Builds a vertical form holding a flow panel. The label is inserted at 0 after the check box
    // and slider were added, so the panel's order is first, check, slide.
    ASSERT_EQ(run(R"(
        t = {}
        t.form = Form.create("page", nil, "LAYOUT_VERTICAL")
        t.panel = Container.create("panel", nil, "LAYOUT_FLOW")
        t.form:addControl(t.panel)
        t.panel:addControl(CheckBox.create("check"))
        t.panel:addControl(Slider.create("slide"))
        t.panel:insertControl(Label.create("first"), 0)
        t.controls = t.panel:getControls()
    )"),
              "");
    // Each pair is a script expression and the text global() must give for it. The table from
    // getControls is 1-based but getControl is 0-based: t.controls[2] and getControl(1) are both
    // the check box. The getText, isChecked and getValueText cases show each control comes back
    // with its own kind's methods.
    const char* cases[][2] = {
        {"#t.controls", "3"},
        {"t.controls[1]:getId()", "first"},
        {"type(t.controls[1].getText)", "function"},
        {"t.controls[2]:isChecked()", "false"},
        {"t.controls[3]:getValueText() ~= nil", "true"},
        {"t.panel:getControl(1):setChecked(true) == nil", "true"},
        {"t.panel:getControl('check'):isChecked()", "true"},
        {"t.panel:getControl(0):getParent():getLayout():getHorizontalSpacing() >= 0", "true"},
        {"t.panel:getParent():isBatchingEnabled() ~= nil", "true"},
        {"t.panel:getTopLevelForm():getId()", "page"},
        {"t.form:getLayout():getSpacing() >= 0", "true"},
        {"Container.createLayout('LAYOUT_FLOW'):getType()", "LAYOUT_FLOW"},
        {"VerticalLayout.create():getRefCount()", "1"},
        {"Container.getScroll('SCROLL_BOTH')", "SCROLL_BOTH"},
        {"Control.getAlignment('ALIGN_BOTTOM_RIGHT')", "ALIGN_BOTTOM_RIGHT"},
        {"Label.parseAutoSize('AUTO_SIZE_WIDTH', 'AUTO_SIZE_NONE')", "AUTO_SIZE_WIDTH"},
        {"TextBox.getInputMode('PASSWORD')", "PASSWORD"},
        {"Container.NEXT", "NEXT"},
        {"type(Container.canTakeFocus(t.panel))", "boolean"},
        {"t.panel:getScrollBarOpacity() >= 0", "true"},
        {"t.panel:getScrollingVelocity():x()", "0"},
    };
    // The expression is streamed into the failure message, so a wrong case names itself.
    for (const auto& c : cases)
        EXPECT_EQ(global(c[0]), c[1]) << c[0];

    // Indices beyond the controls are the script's error; inserting at the end is allowed.
    const char* refused[][2] = {
        {"t.panel:getControl(3)", "Parameter 1: index 3 is out of range (3 controls)."},
        {"t.panel:getControl(-1)", "is out of range (3 controls)."},
        {"t.panel:removeControl(7)", "Parameter 1: index 7 is out of range (3 controls)."},
        {"t.panel:insertControl(Label.create('late'), 5)", "Parameter 2: index 5 is out of range (4 places"},
        // The engine's own parse would end the program on this name.
        {"Container.getScroll('SIDEWAYS')", "Parameter 1: 'SIDEWAYS' is no Container::Scroll."},
    };
    // Only a fragment of each error must appear. run is called a second time inside the failure
    // message to show the full text. With 3 controls, getControl and removeControl take 0 to 2,
    // while insertControl takes 0 to 3. That is why index 5 is reported against 4 places.
    for (const auto& r : refused)
        EXPECT_NE(run(r[0]).find(r[1]), std::string::npos) << r[0] << ": " << run(r[0]);
    // Index 3 equals the control count, so the label goes at the end.
    EXPECT_EQ(run("t.panel:insertControl(Label.create('last'), 3)"), "");
    EXPECT_EQ(global("t.panel:getControl(3):getId()"), "last");
    // A count of 4 also shows that none of the refused calls above added or removed a control.
    EXPECT_EQ(global("t.panel:getControlCount()"), "4");
}

TEST_F(UiMembersFromScriptsGLTest, ThemePiecesCopyAndCheckTheirIndices)
{
    // The skin is copied before setColor, so the theme's own skin keeps its color. The UVs scale
    // the rectangle's edges by 1/64: for example u2 = 32 / 64 = 0.5.
    ASSERT_EQ(run(R"(
        t = {}
        t.theme = Theme.create("test.theme")
        t.style = t.theme:getStyle("button")
        t.overlay = t.style:getOverlay("OVERLAY_NORMAL")
        t.icons = t.overlay:getImageList()
        t.skin = t.overlay:getSkin():copy()
        t.skin:setColor(Vector4.new(1, 0, 0, 1))
        t.style:setMargin(1, 2, 3, 4)
        t.uvs = Theme.UVs.of(Rectangle.new(0, 0, 32, 32), 1 / 64, 1 / 64)
    )"),
              "");
    // The copied skin's refcount of 1 shows the script holds the only reference. The fourth
    // setMargin argument is the value that comes back as the right margin.
    const char* cases[][2] = {
        {"t.skin:getColor():y()", "0"},
        {"t.skin:getRefCount()", "1"},
        {"t.style:getMargin():right()", "4"},
        {"t.uvs:u2()", "0.5"},
        {"t.icons:copy():getImageCount() == t.icons:getImageCount()", "true"},
        {"t.overlay:copy():getSkin() ~= nil", "true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(global(c[0]), c[1]) << c[0];
    EXPECT_EQ(global("t.icons:getImage(0):getId() ~= nil"), "true");
    // An index equal to the image count is one past the last image. The count is not known in
    // advance, so the error is matched around the number rather than with it.
    const std::string refused = run("t.icons:getImage(t.icons:getImageCount())");
    EXPECT_NE(refused.find("is out of range ("), std::string::npos) << refused;
    EXPECT_NE(refused.find("images)."), std::string::npos) << refused;
}

} // namespace

/*
 * Checks the script bindings of forms and containers. A script loads a form written from a Space
 * tree and reads its id, controls, layout and enum names. It then adds, scrolls, focuses and
 * removes controls, and ties the form to a node. SetUp writes page.form after the base setup, so
 * each test can create it by that name. The last check shows that the script's references were
 * what kept the form registered.
 */
#include "ui/FormFiles.h"
#include "ui/ScriptUiFixture.h"

#include <gtest/gtest.h>

using namespace tessera;

namespace
{

class FormBindingGLTest : public test::ScriptUiGLTest
{
protected:
    // The base fixture is handed style text with a Form and a Container style, both empty.
    FormBindingGLTest() : ScriptUiGLTest("style Form\n{\n}\nstyle Container\n{\n}\n") {}

    void SetUp() override
    {
        test::ScriptUiGLTest::SetUp();
        // A fatal failure in the base setup stops here, so the form file is never written over a
        // failed setup.
        if (HasFatalFailure())
            return;
        formfiles::Space form("form", "page");
        form.set("theme", "test.theme").set("size", "200, 100").set("layout", "LAYOUT_VERTICAL");
        // first is the form's control 0 and the only one that can take focus, which
        // first:setFocus() relies on later.
        form.add(formfiles::control("container", "first", "", "50, 20").set("canFocus", "true"));
        form.add(formfiles::control("container", "list", "", "100, 50").set("scroll", "SCROLL_VERTICAL"));
        writeFile("page.form", form.text());
    }
};

TEST_F(FormBindingGLTest, ScriptsLoadFormsAndWorkTheirContainers)
{
    // An empty result means the chunk ran without error; getControl answers both to an id and to
    // an index.
    EXPECT_EQ(run("f = Form.create('page.form') list = f:getControl('list') first = f:getControl(0)"), "");
    EXPECT_EQ(global("f:getId()"), "page");
    EXPECT_EQ(global("Form.getForm('page'):getControlCount()"), "2");
    EXPECT_EQ(global("f:getLayout():getType()"), "LAYOUT_VERTICAL");
    EXPECT_EQ(global("f:isForm()"), "true");
    EXPECT_EQ(global("list:getType()"), "container");
    EXPECT_EQ(global("first:getId()"), "first");
    EXPECT_EQ(global("Container.SCROLL_BOTH"), "SCROLL_BOTH");
    EXPECT_EQ(global("Layout.LAYOUT_FLOW"), "LAYOUT_FLOW");

    // extra is made with a flow layout of its own, sized and added. The form's scroll, wheel
    // speed, focus and scroll position are then set in one chunk, and each is read back below.
    EXPECT_EQ(run("extra = Container.create('extra', nil, 'LAYOUT_FLOW') extra:setSize(30, 10) "
                  "f:addControl(extra) f:setScroll('SCROLL_BOTH') f:setScrollWheelSpeed(100) first:setFocus() "
                  "f:setScrollPosition(Vector2.new(0, -5))"),
              "");
    EXPECT_EQ(global("f:getControlCount()"), "3");
    EXPECT_EQ(global("f:getControl('extra'):getId()"), "extra");
    EXPECT_EQ(global("extra:getLayout():getType()"), "LAYOUT_FLOW");
    EXPECT_EQ(global("f:getScroll()"), "SCROLL_BOTH");
    EXPECT_EQ(global("f:getScrollWheelSpeed()"), "100");
    EXPECT_EQ(global("f:getScrollPosition():y()"), "-5");
    EXPECT_EQ(global("Form.getFocusControl():getId()"), "first");
    EXPECT_EQ(run("f:removeControl('extra')"), "");
    EXPECT_EQ(global("f:getControlCount()"), "2");

    // Setting the form on a node links both ways: the form names the node and the node names the
    // form.
    EXPECT_EQ(run("n = Node.create('panel') n:setForm(f)"), "");
    EXPECT_EQ(global("f:getNode():getId()"), "panel");
    EXPECT_EQ(global("n:getForm():getId()"), "page");
    // A file that cannot be read gives the script nil rather than an error.
    EXPECT_EQ(global("Form.create('missing.form')"), "nil");
    // Every script variable that holds the form or its controls is cleared, and the node drops the
    // form, before collecting. No reference is left to keep the form registered as page.
    EXPECT_EQ(run("n:setForm(nil) n = nil extra = nil list = nil first = nil f = nil collectgarbage()"), "");
    EXPECT_EQ(Form::getForm("page"), nullptr) << "the script's last reference let the form go";
}

} // namespace

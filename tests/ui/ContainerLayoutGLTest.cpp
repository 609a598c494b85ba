/*
 * Checks the container layout code on forms loaded through the form GL fixture. It covers how the
 * absolute, vertical and flow layouts place children inside a framed content area, how clip
 * rectangles cut them, and how auto-size grows a container around its children. It also checks how
 * z-index orders children and how addControl treats cycles and moves children between parents.
 * Children come from the child helper, whose "Child" style margins (left 3, right 4, top 1, bottom
 * 2) the expected numbers rely on. Every expected rectangle is worked out by hand from border,
 * padding and margin.
 */
#include "ui/FormGLFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessera;
using formfiles::Space;

namespace
{

using ContainerLayoutGLTest = test::FormGLTest;

// Builds a child container with a style name, "Child" by default. The auto-size test passes
// "Container", and its sums add no child margins.
Space child(const std::string& id, const std::string& position, const std::string& size,
            const std::string& style = "Child")
{
    return formfiles::control("container", id, position, size).set("style", style);
}

// bounds is relative to the parent's content area and absolute is in form pixels. clip is the
// visible part in the control's own coordinates, and clipBounds is the same part in form pixels.
struct Expected
{
    const char* id;
    Rectangle bounds;
    Rectangle absolute;
    Rectangle clip;
    Rectangle clipBounds;
};

void expectRectangles(Form* form, const std::vector<Expected>& table)
{
    for (const Expected& e : table)
    {
        // SCOPED_TRACE tags each failure with the control's id. ASSERT_NE returns only from this
        // helper, so on a missing id the rest of the table is skipped.
        SCOPED_TRACE(e.id);
        Control* control = form->getControl(e.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->getBounds(), e.bounds);
        EXPECT_EQ(control->getAbsoluteBounds(), e.absolute);
        EXPECT_EQ(control->getClip(), e.clip);
        EXPECT_EQ(control->getClipBounds(), e.clipBounds);
    }
}

// A framed box (border 8, padding top 1, bottom 3, left 2, right 4) at (10, 20), 200 x 100:
// its content is (20, 29, 178, 80); children are placed in it, clipped by it, and aligned
// within the content size less their own margin.
TEST(Layouts, NoStandardLayoutTakesATouch)
{
    // Runs without a form: createLayout builds each layout type on its own, and each one is
    // released inside the loop so none outlives its check.
    for (Layout::Type type : {Layout::LAYOUT_ABSOLUTE, Layout::LAYOUT_FLOW, Layout::LAYOUT_VERTICAL})
    {
        Layout* layout = Container::createLayout(type);
        for (Touch::TouchEvent evt : {Touch::TOUCH_PRESS, Touch::TOUCH_MOVE, Touch::TOUCH_RELEASE})
            EXPECT_FALSE(layout->touchEvent(evt, 5, 5, 0)) << type << " " << evt;
        layout->release();
    }
}

TEST_F(ContainerLayoutGLTest, AbsoluteLayoutPlacesClipsAndAlignsInTheContentArea)
{
    Space box = formfiles::control("container", "box", "10, 20", "200, 100").set("style", "Framed");
    box.add(child("inside", "5, 6", "50, 30"))
        .add(child("overRight", "150, 60", "50, 40"))
        .add(child("overTopLeft", "-10, -5", "30, 20"))
        .add(child("percent", "50%, 25%", "25%, 50%"))
        .add(child("aligned", "", "20, 10").set("alignment", "ALIGN_BOTTOM_RIGHT"))
        .add(child("centred", "", "20, 10").set("alignment", "ALIGN_VCENTER_HCENTER"))
        .add(child("topOnly", "7, 0", "20, 10").set("alignment", "ALIGN_TOP"));
    Form* form = load(formSpace("f", "400, 300").add(box));
    ASSERT_NE(form, nullptr);

    Control* boxControl = form->getControl("box");
    EXPECT_EQ(boxControl->getContentBounds(), Rectangle(20, 29, 178, 80));
    // The box's content clip equals its content because nothing inside the 400 x 300 form cuts it.
    EXPECT_EQ(boxControl->getContentClipBounds(), Rectangle(20, 29, 178, 80));
    // overRight sits at 20 + 150 = 170 and 29 + 60 = 89. The content ends at 198 across and 109
    // down, leaving 28 x 20 of it visible. overTopLeft starts at (10, 24), so its clip begins 10
    // and 5 into it and shows 20 x 15. percent takes 50% and 25% of 178 x 80 for its position (89,
    // 20) and 25% and 50% for its size (44.5 x 40). centred is at (178 - 20) / 2 = 79 and (80 -
    // 10) / 2 = 35.
    expectRectangles(
        form, {
                  {"box", {10, 20, 200, 100}, {10, 20, 200, 100}, {0, 0, 200, 100}, {10, 20, 200, 100}},
                  {"inside", {5, 6, 50, 30}, {25, 35, 50, 30}, {0, 0, 50, 30}, {25, 35, 50, 30}},
                  {"overRight", {150, 60, 50, 40}, {170, 89, 50, 40}, {0, 0, 28, 20}, {170, 89, 28, 20}},
                  {"overTopLeft", {-10, -5, 30, 20}, {10, 24, 30, 20}, {10, 5, 20, 15}, {20, 29, 20, 15}},
                  {"percent", {89, 20, 44.5f, 40}, {109, 49, 44.5f, 40}, {0, 0, 44.5f, 40}, {109, 49, 44.5f, 40}},
                  // 178 - 20 - margin right 4, 80 - 10 - margin bottom 2.
                  {"aligned", {154, 68, 20, 10}, {174, 97, 20, 10}, {0, 0, 20, 10}, {174, 97, 20, 10}},
                  // Centring ignores the margin.
                  {"centred", {79, 35, 20, 10}, {99, 64, 20, 10}, {0, 0, 20, 10}, {99, 64, 20, 10}},
                  // ALIGN_TOP sets y to margin.top and keeps x.
                  {"topOnly", {7, 1, 20, 10}, {27, 30, 20, 10}, {0, 0, 20, 10}, {27, 30, 20, 10}},
              });
    form->release();
}

TEST_F(ContainerLayoutGLTest, AutoSizeFitsTheChildrenPlusBorderAndPadding)
{
    // Children reach x + width 50 and y + height 60; a child with a percentage x counts only for
    // the height. Border 8 + 8 and padding 2 + 4 across, 8 + 8 and 1 + 3 down.
    Space sized = formfiles::control("container", "sized", "250, 0", "").set("style", "Framed");
    sized.add(child("a", "0, 0", "40, 30", "Container"))
        .add(child("b", "20, 50", "30, 10", "Container"))
        .add(child("c", "50%, 5", "300, 10", "Container"));
    Space wide = formfiles::control("container", "wide", "0, 150", "").set("style", "Framed");
    wide.set("height", "40").add(child("d", "10, 0", "60, 90", "Container"));
    Form* form = load(formSpace("f", "400, 300").add(sized).add(wide));
    ASSERT_NE(form, nullptr);

    const Control* s = form->getControl("sized");
    // Across, b reaches 20 + 30 = 50, and 50 + 16 + 6 = 72. Down, b reaches 50 + 10 = 60, and 60 +
    // 16 + 4 = 80. c, with its percentage x, adds nothing across and only 15 down.
    EXPECT_EQ(s->getBounds(), Rectangle(250, 0, 72, 80));
    EXPECT_EQ(s->getAutoSize(), Control::AUTO_SIZE_BOTH);
    const Control* w = form->getControl("wide");
    // d reaches 10 + 60 = 70 across, and 70 + 22 = 92. Its 90 height has no effect because the
    // height was set to 40.
    EXPECT_EQ(w->getBounds(), Rectangle(0, 150, 92, 40)) << "a set height turns off only the height's auto-size";
    EXPECT_EQ(w->getAutoSize(), Control::AUTO_SIZE_WIDTH);
    form->release();
}

TEST_F(ContainerLayoutGLTest, VerticalLayoutStacksVisibleChildrenWithMarginsAndSpacing)
{
    Space stack = formfiles::control("container", "stack", "0, 0", "100, 200");
    Space layout("layout");
    layout.set("type", "LAYOUT_VERTICAL").set("spacing", "5");
    stack.add(layout)
        .add(child("one", "50, 50", "50, 20"))
        .add(child("two", "", "60, 30"))
        .add(child("hidden", "", "10, 10").set("visible", "false"))
        .add(child("three", "", "40, 10"));
    Form* form = load(formSpace("f", "400, 300").add(stack));
    ASSERT_NE(form, nullptr);
    Container* container = static_cast<Container*>(form->getControl("stack"));
    // The vertical layout replaces the file position "50, 50" of one, so it starts at the margins.
    ASSERT_EQ(container->getLayout()->getType(), Layout::LAYOUT_VERTICAL);
    // x = margin.left 3; y = previous y + height + margin.bottom 2 + spacing 5 + margin.top 1.
    EXPECT_EQ(form->getControl("one")->getBounds(), Rectangle(3, 1, 50, 20));
    EXPECT_EQ(form->getControl("two")->getBounds(), Rectangle(3, 29, 60, 30));
    // The hidden child takes no space, so three follows two at 29 + 30 + 2 + 5 + 1 = 67.
    EXPECT_EQ(form->getControl("three")->getBounds(), Rectangle(3, 67, 40, 10));

    // The cast holds because the layout type was checked above. After the direction flips, the
    // height change and update lay the children out again before they are read.
    static_cast<VerticalLayout*>(container->getLayout())->setBottomToTop(true);
    container->setHeight(201);
    form->update(0.0f);
    // Bottom to top reverses the order, but y still counts from the top: three at 1, two at 1 + 10
    // + 8 = 19, one at 19 + 30 + 8 = 57.
    EXPECT_EQ(form->getControl("three")->getBounds(), Rectangle(3, 1, 40, 10));
    EXPECT_EQ(form->getControl("two")->getBounds(), Rectangle(3, 19, 60, 30));
    EXPECT_EQ(form->getControl("one")->getBounds(), Rectangle(3, 57, 50, 20));
    form->release();
}

TEST_F(ContainerLayoutGLTest, FlowLayoutWrapsAtTheContentWidth)
{
    // A framed box 122 wide leaves 122 - 16 - 6 = 100 for the rows; spacing 4 across, 6 down;
    // children's margins: left 3, right 4, top 1, bottom 2 (a row of 20-high children is 23).
    Space layout("layout");
    layout.set("type", "LAYOUT_FLOW").set("horizontalSpacing", "4").set("verticalSpacing", "6");
    Space rows = formfiles::control("container", "rows", "0, 0", "122, 200").set("style", "Framed");
    rows.add(layout)
        .add(child("a", "", "40, 20"))
        .add(child("b", "", "40, 20"))
        .add(child("c", "", "40, 20"))
        .add(child("wide", "", "200, 20"))
        .add(child("d", "", "20, 20"));
    Space lone = formfiles::control("container", "lone", "200, 0", "122, 50").set("style", "Framed");
    // The same layout Space is added to both containers.
    lone.add(layout).add(child("alone", "", "200, 20"));
    Form* form = load(formSpace("f", "400, 300").add(rows).add(lone));
    ASSERT_NE(form, nullptr);

    // b starts at 3 + 40 + 4 + 4 + 3 = 54. c would start at 105, past the 100-wide row, so it
    // wraps to 1 + 20 + 2 + 6 + 1 = 30. wide cannot fit after c at 54 either and goes to 59, and d
    // cannot share a row with the 200-wide child, so it goes to 88.
    const struct
    {
        const char* id;
        float x, y;
    } cases[] = {
        {"a", 3, 1},
        {"b", 54, 1},
        {"c", 3, 30},
        {"wide", 3, 59},
        {"d", 3, 88},
        // Too wide for any row: a new row even as the first child, one vertical spacing down.
        {"alone", 3, 7},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(form->getControl(c.id)->getX(), c.x);
        EXPECT_EQ(form->getControl(c.id)->getY(), c.y);
    }
    // Every flow container shares one layout, and so one spacing.
    EXPECT_EQ(static_cast<Container*>(form->getControl("rows"))->getLayout(),
              static_cast<Container*>(form->getControl("lone"))->getLayout());
    form->release();
}

TEST_F(ContainerLayoutGLTest, ZIndexOrdersAbsoluteChildrenAndNewChildrenGetTheNextIndices)
{
    Space form = formSpace("f", "400, 300");
    form.add(child("five", "0, 0", "10, 10").set("zIndex", "5"))
        .add(child("two", "0, 0", "10, 10").set("zIndex", "2"))
        .add(child("firstTwo", "0, 0", "10, 10").set("zIndex", "2"))
        .add(child("plain", "0, 0", "10, 10"));
    Form* loaded = load(form);
    ASSERT_NE(loaded, nullptr);
    std::vector<std::string> order;
    // getControls lists children by ascending z-index: plain with 0, the two 2s, then 5.
    for (Control* control : loaded->getControls())
        order.push_back(control->getId());
    // "plain" got the container's next z-index (0); equal ones keep their file order.
    EXPECT_EQ(order, (std::vector<std::string>{"plain", "two", "firstTwo", "five"}));

    // The containers are created with a null style. addControl returns the child's index and gives
    // it the next z-index (0, then 1) and a focus index one higher (1, then 2).
    Container* empty = Container::create("empty", nullptr);
    Container* first = Container::create("first", nullptr);
    Container* second = Container::create("second", nullptr);
    EXPECT_EQ(empty->addControl(first), 0u);
    EXPECT_EQ(empty->addControl(second), 1u);
    EXPECT_EQ(first->getFocusIndex(), 1);
    EXPECT_EQ(first->getZIndex(), 0);
    EXPECT_EQ(second->getFocusIndex(), 2);
    EXPECT_EQ(second->getZIndex(), 1);
    first->release();
    second->release();
    empty->release();
    loaded->release();
}

TEST_F(ContainerLayoutGLTest, AddControlRefusesCyclesAndMovesChildrenBetweenParents)
{
    Container* outer = Container::create("outer", nullptr);
    Container* middle = Container::create("middle", nullptr);
    Container* inner = Container::create("inner", nullptr);
    outer->addControl(middle);
    middle->addControl(inner);

    // Each of these four calls would make a container its own ancestor or child, so all are
    // refused and the tree stays outer, middle, inner.
    outer->addControl(outer);
    inner->addControl(outer);
    inner->addControl(middle);
    middle->insertControl(outer, 0);
    EXPECT_EQ(outer->getParent(), nullptr);
    EXPECT_EQ(middle->getParent(), outer);
    EXPECT_EQ(inner->getControlCount(), 0u);
    EXPECT_EQ(outer->getControlCount(), 1u);
    EXPECT_EQ(middle->getControlCount(), 1u);

    // A child added elsewhere leaves its old parent, which gives its reference back.
    const unsigned int before = inner->getRefCount();
    outer->addControl(inner);
    EXPECT_EQ(inner->getParent(), outer);
    EXPECT_EQ(middle->getControlCount(), 0u);
    // Reading the count before the move keeps the check independent of how many references the
    // tree already held. outer takes one as middle gives one back, so the count is unchanged.
    EXPECT_EQ(inner->getRefCount(), before);
    EXPECT_EQ(outer->getControl("inner"), inner);

    inner->release();
    middle->release();
    outer->release();
}

} // namespace

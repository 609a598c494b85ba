/*
 * Checks how a UI control computes its geometry: alignment against the viewport or a parent
 * container's content area, percentages as fractions of that area, the clip of a control that
 * hangs past its parent, and which setters mark bounds dirty. Before each test a fixture loads one
 * theme from the STYLES text, and releases it after. Tests build controls in code or from a
 * written form file, place them in a box inside a screen-sized form, and let layout settle over
 * several frames before reading bounds. Further tests cover form-file keys, the exit on an unknown
 * alignment name, and the queries that walk the parent chain.
 */
#include "TestControl.h"
#include "UiGLFixture.h"
#include "core/Properties.h"
#include "support/LogCapture.h"
#include "ui/Container.h"
#include "ui/Form.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace tessera;
using test::TestControl;

namespace
{

// A box with the skin "frame" (border 8) and padding 2, and controls with a margin.
const char* const STYLES = "imageList bars\n{\n"
                           "image verticalScrollBar\n{\nregion = 0, 0, 6, 30\n}\n"
                           "image horizontalScrollBar\n{\nregion = 0, 0, 30, 4\n}\n}\n"
                           "style Box\n{\npadding\n{\ntop = 2\nbottom = 2\nleft = 2\nright = 2\n}\n"
                           "stateNormal\n{\nskin = frame\nimageList = bars\n}\n}\n"
                           "style Test\n{\nmargin\n{\ntop = 1\nbottom = 2\nleft = 3\nright = 4\n}\n}\n";

// Every test gets a theme whose "Box" style carries the frame skin, 2-pixel padding and the bar
// image list, and whose "Test" style has only a margin.
class ControlLayoutGLTest : public test::UiGLTest
{
protected:
    void SetUp() override
    {
        test::UiGLTest::SetUp();
        // The theme is released only in TearDown, after each test has released the controls whose
        // styles come from it.
        theme = loadTheme(STYLES);
        ASSERT_NE(theme, nullptr);
    }

    void TearDown() override
    {
        theme->release();
        test::UiGLTest::TearDown();
    }

    /** A screen-sized form holding a box at (100, 50, 200, 100) that holds the control. */
    Form* formWithBox(Control* control, Container::Scroll scroll = Container::SCROLL_NONE)
    {
        // Both levels use absolute layout, so the box keeps the given rectangle and the control
        // keeps its own bounds unless alignment moves it.
        Form* form = Form::create("form", theme->getEmptyStyle(), Layout::LAYOUT_ABSOLUTE);
        form->setSize(test::GLContext::WIDTH, test::GLContext::HEIGHT);
        Container* box = Container::create("box", theme->getStyle("Box"), Layout::LAYOUT_ABSOLUTE);
        box->setBounds(Rectangle(100, 50, 200, 100));
        box->setScroll(scroll);
        form->addControl(box);
        // The form now holds the box, so the local reference is dropped here; the caller still
        // holds the control, and the tests release the form first and the control after.
        box->release();
        box->addControl(control);
        // The form is returned already laid out, so callers read bounds straight away.
        settle();
        return form;
    }

    /** Layout settles over a few frames when a parent's rectangles change under its children. */
    static void settle()
    {
        // A fixed count of four frames with a zero time step, not a loop that runs until nothing
        // is dirty.
        for (int frame = 0; frame < 4; ++frame)
            Form::updateInternal(0.0f);
    }

    /** A control read from the text of one form-file namespace. */
    TestControl* fromFile(const std::string& keys)
    {
        // The keys are wrapped in a namespace of type test with id c1 and written to c.form in the
        // fixture's folder; resetting the pointer frees the previous call's properties.
        _properties.reset(Properties::create(folder.write("c.form", "test c1\n{\n" + keys + "}\n").c_str()));
        EXPECT_NE(_properties, nullptr);
        // If the root object has a non-empty namespace name, it is the control's namespace itself;
        // otherwise the control's namespace is taken as the root's next namespace.
        Properties* space = *_properties->getNamespace() ? _properties.get() : _properties->getNextNamespace();
        // The empty id leaves the control's id to come from the namespace, as the "c1" check
        // further down shows.
        return TestControl::create("", theme->getStyle("Test"), space);
    }

    Theme* theme = nullptr;

private:
    // Kept in the fixture rather than freed inside fromFile, so the last file's properties stay
    // alive until the next call or the end of the test.
    std::unique_ptr<Properties> _properties;
};

TEST_F(ControlLayoutGLTest, AlignmentPlacesAControlInTheViewportWithItsMargin)
{
    // Margin top 1, bottom 2, left 3, right 4; the viewport is 640 x 480; the control 100 x 50 at (10, 20).
    const struct
    {
        Control::Alignment alignment;
        Rectangle bounds;
    } cases[] = {
        {Control::ALIGN_TOP_LEFT, Rectangle(10, 20, 100, 50)},
        {Control::ALIGN_TOP, Rectangle(10, 1, 100, 50)},
        {Control::ALIGN_LEFT, Rectangle(3, 20, 100, 50)},
        {Control::ALIGN_BOTTOM_RIGHT, Rectangle(640 - 100 - 4, 480 - 50 - 2, 100, 50)},
        {Control::ALIGN_VCENTER_HCENTER, Rectangle(270, 215, 100, 50)},
        {Control::ALIGN_BOTTOM_LEFT, Rectangle(3, 428, 100, 50)},
        {Control::ALIGN_TOP_RIGHT, Rectangle(536, 1, 100, 50)},
        {Control::ALIGN_VCENTER_LEFT, Rectangle(3, 215, 100, 50)},
        {Control::ALIGN_BOTTOM_HCENTER, Rectangle(270, 428, 100, 50)},
    };
    for (const auto& c : cases)
    {
        // The alignment's name from the enum table labels any failure in this iteration.
        SCOPED_TRACE(enumTable<Control::Alignment>().nameOf(c.alignment));
        TestControl* control = TestControl::create("c", theme->getStyle("Test"));
        control->setBounds(Rectangle(10, 20, 100, 50));
        control->setAlignment(c.alignment);
        // Without a parent the control aligns against the 640 x 480 viewport: bottom right gives
        // 640 - 100 - 4 = 536 and 480 - 50 - 2 = 428, while centring gives (640 - 100) / 2 = 270
        // and (480 - 50) / 2 = 215 with no margin in the sum. Only the named axes move, so
        // ALIGN_TOP keeps x = 10.
        EXPECT_TRUE(control->refreshLayout(Vector2()));
        EXPECT_EQ(control->getBounds(), c.bounds);
        EXPECT_EQ(control->getAbsoluteBounds(), c.bounds) << "without a parent the viewport is the content area";
        EXPECT_EQ(control->getClipBounds(), c.bounds);
        EXPECT_EQ(control->getContentBounds(), c.bounds) << "no skin and no padding";
        control->release();
    }
}

TEST_F(ControlLayoutGLTest, PercentagesAreFractionsOfTheParentsContentArea)
{
    TestControl* control = TestControl::create("c", theme->getStyle("Test"));
    // The second argument marks the value as a fraction rather than pixels.
    control->setX(0.5f, true);
    control->setY(0.25f, true);
    control->setWidth(0.1f, true);
    control->setHeight(40, false);
    EXPECT_TRUE(control->isXPercentage());
    EXPECT_FALSE(control->isHeightPercentage());
    EXPECT_EQ(control->getAutoSize(), Control::AUTO_SIZE_NONE);
    control->refreshLayout(Vector2());
    // Alone, the fractions apply to the viewport: 0.5 x 640 = 320, 0.25 x 480 = 120 and 0.1 x 640
    // = 64, while the height stays 40 pixels.
    EXPECT_EQ(control->getBounds(), Rectangle(320, 120, 64, 40));

    // Inside the box its content area is 200 - 2 x (8 + 2) by 100 - 2 x (8 + 2), at (110, 60).
    Form* form = formWithBox(control);
    // Against the 180 x 80 content area: 0.5 x 180 = 90, 0.25 x 80 = 20 and 0.1 x 180 = 18. Bounds
    // are relative to that area, so the absolute bounds add its origin (110, 60).
    EXPECT_EQ(control->getBounds(), Rectangle(90, 20, 18, 40));
    EXPECT_EQ(control->getAbsoluteBounds(), Rectangle(200, 80, 18, 40));
    form->release();
    control->release();
}

TEST_F(ControlLayoutGLTest, InsideAContainerAlignmentUsesItsBorderAndPaddingAndTheClipFollowsItsContent)
{
    const struct
    {
        const char* name;
        Control::Alignment alignment;
        Rectangle desired;
        Container::Scroll scroll;
        Rectangle bounds;
        Rectangle clip;
    } cases[] = {
        // Available 180 x 80; the control is 20 x 10 with margin right 4 and bottom 2.
        {"bottom right", Control::ALIGN_BOTTOM_RIGHT, Rectangle(0, 0, 20, 10), Container::SCROLL_NONE,
         Rectangle(156, 68, 20, 10), Rectangle(0, 0, 20, 10)},
        // A scrolling box keeps clear of both bar images: 180 - 6 wide, 80 - 4 high.
        {"bottom right, scrolling", Control::ALIGN_BOTTOM_RIGHT, Rectangle(0, 0, 20, 10), Container::SCROLL_VERTICAL,
         Rectangle(150, 64, 20, 10), Rectangle(0, 0, 20, 10)},
        {"top left, hanging out", Control::ALIGN_TOP_LEFT, Rectangle(-5, 70, 30, 20), Container::SCROLL_NONE,
         Rectangle(-5, 70, 30, 20), Rectangle(5, 0, 25, 10)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestControl* control = TestControl::create("c", theme->getStyle("Test"));
        control->setBounds(c.desired);
        control->setAlignment(c.alignment);
        // With SCROLL_VERTICAL the bottom-right place is 174 - 20 - 4 = 150 and 76 - 10 - 2 = 64,
        // so the horizontal bar's 4 pixels are kept clear too, though the parent's content bounds
        // checked below lose only the vertical bar's width.
        Form* form = formWithBox(control, c.scroll);
        EXPECT_EQ(control->getBounds(), c.bounds);
        // The absolute bounds add the content origin: the box's (100, 50) plus border 8 and
        // padding 2 on each axis.
        EXPECT_EQ(control->getAbsoluteBounds(),
                  Rectangle(110 + c.bounds.x, 60 + c.bounds.y, c.bounds.width, c.bounds.height));
        // The clip is in the control's own coordinates. At x = -5 the first 5 columns fall left of
        // the content area, leaving x from 5 with width 30 - 5 = 25; from y = 70 only 80 - 70 = 10
        // rows fit, so the third case clips to (5, 0, 25, 10).
        EXPECT_EQ(control->getClip(), c.clip);
        EXPECT_EQ(control->getClipBounds().width, c.clip.width);
        // A vertically scrolling box's content loses the vertical bar image's width.
        const float contentWidth = (c.scroll & Container::SCROLL_VERTICAL) ? 174 : 180;
        EXPECT_EQ(control->getParent()->getContentBounds(), Rectangle(110, 60, contentWidth, 80));
        form->release();
        control->release();
    }
}

TEST_F(ControlLayoutGLTest, ContentBoundsLoseTheNormalSkinBorderAndThePadding)
{
    Control* control = TestControl::create("c", theme->getStyle("Box"));
    control->setBounds(Rectangle(10, 10, 100, 60));
    static_cast<TestControl*>(control)->refreshLayout(Vector2());
    // The Box style takes border 8 from the frame skin's normal state plus padding 2 from each
    // side, so (10, 10, 100, 60) yields content (20, 20, 80, 40).
    EXPECT_EQ(control->getContentBounds(), Rectangle(20, 20, 80, 40));
    EXPECT_EQ(control->getContentClipBounds(), Rectangle(20, 20, 80, 40));
    EXPECT_EQ(control->getBorder(Control::NORMAL), Theme::SideRegions(8, 8, 8, 8));
    control->release();
}

TEST_F(ControlLayoutGLTest, SettersMarkTheBoundsDirtyOnlyOnARealChange)
{
    TestControl* control = TestControl::create("c", theme->getStyle("Test"));
    control->setPosition(10, 20);
    control->refreshLayout(Vector2());
    ASSERT_FALSE(control->isDirty(Control::DIRTY_BOUNDS));
    control->setX(10, false);
    control->setPosition(10, 20);
    EXPECT_FALSE(control->isDirty(Control::DIRTY_BOUNDS)) << "the same pixels are no change";
    control->setX(10, true);
    EXPECT_TRUE(control->isDirty(Control::DIRTY_BOUNDS)) << "the same number as a percentage is";
    control->refreshLayout(Vector2());
    control->setPosition(10, 20);
    EXPECT_TRUE(control->isDirty(Control::DIRTY_BOUNDS)) << "so is a percentage bit cleared";
    EXPECT_FALSE(control->isXPercentage());
    control->refreshLayout(Vector2());
    // refreshLayout's result says whether it had anything to do; the call just before already
    // cleared the dirty state.
    EXPECT_FALSE(control->refreshLayout(Vector2())) << "a clean control reports no change";

    control->setWidth(30);
    // A width in pixels alone drops width from automatic sizing and leaves only the height
    // automatic.
    EXPECT_EQ(control->getAutoSize(), Control::AUTO_SIZE_HEIGHT);
    control->setAutoSize(Control::AUTO_SIZE_BOTH);
    // A size in pixels turns off both automatic axes, even right after setAutoSize asked for both.
    control->setSize(1, 2);
    EXPECT_EQ(control->getAutoSize(), Control::AUTO_SIZE_NONE);
    EXPECT_EQ(control->getBounds(), Rectangle(10, 20, 1, 2)) << "pixels are copied into the bounds at once";
    control->release();
}

TEST_F(ControlLayoutGLTest, FormFileKeysSetGeometryAlignmentAndFlags)
{
    const struct
    {
        const char* keys;
        Rectangle desired;
        unsigned int percentages; // x 1, y 2, width 4, height 8
        Control::AutoSize autoSize;
    } cases[] = {
        {"position = 10, 25%\n", Rectangle(10, 0.25f, 0, 0), 2, Control::AUTO_SIZE_BOTH},
        {"position = 10\nx = 5\ny = 50%\n", Rectangle(5, 0.5f, 0, 0), 2, Control::AUTO_SIZE_BOTH},
        {"size = 50%, 30\n", Rectangle(0, 0, 0.5f, 30), 4, Control::AUTO_SIZE_NONE},
        {"width = 100\n", Rectangle(0, 0, 100, 0), 0, Control::AUTO_SIZE_HEIGHT},
        {"width = 100\nautoSize = AUTO_SIZE_BOTH\n", Rectangle(0, 0, 100, 0), 0, Control::AUTO_SIZE_BOTH},
        {"height = 7\nautoSize = auto_size_width\n", Rectangle(0, 0, 0, 7), 0, Control::AUTO_SIZE_WIDTH},
        {"size = 5, 5\nautoSize = AUTO_SIZE_NONE\n", Rectangle(0, 0, 5, 5), 0, Control::AUTO_SIZE_NONE},
        {"size = 5, 5\nautoSize = SOMETIMES\n", Rectangle(0, 0, 5, 5), 0, Control::AUTO_SIZE_NONE},
        {"autoWidth = True\n", Rectangle(), 0, Control::AUTO_SIZE_BOTH},
        {"autoWidth = true\nautoHeight = true\n", Rectangle(0, 0, 1, 1), 12, Control::AUTO_SIZE_NONE},
        {"x = abc\n", Rectangle(), 0, Control::AUTO_SIZE_BOTH},
    };
    // Later keys override earlier ones (x = 5 over position's 10). autoSize names match in upper
    // or lower case, and x = abc leaves 0. autoWidth = True, capitalised, changes nothing, while
    // both auto keys set to true give a fraction of 1 on each axis with automatic sizing off.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keys);
        TestControl* control = fromFile(c.keys);
        // The desired bounds hold the values as read, with fractions unscaled, before any layout.
        EXPECT_EQ(control->_desiredBounds, c.desired);
        // Packs the four percentage flags in the bit layout of the cases' percentages field.
        const unsigned int percentages = (control->isXPercentage() ? 1 : 0) | (control->isYPercentage() ? 2 : 0) |
                                         (control->isWidthPercentage() ? 4 : 0) |
                                         (control->isHeightPercentage() ? 8 : 0);
        EXPECT_EQ(percentages, c.percentages);
        EXPECT_EQ(control->getAutoSize(), c.autoSize);
        control->release();
    }

    TestControl* plain = fromFile("");
    EXPECT_STREQ(plain->getId(), "c1") << "the namespace's id";
    EXPECT_EQ(plain->getAlignment(), Control::ALIGN_TOP_LEFT);
    EXPECT_TRUE(plain->getConsumeInputEvents());
    EXPECT_TRUE(plain->isVisible());
    EXPECT_EQ(plain->getZIndex(), -1);
    EXPECT_EQ(plain->getFocusIndex(), -1);
    EXPECT_FALSE(plain->canFocus());
    EXPECT_TRUE(plain->isEnabled());
    plain->release();

    // The file's margin block replaces the style's whole margin, so unset sides read 0, and the
    // block name PADDING is accepted in upper case. SideRegions run top, bottom, left, right, as
    // the theme's (1, 2, 3, 4) for top 1, bottom 2, left 3, right 4 shows.
    TestControl* keyed = fromFile("alignment = ALIGN_VCENTER_RIGHT\nconsumeInputEvents = false\nvisible = TRUE\n"
                                  "zIndex = 4\nfocusIndex = 2\ncanFocus = true\nenabled = false\n"
                                  "margin\n{\nleft = 9\n}\nPADDING\n{\ntop = 1\nbottom = 1\n}\n");
    EXPECT_EQ(keyed->getAlignment(), Control::ALIGN_VCENTER_RIGHT);
    EXPECT_FALSE(keyed->getConsumeInputEvents());
    EXPECT_FALSE(keyed->isVisible()) << "anything but exactly \"true\" hides it";
    EXPECT_EQ(keyed->getZIndex(), 4);
    EXPECT_EQ(keyed->getFocusIndex(), 2);
    EXPECT_TRUE(keyed->canFocus());
    // enabled = false appears as the DISABLED state.
    EXPECT_EQ(keyed->getState(), Control::DISABLED);
    EXPECT_EQ(keyed->getMargin(), Theme::SideRegions(0, 0, 9, 0));
    EXPECT_EQ(keyed->getPadding(), Theme::SideRegions(1, 1, 0, 0));
    EXPECT_EQ(theme->getStyle("Test")->getMargin(), Theme::SideRegions(1, 2, 3, 4)) << "the theme keeps its own";
    keyed->release();
}

TEST_F(ControlLayoutGLTest, AnAlignmentOfNoKnownNameEndsTheProgram)
{
    // Unlike autoSize, alignment names are matched by exact case. An unknown name ends the process
    // with code 255 and this message, which EXPECT_EXIT matches as a regular expression, hence the
    // escaped dot.
    EXPECT_EXIT(fromFile("alignment = align_top_left\n"), ::testing::ExitedWithCode(255),
                "tessera::Control::getAlignment -- Failed to get corresponding control alignment for unsupported "
                "value 'align_top_left'\\.");
}

TEST_F(ControlLayoutGLTest, HierarchyQueriesWalkTheParentChain)
{
    TestControl* control = TestControl::create("c", theme->getStyle("Test"));
    EXPECT_EQ(control->getTopLevelForm(), nullptr);
    // With no parent there is no chain to walk, so a null ancestor yields false.
    EXPECT_FALSE(control->isChild(nullptr));
    Form* form = formWithBox(control);
    Container* box = control->getParent();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(control->getTopLevelForm(), form);
    EXPECT_EQ(form->getTopLevelForm(), form);
    // isChild holds for any ancestor, not only the direct parent, and is false for the control
    // itself and for a parent asked about its own child.
    EXPECT_TRUE(control->isChild(box));
    EXPECT_TRUE(control->isChild(form));
    EXPECT_FALSE(control->isChild(control));
    EXPECT_FALSE(box->isChild(control));
    EXPECT_TRUE(control->isContainer() == false && box->isContainer());
    EXPECT_STREQ(control->getType(), "control");

    EXPECT_TRUE(control->isVisibleInHierarchy());
    // Hiding the box leaves the control's own flag set; only the hierarchy query, which walks the
    // parents, reports it hidden, and enabling works the same way below.
    box->setVisible(false);
    EXPECT_TRUE(control->isVisible());
    EXPECT_FALSE(control->isVisibleInHierarchy());
    box->setVisible(true);
    box->setEnabled(false);
    EXPECT_TRUE(control->isEnabled());
    EXPECT_FALSE(control->isEnabledInHierarchy());
    form->release();
    control->release();
}

} // namespace

/*
 * Checks how a control picks its style overlay from its stored state and focus, and what happens
 * when an overlay is missing. It also checks that the first style setter gives the control a
 * private copy of its style, and how the control holds a reference to its style's theme. SetUp
 * loads the STYLES theme. Each test builds controls from a style name through make and releases
 * them itself. TearDown clears the form focus before it drops the fixture's theme reference.
 */
#include "TestControl.h"
#include "UiGLFixture.h"
#include "animation/AnimationValue.h"
#include "core/Properties.h"
#include "graphics/Font.h"
#include "support/LogCapture.h"
#include "ui/Form.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace tessera;
using test::TestControl;
using Style = Theme::Style;

namespace
{

// Each state of "Full" has its own font size, so a size names the overlay: normal 1, focus 2,
// active 3, disabled 4, hover 5. "Sparse" has only normal (1) and focus (2).
const char* const STYLES = "style Full\n{\n"
                           "stateNormal\n{\nfontSize = 1\nskin = frame\nimageList = icons\ncursor = arrow\n"
                           "opacity = 0.5\n}\n"
                           "stateFocus\n{\nfontSize = 2\n}\nstateActive\n{\nfontSize = 3\n}\n"
                           "stateDisabled\n{\nfontSize = 4\n}\nstateHover\n{\nfontSize = 5\n}\n}\n"
                           "style Sparse\n{\nstateNormal\n{\nfontSize = 1\n}\nstateFocus\n{\nfontSize = 2\n}\n}\n"
                           "style Test\n{\n}\n";

// Fixture that owns one reference to the theme loaded from STYLES for the length of each test.
class ControlStyleGLTest : public test::UiGLTest
{
protected:
    void SetUp() override
    {
        test::UiGLTest::SetUp();
        // Loads the theme after the base SetUp has run. The ASSERT only ends SetUp, so a failed
        // load still reaches TearDown.
        theme = loadTheme(STYLES);
        ASSERT_NE(theme, nullptr);
    }

    void TearDown() override
    {
        // Clears the focus first, so that no control from this test is left as the form-wide focus
        // when the next test starts.
        Form::changeFocus(nullptr);
        theme->release();
        test::UiGLTest::TearDown();
    }

    // Builds a control with id "c" from the named style of the fixture theme. The caller must
    // release it.
    TestControl* make(const char* style) { return TestControl::create("c", theme->getStyle(style)); }

    Theme* theme = nullptr;
};

TEST_F(ControlStyleGLTest, TheStateAndFocusPickTheOverlayAndMissingOnesFallBack)
{
    // Each row gives a style, a stored state and a focus flag, then the state getState should
    // report and the font size of its overlay. Focus turns only HOVER into FOCUS: Full HOVER
    // focused gives FOCUS, size 2, while Full NORMAL focused stays NORMAL, size 1. Sparse has no
    // active overlay, so ACTIVE reads size 1 without focus and size 2 with it.
    const struct
    {
        const char* style;
        Control::State stored;
        bool focused;
        Control::State effective;
        unsigned int fontSize;
    } cases[] = {
        {"Full", Control::NORMAL, false, Control::NORMAL, 1},
        {"Full", Control::NORMAL, true, Control::NORMAL, 1},
        {"Full", Control::ACTIVE, false, Control::ACTIVE, 3},
        {"Full", Control::ACTIVE, true, Control::ACTIVE, 3},
        {"Full", Control::HOVER, false, Control::HOVER, 5},
        {"Full", Control::HOVER, true, Control::FOCUS, 2},
        {"Full", Control::DISABLED, false, Control::DISABLED, 4},
        {"Sparse", Control::ACTIVE, false, Control::ACTIVE, 1},
        {"Sparse", Control::ACTIVE, true, Control::ACTIVE, 2},
        {"Sparse", Control::HOVER, false, Control::HOVER, 1},
        {"Sparse", Control::HOVER, true, Control::FOCUS, 2},
        {"Sparse", Control::DISABLED, false, Control::DISABLED, 1},
    };
    for (const auto& c : cases)
    {
        // Names the style, the state and the focus in any failure, so a failing row can be told
        // apart from the others in the loop.
        SCOPED_TRACE(std::string(c.style) + " " + enumTable<Control::State>().nameOf(c.stored) +
                     (c.focused ? " focused" : ""));
        TestControl* control = make(c.style);
        // Writes the stored state directly, past the setters, so only the focus and overlay lookup
        // of getState and getFontSize is tested.
        control->_state = c.stored;
        Form::changeFocus(c.focused ? control : nullptr);
        EXPECT_EQ(control->hasFocus(), c.focused);
        EXPECT_EQ(control->getState(), c.effective);
        EXPECT_EQ(control->getFontSize(control->getState()), c.fontSize);
        // Drops the focus before the release, so the form never points at a released control.
        Form::changeFocus(nullptr);
        control->release();
    }
}

// update(0) clears DIRTY_STATE and caches the normal skin and the overlay opacity. Once the
// control sits in a form whose own opacity is 0.5, its animated opacity becomes 0.5 × 0.5 = 0.25.
TEST_F(ControlStyleGLTest, UpdateCachesTheStateSkinAndTheOpacityTimesTheParents)
{
    TestControl* control = make("Full");
    control->update(0.0f);
    EXPECT_FALSE(control->isDirty(Control::DIRTY_STATE));
    EXPECT_NE(control->getSkin(Control::NORMAL), nullptr);
    float opacity = 0.0f;
    // Holds a single float, enough for the one opacity component.
    AnimationValue value(1);
    control->getAnimationPropertyValue(Control::ANIMATE_OPACITY, &value);
    EXPECT_FLOAT_EQ(value.getFloat(0), 0.5f);

    Form* form = Form::create("form", theme->getStyle("Full"), Layout::LAYOUT_ABSOLUTE);
    form->addControl(control);
    // Recomputes the cached values now that the control has a parent.
    Form::updateInternal(0.0f);
    control->getAnimationPropertyValue(Control::ANIMATE_OPACITY, &value);
    opacity = value.getFloat(0);
    EXPECT_FLOAT_EQ(opacity, 0.25f) << "half of a half-opaque form";
    form->release();
    control->release();
}

// Two controls share the Full style. A setter on first gives it a private style and writes only
// the overlays picked by the state mask. Second and the theme's shared style keep their defaults:
// black text, a border of 8 on each side and the theme's image and cursor regions.
TEST_F(ControlStyleGLTest, AStyleSetterMakesTheStylePrivateAndWritesOnlyTheSelectedOverlays)
{
    TestControl* first = make("Full");
    TestControl* second = make("Full");
    Style* shared = theme->getStyle("Full");
    const Vector4 red(1, 0, 0, 1);
    first->setTextColor(red, Control::ACTIVE | Control::HOVER);
    EXPECT_NE(first->getStyle(), shared);
    EXPECT_EQ(second->getStyle(), shared);
    EXPECT_EQ(first->getTextColor(Control::ACTIVE), red);
    EXPECT_EQ(first->getTextColor(Control::HOVER), red);
    EXPECT_EQ(first->getTextColor(Control::NORMAL), Vector4(0, 0, 0, 1));
    EXPECT_EQ(second->getTextColor(Control::ACTIVE), Vector4(0, 0, 0, 1)) << "the shared style is untouched";
    EXPECT_EQ(shared->getOverlay(Style::OVERLAY_ACTIVE)->getTextColor(), Vector4(0, 0, 0, 1));

    first->setBorder(1, 2, 3, 4, Control::NORMAL);
    EXPECT_EQ(first->getBorder(Control::NORMAL), Theme::SideRegions(1, 2, 3, 4));
    EXPECT_EQ(second->getBorder(Control::NORMAL), Theme::SideRegions(8, 8, 8, 8));
    // A border change alters the content area, so the bounds must be laid out again.
    EXPECT_TRUE(first->isDirty(Control::DIRTY_BOUNDS));

    first->setSkinRegion(Rectangle(0, 0, 64, 64), Control::NORMAL);
    EXPECT_EQ(first->getSkinRegion(Control::NORMAL), Rectangle(0, 0, 64, 64));
    first->setSkinColor(red, Control::STATE_ALL);
    EXPECT_EQ(first->getSkinColor(Control::FOCUS), red);

    // Written as "CHECKED" and read as "checked": the image lookup ignores case.
    first->setImageRegion("CHECKED", Rectangle(0, 0, 32, 32), Control::NORMAL);
    EXPECT_EQ(first->getImageRegion("checked", Control::NORMAL), Rectangle(0, 0, 32, 32));
    // A u2 of 0.5 puts the region's right edge halfway across the image list texture.
    EXPECT_FLOAT_EQ(first->getImageUVs("checked", Control::NORMAL).u2, 0.5f);
    EXPECT_EQ(second->getImageRegion("checked", Control::NORMAL), Rectangle(32, 16, 16, 16));
    first->setImageColor("checked", red, Control::NORMAL);
    EXPECT_EQ(first->getImageColor("checked", Control::NORMAL), red);
    // An id absent from the image list yields an empty rectangle, not an error.
    EXPECT_EQ(first->getImageRegion("nothing", Control::NORMAL), Rectangle());

    first->setCursorRegion(Rectangle(1, 2, 3, 4), Control::NORMAL);
    first->setCursorColor(red, Control::NORMAL);
    EXPECT_EQ(first->getCursorRegion(Control::NORMAL), Rectangle(1, 2, 3, 4));
    EXPECT_EQ(first->getCursorColor(Control::NORMAL), red);
    EXPECT_EQ(second->getCursorRegion(Control::NORMAL), Rectangle(32, 0, 16, 16));

    first->setMargin(1, 1, 1, 1);
    first->setPadding(2, 2, 2, 2);
    EXPECT_EQ(first->getPadding(), Theme::SideRegions(2, 2, 2, 2));
    EXPECT_EQ(second->getMargin(), Theme::SideRegions());

    // Only the hover overlay changes. The normal one keeps the 0.5 from STYLES.
    first->setOpacity(0.75f, Control::HOVER);
    EXPECT_FLOAT_EQ(first->getOpacity(Control::HOVER), 0.75f);
    EXPECT_FLOAT_EQ(first->getOpacity(Control::NORMAL), 0.5f);
    first->setFontSize(9, Control::FOCUS);
    EXPECT_EQ(first->getFontSize(Control::FOCUS), 9u);
    first->setTextAlignment(Font::ALIGN_VCENTER_HCENTER, Control::NORMAL);
    EXPECT_EQ(first->getTextAlignment(Control::NORMAL), Font::ALIGN_VCENTER_HCENTER);
    first->setTextRightToLeft(true, Control::NORMAL);
    EXPECT_TRUE(first->getTextRightToLeft(Control::NORMAL));
    first->release();
    second->release();
}

// Sparse has no skin, image list or cursor, and no active or hover overlay. Setters for those
// states write nothing, and getters return defaults: white skin color, zero border, empty regions.
TEST_F(ControlStyleGLTest, SettersSkipMissingOverlaysAndGettersFallBack)
{
    TestControl* control = make("Sparse");
    control->setSkinColor(Vector4(1, 0, 0, 1), Control::STATE_ALL);
    control->setBorder(1, 1, 1, 1, Control::STATE_ALL);
    control->setImageRegion("checked", Rectangle(1, 1, 1, 1), Control::STATE_ALL);
    control->setTextColor(Vector4(0, 1, 0, 1), Control::ACTIVE | Control::HOVER);
    EXPECT_EQ(control->getSkinColor(Control::NORMAL), Vector4(1, 1, 1, 1)) << "white without a skin";
    EXPECT_EQ(control->getBorder(Control::NORMAL), Theme::SideRegions());
    EXPECT_EQ(control->getSkinRegion(Control::NORMAL), Rectangle());
    EXPECT_EQ(control->getImageColor("checked", Control::NORMAL), Vector4());
    EXPECT_EQ(control->getCursorRegion(Control::NORMAL), Rectangle());
    EXPECT_EQ(control->getTextColor(Control::ACTIVE), Vector4(0, 0, 0, 1))
        << "no active or hover overlay to write into: the normal one shows";
    // collectOverlays returns one slot for each of the five states, null where the style has no
    // overlay.
    ASSERT_EQ(control->collectOverlays(Control::STATE_ALL).size(), 5u);
    EXPECT_EQ(control->collectOverlays(Control::ACTIVE)[0], nullptr);
    control->release();
}

// setStyle moves the control's theme reference to the new style's theme and drops its private
// copy. The count goes from 2 (fixture plus control) back to 1 on the old theme and up to 2 on the
// new one.
TEST_F(ControlStyleGLTest, SetStyleMovesTheThemeReferenceAndDropsThePrivateCopy)
{
    Theme* other = loadTheme("style Other\n{\n}\n", "other.theme");
    ASSERT_NE(other, nullptr);
    TestControl* control = make("Full");
    EXPECT_EQ(theme->getRefCount(), 2u);
    // Makes the style private, so the ASSERT confirms that setStyle below replaces a copy and not
    // the shared style.
    control->setOpacity(0.3f);
    ASSERT_NE(control->getStyle(), theme->getStyle("Full"));

    control->setStyle(other->getStyle("Other"));
    EXPECT_EQ(control->getStyle(), other->getStyle("Other"));
    EXPECT_EQ(control->getTheme(), other);
    EXPECT_EQ(theme->getRefCount(), 1u);
    EXPECT_EQ(other->getRefCount(), 2u);
    // A null style is ignored: the control keeps its style and its theme.
    control->setStyle(nullptr);
    EXPECT_EQ(control->getTheme(), other) << "a null style is no style";

    // The control alone keeps the theme of its style alive.
    other->release();
    // Forces another private copy while the control holds the only reference to the theme.
    control->setTextColor(Vector4(1, 0, 0, 1));
    // Theme::create returns the loaded theme for a known path rather than loading it again. That
    // adds a reference, which the next line gives back.
    EXPECT_EQ(Theme::create("other.theme"), other);
    other->release();
    EXPECT_EQ(control->getTheme()->getRefCount(), 1u);
    control->release();
    Theme* again = Theme::create("other.theme");
    ASSERT_NE(again, nullptr);
    // A count of 1 shows a fresh load: the earlier theme was freed with the control.
    EXPECT_EQ(again->getRefCount(), 1u) << "it went with its last control";
    again->release();
}

// When created from properties, a control takes its style from the "style" key (matched without
// regard to case), from the type's name when the key is absent, or from the empty style when the
// name is unknown. The passed style is used only when there are no properties. With neither, the
// control falls back to the default theme.
TEST_F(ControlStyleGLTest, InitializeResolvesTheStyleFromTheFileTheTypeOrTheDefaultTheme)
{
    // Namespace d picks Full, sets fontSize 7 for every state and then 8 for hover only.
    folder.write("c.form", "test a\n{\nstyle = sparse\n}\ntest b\n{\n}\ntest c\n{\nstyle = nothing\n}\n"
                           "test d\n{\nstyle = Full\nfontSize = 7\nstateHover\n{\nfontSize = 8\n}\n}\n");
    std::unique_ptr<Properties> file(Properties::create("c.form"));
    ASSERT_NE(file, nullptr);
    const struct
    {
        const char* id;
        const char* style;
    } cases[] = {{"a", "Sparse"}, {"b", "Test"}, {"c", "EMPTY_STYLE"}};
    Style* passed = theme->getStyle("Full");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        TestControl* control = TestControl::create("", passed, file->getNamespace(c.id));
        EXPECT_EQ(control->getStyle(), theme->getStyle(c.style));
        EXPECT_EQ(control->getTheme(), theme);
        control->release();
    }

    // Style keys for all states, then per state; missing overlays are skipped.
    TestControl* keyed = TestControl::create("", passed, file->getNamespace("d"));
    EXPECT_EQ(keyed->getFontSize(Control::NORMAL), 7u);
    EXPECT_EQ(keyed->getFontSize(Control::ACTIVE), 7u);
    EXPECT_EQ(keyed->getFontSize(Control::HOVER), 8u);
    // The shared Full overlay still says 1, so the keys in d went into a private copy.
    EXPECT_EQ(theme->getStyle("Full")->getOverlay(Style::OVERLAY_NORMAL)->getFontSize(), 1u);
    keyed->release();

    TestControl* direct = TestControl::create("", passed);
    EXPECT_EQ(direct->getStyle(), passed);
    direct->release();

    // Captures the log to check the warning written when no default theme exists.
    test::LogCapture warnings;
    TestControl* orphan = TestControl::create("", nullptr);
    EXPECT_EQ(orphan->getTheme(), Theme::getDefault());
    EXPECT_STREQ(orphan->getStyle()->getId(), "EMPTY_STYLE");
    EXPECT_NE(warnings.text().find("No default theme detected."), std::string::npos);
    orphan->release();
}

// Enabling, focusing and disabling update the stored state and the focus together. Focus is
// refused until canFocus is set, and refused again while the control already has it.
TEST_F(ControlStyleGLTest, EnablingAndFocusFollowTheStoredState)
{
    TestControl* control = make("Full");
    // Lays the control out first, so DIRTY_STATE starts clear and the next check sees only what
    // setEnabled does.
    control->refreshLayout(Vector2());
    control->setEnabled(true);
    EXPECT_FALSE(control->isDirty(Control::DIRTY_STATE)) << "enabling an enabled control does nothing";
    EXPECT_FALSE(control->setFocus()) << "a control that cannot take focus";
    control->setCanFocus(true);
    EXPECT_TRUE(control->setFocus());
    EXPECT_FALSE(control->setFocus()) << "it has focus already";
    // The listener saw one FOCUS_GAINED: the refused setFocus calls raised nothing.
    EXPECT_EQ(control->hooked, (std::vector<int>{Control::Listener::FOCUS_GAINED}));
    control->setEnabled(false);
    EXPECT_FALSE(control->hasFocus()) << "disabling drops the focus";
    EXPECT_EQ(control->getState(), Control::DISABLED);
    EXPECT_TRUE(control->isDirty(Control::DIRTY_STATE));
    control->setEnabled(true);
    EXPECT_EQ(control->getState(), Control::NORMAL);
    control->release();
}

} // namespace

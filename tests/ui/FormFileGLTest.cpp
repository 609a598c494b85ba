/*
 * Writes form files into the test folder and checks what the loader makes of them. The cases are
 * nested containers laid out and then scrolled by the wheel, files that are no forms, a missing
 * theme or style, and values refused by the controls' own readers. The FormGLTest fixture writes
 * each Space tree to a file and creates the form. Its frames advance the controllable clock, so
 * scrolling is stepped by frame count. Refusals are checked two ways: through Form::parse, which
 * returns false and fills a LoadError, and through Form::create, which ends the process with the
 * same report.
 */
#include "core/FileSystem.h"
#include "foundation/LoadError.h"
#include "support/HostileFiles.h"
#include "support/LogCapture.h"
#include "ui/FormGLFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessera;
using formfiles::Space;

namespace
{

using FormFileGLTest = test::FormGLTest;

// A settings page of our own: a header over a list of five rows, each a flow of two cells; the
// list scrolls its 240 pixels of rows through 100 pixels (96 clear of the bar images).
Space settingsPage()
{
    Space form("form", "settings");
    form.set("theme", "form.theme").set("size", "300, 200");
    form.set("layout", "LAYOUT_VERTICAL");
    form.add(formfiles::control("container", "header", "", "300, 30"));
    Space list = formfiles::control("container", "list", "", "200, 100");
    // The list's own vertical layout, with 10-pixel spacing, stacks the rows: five rows of 40 plus
    // four gaps of 10 make the 240 pixels the list scrolls through.
    Space stack("layout");
    stack.set("type", "LAYOUT_VERTICAL").set("spacing", "10");
    // Scroller brings in the bars image list, whose vertical bar is 6 wide; that bar takes the
    // list's content width from 200 to 194.
    list.set("style", "Scroller").set("scroll", "SCROLL_VERTICAL").add(stack);
    for (int r = 0; r < 5; ++r)
    {
        const std::string row = "row" + std::to_string(r);
        // Each row flows its two 50-wide cells side by side, so cell1 sits 50 pixels to the right
        // of cell0.
        Space space = formfiles::control("container", row, "", "180, 40").set("layout", "LAYOUT_FLOW");
        space.add(formfiles::control("container", row + "cell0", "", "50, 30"));
        space.add(formfiles::control("container", row + "cell1", "", "50, 30"));
        list.add(space);
    }
    return form.add(list);
}

TEST_F(FormFileGLTest, AFormOfNestedContainersLaysOutAndScrolls)
{
    Form* form = load(settingsPage());
    ASSERT_NE(form, nullptr);
    EXPECT_STREQ(form->getId(), "settings");
    EXPECT_STREQ(form->getType(), "form");
    Container* list = static_cast<Container*>(form->getControl("list"));
    // In the form's vertical layout the list starts under the 30-pixel header, at y 30.
    EXPECT_EQ(list->getBounds(), Rectangle(0, 30, 200, 100));
    EXPECT_EQ(list->getContentBounds(), Rectangle(0, 30, 194, 100)) << "the vertical bar's width is not content";

    // Rows start at 30 + r * (40 + 10). row1 at 80 ends at 120, inside the list. row2 at 130
    // starts on the list's bottom edge (30 + 100), so row2cell0 lies wholly outside and its clip
    // bounds are empty.
    const struct
    {
        const char* id;
        Rectangle absolute;
        Rectangle clipBounds;
    } laidOut[] = {
        {"header", {0, 0, 300, 30}, {0, 0, 300, 30}},
        {"row0cell1", {50, 30, 50, 30}, {50, 30, 50, 30}},
        {"row1", {0, 80, 180, 40}, {0, 80, 180, 40}},
        {"row2cell0", {0, 130, 50, 30}, {0, 0, 0, 0}},
    };
    for (const auto& c : laidOut)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(form->getControl(c.id)->getAbsoluteBounds(), c.absolute);
        EXPECT_EQ(form->getControl(c.id)->getClipBounds(), c.clipBounds);
    }

    // To the end of the rows: 240 - 96.
    wheel(20, 60, -20);
    // The notch at (20, 60) lies inside the list. Forty frames of 16 ms give the scroll time to
    // run its course.
    for (int i = 0; i < 40; ++i)
        frame(16);
    // The scroll position stops at -(240 - 96) = -144 and does not go past it.
    EXPECT_EQ(list->getScrollPosition().y, -144.0f);
    // Every row moves up 144: row0 goes from 30 to -114 and row3 from 180 to 36. Parts above the
    // list's top at 30 clip to nothing. The header, outside the list, stays where it was.
    const struct
    {
        const char* id;
        Rectangle absolute;
        Rectangle clipBounds;
    } scrolled[] = {
        {"row0", {0, -114, 180, 40}, {0, 0, 0, 0}},   {"row2cell1", {50, -14, 50, 30}, {0, 0, 0, 0}},
        {"row3", {0, 36, 180, 40}, {0, 36, 180, 40}}, {"row4cell1", {50, 86, 50, 30}, {50, 86, 50, 30}},
        {"header", {0, 0, 300, 30}, {0, 0, 300, 30}},
    };
    for (const auto& c : scrolled)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(form->getControl(c.id)->getAbsoluteBounds(), c.absolute);
        EXPECT_EQ(form->getControl(c.id)->getClipBounds(), c.clipBounds);
    }
    // draw() returns a count above zero once the laid-out form is drawn.
    EXPECT_GT(form->draw(), 0u);
    // load hands the caller one reference, which is given up here.
    form->release();
}

TEST_F(FormFileGLTest, FilesThatAreNoFormsGiveNullWithAWarning)
{
    // Four of the cases name the files this call writes with the .form suffix. Those four,
    // together with the missing file, fail at reading. theme.form and empty.form are read, but
    // they hold no form namespace, so they get the other warning.
    test::writeHostileFiles(folder, ".form", FileSystem::MAX_TEXT_FILE_SIZE);
    folder.write("theme.form", "theme\n{\n}\n");
    folder.write("empty.form", "");
    const struct
    {
        const char* url;
        const char* warning;
    } cases[] = {
        {"missing.form", "tessera::Form::create -- Failed to load properties file for Form."},
        {"folder.form", "tessera::Form::create -- Failed to load properties file for Form."},
        {"zero.form", "tessera::Form::create -- Failed to load properties file for Form."},
        {"pipe.form", "tessera::Form::create -- Failed to load properties file for Form."},
        {"large.form", "tessera::Form::create -- Failed to load properties file for Form."},
        {"theme.form", "tessera::Form::create -- Invalid properties file for form: theme.form"},
        {"empty.form", "tessera::Form::create -- Invalid properties file for form: empty.form"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        test::LogCapture warnings;
        EXPECT_EQ(Form::create(c.url), nullptr);
        EXPECT_NE(warnings.text().find(c.warning), std::string::npos) << warnings.text();
        // After each refusal no form is left registered under the id form.
        EXPECT_EQ(Form::getForm("form"), nullptr);
    }
}

TEST_F(FormFileGLTest, AMissingThemeOrStyleFallsBackQuietly)
{
    Space form("form", "fallback");
    form.set("theme", "nothing.theme").set("style", "NoSuchStyle").set("size", "50, 50");
    form.add(formfiles::control("container", "child", "5, 5", "10, 10"));
    Form* loaded = load(form);
    ASSERT_NE(loaded, nullptr);
    // An unreadable theme leaves the form on the default theme. The unknown style does not stop
    // the child from being placed at its position.
    EXPECT_EQ(loaded->getTheme(), Theme::getDefault());
    EXPECT_EQ(loaded->getControl("child")->getAbsoluteBounds(), Rectangle(5, 5, 10, 10));
    loaded->release();
}

TEST_F(FormFileGLTest, AnUnknownScrollModeIsFatal)
{
    Space form = formSpace("f", "50, 50");
    form.add(formfiles::control("container", "c", "", "10, 10").set("scroll", "SCROLL_SIDEWAYS"));
    folder.write("fatal.form", form.text());
    // Unlike parse, create ends the process with code 255 on an unknown scroll mode, with the
    // report written to stderr.
    EXPECT_EXIT(Form::create("fatal.form"), ::testing::ExitedWithCode(255),
                "Failed to get corresponding scroll state for unsupported value 'SCROLL_SIDEWAYS'.");
}

} // namespace

// What the controls read far below the form's reader (a value that is no number, a name no
// control knows, a theme the form names) is the form's refusal: the parse form answers false
// with the report, leaves no form behind, and the fatal form still ends with that report.
TEST_F(FormFileGLTest, ValuesRefusedBelowTheReaderAreTheFormsRefusal)
{
    // The Sized style's fontSize is no integer. Only the theme case names sized.theme, so its
    // refusal comes from reading the theme.
    test::ui::writeTheme(folder,
                         "    style Sized\n    {\n        stateNormal\n        {\n            fontSize = big\n"
                         "        }\n    }\n",
                         "sized.theme");
    // Each case puts one control into an otherwise plain 50 x 50 form, so the report comes from
    // that control's values alone.
    const auto inForm = [](Space control) { return formSpace("refused", "50, 50").add(control).text(); };
    const Space box = formfiles::control("container", "c", "", "10, 10");
    // In the first-read case, both the opacity and the alignment values are bad, yet the expected
    // report is the alignment's.
    const struct
    {
        const char* name;
        std::string text;
        const char* report;
    } cases[] = {
        {"number", inForm(Space(box).set("zIndex", "top")),
         "tessera::Properties::getInt -- Error attempting to parse property 'zIndex' as an integer."},
        {"alignment", inForm(Space(box).set("alignment", "middle")),
         "tessera::Control::getAlignment -- Failed to get corresponding control alignment for unsupported value "
         "'middle'."},
        {"input mode", inForm(formfiles::control("textBox", "t", "", "10, 10").set("inputMode", "secret")),
         "tessera::TextBox::getInputMode -- Failed to get corresponding textbox inputmode for unsupported value "
         "'secret'."},
        {"scroll mode", inForm(Space(box).set("scroll", "SCROLL_SIDEWAYS")),
         "tessera::Container::getScroll -- Failed to get corresponding scroll state for unsupported value "
         "'SCROLL_SIDEWAYS'."},
        {"layout spacing",
         inForm(Space(box).add(Space("layout").set("type", "LAYOUT_VERTICAL").set("spacing", "wide"))),
         "tessera::Properties::getInt -- Error attempting to parse property 'spacing' as an integer."},
        {"slider", inForm(formfiles::control("slider", "s", "", "10, 10").set("min", "low")),
         "tessera::Properties::getFloat -- Error attempting to parse property 'min' as a float."},
        {"the first read", inForm(Space(box).set("opacity", "half").set("alignment", "middle")),
         "tessera::Control::getAlignment -- Failed to get corresponding control alignment for unsupported value "
         "'middle'."},
        {"theme", Space("form", "refused").set("theme", "sized.theme").set("size", "50, 50").text(),
         "tessera::Properties::getInt -- Error attempting to parse property 'fontSize' as an integer."},
        {"malformed file", "form refused\n{\n= 50\n}\n",
         "tessera::Properties::readProperties -- Error parsing properties file: attribute with name ('50') but no "
         "value."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        folder.write("refused.form", c.text);
        Form* form = nullptr;
        LoadError error;
        // parse returns false, leaves the out form null, and fills reporter and message. Joined
        // with " -- ", those two give the same text the fatal path prints.
        EXPECT_FALSE(Form::parse("refused.form", &form, &error));
        EXPECT_EQ(form, nullptr);
        EXPECT_EQ(error.reporter + " -- " + error.message, c.report);
        EXPECT_EQ(Form::getForm("refused"), nullptr) << "the refused form is gone";
        // Releasing only when parse left a form keeps a failed expectation from leaking that form
        // into the next case.
        if (form)
            form->release();
    }

    // Through create, the first case's file ends the process with its report. The dot is escaped
    // because EXPECT_EXIT matches the text as a regular expression.
    folder.write("refused.form", cases[0].text);
    EXPECT_EXIT(Form::create("refused.form"), ::testing::ExitedWithCode(255),
                "tessera::Properties::getInt -- Error attempting to parse property 'zIndex' as an integer\\.");
}

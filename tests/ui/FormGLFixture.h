#pragma once

// The common ground of the form tests: a running game on the test window with a controllable
// clock, a theme with scroll-bar images and a few styles, form files written from a Space tree,
// and input sent through the platform's window procedure as the message pump would.

#include "platform/Platform.h"
#include "platform/PlatformInternal.h"
#include "support/ControllableClock.h"
#include "support/Desktop.h"
#include "ui/Form.h"
#include "ui/FormFiles.h"
#include "ui/TestControl.h"
#include "ui/UiGLFixture.h"

#include <ostream>
#include <string>

namespace tessera
{

inline void PrintTo(const Rectangle& r, std::ostream* out)
{
    *out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

namespace test
{

/**
 * Styles over the standard atlas: "Form" and "Container" plain; "Framed" with the 8-pixel skin
 * "frame" and padding (top 1, bottom 3, left 2, right 4); "Child" with margin (top 1, bottom
 * 2, left 3, right 4); "Scroller" with the image list "bars": vertical bar 6 wide, horizontal
 * bar 4 high, caps 2 long.
 */
inline const char* formThemeStyles()
{
    return "    imageList bars\n    {\n"
           "        image verticalScrollBar\n        {\n            region = 32, 0, 6, 16\n        }\n"
           "        image scrollBarTopCap\n        {\n            region = 32, 0, 6, 2\n        }\n"
           "        image scrollBarBottomCap\n        {\n            region = 32, 14, 6, 2\n        }\n"
           "        image horizontalScrollBar\n        {\n            region = 48, 0, 16, 4\n        }\n"
           "        image scrollBarLeftCap\n        {\n            region = 48, 0, 2, 4\n        }\n"
           "        image scrollBarRightCap\n        {\n            region = 62, 0, 2, 4\n        }\n"
           "    }\n"
           "    style Form\n    {\n    }\n"
           "    style Container\n    {\n    }\n"
           "    style Framed\n    {\n        stateNormal\n        {\n            skin = frame\n        }\n"
           "        padding\n        {\n            top = 1\n            bottom = 3\n            left = 2\n"
           "            right = 4\n        }\n    }\n"
           "    style Child\n    {\n        margin\n        {\n            top = 1\n            bottom = 2\n"
           "            left = 3\n            right = 4\n        }\n    }\n"
           "    style Scroller\n    {\n        stateNormal\n        {\n            imageList = bars\n        }\n"
           "    }\n";
}

class FormGLTest : public UiGLTest
{
protected:
    ControllableClock clock;

    void SetUp() override
    {
        UiGLTest::SetUp();
        test::resetKeyTranslation();
        platformState().mouseCaptured = false;
        ui::writeTheme(folder, formThemeStyles(), "form.theme");
        ASSERT_EQ(game.run(), 0);
        clock.set(1000.0);
        game.frame();
        game.clearCalls();
    }

    void TearDown() override
    {
        // Shift may be left down by a test; the UI's own state goes with the forms.
        Form::keyEventInternal(Keyboard::KEY_RELEASE, Keyboard::KEY_SHIFT);
        Form::changeFocus(nullptr);
        game.shutdown();
        UiGLTest::TearDown();
    }

    /** A form namespace using the test theme. */
    static formfiles::Space formSpace(const std::string& id, const std::string& size)
    {
        formfiles::Space form("form", id);
        form.set("theme", "form.theme").set("size", size);
        return form;
    }

    /**
     * Writes the form file and creates the form; one reference for the caller. A form lays out
     * a level of nesting per refresh, two refreshes an update: two frames without time settle
     * the trees of these tests.
     */
    Form* load(const formfiles::Space& form, const std::string& name = "test.form")
    {
        folder.write(name, form.text());
        Form* created = Form::create(name.c_str());
        game.frame();
        game.frame();
        return created;
    }

    /** One frame of the game after `milliseconds` of game time. */
    void frame(double milliseconds = 16.0)
    {
        clock.advance(milliseconds);
        game.frame();
    }

    intptr_t send(unsigned int type, uintptr_t wParam, intptr_t lParam = 0)
    {
        return windowProcedure(platformState().window, type, wParam, lParam);
    }

    void press(int x, int y) { send(native::MSG_LBUTTONDOWN, native::MK_LBUTTON, native::packPoint(x, y)); }
    void drag(int x, int y) { send(native::MSG_MOUSEMOVE, native::MK_LBUTTON, native::packPoint(x, y)); }
    void hover(int x, int y) { send(native::MSG_MOUSEMOVE, 0, native::packPoint(x, y)); }
    void release(int x, int y) { send(native::MSG_LBUTTONUP, 0, native::packPoint(x, y)); }
    void click(int x, int y)
    {
        press(x, y);
        release(x, y);
    }
    /** A wheel notch through the platform's mouse dispatch (the message carries screen coordinates). */
    bool wheel(int x, int y, int delta) { return Platform::mouseEventInternal(Mouse::MOUSE_WHEEL, x, y, delta); }
    void tab() { send(native::MSG_CHAR, Keyboard::KEY_TAB); }
    void shift(bool down) { send(down ? native::MSG_KEYDOWN : native::MSG_KEYUP, native::VK_SHIFT); }
};

} // namespace test
} // namespace tessera

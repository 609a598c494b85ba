// gtest first: the X headers define macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>

#include "game/Game.h"
#include "platform/Platform.h"
#include "platform/PlatformInternal.h"
#include "platform/native/X11Internal.h"
#include "script/ScriptController.h"
#include "support/ControllableClock.h"
#include "support/Desktop.h"
#include "support/GLContext.h"
#include "support/LogCapture.h"
#include "support/LuaChunk.h"
#include "support/RecordingGame.h"
#include "support/TempFolder.h"
#include "support/UiFixtures.h"
#include "ui/Control.h"
#include "ui/Form.h"
#include "ui/Theme.h"

#include <X11/keysym.h>

#include <memory>
#include <string>
#include <vector>

using namespace tessera;

namespace
{

// Has the forms' key focus and notes the releases it is given, consuming nothing: the game and
// the script callbacks hear every key after it.
class ReleaseNotingControl : public Control
{
public:
    static ReleaseNotingControl* create()
    {
        auto* control = new ReleaseNotingControl();
        control->initialize("ReleaseNoting", nullptr, nullptr);
        return control;
    }

    std::string released;

    bool keyEvent(Keyboard::KeyEvent evt, int key) override
    {
        if (evt == Keyboard::KEY_RELEASE)
            released += std::string(released.empty() ? "" : ",") + enumTable<Keyboard::Key>().nameOf(key);
        return false;
    }
};

using test::Point;

// The X server moves the focus and the pointer for every program under it: the test window
// takes the focus from a second window and gives it back, and the pointer is really moved.
class WindowFocusGLTest : public test::GLTest
{
protected:
    test::ControllableClock clock;
    // The resource path: the engine's own resources, for the control's stand-by theme.
    test::TempFolder folder;
    test::RecordingGame game;
    std::unique_ptr<test::OtherWindow> other;
    ReleaseNotingControl* control = nullptr;

    void SetUp() override
    {
        test::GLTest::SetUp();
        if (HasFatalFailure())
            return;
        test::ui::linkEngineResources(folder);
        other = std::make_unique<test::OtherWindow>();
        test::resetKeyTranslation();
        ASSERT_EQ(game.run(), 0);
        game.frame();
        ASSERT_EQ(test::runChunk(game.getScriptController()->getLuaState(),
                                 "released = {}\n"
                                 "function onKey(evt, key)\n"
                                 "    if evt == 'KEY_RELEASE' then released[#released + 1] = key end\n"
                                 "end\n"),
                  "");
        game.getScriptController()->registerCallback("keyEvent", "onKey");
        {
            // A control of no form file takes the stand-by theme, and says so.
            test::LogCapture noDefaultTheme;
            control = ReleaseNotingControl::create();
        }
        Form::changeFocus(control);
        // As a window manager gives a new window the focus.
        test::OtherWindow::focus(test::GLContext::window());
        test::pumpMessages();
        game.clearCalls();
    }

    void TearDown() override
    {
        if (!other)
            return;
        test::OtherWindow::focus(test::GLContext::window());
        test::pumpMessages();
        Platform::setMouseCaptured(false);
        test::pumpMessages();
        Form::changeFocus(nullptr);
        if (control)
            control->release();
        game.shutdown();
        Theme::finalizeDefault();
        other.reset();
        EXPECT_TRUE(platformState().heldKeys.empty() && platformState().releasedOnFocusLoss.empty())
            << "the test left keys behind for the next one";
    }

    static void sendKey(bool down, KeySym keysym, unsigned int modifiers = 0)
    {
        test::sendKey(test::GLContext::window(), down, keysym, modifiers);
    }

    static void focusGame()
    {
        test::OtherWindow::focus(test::GLContext::window());
        test::pumpMessages();
    }

    void focusOther()
    {
        other->takeFocus();
        test::pumpMessages();
    }

    static void movePointer(Point to) { test::movePointer(test::GLContext::window(), to); }
    static Point pointer() { return test::pointerIn(test::GLContext::window()); }
    static Point centre() { return {test::GLContext::WIDTH / 2, test::GLContext::HEIGHT / 2}; }

    // The native cursor counter (hidden below zero), read by a show and a hide that cancel out.
    static int cursorCounter()
    {
        const int shown = native::showCursor(true);
        native::showCursor(false);
        return shown - 1;
    }

    // The releases the game, the focused control and the script callback heard, each as
    // "KEY_A,KEY_B".
    std::string gameReleases() const
    {
        std::string released;
        for (const std::string& call : game.callsStartingWith("keyEvent KEY_RELEASE "))
            released += (released.empty() ? "" : ",") + call.substr(std::string("keyEvent KEY_RELEASE ").size());
        return released;
    }
    std::string scriptReleases()
    {
        lua_State* L = game.getScriptController()->getLuaState();
        const int top = lua_gettop(L);
        std::string text = "error";
        if (luaL_dostring(L, "return table.concat(released, ',')") == LUA_OK)
            text = lua_tostring(L, -1);
        lua_settop(L, top);
        return text;
    }
    void expectReleases(const std::string& expected, const char* when)
    {
        EXPECT_EQ(gameReleases(), expected) << "the game, " << when;
        EXPECT_EQ(control->released, expected) << "the form, " << when;
        EXPECT_EQ(scriptReleases(), expected) << "the script, " << when;
    }

    std::vector<std::string> mouseCalls() const { return game.callsStartingWith("mouseEvent"); }
};

TEST_F(WindowFocusGLTest, KeysHeldWhenTheFocusGoesAreReleasedOnceForEveryListener)
{
    // Shift, then a (repeating while held), then Up: the focus goes to another window and the
    // keys are let go of there.
    sendKey(true, XK_Shift_L);
    sendKey(true, XK_a, ShiftMask);
    sendKey(true, XK_a, ShiftMask);
    sendKey(true, XK_Up, ShiftMask);
    test::pumpMessages();
    focusOther();
    for (KeySym keysym : {XK_a, XK_Shift_L, XK_Up})
        other->releaseKey(keysym);
    test::pumpMessages();
    // Last pressed first: a, released with shift still down, is the capital A it was pressed as.
    expectReleases("KEY_UP_ARROW,KEY_CAPITAL_A,KEY_SHIFT", "when the focus went");

    focusGame();
    focusOther();
    expectReleases("KEY_UP_ARROW,KEY_CAPITAL_A,KEY_SHIFT", "when the focus went a second time");

    // Back with the focus, the same keys pressed again are new presses with releases of their own.
    focusGame();
    game.clearCalls();
    sendKey(true, XK_Up);
    sendKey(true, XK_a);
    sendKey(false, XK_a);
    sendKey(false, XK_Up);
    sendKey(true, XK_Shift_L);
    sendKey(false, XK_Shift_L, ShiftMask);
    test::pumpMessages();
    const std::vector<std::string> expected = {
        "keyEvent KEY_PRESS KEY_UP_ARROW", "keyEvent KEY_PRESS KEY_A",          "keyEvent KEY_CHAR 97",
        "keyEvent KEY_RELEASE KEY_A",      "keyEvent KEY_RELEASE KEY_UP_ARROW", "keyEvent KEY_PRESS KEY_SHIFT",
        "keyEvent KEY_RELEASE KEY_SHIFT"};
    EXPECT_EQ(game.calls, expected);
}

TEST_F(WindowFocusGLTest, KeyLetGoOfAfterTheFocusReturnsIsNotReleasedTwice)
{
    sendKey(true, XK_Up);
    test::pumpMessages();
    focusOther();
    focusGame();
    // Held all along, the key is let go of with the focus back on the game's window.
    sendKey(false, XK_Up);
    test::pumpMessages();
    expectReleases("KEY_UP_ARROW", "with the key's own release after the focus returned");

    // A release of a key never seen going down is the game's as it always was.
    sendKey(false, XK_Down);
    test::pumpMessages();
    expectReleases("KEY_UP_ARROW,KEY_DOWN_ARROW", "with a release of a key never pressed");
}

TEST_F(WindowFocusGLTest, KeyboardGrabByAnotherWindowChangesNothing)
{
    Platform::setMouseCaptured(true);
    test::pumpMessages();
    const int hidden = cursorCounter();
    sendKey(true, XK_Up);
    test::pumpMessages();
    game.clearCalls();

    other->grabKeyboard();
    test::pumpMessages();
    other->ungrabKeyboard();
    test::pumpMessages();

    EXPECT_TRUE(game.calls.empty());
    EXPECT_EQ(cursorCounter(), hidden);
    EXPECT_TRUE(Platform::isMouseCaptured());
    movePointer({centre().first + 5, centre().second});
    EXPECT_EQ(mouseCalls(), std::vector<std::string>{"mouseEvent MOUSE_MOVE 5 0 0"});
    EXPECT_EQ(pointer(), centre());
    sendKey(false, XK_Up);
    test::pumpMessages();
    expectReleases("KEY_UP_ARROW", "after the grab");
}

TEST_F(WindowFocusGLTest, CapturedPointerGoesFreeAndUnheardWhileTheFocusIsElsewhere)
{
    const int shown = cursorCounter();
    Platform::setMouseCaptured(true);
    test::pumpMessages();
    EXPECT_EQ(cursorCounter(), shown - 1);

    focusOther();
    EXPECT_EQ(cursorCounter(), shown);
    EXPECT_TRUE(game.isMouseCaptured());
    game.clearCalls();
    // Across the game's window toward the other one, in the screen's top-left corner.
    for (Point step : {Point{250, 200}, Point{160, 120}, Point{70, 50}, Point{5, 5}})
    {
        movePointer(step);
        EXPECT_EQ(pointer(), step);
    }
    EXPECT_TRUE(mouseCalls().empty());
    EXPECT_TRUE(Platform::isMouseCaptured());

    focusGame();
    EXPECT_EQ(cursorCounter(), shown - 1);
    EXPECT_EQ(pointer(), centre());
    movePointer({centre().first - 3, centre().second + 7});
    EXPECT_EQ(mouseCalls(), std::vector<std::string>{"mouseEvent MOUSE_MOVE -3 7 0"});
    EXPECT_EQ(pointer(), centre());
}

TEST_F(WindowFocusGLTest, CaptureSetOrLetGoOfWhileAwayTakesEffectWhenTheFocusReturns)
{
    // "capture" and "release" are the game's; "away" moves the focus to the other window and the
    // pointer over the game's window; "back" gives the focus back.
    const std::vector<std::vector<const char*>> sequences = {
        {"capture", "away", "release", "back"},
        {"away", "capture", "back", "release"},
        {"capture", "away", "release", "capture", "back", "release"},
        {"away", "capture", "release", "back"},
        {"capture", "away", "back", "away", "back", "release"},
    };
    const Point away = {50, 60};
    const int shown = cursorCounter();
    for (const auto& sequence : sequences)
    {
        bool captured = false;
        bool focused = true;
        Point expectedPointer = pointer();
        std::string done;
        for (const char* step : sequence)
        {
            done += std::string(done.empty() ? "" : ", ") + step;
            const std::string name(step);
            if (name == "capture" || name == "release")
            {
                captured = name == "capture";
                Platform::setMouseCaptured(captured);
                test::pumpMessages();
                if (focused)
                    expectedPointer = centre();
            }
            else if (name == "away")
            {
                focusOther();
                focused = false;
                movePointer(away);
                expectedPointer = away;
            }
            else
            {
                focusGame();
                focused = true;
                if (captured)
                    expectedPointer = centre();
            }
            EXPECT_EQ(Platform::isMouseCaptured(), captured) << done;
            EXPECT_EQ(cursorCounter(), captured && focused ? shown - 1 : shown) << done;
            EXPECT_EQ(pointer(), expectedPointer) << done;
        }
    }
}

} // namespace

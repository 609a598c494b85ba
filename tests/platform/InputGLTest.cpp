// gtest first: the X headers define macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>

#include "game/Game.h"
#include "platform/Platform.h"
#include "platform/PlatformInternal.h"
#include "platform/native/X11Internal.h"
#include "support/ControllableClock.h"
#include "support/Desktop.h"
#include "support/GLContext.h"
#include "support/RecordingGame.h"

#include <X11/keysym.h>

#include <string>
#include <vector>

using namespace tessera;

namespace
{

// Real X events sent to the window (no keyboard focus needed) and taken through the message
// pump's steps: peek, translate, dispatch.
class InputGLTest : public test::GLTest
{
protected:
    test::ControllableClock clock;
    test::RecordingGame game;

    // Starts the game and runs one frame. It then pumps and clears the recorded calls, so each
    // test sees only the events it sends.
    void SetUp() override
    {
        test::GLTest::SetUp();
        test::resetKeyTranslation();
        ASSERT_EQ(game.run(), 0);
        game.frame();
        pump();
        game.clearCalls();
    }
    // Releases any mouse capture and pumps the resulting messages before the game shuts down.
    void TearDown() override
    {
        Platform::setMouseCaptured(false);
        pump();
        game.shutdown();
    }

    static void pump() { test::pumpMessages(); }

    XEvent event(int type)
    {
        // The event is zeroed and aimed at the test window; each sender fills in only its own
        // fields.
        XEvent e = {};
        e.type = type;
        e.xany.display = native::display();
        e.xany.window = test::GLContext::window()->xid;
        return e;
    }

    void sendKey(int type, KeySym keysym, unsigned int state)
    {
        XEvent e = event(type);
        // The keycode is looked up from the keysym for the current keyboard map. `state` carries
        // modifiers such as ShiftMask.
        e.xkey.keycode = XKeysymToKeycode(native::display(), keysym);
        e.xkey.state = state;
        e.xkey.root = DefaultRootWindow(native::display());
        e.xkey.same_screen = True;
        // With an event mask of 0 and no propagation, X sends the event to the window's creator,
        // this process, so no focus is needed.
        XSendEvent(native::display(), e.xany.window, False, 0, &e);
    }

    void sendButton(int type, unsigned int button, int x, int y, unsigned int state)
    {
        XEvent e = event(type);
        e.xbutton.button = button;
        e.xbutton.x = x;
        e.xbutton.y = y;
        int rootX = x, rootY = y;
        // The root coordinates are derived from the client point, as a real button event would
        // carry them.
        native::clientToScreen(test::GLContext::window(), rootX, rootY);
        e.xbutton.x_root = rootX;
        e.xbutton.y_root = rootY;
        e.xbutton.state = state;
        e.xbutton.same_screen = True;
        XSendEvent(native::display(), e.xany.window, False, 0, &e);
    }

    void sendMotion(int x, int y)
    {
        XEvent e = event(MotionNotify);
        e.xmotion.x = x;
        e.xmotion.y = y;
        e.xmotion.same_screen = True;
        XSendEvent(native::display(), e.xany.window, False, 0, &e);
    }

    std::vector<std::string> mouseCalls() const { return game.callsStartingWith("mouseEvent"); }
};

TEST_F(InputGLTest, ShiftAIsACapitalAAndItsCharacter)
{
    // A Shift press followed by 'a' with ShiftMask must give one capital A press and its
    // character, 65.
    sendKey(KeyPress, XK_Shift_L, 0);
    sendKey(KeyPress, XK_a, ShiftMask);
    sendKey(KeyRelease, XK_a, ShiftMask);
    sendKey(KeyRelease, XK_Shift_L, ShiftMask);
    pump();
    const std::vector<std::string> expected = {"keyEvent KEY_PRESS KEY_SHIFT", "keyEvent KEY_PRESS KEY_CAPITAL_A",
                                               "keyEvent KEY_CHAR 65", "keyEvent KEY_RELEASE KEY_CAPITAL_A",
                                               "keyEvent KEY_RELEASE KEY_SHIFT"};
    EXPECT_EQ(game.calls, expected);
}

// The messages as the queue gives them, before the window procedure reads them.
TEST_F(InputGLTest, KeyMessagesCarryTheVirtualKeyAndTheKeyData)
{
    const unsigned int keycode = XKeysymToKeycode(native::display(), XK_a);
    sendKey(KeyPress, XK_a, 0);
    sendKey(KeyRelease, XK_a, 0);
    sendKey(KeyPress, XK_Alt_L, 0);
    // XSync flushes the sent events so peekMessage finds them without a pump.
    XSync(native::display(), False);
    struct Expected
    {
        const char* type;
        const char* virtualKey;
        uintptr_t keyData;
        uint32_t character;
    };
    // The keycode is shifted into the scan-code bits of the key data.
    const uintptr_t scanCode = (keycode << native::KEYDATA_SCAN_CODE_SHIFT) & native::KEYDATA_SCAN_CODE_MASK;
    const uintptr_t altScanCode =
        (static_cast<unsigned int>(XKeysymToKeycode(native::display(), XK_Alt_L)) << native::KEYDATA_SCAN_CODE_SHIFT) &
        native::KEYDATA_SCAN_CODE_MASK;
    const Expected expected[] = {
        {"MSG_KEYDOWN", "VK_A", native::KEYDATA_REPEAT_ONE | scanCode, 'a'},
        {"MSG_KEYUP", "VK_A",
         native::KEYDATA_REPEAT_ONE | scanCode | native::KEYDATA_PREVIOUS_DOWN | native::KEYDATA_RELEASED, 0},
        {"MSG_SYSKEYDOWN", "VK_MENU", native::KEYDATA_REPEAT_ONE | altScanCode, 0},
    };
    for (const Expected& e : expected)
    {
        native::Message message;
        // Each peek must take the next message off the queue, so the three arrive in order.
        ASSERT_TRUE(native::peekMessage(message, true)) << e.type;
        EXPECT_STREQ(enumTable<native::MessageType>().nameOf(static_cast<int>(message.type)), e.type);
        EXPECT_STREQ(enumTable<native::VirtualKey>().nameOf(static_cast<int>(message.wParam)), e.virtualKey) << e.type;
        EXPECT_EQ(static_cast<uintptr_t>(message.lParam), e.keyData) << e.type;
        EXPECT_EQ(message.character, e.character) << e.type;
    }
}

TEST_F(InputGLTest, ShiftTabMakesATabCharacterAndAltKeysStayWithTheSystem)
{
    // Alt, Alt+x and F10 produce no game calls. Delete produces a press but no character.
    sendKey(KeyPress, XK_Tab, ShiftMask);
    sendKey(KeyPress, XK_Alt_L, 0);
    sendKey(KeyPress, XK_x, Mod1Mask);
    sendKey(KeyPress, XK_F10, 0);
    sendKey(KeyPress, XK_Delete, 0);
    pump();
    // Tab without the engine's shift flag (no shift key-down was seen): KEY_TAB; Delete makes no character.
    const std::vector<std::string> expected = {"keyEvent KEY_PRESS KEY_TAB", "keyEvent KEY_CHAR 9",
                                               "keyEvent KEY_PRESS KEY_DELETE"};
    EXPECT_EQ(game.calls, expected);
}

TEST_F(InputGLTest, ButtonsAndWheelArriveAtClientCoordinates)
{
    // Buttons 4 and 5 are the wheel: 5 gives −1 and 4 gives +1, and releasing a wheel button gives
    // nothing. The left button also yields touch events.
    sendButton(ButtonPress, Button1, 30, 40, 0);
    sendButton(ButtonRelease, Button1, 31, 41, Button1Mask);
    sendButton(ButtonPress, Button5, 10, 20, 0);
    sendButton(ButtonRelease, Button5, 10, 20, 0);
    sendButton(ButtonPress, Button4, 11, 21, 0);
    pump();
    const std::vector<std::string> expected = {"mouseEvent MOUSE_PRESS_LEFT_BUTTON 30 40 0",
                                               "touchEvent TOUCH_PRESS 30 40 0",
                                               "mouseEvent MOUSE_RELEASE_LEFT_BUTTON 31 41 0",
                                               "touchEvent TOUCH_RELEASE 31 41 0",
                                               "mouseEvent MOUSE_WHEEL 10 20 -1",
                                               "mouseEvent MOUSE_WHEEL 11 21 1"};
    EXPECT_EQ(game.calls, expected);
    // No capture is held after the left button is released.
    EXPECT_EQ(native::getCapture(), nullptr);
}

TEST_F(InputGLTest, CapturedMovesAreRelativeToTheCentre)
{
    // Capture centres on the client area, half of the 800×600 test window in each axis.
    Platform::setMouseCaptured(true);
    EXPECT_TRUE(game.isMouseCaptured());
    EXPECT_EQ(platformState().captureCenterX, test::GLContext::WIDTH / 2);
    EXPECT_EQ(platformState().captureCenterY, test::GLContext::HEIGHT / 2);
    pump();
    game.clearCalls();
    sendMotion(test::GLContext::WIDTH / 2 + 5, test::GLContext::HEIGHT / 2);
    // A move back to the centre is reported as no motion at all.
    sendMotion(test::GLContext::WIDTH / 2, test::GLContext::HEIGHT / 2);
    sendMotion(test::GLContext::WIDTH / 2 - 3, test::GLContext::HEIGHT / 2 + 7);
    pump();
    const std::vector<std::string> expected = {"mouseEvent MOUSE_MOVE 5 0 0", "mouseEvent MOUSE_MOVE -3 7 0"};
    EXPECT_EQ(mouseCalls(), expected);
    // The cursor was put back at the centre.
    int x = 0, y = 0;
    ASSERT_TRUE(native::getCursorPos(x, y));
    int centreX = test::GLContext::WIDTH / 2, centreY = test::GLContext::HEIGHT / 2;
    native::clientToScreen(test::GLContext::window(), centreX, centreY);
    EXPECT_EQ(x, centreX);
    EXPECT_EQ(y, centreY);
}

TEST_F(InputGLTest, ResizeOfTheWindowReachesTheGame)
{
    // Resizing to 500×400 must reach the game as one resize event. The size is restored afterwards
    // for the tests that follow.
    XResizeWindow(native::display(), test::GLContext::window()->xid, 500, 400);
    pump();
    EXPECT_EQ(game.callsStartingWith("resizeEvent"), std::vector<std::string>{"resizeEvent 500 400"});
    XResizeWindow(native::display(), test::GLContext::window()->xid, test::GLContext::WIDTH, test::GLContext::HEIGHT);
    pump();
}

} // namespace

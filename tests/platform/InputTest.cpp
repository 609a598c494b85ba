/*
 * Tests the platform's keyboard, mouse, window and message-queue handling by calling the native
 * layer directly. getKey is checked against a table of virtual keys, with and without shift. The
 * WindowProcedureTest fixture then feeds messages to windowProcedure as dispatch would, and
 * compares the strings the RecordingGame logs for each event it receives. Each case starts from a
 * fresh PlatformState, so shift and caps-lock state from one case does not carry into the next.
 * Teardown drains posted messages, so the queue tests see only their own.
 */
#include "game/Game.h"
#include "platform/Platform.h"
#include "platform/PlatformInternal.h"
#include "support/ControllableClock.h"
#include "support/RecordingGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessera;
using namespace tessera::native;

namespace
{

// Names come from the enum table, so a failing expectation prints a key name such as KEY_CAPITAL_A
// rather than a bare number.
std::string keyName(Keyboard::Key key)
{
    return enumTable<Keyboard::Key>().nameOf(key);
}

// Takes the unsigned message type that Message carries and casts it to int, the type the enum
// table looks names up by.
std::string messageName(unsigned int type)
{
    return enumTable<MessageType>().nameOf(static_cast<int>(type));
}

// Builds the exact string RecordingGame logs for a key press, for comparing with entries of
// game.calls.
std::string pressed(Keyboard::Key key)
{
    return "keyEvent KEY_PRESS " + keyName(key);
}

// Each row pairs a virtual key with the key expected with shift up and with shift down. Keys with
// no shifted form expect the same key twice.
TEST(GetKeyTest, EveryVirtualKeyOfTheTable)
{
    struct Case
    {
        unsigned int virtualKey;
        Keyboard::Key plain;
        Keyboard::Key shifted;
    };
    const Case cases[] = {
        {VK_BACK, Keyboard::KEY_BACKSPACE, Keyboard::KEY_BACKSPACE},
        {VK_ASCII_DELETE, Keyboard::KEY_BACKSPACE, Keyboard::KEY_BACKSPACE},
        {VK_TAB, Keyboard::KEY_TAB, Keyboard::KEY_BACK_TAB},
        {VK_RETURN, Keyboard::KEY_RETURN, Keyboard::KEY_RETURN},
        {VK_SHIFT, Keyboard::KEY_SHIFT, Keyboard::KEY_SHIFT},
        {VK_RSHIFT, Keyboard::KEY_SHIFT, Keyboard::KEY_SHIFT},
        {VK_LCONTROL, Keyboard::KEY_CTRL, Keyboard::KEY_CTRL},
        {VK_RMENU, Keyboard::KEY_ALT, Keyboard::KEY_ALT},
        {VK_PAUSE, Keyboard::KEY_PAUSE, Keyboard::KEY_PAUSE},
        {VK_CAPITAL, Keyboard::KEY_CAPS_LOCK, Keyboard::KEY_CAPS_LOCK},
        {VK_ESCAPE, Keyboard::KEY_ESCAPE, Keyboard::KEY_ESCAPE},
        {VK_SPACE, Keyboard::KEY_SPACE, Keyboard::KEY_SPACE},
        {VK_PRIOR, Keyboard::KEY_PG_UP, Keyboard::KEY_PG_UP},
        {VK_HOME, Keyboard::KEY_HOME, Keyboard::KEY_HOME},
        {VK_LEFT, Keyboard::KEY_LEFT_ARROW, Keyboard::KEY_LEFT_ARROW},
        {VK_DOWN, Keyboard::KEY_DOWN_ARROW, Keyboard::KEY_DOWN_ARROW},
        {VK_PRINT, Keyboard::KEY_PRINT, Keyboard::KEY_PRINT},
        {VK_DELETE, Keyboard::KEY_DELETE, Keyboard::KEY_DELETE},
        {VK_0, Keyboard::KEY_ZERO, Keyboard::KEY_RIGHT_PARENTHESIS},
        {VK_1, Keyboard::KEY_ONE, Keyboard::KEY_EXCLAM},
        {VK_2, Keyboard::KEY_TWO, Keyboard::KEY_AT},
        {VK_6, Keyboard::KEY_SIX, Keyboard::KEY_CIRCUMFLEX},
        {VK_9, Keyboard::KEY_NINE, Keyboard::KEY_LEFT_PARENTHESIS},
        {VK_A, Keyboard::KEY_A, Keyboard::KEY_CAPITAL_A},
        {VK_Z, Keyboard::KEY_Z, Keyboard::KEY_CAPITAL_Z},
        {VK_LWIN, Keyboard::KEY_HYPER, Keyboard::KEY_HYPER},
        {VK_APPS, Keyboard::KEY_MENU, Keyboard::KEY_MENU},
        {VK_NUMPAD0, Keyboard::KEY_KP_INSERT, Keyboard::KEY_KP_INSERT},
        {VK_NUMPAD5, Keyboard::KEY_KP_FIVE, Keyboard::KEY_KP_FIVE},
        {VK_NUMPAD9, Keyboard::KEY_KP_PG_UP, Keyboard::KEY_KP_PG_UP},
        {VK_MULTIPLY, Keyboard::KEY_KP_MULTIPLY, Keyboard::KEY_KP_MULTIPLY},
        {VK_DECIMAL, Keyboard::KEY_KP_DELETE, Keyboard::KEY_KP_DELETE},
        {VK_DIVIDE, Keyboard::KEY_KP_DIVIDE, Keyboard::KEY_KP_DIVIDE},
        {VK_F1, Keyboard::KEY_F1, Keyboard::KEY_F1},
        {VK_F12, Keyboard::KEY_F12, Keyboard::KEY_F12},
        {VK_NUMLOCK, Keyboard::KEY_NUM_LOCK, Keyboard::KEY_NUM_LOCK},
        {VK_SCROLL, Keyboard::KEY_SCROLL_LOCK, Keyboard::KEY_SCROLL_LOCK},
        {VK_BROWSER_SEARCH, Keyboard::KEY_SEARCH, Keyboard::KEY_SEARCH},
        {VK_OEM_1, Keyboard::KEY_SEMICOLON, Keyboard::KEY_COLON},
        {VK_OEM_PLUS, Keyboard::KEY_PLUS, Keyboard::KEY_EQUAL},
        {VK_OEM_COMMA, Keyboard::KEY_COMMA, Keyboard::KEY_LESS_THAN},
        {VK_OEM_MINUS, Keyboard::KEY_MINUS, Keyboard::KEY_UNDERSCORE},
        {VK_OEM_PERIOD, Keyboard::KEY_PERIOD, Keyboard::KEY_GREATER_THAN},
        {VK_OEM_2, Keyboard::KEY_SLASH, Keyboard::KEY_QUESTION},
        {VK_OEM_3, Keyboard::KEY_GRAVE, Keyboard::KEY_TILDE},
        {VK_OEM_4, Keyboard::KEY_LEFT_BRACKET, Keyboard::KEY_LEFT_BRACE},
        {VK_OEM_5, Keyboard::KEY_BACK_SLASH, Keyboard::KEY_BAR},
        {VK_OEM_6, Keyboard::KEY_RIGHT_BRACKET, Keyboard::KEY_RIGHT_BRACE},
        {VK_OEM_7, Keyboard::KEY_APOSTROPHE, Keyboard::KEY_QUOTE},
        // Outside the table: F13 and the snapshot key.
        {VK_F13, Keyboard::KEY_NONE, Keyboard::KEY_NONE},
        {VK_SNAPSHOT, Keyboard::KEY_NONE, Keyboard::KEY_NONE},
    };
    for (const Case& c : cases)
    {
        // The virtual key's name is streamed after each expectation, so a failure says which row
        // it came from.
        const char* virtualKey = enumTable<VirtualKey>().nameOf(static_cast<int>(c.virtualKey));
        EXPECT_EQ(keyName(getKey(c.virtualKey, false)), keyName(c.plain)) << virtualKey;
        EXPECT_EQ(keyName(getKey(c.virtualKey, true)), keyName(c.shifted)) << virtualKey << " shifted";
    }
}

// Messages go straight to the window procedure, as dispatch would deliver them. Without a
// display there is no window, and the platform's stored window is null too.
class WindowProcedureTest : public ::testing::Test
{
protected:
    test::ControllableClock clock;
    test::RecordingGame game;

    // The state is reset before run, so the game starts on a clean platform. One frame is run
    // because input before the first frame is lost (see WindowProcedureBeforeInitializeTest). The
    // calls made getting there are cleared, so each test sees only its own events.
    void SetUp() override
    {
        platformState() = PlatformState();
        ASSERT_EQ(game.run(), 0);
        game.frame();
        game.clearCalls();
    }
    // The state is reset again after shutdown. Any message posted during the test, such as the
    // quit from MSG_DESTROY, is drained so the next test's queue starts empty.
    void TearDown() override
    {
        game.shutdown();
        platformState() = PlatformState();
        Message drain;
        while (peekMessage(drain, true))
        {
        }
    }

    // lParam defaults to 0 for messages that carry no point or size.
    intptr_t send(unsigned int type, uintptr_t wParam, intptr_t lParam = 0)
    {
        return windowProcedure(platformState().window, type, wParam, lParam);
    }
    // Key messages carry the virtual key as wParam and nothing in lParam.
    void key(unsigned int type, unsigned int virtualKey) { send(type, virtualKey); }
};

TEST_F(WindowProcedureTest, ShiftAndCapsLockChooseTheShiftedKey)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned int> before; // virtual keys pressed: caps lock toggles, shift stays held
        unsigned int virtualKey;
        Keyboard::Key pressed;
    };
    // Caps lock toggles with each press, so pressing it twice leaves it off. As the digit row
    // shows, it turns 1 into the exclamation mark just as shift does. Caps lock with shift held
    // cancels back to the plain letter.
    const Case cases[] = {
        {"plain", {}, VK_A, Keyboard::KEY_A},
        {"shift", {VK_SHIFT}, VK_A, Keyboard::KEY_CAPITAL_A},
        {"caps lock", {VK_CAPITAL}, VK_A, Keyboard::KEY_CAPITAL_A},
        {"caps lock and shift", {VK_CAPITAL, VK_SHIFT}, VK_A, Keyboard::KEY_A},
        {"caps lock on a digit", {VK_CAPITAL}, VK_1, Keyboard::KEY_EXCLAM},
        {"caps lock twice", {VK_CAPITAL, VK_CAPITAL}, VK_A, Keyboard::KEY_A},
        {"left shift", {VK_LSHIFT}, VK_2, Keyboard::KEY_AT},
    };
    for (const Case& c : cases)
    {
        // Each case resets the state, so caps lock and shift pressed by an earlier case do not
        // carry over. The keys in before are only pressed, never released.
        platformState() = PlatformState();
        for (unsigned int vk : c.before)
            key(MSG_KEYDOWN, vk);
        // The presses of the before keys are logged too. Clearing here leaves only the key under
        // test, hence the single expected call.
        game.clearCalls();
        key(MSG_KEYDOWN, c.virtualKey);
        ASSERT_EQ(game.calls.size(), 1u) << c.name;
        EXPECT_EQ(game.calls[0], pressed(c.pressed)) << c.name;
    }
}

TEST_F(WindowProcedureTest, LetterReleasedAfterShiftIsTheLowerCaseKey)
{
    key(MSG_KEYDOWN, VK_SHIFT);
    key(MSG_KEYDOWN, VK_A);
    key(MSG_KEYUP, VK_SHIFT);
    key(MSG_KEYUP, VK_A);
    // A release is reported by the modifiers in force when it happens. Shift went up first, so a
    // is released as the lower-case KEY_A, though it was pressed as KEY_CAPITAL_A.
    const std::vector<std::string> expected = {"keyEvent KEY_PRESS KEY_SHIFT", "keyEvent KEY_PRESS KEY_CAPITAL_A",
                                               "keyEvent KEY_RELEASE KEY_SHIFT", "keyEvent KEY_RELEASE KEY_A"};
    EXPECT_EQ(game.calls, expected);
}

TEST_F(WindowProcedureTest, CharactersAndUnknownKeysAreDispatched)
{
    // MSG_CHAR and MSG_UNICHAR both arrive as KEY_CHAR with the code as a number: 65 stays 65, and
    // 0x20AC is logged in decimal as 8364.
    send(MSG_CHAR, 65);
    send(MSG_UNICHAR, 0x20AC);
    // F13 has no key in the table but still reaches the game, as KEY_NONE.
    key(MSG_KEYDOWN, VK_F13);
    const std::vector<std::string> expected = {"keyEvent KEY_CHAR 65", "keyEvent KEY_CHAR 8364",
                                               "keyEvent KEY_PRESS KEY_NONE"};
    EXPECT_EQ(game.calls, expected);
}

TEST_F(WindowProcedureTest, SystemKeysAreLeftToTheDefaultProcedure)
{
    // System key messages, here the menu key and F10, and system characters give no game call at
    // all.
    send(MSG_SYSKEYDOWN, VK_MENU);
    send(MSG_SYSKEYDOWN, VK_F10);
    send(MSG_SYSCHAR, 'x');
    EXPECT_TRUE(game.calls.empty());
}

TEST_F(WindowProcedureTest, LeftButtonMakesTouchesOnlyWhenTheGameDoesNotConsumeIt)
{
    // Both passes send the same sequence. Only the game's answer from its mouse handler decides
    // whether touches follow.
    for (bool consume : {false, true})
    {
        game.consumeMouse = consume;
        game.clearCalls();
        // packPoint takes signed coordinates: y = -20 comes back out as -20 in the logged events.
        send(MSG_LBUTTONDOWN, MK_LBUTTON, packPoint(10, -20));
        send(MSG_MOUSEMOVE, MK_LBUTTON, packPoint(12, 30));
        // A move with no button flag is still a mouse move, but no touch move follows because the
        // left button is not held.
        send(MSG_MOUSEMOVE, 0, packPoint(13, 31));
        send(MSG_LBUTTONUP, 0, packPoint(14, 32));
        std::vector<std::string> expected = {"mouseEvent MOUSE_PRESS_LEFT_BUTTON 10 -20 0",
                                             "touchEvent TOUCH_PRESS 10 -20 0",
                                             "mouseEvent MOUSE_MOVE 12 30 0",
                                             "touchEvent TOUCH_MOVE 12 30 0",
                                             "mouseEvent MOUSE_MOVE 13 31 0",
                                             "mouseEvent MOUSE_RELEASE_LEFT_BUTTON 14 32 0",
                                             "touchEvent TOUCH_RELEASE 14 32 0"};
        // When the game consumes the mouse events, every touch event is dropped and the mouse
        // events stay as they were.
        if (consume)
            expected = {"mouseEvent MOUSE_PRESS_LEFT_BUTTON 10 -20 0", "mouseEvent MOUSE_MOVE 12 30 0",
                        "mouseEvent MOUSE_MOVE 13 31 0", "mouseEvent MOUSE_RELEASE_LEFT_BUTTON 14 32 0"};
        EXPECT_EQ(game.calls, expected) << "consume " << consume;
    }
}

TEST_F(WindowProcedureTest, RightAndMiddleButtonsMakeNoTouches)
{
    // Only the left button is turned into touches; the right and middle buttons give just their
    // mouse events.
    send(MSG_RBUTTONDOWN, MK_RBUTTON, packPoint(1, 2));
    send(MSG_RBUTTONUP, 0, packPoint(1, 2));
    send(MSG_MBUTTONDOWN, MK_MBUTTON, packPoint(3, 4));
    send(MSG_MBUTTONUP, 0, packPoint(3, 4));
    const std::vector<std::string> expected = {
        "mouseEvent MOUSE_PRESS_RIGHT_BUTTON 1 2 0", "mouseEvent MOUSE_RELEASE_RIGHT_BUTTON 1 2 0",
        "mouseEvent MOUSE_PRESS_MIDDLE_BUTTON 3 4 0", "mouseEvent MOUSE_RELEASE_MIDDLE_BUTTON 3 4 0"};
    EXPECT_EQ(game.calls, expected);
}

TEST_F(WindowProcedureTest, WheelDeltaIsWholeNotches)
{
    struct Case
    {
        int delta;
        int notches;
    };
    // The wheel delta is counted in whole notches of 120: 120 is 1 and -360 is -3. A delta of 60
    // gives 0 notches, yet still produces a wheel event.
    for (const Case& c : {Case{120, 1}, Case{-120, -1}, Case{60, 0}, Case{-360, -3}})
    {
        game.clearCalls();
        send(MSG_MOUSEWHEEL, packWheel(0, c.delta), packPoint(5, 6));
        ASSERT_EQ(game.calls.size(), 1u);
        EXPECT_EQ(game.calls[0], "mouseEvent MOUSE_WHEEL 5 6 " + std::to_string(c.notches)) << c.delta;
    }
}

TEST_F(WindowProcedureTest, ResizeReachesTheGameOnlyWhenTheSizeChanges)
{
    // The second identical size is dropped, so one resizeEvent reaches the game, and the game's
    // width and height take the new size.
    send(MSG_SIZE, 0, packPoint(800, 600));
    send(MSG_SIZE, 0, packPoint(800, 600));
    EXPECT_EQ(game.calls, std::vector<std::string>{"resizeEvent 800 600"});
    EXPECT_EQ(game.getWidth(), 800u);
    EXPECT_EQ(game.getHeight(), 600u);
}

TEST_F(WindowProcedureTest, DestroyShutsDownAndPostsQuit)
{
    // Destroy finalizes the game once, returning it to UNINITIALIZED, and posts a quit message
    // with wParam 0, which the peek below removes from the queue.
    send(MSG_DESTROY, 0);
    EXPECT_EQ(game.getState(), Game::UNINITIALIZED);
    EXPECT_EQ(game.callsStartingWith("finalize").size(), 1u);
    Message message;
    ASSERT_TRUE(peekMessage(message, true));
    EXPECT_EQ(messageName(message.type), "MSG_QUIT");
    EXPECT_EQ(message.wParam, 0u);
}

TEST_F(WindowProcedureTest, CloseEndsTheProcessWithStatusZero)
{
    // MSG_CLOSE ends the process, so it is sent in a death-test child and only the exit status 0
    // is checked.
    EXPECT_EXIT(send(MSG_CLOSE, 0), ::testing::ExitedWithCode(0), "");
}

TEST(WindowProcedureBeforeInitializeTest, InputBeforeTheFirstFrameIsLost)
{
    platformState() = PlatformState();
    test::RecordingGame game;
    ASSERT_EQ(game.run(), 0);
    // The game has run but no frame has passed, so these key and button messages reach no handler.
    // The window is passed directly as null.
    windowProcedure(nullptr, MSG_KEYDOWN, VK_A, 0);
    windowProcedure(nullptr, MSG_LBUTTONDOWN, MK_LBUTTON, packPoint(1, 1));
    EXPECT_TRUE(game.calls.empty());
    game.shutdown();
}

TEST(MessageQueueTest, TranslateQueuesTheCharacterNext)
{
    // The user message is queued first. translateMessage must put the character it makes ahead of
    // it, so the next peek gives MSG_CHAR with the key's character and only then MSG_USER.
    postMessage(nullptr, MSG_USER, 0, 0);
    Message keyDown;
    keyDown.type = MSG_KEYDOWN;
    keyDown.wParam = VK_A;
    keyDown.character = 'A';
    EXPECT_TRUE(translateMessage(keyDown));
    Message message;
    ASSERT_TRUE(peekMessage(message, true));
    EXPECT_EQ(messageName(message.type), "MSG_CHAR");
    EXPECT_EQ(message.wParam, static_cast<uintptr_t>('A'));
    ASSERT_TRUE(peekMessage(message, true));
    EXPECT_EQ(messageName(message.type), "MSG_USER");
    // Both messages were removed by the peeks, so the queue is now empty.
    EXPECT_FALSE(peekMessage(message, true));
}

} // namespace

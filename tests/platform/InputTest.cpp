#include "game/Game.h"
#include "platform/Platform.h"
#include "support/ControllableClock.h"
#include "support/RecordingGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessera;
using namespace tessera::native;

namespace
{

TEST(GetKeyTest, EveryVirtualKeyOfTheTable)
{
    struct Case
    {
        unsigned int virtualKey;
        Keyboard::Key plain;
        Keyboard::Key shifted;
    };
    const Case cases[] = {
        {8, Keyboard::KEY_BACKSPACE, Keyboard::KEY_BACKSPACE},
        {127, Keyboard::KEY_BACKSPACE, Keyboard::KEY_BACKSPACE},
        {9, Keyboard::KEY_TAB, Keyboard::KEY_BACK_TAB},
        {13, Keyboard::KEY_RETURN, Keyboard::KEY_RETURN},
        {16, Keyboard::KEY_SHIFT, Keyboard::KEY_SHIFT},
        {161, Keyboard::KEY_SHIFT, Keyboard::KEY_SHIFT},
        {162, Keyboard::KEY_CTRL, Keyboard::KEY_CTRL},
        {165, Keyboard::KEY_ALT, Keyboard::KEY_ALT},
        {19, Keyboard::KEY_PAUSE, Keyboard::KEY_PAUSE},
        {20, Keyboard::KEY_CAPS_LOCK, Keyboard::KEY_CAPS_LOCK},
        {27, Keyboard::KEY_ESCAPE, Keyboard::KEY_ESCAPE},
        {32, Keyboard::KEY_SPACE, Keyboard::KEY_SPACE},
        {33, Keyboard::KEY_PG_UP, Keyboard::KEY_PG_UP},
        {36, Keyboard::KEY_HOME, Keyboard::KEY_HOME},
        {37, Keyboard::KEY_LEFT_ARROW, Keyboard::KEY_LEFT_ARROW},
        {40, Keyboard::KEY_DOWN_ARROW, Keyboard::KEY_DOWN_ARROW},
        {42, Keyboard::KEY_PRINT, Keyboard::KEY_PRINT},
        {46, Keyboard::KEY_DELETE, Keyboard::KEY_DELETE},
        {'0', Keyboard::KEY_ZERO, Keyboard::KEY_RIGHT_PARENTHESIS},
        {'1', Keyboard::KEY_ONE, Keyboard::KEY_EXCLAM},
        {'2', Keyboard::KEY_TWO, Keyboard::KEY_AT},
        {'6', Keyboard::KEY_SIX, Keyboard::KEY_CIRCUMFLEX},
        {'9', Keyboard::KEY_NINE, Keyboard::KEY_LEFT_PARENTHESIS},
        {'A', Keyboard::KEY_A, Keyboard::KEY_CAPITAL_A},
        {'Z', Keyboard::KEY_Z, Keyboard::KEY_CAPITAL_Z},
        {91, Keyboard::KEY_HYPER, Keyboard::KEY_HYPER},
        {93, Keyboard::KEY_MENU, Keyboard::KEY_MENU},
        {96, Keyboard::KEY_KP_INSERT, Keyboard::KEY_KP_INSERT},
        {101, Keyboard::KEY_KP_FIVE, Keyboard::KEY_KP_FIVE},
        {105, Keyboard::KEY_KP_PG_UP, Keyboard::KEY_KP_PG_UP},
        {106, Keyboard::KEY_KP_MULTIPLY, Keyboard::KEY_KP_MULTIPLY},
        {110, Keyboard::KEY_KP_DELETE, Keyboard::KEY_KP_DELETE},
        {111, Keyboard::KEY_KP_DIVIDE, Keyboard::KEY_KP_DIVIDE},
        {112, Keyboard::KEY_F1, Keyboard::KEY_F1},
        {123, Keyboard::KEY_F12, Keyboard::KEY_F12},
        {144, Keyboard::KEY_NUM_LOCK, Keyboard::KEY_NUM_LOCK},
        {145, Keyboard::KEY_SCROLL_LOCK, Keyboard::KEY_SCROLL_LOCK},
        {170, Keyboard::KEY_SEARCH, Keyboard::KEY_SEARCH},
        {186, Keyboard::KEY_SEMICOLON, Keyboard::KEY_COLON},
        {187, Keyboard::KEY_PLUS, Keyboard::KEY_EQUAL},
        {188, Keyboard::KEY_COMMA, Keyboard::KEY_LESS_THAN},
        {189, Keyboard::KEY_MINUS, Keyboard::KEY_UNDERSCORE},
        {190, Keyboard::KEY_PERIOD, Keyboard::KEY_GREATER_THAN},
        {191, Keyboard::KEY_SLASH, Keyboard::KEY_QUESTION},
        {192, Keyboard::KEY_GRAVE, Keyboard::KEY_TILDE},
        {219, Keyboard::KEY_LEFT_BRACKET, Keyboard::KEY_LEFT_BRACE},
        {220, Keyboard::KEY_BACK_SLASH, Keyboard::KEY_BAR},
        {221, Keyboard::KEY_RIGHT_BRACKET, Keyboard::KEY_RIGHT_BRACE},
        {222, Keyboard::KEY_APOSTROPHE, Keyboard::KEY_QUOTE},
        // Outside the table: F13 and the snapshot key.
        {124, Keyboard::KEY_NONE, Keyboard::KEY_NONE},
        {44, Keyboard::KEY_NONE, Keyboard::KEY_NONE},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(getKey(c.virtualKey, false), c.plain) << "virtual key " << c.virtualKey;
        EXPECT_EQ(getKey(c.virtualKey, true), c.shifted) << "virtual key " << c.virtualKey << " shifted";
    }
}

// Messages go straight to the window procedure, as dispatch would deliver them. Without a
// display there is no window, and the platform's stored window is null too.
class WindowProcedureTest : public ::testing::Test
{
protected:
    test::ControllableClock clock;
    test::RecordingGame game;

    void SetUp() override
    {
        platformState() = PlatformState();
        ASSERT_EQ(game.run(), 0);
        game.frame();
        game.clearCalls();
    }
    void TearDown() override
    {
        game.shutdown();
        platformState() = PlatformState();
        Message drain;
        while (peekMessage(drain, true))
        {
        }
    }

    intptr_t send(unsigned int type, uintptr_t wParam, intptr_t lParam = 0)
    {
        return windowProcedure(platformState().window, type, wParam, lParam);
    }
    void key(unsigned int type, unsigned int virtualKey) { send(type, virtualKey); }
};

TEST_F(WindowProcedureTest, ShiftAndCapsLockChooseTheShiftedKey)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned int> before; // virtual keys pressed and released (20) or held (16)
        unsigned int virtualKey;
        int pressed;
    };
    const Case cases[] = {
        {"plain", {}, 'A', Keyboard::KEY_A},
        {"shift", {16}, 'A', Keyboard::KEY_CAPITAL_A},
        {"caps lock", {20}, 'A', Keyboard::KEY_CAPITAL_A},
        {"caps lock and shift", {20, 16}, 'A', Keyboard::KEY_A},
        {"caps lock on a digit", {20}, '1', Keyboard::KEY_EXCLAM},
        {"caps lock twice", {20, 20}, 'A', Keyboard::KEY_A},
        {"left shift", {160}, '2', Keyboard::KEY_AT},
    };
    for (const Case& c : cases)
    {
        platformState() = PlatformState();
        for (unsigned int vk : c.before)
            key(MSG_KEYDOWN, vk);
        game.clearCalls();
        key(MSG_KEYDOWN, c.virtualKey);
        ASSERT_EQ(game.calls.size(), 1u) << c.name;
        EXPECT_EQ(game.calls[0], "keyEvent 0 " + std::to_string(c.pressed)) << c.name;
    }
}

TEST_F(WindowProcedureTest, LetterReleasedAfterShiftIsTheLowerCaseKey)
{
    key(MSG_KEYDOWN, VK_SHIFT);
    key(MSG_KEYDOWN, 'A');
    key(MSG_KEYUP, VK_SHIFT);
    key(MSG_KEYUP, 'A');
    const std::vector<std::string> expected = {"keyEvent 0 225", "keyEvent 0 65", "keyEvent 1 225", "keyEvent 1 97"};
    EXPECT_EQ(game.calls, expected);
}

TEST_F(WindowProcedureTest, CharactersAndUnknownKeysAreDispatched)
{
    send(MSG_CHAR, 65);
    send(MSG_UNICHAR, 0x20AC);
    key(MSG_KEYDOWN, VK_F13);
    const std::vector<std::string> expected = {"keyEvent 2 65", "keyEvent 2 8364", "keyEvent 0 0"};
    EXPECT_EQ(game.calls, expected);
}

TEST_F(WindowProcedureTest, SystemKeysAreLeftToTheDefaultProcedure)
{
    send(MSG_SYSKEYDOWN, VK_MENU);
    send(MSG_SYSKEYDOWN, VK_F10);
    send(MSG_SYSCHAR, 'x');
    EXPECT_TRUE(game.calls.empty());
}

TEST_F(WindowProcedureTest, LeftButtonMakesTouchesOnlyWhenTheGameDoesNotConsumeIt)
{
    for (bool consume : {false, true})
    {
        game.consumeMouse = consume;
        game.clearCalls();
        send(MSG_LBUTTONDOWN, MK_LBUTTON, packPoint(10, -20));
        send(MSG_MOUSEMOVE, MK_LBUTTON, packPoint(12, 30));
        send(MSG_MOUSEMOVE, 0, packPoint(13, 31));
        send(MSG_LBUTTONUP, 0, packPoint(14, 32));
        std::vector<std::string> expected = {"mouseEvent 0 10 -20 0", "touchEvent 0 10 -20 0", "mouseEvent 7 12 30 0",
                                             "touchEvent 2 12 30 0",  "mouseEvent 7 13 31 0",  "mouseEvent 1 14 32 0",
                                             "touchEvent 1 14 32 0"};
        if (consume)
            expected = {"mouseEvent 0 10 -20 0", "mouseEvent 7 12 30 0", "mouseEvent 7 13 31 0",
                        "mouseEvent 1 14 32 0"};
        EXPECT_EQ(game.calls, expected) << "consume " << consume;
    }
}

TEST_F(WindowProcedureTest, RightAndMiddleButtonsMakeNoTouches)
{
    send(MSG_RBUTTONDOWN, MK_RBUTTON, packPoint(1, 2));
    send(MSG_RBUTTONUP, 0, packPoint(1, 2));
    send(MSG_MBUTTONDOWN, MK_MBUTTON, packPoint(3, 4));
    send(MSG_MBUTTONUP, 0, packPoint(3, 4));
    const std::vector<std::string> expected = {"mouseEvent 5 1 2 0", "mouseEvent 6 1 2 0", "mouseEvent 3 3 4 0",
                                               "mouseEvent 4 3 4 0"};
    EXPECT_EQ(game.calls, expected);
}

TEST_F(WindowProcedureTest, WheelDeltaIsWholeNotches)
{
    struct Case
    {
        int delta;
        int notches;
    };
    for (const Case& c : {Case{120, 1}, Case{-120, -1}, Case{60, 0}, Case{-360, -3}})
    {
        game.clearCalls();
        const uintptr_t wParam = static_cast<uintptr_t>(static_cast<uint16_t>(c.delta)) << 16;
        send(MSG_MOUSEWHEEL, wParam, packPoint(5, 6));
        ASSERT_EQ(game.calls.size(), 1u);
        EXPECT_EQ(game.calls[0], "mouseEvent 8 5 6 " + std::to_string(c.notches)) << c.delta;
    }
}

TEST_F(WindowProcedureTest, ResizeReachesTheGameOnlyWhenTheSizeChanges)
{
    send(MSG_SIZE, 0, packPoint(800, 600));
    send(MSG_SIZE, 0, packPoint(800, 600));
    EXPECT_EQ(game.calls, std::vector<std::string>{"resizeEvent 800 600"});
    EXPECT_EQ(game.getWidth(), 800u);
    EXPECT_EQ(game.getHeight(), 600u);
}

TEST_F(WindowProcedureTest, DestroyShutsDownAndPostsQuit)
{
    send(MSG_DESTROY, 0);
    EXPECT_EQ(game.getState(), Game::UNINITIALIZED);
    EXPECT_EQ(game.callsStartingWith("finalize").size(), 1u);
    Message message;
    ASSERT_TRUE(peekMessage(message, true));
    EXPECT_EQ(message.type, static_cast<unsigned int>(MSG_QUIT));
    EXPECT_EQ(message.wParam, 0u);
}

TEST_F(WindowProcedureTest, CloseEndsTheProcessWithStatusZero)
{
    EXPECT_EXIT(send(MSG_CLOSE, 0), ::testing::ExitedWithCode(0), "");
}

TEST(WindowProcedureBeforeInitializeTest, InputBeforeTheFirstFrameIsLost)
{
    platformState() = PlatformState();
    test::RecordingGame game;
    ASSERT_EQ(game.run(), 0);
    windowProcedure(nullptr, MSG_KEYDOWN, 'A', 0);
    windowProcedure(nullptr, MSG_LBUTTONDOWN, MK_LBUTTON, packPoint(1, 1));
    EXPECT_TRUE(game.calls.empty());
    game.shutdown();
}

TEST(MessageQueueTest, TranslateQueuesTheCharacterNext)
{
    postMessage(nullptr, MSG_USER, 0, 0);
    Message keyDown;
    keyDown.type = MSG_KEYDOWN;
    keyDown.wParam = 'A';
    keyDown.character = 'A';
    EXPECT_TRUE(translateMessage(keyDown));
    Message message;
    ASSERT_TRUE(peekMessage(message, true));
    EXPECT_EQ(message.type, static_cast<unsigned int>(MSG_CHAR));
    EXPECT_EQ(message.wParam, static_cast<uintptr_t>('A'));
    ASSERT_TRUE(peekMessage(message, true));
    EXPECT_EQ(message.type, static_cast<unsigned int>(MSG_USER));
    EXPECT_FALSE(peekMessage(message, true));
}

} // namespace

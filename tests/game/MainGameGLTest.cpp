/*
 * Drives a game through the running-game fixture and checks its screen state machine, its key,
 * touch and mouse handling, and its shutdown. The fixture's helpers feed time and input: step,
 * press, release, goOn and finishRace. Each test then reads back the screen state, the level index
 * and the screen's name. The death tests run the call under test in a child process, so the
 * parent's game keeps the state it had before.
 */
#include "GameFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace tessera;
using test::screenName;

namespace
{

// Adds nothing to the running-game fixture; it only gives these tests their own suite name.
class MainGameGLTest : public test::RunningGameTest
{
};

// After the first frame the game is on the menu for the first race, level index 0.
TEST_F(MainGameGLTest, FirstFrameShowsTheMenuForTheFirstRace)
{
    EXPECT_EQ(game.getScreenState(), MainGame::MENU);
    EXPECT_EQ(game.getLevelIndex(), 0);
    EXPECT_EQ(screenName(game.getScreen()), "MainMenu");
}

TEST_F(MainGameGLTest, FirstFrameLoadsTheFont)
{
    EXPECT_NE(game.getFont(), nullptr);
    // The warnings text is printed on failure, so any message about the font path shows up.
    EXPECT_EQ(warnings.text().find("res/Font.qmf"), std::string::npos) << warnings.text();
}

/** A started game whose resource folder lacks the font; its first frame has not run. */
class MissingFontDeathTest : public test::StartedGameTest
{
protected:
    // Order matters: the GL context is checked first, then the base SetUp fills the resource
    // folder, and only then is the font taken out, so the first frame rather than the setup meets
    // the missing file.
    void SetUp() override
    {
        ASSERT_TRUE(test::GLContext::require());
        test::StartedGameTest::SetUp();
        std::filesystem::remove(std::filesystem::path(files.path()) / "res/Font.qmf");
    }
};

TEST_F(MissingFontDeathTest, MissingFontEndsTheGameWithAFatalReport)
{
    // EXPECT_EXIT runs the frame in a child process; the message is a regular expression matched
    // against its error output, hence the escaped dots.
    EXPECT_EXIT(game.frame(), ::testing::ExitedWithCode(255),
                "MainGame::initialize -- Failed to load the game font 'res/Font\\.qmf'\\.");
}

TEST_F(MainGameGLTest, FlowThroughFourRacesAndBackToTheMenu)
{
    struct Step
    {
        const char* action; // "go on" or "race"
        int place;          // the player's place, for "race"
        int state;
        int levelIndex;
        const char* screen;
    };
    // Losing a race (place 2 or 3) shows the lost screen, and going on retries the same level
    // index. Winning the fourth race leads to the game-won screen with the index back at 0, then
    // to the menu, then to race 1 again.
    const Step steps[] = {
        {"go on", 0, MainGame::RACE, 0, "race 1"},       {"race", 1, MainGame::RACE_WON, 0, "race won"},
        {"go on", 0, MainGame::RACE, 1, "race 2"},       {"race", 2, MainGame::RACE_LOST, 1, "LostScreen"},
        {"go on", 0, MainGame::RACE, 1, "race 2"},       {"race", 1, MainGame::RACE_WON, 1, "race won"},
        {"go on", 0, MainGame::RACE, 2, "race 3"},       {"race", 3, MainGame::RACE_LOST, 2, "LostScreen"},
        {"go on", 0, MainGame::RACE, 2, "race 3"},       {"race", 1, MainGame::RACE_WON, 2, "race won"},
        {"go on", 0, MainGame::RACE, 3, "race 4"},       {"race", 1, MainGame::RACE_WON, 3, "race won"},
        {"go on", 0, MainGame::GAME_WON, 0, "game won"}, {"go on", 0, MainGame::MENU, 0, "MainMenu"},
        {"go on", 0, MainGame::RACE, 0, "race 1"},
    };
    int index = 0;
    for (const Step& step : steps)
    {
        // The action is a C string, so it is compared through std::string; comparing the pointers
        // would not compare the text.
        if (std::string(step.action) == "race")
            finishRace(step.place);
        else
            goOn();
        // The step index is streamed so a failure names the row of the table.
        EXPECT_EQ(game.getScreenState(), step.state) << "step " << index;
        EXPECT_EQ(game.getLevelIndex(), step.levelIndex) << "step " << index;
        EXPECT_EQ(screenName(game.getScreen()), step.screen) << "step " << index;
        ++index;
    }
}

TEST_F(MainGameGLTest, OnlyFirstPlaceWinsARaceAndNoPlaceCountsAsFirst)
{
    struct Case
    {
        int place;
        const char* next;
    };
    // Place 0 is treated like place 1 and wins; 2 and 3 lose. Finishing a race never moves the
    // level index on by itself, so it stays 0.
    const Case cases[] = {{0, "race won"}, {1, "race won"}, {2, "LostScreen"}, {3, "LostScreen"}};
    for (const Case& c : cases)
    {
        // Each case starts from a fresh race screen, so no case depends on the one before.
        game.switchToState(MainGame::RACE);
        finishRace(c.place);
        EXPECT_EQ(screenName(game.getScreen()), c.next) << "place " << c.place;
        EXPECT_EQ(game.getLevelIndex(), 0) << "place " << c.place;
    }
}

TEST_F(MainGameGLTest, NothingMovesOnUntilTheScreenIsDone)
{
    // 400 ms is under the half second the menu waits before a key counts, so this press does not
    // finish it.
    step(400);
    press(Keyboard::KEY_A);
    // Asking to move on while the screen is not done leaves the state as it is.
    game.advanceState();
    step(16);
    EXPECT_EQ(screenName(game.getScreen()), "MainMenu");
    // 100 steps of 100 ms, ten seconds in all, with no input still leave the menu open.
    for (int i = 0; i < 100; ++i)
        step(100);
    EXPECT_EQ(screenName(game.getScreen()), "MainMenu");
}

TEST_F(MainGameGLTest, SwitchToStateMakesAStartedScreenForTheState)
{
    struct Case
    {
        int state;
        const char* screen;
    };
    // The order is mixed so each switch leaves a different state. RACE gives "race 1" because the
    // level index is still 0.
    const Case cases[] = {{MainGame::GAME_WON, "game won"},
                          {MainGame::RACE_LOST, "LostScreen"},
                          {MainGame::RACE_WON, "race won"},
                          {MainGame::RACE, "race 1"},
                          {MainGame::MENU, "MainMenu"}};
    for (const Case& c : cases)
    {
        game.switchToState(c.state);
        EXPECT_EQ(game.getScreenState(), c.state);
        EXPECT_EQ(screenName(game.getScreen()), c.screen);
    }
    // Started: the menu's stopwatch runs, so a key after half a second finishes it.
    step(600);
    press(Keyboard::KEY_A);
    EXPECT_TRUE(game.getScreen()->isDone());
}

TEST_F(MainGameGLTest, PressedKeysAreTrackedUntilReleased)
{
    struct Event
    {
        Keyboard::KeyEvent evt;
        int key;
        bool aDown;
        bool leftDown;
    };
    // A character event never changes a key's state, and a repeated press keeps the key down.
    // Releasing B, which was never pressed, changes nothing. A character event that carries the
    // left arrow's code does not release that key.
    const Event events[] = {
        {Keyboard::KEY_PRESS, Keyboard::KEY_A, true, false},
        {Keyboard::KEY_CHAR, 'a', true, false},
        {Keyboard::KEY_PRESS, Keyboard::KEY_LEFT_ARROW, true, true},
        {Keyboard::KEY_PRESS, Keyboard::KEY_A, true, true}, // auto-repeat
        {Keyboard::KEY_RELEASE, Keyboard::KEY_A, false, true},
        {Keyboard::KEY_RELEASE, Keyboard::KEY_B, false, true},
        {Keyboard::KEY_CHAR, Keyboard::KEY_LEFT_ARROW, false, true},
        {Keyboard::KEY_RELEASE, Keyboard::KEY_LEFT_ARROW, false, false},
    };
    int index = 0;
    for (const Event& e : events)
    {
        // The events go through the platform's dispatch, not straight to the game.
        Platform::keyEventInternal(e.evt, e.key);
        EXPECT_EQ(game.isKeyDown(Keyboard::KEY_A), e.aDown) << "event " << index;
        EXPECT_EQ(game.isKeyDown(Keyboard::KEY_LEFT_ARROW), e.leftDown) << "event " << index;
        ++index;
    }
}

TEST_F(MainGameGLTest, KeyHeldWhileTheScreenChangesStaysDown)
{
    // After 600 ms the key finishes the menu, and the next step shows race 1. The key is still
    // reported down, so key state survives the change of screen.
    step(600);
    press(Keyboard::KEY_UP_ARROW);
    step(16);
    EXPECT_EQ(screenName(game.getScreen()), "race 1");
    EXPECT_TRUE(game.isKeyDown(Keyboard::KEY_UP_ARROW));
}

TEST_F(MainGameGLTest, ReleasingAKeyHeldFromTheGameWonScreenFinishesTheMenu)
{
    // On the game-won screen the press finishes it. Later, on the menu, the same held key's
    // release is the input that finishes the menu.
    game.switchToState(MainGame::GAME_WON);
    step(600);
    press(Keyboard::KEY_UP_ARROW);
    step(16);
    ASSERT_EQ(screenName(game.getScreen()), "MainMenu");
    step(600);
    EXPECT_TRUE(game.isKeyDown(Keyboard::KEY_UP_ARROW));
    release(Keyboard::KEY_UP_ARROW);
    step(16);
    EXPECT_EQ(screenName(game.getScreen()), "race 1");
}

TEST_F(MainGameGLTest, TouchesKeepTheirLastPositionWhileHeld)
{
    // The rectangle (10, 20) to (30, 60), edges included.
    const Rectangle area(10.0f, 20.0f, 20.0f, 40.0f);
    struct Event
    {
        Touch::TouchEvent evt;
        int x, y;
        unsigned int contact;
        bool inside;
    };
    // Rectangle takes x, y, width and height: 10 + 20 = 30 and 20 + 40 = 60, so (30, 60) is inside
    // and (31, 60) or (30, 61) is not. A released contact is never inside, whatever its position.
    // Contacts 3 and 4 are counted on their own.
    const Event events[] = {
        {Touch::TOUCH_PRESS, 5, 5, 0, false},
        {Touch::TOUCH_MOVE, 10, 20, 0, true},
        {Touch::TOUCH_MOVE, 30, 60, 0, true},
        {Touch::TOUCH_MOVE, 31, 60, 0, false},
        {Touch::TOUCH_MOVE, 30, 61, 0, false},
        {Touch::TOUCH_MOVE, 15, 25, 0, true},
        {Touch::TOUCH_RELEASE, 90, 90, 0, false},
        {Touch::TOUCH_PRESS, 90, 90, 3, false},
        {Touch::TOUCH_PRESS, 12, 22, 4, true},
        {Touch::TOUCH_RELEASE, 0, 0, 4, false},
        // A contact beyond the ten slots is held but has no position to be found at.
        {Touch::TOUCH_PRESS, 12, 22, 12, false},
        {Touch::TOUCH_MOVE, 15, 25, 12, false},
    };
    int index = 0;
    for (const Event& e : events)
    {
        game.touchEvent(e.evt, e.x, e.y, e.contact);
        // True only when some held contact's last position lies in the area.
        EXPECT_EQ(game.isTouchInRect(area), e.inside) << "event " << index;
        ++index;
    }
}

TEST_F(MainGameGLTest, ReleasedContactLeavesItsPositionForTheNextPress)
{
    const Rectangle area(0.0f, 0.0f, 10.0f, 10.0f);
    // The release at (50, 50) moves contact 2 out of the area as well as letting go of it.
    game.touchEvent(Touch::TOUCH_PRESS, 5, 5, 2);
    game.touchEvent(Touch::TOUCH_RELEASE, 50, 50, 2);
    EXPECT_FALSE(game.isTouchInRect(area));
    // A move without a press stores the position but holds nothing.
    game.touchEvent(Touch::TOUCH_MOVE, 6, 6, 2);
    EXPECT_FALSE(game.isTouchInRect(area));
}

TEST_F(MainGameGLTest, EveryMouseEventIsConsumed)
{
    const Mouse::MouseEvent events[] = {Mouse::MOUSE_PRESS_LEFT_BUTTON,
                                        Mouse::MOUSE_RELEASE_LEFT_BUTTON,
                                        Mouse::MOUSE_PRESS_MIDDLE_BUTTON,
                                        Mouse::MOUSE_RELEASE_MIDDLE_BUTTON,
                                        Mouse::MOUSE_PRESS_RIGHT_BUTTON,
                                        Mouse::MOUSE_RELEASE_RIGHT_BUTTON,
                                        Mouse::MOUSE_MOVE,
                                        Mouse::MOUSE_WHEEL};
    // The last argument differs between the two passes (1 on the menu, 0 in the race); every event
    // reports itself consumed either way.
    for (Mouse::MouseEvent evt : events)
        EXPECT_TRUE(Platform::mouseEventInternal(evt, 3, 4, 1)) << evt;
    game.switchToState(MainGame::RACE);
    for (Mouse::MouseEvent evt : events)
        EXPECT_TRUE(Platform::mouseEventInternal(evt, 3, 4, 0)) << evt;
}

TEST_F(MainGameGLTest, MouseButtonFinishesTheMenuButMovesAndWheelDoNot)
{
    // After 600 ms a button press counts, but a move and a wheel turn leave the menu open until
    // the right button is pressed.
    step(600);
    Platform::mouseEventInternal(Mouse::MOUSE_MOVE, 3, 4, 0);
    Platform::mouseEventInternal(Mouse::MOUSE_WHEEL, 3, 4, -1);
    step(16);
    EXPECT_EQ(screenName(game.getScreen()), "MainMenu");
    Platform::mouseEventInternal(Mouse::MOUSE_PRESS_RIGHT_BUTTON, 3, 4, 0);
    step(16);
    EXPECT_EQ(screenName(game.getScreen()), "race 1");
}

TEST_F(MainGameGLTest, EscapeEndsTheProgramAtOnceInEveryScreen)
{
    const int states[] = {MainGame::MENU, MainGame::RACE, MainGame::RACE_LOST, MainGame::RACE_WON, MainGame::GAME_WON};
    for (int state : states)
    {
        // The state is switched in the parent, so each child process starts from it.
        game.switchToState(state);
        // At once, with no shutdown, but with the sound device closed: OpenAL finds none left open.
        EXPECT_EXIT(press(Keyboard::KEY_ESCAPE), ::testing::ExitedWithCode(0),
                    ::testing::Not(::testing::HasSubstr("device not closed")))
            << "state " << state;
    }
    // Only the press: a release or a character does nothing.
    Platform::keyEventInternal(Keyboard::KEY_RELEASE, Keyboard::KEY_ESCAPE);
    Platform::keyEventInternal(Keyboard::KEY_CHAR, Keyboard::KEY_ESCAPE);
    EXPECT_FALSE(game.isKeyDown(Keyboard::KEY_ESCAPE));
}

TEST_F(MainGameGLTest, KeysDriveTheRaceButNeverFinishIt)
{
    // Throttle and the space key are taken as driving input: a step later the race screen is still
    // race 1.
    game.switchToState(MainGame::RACE);
    press(Keyboard::KEY_UP_ARROW);
    press(Keyboard::KEY_SPACE);
    release(Keyboard::KEY_SPACE);
    step(16);
    EXPECT_EQ(screenName(game.getScreen()), "race 1");
}

TEST_F(MainGameGLTest, FinalizeLetsGoOfTheScreen)
{
    // After shutdown the game holds neither a screen nor a font, and both getters return null.
    game.shutdown();
    EXPECT_EQ(game.getScreen(), nullptr);
    EXPECT_EQ(game.getFont(), nullptr);
}

} // namespace

/*
 * Checks when the menu, win and lost screens of a started game report that they are done, with the
 * test fixture's clock moved by hand. Each case builds a screen, calls start so its timing begins,
 * advances the clock and sends one input from the shared table. Then it reads isDone. The menu and
 * win screens take input only from half a second on and drop anything earlier. The lost screen
 * keeps early input and finishes on the first update at one second.
 */
#include "GameFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace tessera;

namespace
{

// One way of sending input to a screen; counts says whether a screen must treat it as input to go
// on with.
struct Input
{
    const char* name;
    // The mouse cases also expect mouseEvent to return true for every mouse kind, counted or not.
    std::function<void(GameScreen&)> send;
    bool counts;
};

// Every kind of input a screen can get; mouse moves and wheel turns are not input to go on with.
const Input inputs[] = {
    {"key press", [](GameScreen& s) { s.keyEvent(Keyboard::KEY_PRESS, Keyboard::KEY_A); }, true},
    {"key release", [](GameScreen& s) { s.keyEvent(Keyboard::KEY_RELEASE, Keyboard::KEY_A); }, true},
    {"key char", [](GameScreen& s) { s.keyEvent(Keyboard::KEY_CHAR, 'a'); }, true},
    {"touch press", [](GameScreen& s) { s.touchEvent(Touch::TOUCH_PRESS, 1, 2, 0); }, true},
    {"touch move", [](GameScreen& s) { s.touchEvent(Touch::TOUCH_MOVE, 1, 2, 0); }, true},
    {"left button", [](GameScreen& s) { EXPECT_TRUE(s.mouseEvent(Mouse::MOUSE_PRESS_LEFT_BUTTON, 1, 2, 0)); }, true},
    {"right button release",
     [](GameScreen& s) { EXPECT_TRUE(s.mouseEvent(Mouse::MOUSE_RELEASE_RIGHT_BUTTON, 1, 2, 0)); }, true},
    {"mouse move", [](GameScreen& s) { EXPECT_TRUE(s.mouseEvent(Mouse::MOUSE_MOVE, 1, 2, 0)); }, false},
    {"mouse wheel", [](GameScreen& s) { EXPECT_TRUE(s.mouseEvent(Mouse::MOUSE_WHEEL, 1, 2, 1)); }, false},
};

class ScreensTest : public test::StartedGameTest
{
protected:
    struct Kind
    {
        const char* name;
        std::function<GameScreen*(MainGame*)> make;
    };
    // Screens that go on with any counted input from half a second on; each make returns a new
    // screen that the caller owns.
    const Kind anyInputScreens[3] = {
        {"MainMenu", [](MainGame* g) { return new MainMenu(g); }},
        {"race won", [](MainGame* g) { return new WinScreen(g, false); }},
        {"game won", [](MainGame* g) { return new WinScreen(g, true); }},
    };
};

TEST_F(ScreensTest, MenuAndWinScreensGoOnWithInputFromHalfASecond)
{
    for (const Kind& kind : anyInputScreens)
        for (const Input& input : inputs)
        {
            // A fresh screen for every pair, so input sent in one case cannot leave another screen
            // done.
            std::unique_ptr<GameScreen> screen(kind.make(&game));
            screen->start();
            // 300 ms is before the half second, so this input must be dropped.
            clock.advance(300);
            input.send(*screen);
            EXPECT_FALSE(screen->isDone()) << kind.name << ", " << input.name << " at 300 ms";
            // Input before half a second is forgotten, not kept for later.
            clock.advance(300);
            // The clock now reads 600 ms; an update here shows the early input was not kept and
            // acted on later.
            screen->update(16);
            EXPECT_FALSE(screen->isDone()) << kind.name << ", " << input.name << " at 600 ms";
            input.send(*screen);
            // Only counted input finishes the screen; mouse moves and wheel turns leave it
            // running.
            EXPECT_EQ(screen->isDone(), input.counts) << kind.name << ", " << input.name << " at 600 ms";
        }
}

TEST_F(ScreensTest, MenuInputAtExactlyHalfASecondCounts)
{
    MainMenu menu(&game);
    menu.start();
    // At 499.5 ms the key is still too early; 0.5 ms more reaches exactly 500 ms, and the bound
    // includes it.
    clock.advance(499.5);
    menu.keyEvent(Keyboard::KEY_PRESS, Keyboard::KEY_A);
    EXPECT_FALSE(menu.isDone());
    clock.advance(0.5);
    menu.keyEvent(Keyboard::KEY_PRESS, Keyboard::KEY_A);
    EXPECT_TRUE(menu.isDone());
}

TEST_F(ScreensTest, LostScreenRemembersInputAndGoesOnAfterOneSecond)
{
    for (const Input& input : inputs)
    {
        LostScreen lost(&game);
        lost.start();
        // Input at 200 ms is remembered, and the screen finishes only on the first update at or
        // after 1000 ms.
        clock.advance(200);
        input.send(lost);
        lost.update(16);
        EXPECT_FALSE(lost.isDone()) << input.name << " at 200 ms";
        // 200 + 799 = 999 ms, one short of the second, so the screen is not done even though the
        // input is held.
        clock.advance(799);
        lost.update(16);
        EXPECT_FALSE(lost.isDone()) << input.name << " at 999 ms";
        clock.advance(1);
        lost.update(16);
        EXPECT_EQ(lost.isDone(), input.counts) << input.name << " at 1000 ms, without further input";
    }
}

TEST_F(ScreensTest, LostScreenWithoutInputStays)
{
    LostScreen lost(&game);
    lost.start();
    // Fifty steps of 100 ms run five seconds past the one-second mark; time alone never finishes
    // the screen.
    for (int i = 0; i < 50; ++i)
    {
        clock.advance(100);
        lost.update(16);
    }
    EXPECT_FALSE(lost.isDone());
    // A key release counts as well, and once the second has passed a single update acts on it.
    lost.keyEvent(Keyboard::KEY_RELEASE, Keyboard::KEY_UP_ARROW);
    lost.update(16);
    EXPECT_TRUE(lost.isDone());
}

} // namespace

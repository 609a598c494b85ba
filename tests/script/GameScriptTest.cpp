/*
 * Starts a RecordingGame from a game.config in the fixture's resource folder and checks the
 * scripts it names. They must load once and run on initialize, update, key events and finalize.
 * The tests also cover scheduling functions by url and reaching the animation controller and
 * sensors. SetUp closes the fixture's own Lua state, so run and global only act on the game's
 * interpreter once L has been pointed at it, which gameGlobal does. The elapsed times the scripts
 * see follow the ControllableClock, so the order of advance and frame calls fixes the expected
 * numbers.
 */
#include "ScriptFixture.h"

#include "platform/Platform.h"
#include "support/ControllableClock.h"
#include "support/RecordingGame.h"

#include <gtest/gtest.h>

using namespace tessera;

namespace
{

// loads keeps any earlier value, so if the file were run twice it would read 2; the test expects
// 1.
const char* const gameScript = "loads = (loads or 0) + 1 inits = 0 updates = {} "
                               "function onInit() inits = inits + 1 end "
                               "function onUpdate(elapsed) updates[#updates + 1] = elapsed end "
                               "function onKey(evt, key) lastKey = evt .. ' ' .. key end";

// A game started from a game.config in a temporary resource folder; the fixture's own
// controller is not used.
class GameScriptTest : public test::ScriptFixture
{
protected:
    void SetUp() override
    {
        test::ScriptFixture::SetUp();
        // From here on only the game's interpreter is read; the fixture's own one is closed before
        // the game starts.
        controller.close();
    }

    void TearDown() override
    {
        // The game is shut down before the fixture's own teardown runs.
        game.shutdown();
        test::ScriptFixture::TearDown();
    }

    std::string gameGlobal(const char* expression)
    {
        // The state is fetched again on every call, so the expression runs in whatever interpreter
        // the game holds at that moment.
        L = game.getScriptController()->getLuaState();
        return global(expression);
    }

    test::ControllableClock clock;
    test::RecordingGame game;
};

TEST_F(GameScriptTest, TheConfiguredScriptsRunEveryFrameAndSeeInput)
{
    writeFile("game.config", "scripts\n{\n    initialize = game.lua#onInit\n    update = game.lua#onUpdate\n"
                             "    keyEvent = game.lua#onKey\n}\n");
    writeFile("game.lua", gameScript);
    ASSERT_EQ(game.run(), 0);
    game.frame();
    clock.advance(16);
    game.frame();
    clock.advance(20);
    game.frame();
    EXPECT_EQ(gameGlobal("loads"), "1");
    EXPECT_EQ(gameGlobal("inits"), "1");
    // The first frame reports 0, and each later frame reports the time advanced since the one
    // before: 16, then 20.
    EXPECT_EQ(gameGlobal("table.concat(updates, ',')"), "0,16,20");

    // A key event sent into the platform reaches onKey straight away, with no frame in between.
    Platform::keyEventInternal(Keyboard::KEY_PRESS, Keyboard::KEY_A);
    EXPECT_EQ(gameGlobal("lastKey"), "KEY_PRESS KEY_A");
}

TEST_F(GameScriptTest, ACallbackWithoutAFunctionPartIsFatal)
{
    writeFile("game.config", "scripts\n{\n    update = game.lua\n}\n");
    writeFile("game.lua", gameScript);
    // A callback entry needs the file#function form. With only a file name, startup reports the
    // error and the process exits with code 255, which EXPECT_EXIT checks in a child process.
    EXPECT_EXIT(game.run(), ::testing::ExitedWithCode(255),
                "tessera::Game::startup -- Invalid update script callback function 'game.lua'\\.");
}

TEST_F(GameScriptTest, ScriptsScheduleFunctionsByUrl)
{
    writeFile("timer.lua", "fired = {} function onTimer(late) fired[#fired + 1] = late end");
    ASSERT_EQ(game.run(), 0);
    game.frame();
    L = game.getScriptController()->getLuaState();
    // No game.config is written here; the url names both the file to load and the function to
    // call.
    EXPECT_EQ(run("Game.getInstance():schedule(100, 'timer.lua#onTimer')"), "");
    clock.advance(99);
    game.frame();
    EXPECT_EQ(gameGlobal("#fired"), "0");
    // 99 plus 51 is 150 ms, 50 past the 100 ms due time, and the callback receives that lateness
    // as its argument.
    clock.advance(51);
    game.frame();
    EXPECT_EQ(gameGlobal("table.concat(fired, ',')"), "50");
}

// A function that schedules itself into the past runs once a frame, and a fired one is freed.
TEST_F(GameScriptTest, AFunctionReschedulingItselfIntoThePastRunsOnceAFrame)
{
    ASSERT_EQ(game.run(), 0);
    game.frame();
    L = game.getScriptController()->getLuaState();
    // Inside the callback, scheduling -100 puts the next run in the past; the loop checks it still
    // runs exactly once per frame.
    EXPECT_EQ(run("runs = 0 function again(late) runs = runs + 1 Game.getInstance():schedule(-100, 'again') end "
                  "Game.getInstance():schedule(0, 'again')"),
              "");
    for (int frame = 1; frame <= 3; ++frame)
    {
        clock.advance(1);
        game.frame();
        EXPECT_EQ(gameGlobal("runs"), std::to_string(frame));
    }
}

TEST_F(GameScriptTest, ScriptsReachTheAnimationControllerAndTheSensors)
{
    ASSERT_EQ(game.run(), 0);
    game.frame();
    L = game.getScriptController()->getLuaState();
    EXPECT_EQ(run("game = Game.getInstance() animations = game:getAnimationController()"), "");
    EXPECT_EQ(gameGlobal("animations:getRunningClipCount()"), "0");
    // The outputs arrive as copies of the tables (or as the script's C pointers); empty ones as null.
    EXPECT_EQ(run("game:getAccelerometerValues({1}, {2}) game:getAccelerometerValues({}, {})"), "");
    EXPECT_EQ(run("game:getSensorValues({1}, {2}, {3}, {4}, {5}, {6}) game:getSensorValues({}, {}, {}, {}, {}, {})"),
              "");
    // A single table where six are expected is refused with an error.
    EXPECT_NE(run("game:getSensorValues({1})"), "");
}

TEST_F(GameScriptTest, ShutdownRunsTheScriptFinalizers)
{
    writeFile("game.config", "scripts\n{\n    finalize = end.lua#onFinalize\n}\n");
    writeFile("end.lua", "function onFinalize() print('finalized') end");
    ASSERT_EQ(game.run(), 0);
    game.frame();
    game.shutdown();
    // The finalize callback runs during shutdown, and the fixture captures its print.
    EXPECT_EQ(printed(), "finalized\n");
    // After shutdown the controller holds no Lua state.
    EXPECT_EQ(game.getScriptController()->getLuaState(), nullptr);
}

} // namespace

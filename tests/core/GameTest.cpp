/*
 * Drives the game loop through RecordingGame, which logs each call as text such as "initialize",
 * "update 16" or "finalize", while ControllableClock moves time only when a test advances it, so
 * every elapsed value is exact. GameTest runs the game in SetUp and shuts it down in TearDown, so
 * each test starts from a running game and the next test starts fresh. TimeEventTest adds a
 * listener that appends each fired cookie and its lateness to a shared vector. GameClockTest
 * replaces the native counter and frequency, then puts the real ones back.
 */
#include "game/Game.h"
#include "platform/native/Native.h"
#include "platform/native/NativeTestSeam.h"
#include "support/ControllableClock.h"
#include "support/RecordingGame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tessera;
using test::ControllableClock;
using test::RecordingGame;

namespace
{

class GameTest : public ::testing::Test
{
protected:
    ControllableClock clock;
    RecordingGame game;

    // The first run() of a fresh game returns 0; RunTwiceIsRefused relies on any later call
    // returning -1.
    void SetUp() override { ASSERT_EQ(game.run(), 0); }
    void TearDown() override { game.shutdown(); }
};

TEST_F(GameTest, FirstFrameInitializesBeforeAnythingElse)
{
    // The 5 ms that pass before the first frame are not reported: that frame's update sees 0.
    clock.advance(5);
    game.frame();
    ASSERT_GE(game.calls.size(), 3u);
    EXPECT_EQ(game.calls[0], "initialize");
    EXPECT_EQ(game.calls[1], "update 0");
    EXPECT_EQ(game.calls[2], "render 0");
    EXPECT_TRUE(game.isInitialized());
}

TEST_F(GameTest, ElapsedTimeLeavesOutTimeSpentPaused)
{
    game.frame();
    clock.advance(16);
    game.frame();
    game.pause();
    clock.advance(2000);
    game.frame();
    game.resume();
    clock.advance(10);
    game.frame();
    // Trace: the first frame reports 0 and the next 16; the paused frame reports 0 for its 2000
    // ms; after resume only the 10 ms since then count, not 2010.
    const std::vector<std::string> expected = {"update 0", "update 16", "update 0", "update 10"};
    EXPECT_EQ(game.callsStartingWith("update"), expected);
}

TEST_F(GameTest, PauseNestsAndResumeWhileRunningChangesNothing)
{
    struct Step
    {
        bool pause;
        Game::State after;
    };
    // resume while RUNNING does not lower the count: two pauses still need two resumes.
    game.resume();
    // The pause count goes 1, 2, 1, 0 and then stays at 0, so the extra resume, like the one
    // before the loop, does nothing.
    const Step steps[] = {{true, Game::PAUSED},
                          {true, Game::PAUSED},
                          {false, Game::PAUSED},
                          {false, Game::RUNNING},
                          {false, Game::RUNNING}};
    int index = 0;
    for (const Step& step : steps)
    {
        step.pause ? game.pause() : game.resume();
        EXPECT_EQ(game.getState(), step.after) << "step " << index++;
    }
}

TEST_F(GameTest, PausedTimeMovesGameTimeBehindAbsoluteTime)
{
    clock.advance(100);
    // The offset between absolute and game time before pausing; a 2000 ms pause must grow it by
    // exactly that much.
    const double before = Game::getAbsoluteTime() - Game::getGameTime();
    game.pause();
    clock.advance(2000);
    game.resume();
    EXPECT_DOUBLE_EQ(Game::getAbsoluteTime() - Game::getGameTime(), before + 2000.0);
}

TEST_F(GameTest, FrameRateIsZeroUntilASecondHasPassed)
{
    // Ten frames 99 ms apart cover only 990 ms, so no rate is reported yet; the twelfth frame, at
    // 1089 ms, is past the second and reports all 12.
    for (int i = 0; i < 10; ++i)
    {
        game.frame();
        clock.advance(99);
    }
    EXPECT_EQ(game.getFrameRate(), 0u);
    game.frame();
    clock.advance(99);
    game.frame();
    EXPECT_EQ(game.getFrameRate(), 12u);
}

TEST_F(GameTest, PausedFramesAreNotCounted)
{
    // 1500 ms pass while paused, but paused frames do not count, so the rate stays 0.
    game.frame();
    game.pause();
    for (int i = 0; i < 5; ++i)
    {
        clock.advance(300);
        game.frame();
    }
    EXPECT_EQ(game.getFrameRate(), 0u);
}

TEST_F(GameTest, RunTwiceIsRefused)
{
    // A refused run leaves the state untouched, paused included.
    EXPECT_EQ(game.run(), -1);
    game.pause();
    EXPECT_EQ(game.run(), -1);
    EXPECT_EQ(game.getState(), Game::PAUSED);
}

TEST_F(GameTest, ShutdownFinalizesOnceAndStops)
{
    game.frame();
    game.shutdown();
    game.shutdown();
    EXPECT_EQ(game.callsStartingWith("finalize").size(), 1u);
    EXPECT_EQ(game.getState(), Game::UNINITIALIZED);
    // Shutdown also drops the gamepads, so asking for index 0 returns null rather than a stale
    // pointer.
    EXPECT_EQ(game.getGamepadCount(), 0u);
    EXPECT_EQ(game.getGamepad(0), nullptr);
}

TEST(GameInstanceTest, TheLatestGameIsTheInstance)
{
    // The instance is set by construction alone, without run().
    RecordingGame game;
    EXPECT_EQ(Game::getInstance(), &game);
}

TEST(GameClockTest, MillisecondIsTheIntegerPartOfTheFrequencyOverAThousand)
{
    struct Case
    {
        int64_t frequency;
        int64_t ticks;
        double milliseconds;
    };
    // Ticks per millisecond is the integer part of frequency / 1000. Trace: 10000000 gives 10000,
    // and 25000000 / 10000 = 2500; 1500 gives 1, so 3000 ticks are 3000 ms; 2999 gives 2, so 4000
    // ticks are 2000 ms.
    const Case cases[] = {{10000000, 25000000, 2500.0}, {1500, 3000, 3000.0}, {2999, 4000, 2000.0}};
    for (const Case& c : cases)
    {
        int64_t ticks = 0;
        // The counter reads `ticks` by reference: startClock samples it at 0, and setting it
        // afterwards moves absolute time.
        native::overrides().counter = [&ticks] { return ticks; };
        native::overrides().frequency = [&c] { return c.frequency; };
        Game::startClock();
        ticks = c.ticks;
        EXPECT_DOUBLE_EQ(Game::getAbsoluteTime(), c.milliseconds) << "frequency " << c.frequency;
    }
    // Clearing the overrides and restarting the clock leaves the real native counter in place for
    // later tests.
    native::overrides().counter = nullptr;
    native::overrides().frequency = nullptr;
    Game::startClock();
}

// --- Time events ---------------------------------------------------------------------------------

struct Fired
{
    std::string name;
    long timeDiff;
};

class RecordingListener : public TimeListener
{
public:
    explicit RecordingListener(std::vector<Fired>& log) : _log(log) {}
    void timeEvent(long timeDiff, void* cookie) override
    {
        // The cookie is the name string that schedule passed in.
        _log.push_back({static_cast<const char*>(cookie), timeDiff});
        if (onFire)
            onFire();
    }
    std::function<void()> onFire;

private:
    std::vector<Fired>& _log;
};

class TimeEventTest : public GameTest
{
protected:
    std::vector<Fired> fired;
    RecordingListener listener{fired};

    // schedule takes a mutable cookie; the listener only reads the name back.
    void schedule(float offset, const char* name) { game.schedule(offset, &listener, const_cast<char*>(name)); }
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const Fired& f : fired)
            result.push_back(f.name);
        return result;
    }
};

TEST_F(TimeEventTest, FireInTimeOrderWithTheirLateness)
{
    schedule(1500, "c");
    schedule(0, "a");
    schedule(700, "b");
    clock.advance(0.4);
    game.frame();
    clock.advance(1000);
    game.frame();
    clock.advance(502.9);
    game.frame();
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));
    // Lateness is truncated to whole milliseconds. Trace: at 0.4 "a" (due 0) is 0 late; at 1000.4
    // "b" (due 700) is 300 late; at 1503.3 "c" (due 1500) is 3 late.
    EXPECT_EQ(fired[0].timeDiff, 0);
    EXPECT_EQ(fired[1].timeDiff, 300);
    EXPECT_EQ(fired[2].timeDiff, 3);
}

TEST_F(TimeEventTest, EqualTimesFireInTheSameFrame)
{
    schedule(50, "x");
    schedule(50, "y");
    clock.advance(49);
    game.frame();
    EXPECT_TRUE(fired.empty());
    clock.advance(1);
    game.frame();
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(TimeEventTest, FireWhilePaused)
{
    schedule(100, "during pause");
    // Events still fire while the game is paused: 150 ms of paused time passes the 100 ms event.
    game.pause();
    clock.advance(150);
    game.frame();
    EXPECT_EQ(names(), std::vector<std::string>{"during pause"});
}

// What a listener schedules waits for the next frame even when it is due already: a listener
// that keeps scheduling itself into the past cannot hold up the frame.
TEST_F(TimeEventTest, EventsScheduledWhileFiringWaitForTheNextFrame)
{
    schedule(10, "first");
    bool rescheduled = false;
    listener.onFire = [&]
    {
        if (rescheduled)
            return;
        rescheduled = true;
        // A negative offset schedules into the past; it still waits for the next frame.
        schedule(-5, "overdue");
        schedule(100, "later");
    };
    clock.advance(20);
    game.frame();
    EXPECT_EQ(names(), (std::vector<std::string>{"first"}));
    clock.advance(100);
    game.frame();
    EXPECT_EQ(names(), (std::vector<std::string>{"first", "overdue", "later"}));
}

TEST_F(TimeEventTest, ShutdownDropsPendingEvents)
{
    schedule(10, "never");
    game.shutdown();
    // Running again after shutdown does not bring back the event dropped with the old queue.
    ASSERT_EQ(game.run(), 0);
    clock.advance(20);
    game.frame();
    EXPECT_TRUE(fired.empty());
}

TEST_F(TimeEventTest, NullListenerIsSkipped)
{
    // A null listener is skipped without stopping the events queued after it.
    game.schedule(0, nullptr);
    schedule(0, "after");
    clock.advance(1);
    game.frame();
    EXPECT_EQ(names(), std::vector<std::string>{"after"});
}

} // namespace

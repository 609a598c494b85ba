/*
 * Tests Stopwatch against a controllable clock. restart marks the current game time and elapsed
 * gives the time since then. stop freezes the reading until the next restart, and time the game
 * spends paused is left out.
 */
#include "Stopwatch.h"

#include "game/Game.h"
#include "support/ControllableClock.h"
#include "support/RecordingGame.h"

#include <gtest/gtest.h>

using namespace tessera;

namespace
{

class StopwatchTest : public ::testing::Test
{
protected:
    test::ControllableClock clock;
    Stopwatch watch;
};

TEST_F(StopwatchTest, MeasuresGameTimeSinceTheRestart)
{
    clock.set(250);
    watch.restart();
    EXPECT_DOUBLE_EQ(watch.elapsed(), 0.0);
    // Fractional milliseconds come through unrounded.
    clock.advance(1234.5);
    EXPECT_DOUBLE_EQ(watch.elapsed(), 1234.5);
}

TEST_F(StopwatchTest, StopHoldsTheTimeUntilTheNextRestart)
{
    watch.restart();
    clock.advance(700);
    watch.stop();
    clock.advance(5000);
    EXPECT_DOUBLE_EQ(watch.elapsed(), 700.0);
    watch.restart();
    clock.advance(10);
    EXPECT_DOUBLE_EQ(watch.elapsed(), 10.0);
}

TEST_F(StopwatchTest, StoppedAtZeroKeepsRunning)
{
    // Only a stopped time above zero counts as stopped.
    watch.restart();
    // Stopped at once, the stopped time is zero, so elapsed keeps following the clock: 40 ms later
    // it reads 40.
    watch.stop();
    clock.advance(40);
    EXPECT_DOUBLE_EQ(watch.elapsed(), 40.0);
}

TEST_F(StopwatchTest, NeverRestartedCountsFromMinusOne)
{
    clock.set(100);
    // With no restart the start counts as -1, so at time 100 elapsed is 100 - (-1) = 101.
    EXPECT_DOUBLE_EQ(watch.elapsed(), 101.0);
}

TEST_F(StopwatchTest, TimeSpentPausedIsLeftOut)
{
    test::RecordingGame game;
    ASSERT_EQ(game.run(), 0);
    watch.restart();
    clock.advance(100);
    game.pause();
    clock.advance(2000);
    game.resume();
    clock.advance(50);
    // 100 ms before the pause plus 50 ms after the resume; the 2000 ms in between are not counted.
    EXPECT_DOUBLE_EQ(watch.elapsed(), 150.0);
    game.shutdown();
}

} // namespace

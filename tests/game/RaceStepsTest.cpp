// How a frame's time is raced: frames of 20 a second and faster as one step, as they always were;
// longer ones in equal steps of at most 50 ms; past a second, twenty steps and the rest dropped.

#include "LevelBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

struct Case
{
    float elapsed;
    int count;
    float length;
};

TEST(RaceStepsTest, AFrameIsRacedInEqualStepsOfAtMostFiftyMilliseconds)
{
    const Case cases[] = {
        {0.0f, 1, 0.0f},         {1000.0f / 60.0f, 1, 1000.0f / 60.0f},
        {50.0f, 1, 50.0f},       {51.0f, 2, 25.5f},
        {250.0f, 5, 50.0f},      {300.0f, 6, 50.0f},
        {333.0f, 7, 333.0f / 7}, {999.0f, 20, 49.95f},
        {1000.0f, 20, 50.0f},    {3000.0f, 20, 50.0f},
        {60000.0f, 20, 50.0f},   {1.0e30f, 20, 50.0f},
    };
    for (const Case& c : cases)
    {
        const LevelBase::Steps steps = LevelBase::stepsOf(c.elapsed);
        EXPECT_EQ(steps.count, c.count) << c.elapsed;
        EXPECT_FLOAT_EQ(steps.length, c.length) << c.elapsed;
        EXPECT_LE(steps.length, LevelBase::MAX_STEP_TIME) << c.elapsed;
    }
}

TEST(RaceStepsTest, ANegativeOrUnreadableFrameIsOneStepAsItWas)
{
    for (float elapsed : {-5.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        const LevelBase::Steps steps = LevelBase::stepsOf(elapsed);
        EXPECT_EQ(steps.count, 1);
        EXPECT_TRUE(steps.length == elapsed || (std::isnan(steps.length) && std::isnan(elapsed)));
    }
}

} // namespace

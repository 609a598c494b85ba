/*
 * Checks that ScreenDisplayer::finish keeps a started screen up for at least its minimum time. The
 * clock is controlled and native sleep is replaced, so waits are recorded rather than taken.
 */
#include "platform/ScreenDisplayer.h"
#include "platform/native/NativeTestSeam.h"
#include "support/ControllableClock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tessera;

namespace
{

TEST(ScreenDisplayerTest, FinishWaitsOutTheRestOfTheMinimumTime)
{
    struct Case
    {
        double shownFor;
        std::vector<unsigned int> sleeps;
    };
    // With a 1000 ms minimum, finish sleeps the remainder: shown for 300 ms it sleeps 700, and at
    // 999.5 the half millisecond rounds up to 1. At or past 1000 there is no sleep.
    const Case cases[] = {{300.0, {700}}, {999.5, {1}}, {1000.0, {}}, {2500.0, {}}};
    for (const Case& c : cases)
    {
        test::ControllableClock clock;
        std::vector<unsigned int> sleeps;
        native::overrides().sleep = [&](unsigned int ms) { sleeps.push_back(ms); };
        ScreenDisplayer::start("drawSplash", 1000);
        clock.advance(c.shownFor);
        ScreenDisplayer::finish();
        EXPECT_EQ(sleeps, c.sleeps) << "shown for " << c.shownFor;
        native::overrides().sleep = nullptr;
    }
}

TEST(ScreenDisplayerTest, FinishWithoutStartDoesNothing)
{
    std::vector<unsigned int> sleeps;
    native::overrides().sleep = [&](unsigned int ms) { sleeps.push_back(ms); };
    // Without a start there is no minimum to wait out, so no sleep is asked for.
    ScreenDisplayer::finish();
    EXPECT_TRUE(sleeps.empty());
    native::overrides().sleep = nullptr;
}

} // namespace

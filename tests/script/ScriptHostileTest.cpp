#include "ScriptFixture.h"

#include "animation/AnimationController.h"
#include "support/ControllableClock.h"

#include <gtest/gtest.h>

namespace tessera
{
namespace test
{
namespace
{

// Scripts are outside input: counts, sizes and arrays they hand over may be anything.
class ScriptHostileTest : public ScriptFixture
{
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        animations.initialize();
        AnimationController::setCurrent(&animations);
    }

    void TearDown() override
    {
        animations.finalize();
        AnimationController::setCurrent(nullptr);
        ScriptFixture::TearDown();
    }

    ControllableClock clock;
    AnimationController animations;
};

TEST_F(ScriptHostileTest, CountsAndArraysFromScriptsStayInBounds)
{
    struct Case
    {
        const char* snippet;
        const char* expression; // evaluated after the snippet ran
        const char* value;
        const char* warning; // part of what was logged
    };
    const Case cases[] = {
        // Counts are capped before anything is allocated.
        {"c = Curve.create(4000000000, 4000000000)", "c", "nil", "is too large"},
        {"c = Curve.create(-1, 3)", "c", "nil", "is too large"},
        {"c = Curve.create(1048577, 1)", "c", "nil", "is too large"},
        {"v = AnimationValue.new(4000000000)", "v:getComponentCount()", "0", "is too large (at most 4194304)"},
        {"v = AnimationValue.new(-1) v:setFloat(3, 1)", "v:getFloat(3)", "0", "is too large"},
        // Repeat counts never convert to an unsigned out of range.
        {"n = Node.create('n') clip = n:createAnimationFromTo('a', 10, {0}, {1}, 'LINEAR', 1000):getClip() "
         "clip:setRepeatCount(-1)",
         "clip:getActiveDuration()", "0", ""},
        {"clip:setLoopBlendTime(100) clip:setRepeatCount(1/0)", "clip:getActiveDuration() > 1e18", "true", ""},
        {"clip:setRepeatCount(0/0)", "clip:getActiveDuration()", "0", ""},
        // Arrays shorter than the values the engine reads or writes.
        {"c = Curve.create(2, 3) ok = c:setPoint(0, 0, {1}, 'LINEAR')", "ok", "false", "An array of 1 floats"},
        {"ok = c:setTangent(0, 'LINEAR', {1, 2}, {1, 2, 3})", "ok", "false", "An array of 2 floats"},
        {"c:evaluate(0.5, {})", "c:getPointCount()", "2", ""},
        {"c:evaluate(0.5, {0})", "c:getPointCount()", "2", "An array of 1 floats"},
        {"MathUtil.smooth({}, 1, 16, 100)", "1", "1", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.snippet);
        clearWarnings();
        EXPECT_EQ(run(c.snippet), "");
        EXPECT_EQ(global(c.expression), c.value);
        EXPECT_NE(warnings().find(c.warning), std::string::npos) << warnings();
    }
    run("n = nil c = nil clip = nil v = nil collectgarbage()");
}

} // namespace
} // namespace test
} // namespace tessera

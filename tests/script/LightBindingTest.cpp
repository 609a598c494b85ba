/*
 * Runs Lua chunks through the script fixture to check that lights can be made, configured,
 * attached to nodes and queried, and that nodes clone with or without a clone context. Each test
 * first asserts that its setup chunk runs with an empty result, because the expectations that
 * follow read the globals that chunk created.
 */
#include "ScriptFixture.h"

#include "scene/Light.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <string>

namespace tessera
{
namespace test
{
namespace
{

using LightBindingTest = ScriptFixture;

// Expected values follow from the setup. Range 8 gives the inverse 1/8 = 0.125, and an inner angle
// of pi/3 has cosine 0.5. The count of 2 is read after lamp was attached to node. sun was never
// attached, so its node reads nil.
TEST_F(LightBindingTest, ScriptsMakeAndReadLights)
{
    ASSERT_EQ(run(R"(
        lamp = Light.createPoint(Vector3.new(1, 0.5, 0), 4)
        lamp:setRange(8)
        torch = Light.createSpot(1, 1, 1, 10, 0.5, 1)
        torch:setInnerAngle(math.pi / 3)
        sun = Light.createDirectional(0.25, 0.5, 1)
        node = Node.create('post')
        node:setLight(lamp)
    )"),
              "");
    const struct
    {
        const char* expression;
        const char* value;
    } cases[] = {
        {"lamp:getLightType()", "POINT"},      {"Light.SPOT", "SPOT"},
        {"lamp:getRangeInverse()", "0.125"},   {"lamp:getColor():y()", "0.5"},
        {"lamp:getNode():getId()", "post"},    {"node:getLight():getRange()", "8"},
        {"lamp:getRefCount()", "2"},           {"string.format('%.3f', torch:getInnerAngleCos())", "0.500"},
        {"sun:getLightType()", "DIRECTIONAL"}, {"sun:getNode()", "nil"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(global(c.expression), c.value) << c.expression;
}

TEST_F(LightBindingTest, ScriptsCloneNodesWithOrWithoutAContext)
{
    ASSERT_EQ(run(R"(
        car = Node.create('car')
        wheel = Joint.create('wheel')
        car:addChild(wheel)
        car:setTag('kind', 'bot')
        car:setLight(Light.createDirectional(1, 1, 1))
        copy = car:clone()
        context = NodeCloneContext.new()
        second = car:clone(context)
        copy:setTag('kind', 'rock')
        second:setTag('which', 'second')
    )"),
              "");
    // A plain clone keeps the source's id. The clone made through context is recorded there, so
    // findClonedNode maps car and wheel to second's tree. second is itself a clone rather than a
    // source, so it maps to nil until registerClonedNode records a pair by hand.
    EXPECT_EQ(global("copy:getId()"), "car");
    // Userdata compare by contents, never by identity: the tags tell the trees apart.
    EXPECT_EQ(global("copy:getLight():getNode():getTag('kind')"), "rock");
    EXPECT_EQ(global("copy:findNode('wheel'):getType()"), "JOINT");
    EXPECT_EQ(global("car:getTag('kind')"), "bot");
    EXPECT_EQ(global("context:findClonedNode(car):getTag('which')"), "second");
    EXPECT_EQ(global("context:findClonedNode(wheel):getParent():getTag('which')"), "second");
    EXPECT_EQ(global("context:findClonedNode(second)"), "nil");
    ASSERT_EQ(run("context:registerClonedNode(car, copy)"), "");
    EXPECT_EQ(global("context:findClonedNode(car):getTag('kind')"), "rock");

    // A joint is a node to scripts, with its bind pose besides.
    ASSERT_EQ(run("wheel:setInverseBindPose(Matrix.new()) wheel:setTranslation(1, 2, 3)"), "");
    EXPECT_EQ(global("wheel:getTranslationY()"), "2");
    EXPECT_EQ(global("wheel:getParent():getId()"), "car");
    EXPECT_EQ(global("wheel:getInverseBindPose():determinant()"), "1");
}

} // namespace
} // namespace test
} // namespace tessera

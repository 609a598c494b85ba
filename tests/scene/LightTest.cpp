/*
 * Tests lights: the values derived from range and angles, how an attached light shapes the
 * bounding spheres of its node and that node's ancestors, and reference counts on attach and
 * detach. It also covers cloning through a node clone context and creation from scene-file
 * sections. A fixture writes a file of valid and malformed light sections to a temporary folder
 * and loads one section by its id. Death tests check that malformed sections, and accessors called
 * on a light of the wrong type, end the process with code 255 and a specific message.
 */
#include "scene/Light.h"

#include "core/Properties.h"
#include "scene/Node.h"
#include "scene/NodeCloneContext.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace tessera;
using tessera::test::TempFolder;

namespace
{

const float PI = 3.14159265358979f;

// Light sections by id, as a scene file names them.
const char* const LIGHTS = R"(
light sun
{
    type = DIRECTIONAL
    color = 1.0, 0.5, 0.25
}
light lamp
{
    type = POINT
    color = 0, 1, 0
    range = 4
}
light torch
{
    type = SPOT
    color = 1, 1, 1
    range = 10
    innerAngle = 0.5
    outerAngle = 1.0
}
light noType
{
    color = 1, 1, 1
}
light badType
{
    type = point
    color = 1, 1, 1
}
light noColor
{
    type = DIRECTIONAL
}
light shortColor
{
    type = DIRECTIONAL
    color = 1, 1
}
light pointNoRange
{
    type = POINT
    color = 1, 1, 1
}
light spotZeroRange
{
    type = SPOT
    color = 1, 1, 1
    range = 0
    innerAngle = 0.5
    outerAngle = 1.0
}
light spotZeroInner
{
    type = SPOT
    color = 1, 1, 1
    range = 3
    innerAngle = 0
    outerAngle = 1.0
}
light spotNoOuter
{
    type = SPOT
    color = 1, 1, 1
    range = 3
    innerAngle = 0.5
}
)";

// Each test gets a fresh temporary folder, and the sections file is written into it before the
// test body runs.
class LightFile : public ::testing::Test
{
protected:
    void SetUp() override { _folder.write("lights.scene", LIGHTS); }

    /** The light of the section with this id. */
    static Light* load(const std::string& id)
    {
        // The text after '#' picks the section by its id. The unique_ptr frees the Properties
        // right after Light::create returns, so the light outlives the section it was read from.
        std::unique_ptr<Properties> section(Properties::create(("lights.scene#" + id).c_str()));
        return Light::create(section.get());
    }

private:
    TempFolder _folder;
};

using LightFileDeathTest = LightFile;
using LightDeathTest = ::testing::Test;

} // namespace

TEST(Light, DerivedValuesFollowTheirSources)
{
    Light* point = Light::createPoint(Vector3(1, 0, 0), 4.0f);
    EXPECT_EQ(point->getLightType(), Light::POINT);
    // The range inverse is 1/range: 1/4 = 0.25, and after setRange(2) it is 0.5, so the inverse
    // follows every range change.
    EXPECT_FLOAT_EQ(point->getRangeInverse(), 0.25f);
    point->setRange(2.0f);
    EXPECT_FLOAT_EQ(point->getRange(), 2.0f);
    EXPECT_FLOAT_EQ(point->getRangeInverse(), 0.5f);
    point->setColor(0.0f, 0.5f, 1.0f);
    EXPECT_EQ(point->getColor(), Vector3(0.0f, 0.5f, 1.0f));
    point->release();

    Light* spot = Light::createSpot(1, 1, 1, 8.0f, PI / 4, PI / 2);
    // Range 8 gives an inverse of 0.125. The cosine getters follow the angles: cos(π/2) ≈ 0, and
    // an inner angle of π/3 gives 0.5.
    EXPECT_FLOAT_EQ(spot->getRangeInverse(), 0.125f);
    EXPECT_NEAR(spot->getInnerAngleCos(), std::cos(PI / 4), 1e-6f);
    EXPECT_NEAR(spot->getOuterAngleCos(), 0.0f, 1e-6f);
    spot->setInnerAngle(PI / 3);
    EXPECT_FLOAT_EQ(spot->getInnerAngle(), PI / 3);
    EXPECT_NEAR(spot->getInnerAngleCos(), 0.5f, 1e-6f);
    spot->setOuterAngle(0.0f);
    // An outer angle of 0 has a cosine of exactly 1.
    EXPECT_FLOAT_EQ(spot->getOuterAngleCos(), 1.0f);
    spot->release();

    Light* sun = Light::createDirectional(Vector3(0.25f, 0.5f, 1.0f));
    EXPECT_EQ(sun->getLightType(), Light::DIRECTIONAL);
    EXPECT_EQ(sun->getColor(), Vector3(0.25f, 0.5f, 1.0f));
    // A light that was never attached reports no node.
    EXPECT_EQ(sun->getNode(), nullptr);
    sun->release();
}

TEST(Light, RangeChangesTheBoundsOfItsNodeAndAncestors)
{
    Node* parent = Node::create("parent");
    Node* node = Node::create("lamp");
    parent->addChild(node);
    // The parent holds the child, so the creator's reference can be dropped, and releasing the
    // parent at the end frees both.
    node->release();
    node->setTranslation(10.0f, 0.0f, 0.0f);
    Light* light = Light::createPoint(Vector3::one(), 4.0f);
    node->setLight(light);
    EXPECT_EQ(light->getNode(), node);
    // The creator's reference plus the node's reference make two.
    EXPECT_EQ(light->getRefCount(), 2u);

    // A point light's bounds are a sphere of its range around the node's position, and the
    // parent's sphere takes it in. Range 4 gives radius 4 at (10, 0, 0), and a range of 2 shrinks
    // both spheres.
    EXPECT_FLOAT_EQ(node->getBoundingSphere().radius, 4.0f);
    EXPECT_EQ(node->getBoundingSphere().center, Vector3(10.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(parent->getBoundingSphere().radius, 4.0f);
    light->setRange(2.0f);
    EXPECT_FLOAT_EQ(node->getBoundingSphere().radius, 2.0f);
    EXPECT_FLOAT_EQ(parent->getBoundingSphere().radius, 2.0f);

    // Only point lights have a reach of their own.
    Light* sun = Light::createDirectional(1, 1, 1);
    // Replacing the light detaches the old one, which loses its node and the node's reference.
    // Because the new light is directional, the node's radius falls to 0.
    node->setLight(sun);
    EXPECT_EQ(light->getNode(), nullptr);
    EXPECT_EQ(light->getRefCount(), 1u);
    EXPECT_FLOAT_EQ(node->getBoundingSphere().radius, 0.0f);

    parent->release();
    // Destroying the tree drops the node's hold on the sun, leaving only the creator's reference.
    EXPECT_EQ(sun->getRefCount(), 1u);
    EXPECT_EQ(sun->getNode(), nullptr);
    sun->release();
    light->release();
}

TEST(Light, CloneCopiesValuesAndFindsTheCopiedNode)
{
    Node* node = Node::create("lamp");
    Node* copyNode = Node::create("lamp");
    Light* spot = Light::createSpot(Vector3(1, 0, 1), 6.0f, 0.25f, 0.75f);
    node->setLight(spot);

    NodeCloneContext empty;
    // With no registered node pair, the clone has no node to attach to.
    Light* loose = spot->clone(empty);
    EXPECT_EQ(loose->getNode(), nullptr);
    loose->release();

    NodeCloneContext context;
    context.registerClonedNode(node, copyNode);
    // The context maps the original node to copyNode, so the clone gets that node. The type,
    // colour, range and angles are copied, so range 6 gives an inverse of 1/6.
    Light* copy = spot->clone(context);
    EXPECT_NE(copy, spot);
    EXPECT_EQ(copy->getNode(), copyNode);
    EXPECT_EQ(copy->getLightType(), Light::SPOT);
    EXPECT_EQ(copy->getColor(), Vector3(1, 0, 1));
    EXPECT_FLOAT_EQ(copy->getRangeInverse(), 1.0f / 6.0f);
    EXPECT_FLOAT_EQ(copy->getInnerAngleCos(), std::cos(0.25f));
    EXPECT_FLOAT_EQ(copy->getOuterAngle(), 0.75f);
    copy->release();
    spot->release();
    node->release();
    copyNode->release();
}

TEST_F(LightFile, SectionsGiveEachType)
{
    Light* sun = load("sun");
    EXPECT_EQ(sun->getLightType(), Light::DIRECTIONAL);
    EXPECT_EQ(sun->getColor(), Vector3(1.0f, 0.5f, 0.25f));
    sun->release();

    Light* lamp = load("lamp");
    EXPECT_EQ(lamp->getLightType(), Light::POINT);
    EXPECT_FLOAT_EQ(lamp->getRangeInverse(), 0.25f);
    lamp->release();

    Light* torch = load("torch");
    EXPECT_EQ(torch->getLightType(), Light::SPOT);
    EXPECT_FLOAT_EQ(torch->getRange(), 10.0f);
    // Angles in the file are radians, and 0.5 and 1.0 go straight into the cosines.
    EXPECT_FLOAT_EQ(torch->getInnerAngleCos(), std::cos(0.5f));
    EXPECT_FLOAT_EQ(torch->getOuterAngleCos(), std::cos(1.0f));
    torch->release();
}

TEST_F(LightFileDeathTest, BadSectionsAreFatal)
{
    // badType fails because its type is lower case, and shortColor has two components instead of
    // three. A range or inner angle of 0 counts as missing.
    const struct
    {
        const char* id;
        const char* message;
    } cases[] = {
        {"noType", "Invalid 'type' parameter for light definition\\."},
        {"badType", "Invalid 'type' parameter for light definition\\."},
        {"noColor", "Missing valid 'color' parameter for light definition\\."},
        {"shortColor", "Missing valid 'color' parameter for light definition\\."},
        {"pointNoRange", "Missing valid 'range' parameter for point light definition\\."},
        {"spotZeroRange", "Missing valid 'range' parameter for spot light definition\\."},
        {"spotZeroInner", "Missing valid 'innerAngle' parameter for spot light definition\\."},
        {"spotNoOuter", "Missing valid 'outerAngle' parameter for spot light definition\\."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        // Each case runs in a child process that must exit with code 255. The message is a regex,
        // hence the escaped dots, and it is prefixed by the function's name.
        EXPECT_EXIT(load(c.id), ::testing::ExitedWithCode(255), std::string("tessera::Light::create -- ") + c.message);
    }
    // A null section is rejected at the type check.
    EXPECT_EXIT(Light::create(nullptr), ::testing::ExitedWithCode(255), "Invalid 'type' parameter");
}

TEST_F(LightDeathTest, ValuesAnotherTypeLacksAreFatal)
{
    Light* sun = Light::createDirectional(1, 1, 1);
    // The number in the message is the light's type: 1 for the directional light here and 2 for
    // the point light below.
    EXPECT_EXIT(sun->getRange(), ::testing::ExitedWithCode(255),
                "tessera::Light::getRange -- Unsupported light type \\(1\\)\\.");
    EXPECT_EXIT(sun->getRangeInverse(), ::testing::ExitedWithCode(255),
                "tessera::Light::getRangeInverse -- Unsupported light type \\(1\\)\\.");
    EXPECT_EXIT(sun->setRange(3.0f), ::testing::ExitedWithCode(255),
                "tessera::Light::setRange -- Unsupported light type \\(1\\)\\.");
    Light* lamp = Light::createPoint(1, 1, 1, 2.0f);
    EXPECT_EXIT(lamp->getInnerAngle(), ::testing::ExitedWithCode(255), "Unsupported light type \\(2\\)\\.");
    EXPECT_EXIT(lamp->setOuterAngle(1.0f), ::testing::ExitedWithCode(255), "Unsupported light type \\(2\\)\\.");
    // The death tests ran in child processes, so both lights still exist here and are released
    // normally.
    lamp->release();
    sun->release();
}

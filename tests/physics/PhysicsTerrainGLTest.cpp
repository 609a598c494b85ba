// Height-field bodies on terrain nodes: the terrain lends its heights and its scale, and answers
// height queries itself. Terrains build their patches in GL.
#include "physics/PhysicsFixture.h"

#include "graphics/HeightField.h"
#include "graphics/Terrain.h"
#include "support/GLContext.h"

#include <btBulletDynamicsCommon.h>

using namespace tessera;

namespace
{

using Shape = PhysicsCollisionShape;

class PhysicsTerrainTest : public test::PhysicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::GLContext::require());
        test::PhysicsTest::SetUp();
    }
};

TEST_F(PhysicsTerrainTest, AnImplicitHeightFieldTakesTheTerrainsHeightsAndScale)
{
    // Heights 0 to 8 over a 3 x 3 grid, ten units a step and two a height unit.
    HeightField* field = HeightField::create(3, 3);
    ASSERT_NE(field, nullptr);
    for (unsigned int i = 0; i < 9; ++i)
        field->getArray()[i] = static_cast<float>(i);
    Terrain* terrain = Terrain::create(field, Vector3(10, 2, 10));
    ASSERT_NE(terrain, nullptr);
    Node* ground = node("ground");
    ground->setTerrain(terrain);
    terrain->release();

    ground->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, Shape::heightfield());
    PhysicsRigidBody* rigid = body(ground);
    ASSERT_NE(rigid, nullptr);
    const btVector3 scaling = rigid->getCollisionShape()->getShape()->getLocalScaling();
    EXPECT_FLOAT_EQ(scaling.x(), 10.0f);
    EXPECT_FLOAT_EQ(scaling.y(), 2.0f);
    EXPECT_FLOAT_EQ(scaling.z(), 10.0f);
    // The body sits at the middle of the scaled heights.
    const btVector3& o = rigid->getCollisionObject()->getWorldTransform().getOrigin();
    EXPECT_NEAR(o.y(), 8.0f, 1e-4f);
    // Heights come from the terrain: grid (1, 1) at the origin, one step ten units.
    EXPECT_FLOAT_EQ(rigid->getHeight(0, 0), 8.0f);
    EXPECT_FLOAT_EQ(rigid->getHeight(10, 10), 16.0f);
    EXPECT_FLOAT_EQ(rigid->getHeight(0, 0), terrain->getHeight(0, 0));

    // A scaled node multiplies the terrain's scale.
    HeightField* second = HeightField::create(3, 3);
    ASSERT_NE(second, nullptr);
    for (unsigned int i = 0; i < 9; ++i)
        second->getArray()[i] = static_cast<float>(i);
    Terrain* tall = Terrain::create(second, Vector3(10, 2, 10));
    Node* scaled = node("tall");
    scaled->setTerrain(tall);
    tall->release();
    scaled->setScale(1, 3, 1);
    scaled->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, Shape::heightfield());
    EXPECT_FLOAT_EQ(body(scaled)->getCollisionShape()->getShape()->getLocalScaling().y(), 6.0f);
    EXPECT_FLOAT_EQ(body(scaled)->getHeight(0, 0), 24.0f);
}

} // namespace

// The race's collision definitions (res/Collisions.physics) as the engine reads them: the bot's
// box and the finish volume reach the height the bots drive at and follow their nodes at once,
// and the scenery's definition is a static solid that sizes itself from the clone's model.
#include "physics/PhysicsFixture.h"

#include "core/FileSystem.h"
#include "core/Properties.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <string>

using namespace tessera;

namespace
{

class CollisionsTest : public test::PhysicsTest
{
protected:
    void SetUp() override
    {
        test::PhysicsTest::SetUp();
        _previous = FileSystem::getResourcePath();
        FileSystem::setResourcePath(TESSERA_RESOURCE_DIR "/../");
    }

    void TearDown() override
    {
        test::PhysicsTest::TearDown();
        FileSystem::setResourcePath(_previous.c_str());
    }

    /** A node at this place carrying the named definition. */
    Node* carrying(const char* definition, const Vector3& at)
    {
        Node* n = node(definition);
        n->setTranslation(at);
        const std::string url = std::string("res/Collisions.physics#") + definition;
        EXPECT_NE(n->setCollisionObject(url.c_str()), nullptr) << url;
        return n;
    }

    static void bounds(Node* n, btVector3& low, btVector3& high)
    {
        const btCollisionObject* object = n->getCollisionObject()->getCollisionObject();
        object->getCollisionShape()->getAabb(object->getWorldTransform(), low, high);
    }

private:
    std::string _previous;
};

TEST_F(CollisionsTest, BotAndFinishAreGhostsThatReachTheBotsHeight)
{
    struct Case
    {
        const char* name;
        Vector3 at;
        float halfX, halfY;
    } cases[] = {{"Bot", Vector3(3, -2, 1), 0.7f, 1.1f}, {"WIND", Vector3(10, 4, 0), 3.5f, 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Node* n = carrying(c.name, c.at);
        ASSERT_NE(n->getCollisionObject(), nullptr);
        EXPECT_EQ(n->getCollisionObject()->getType(), PhysicsCollisionObject::GHOST_OBJECT);
        btVector3 low, high;
        bounds(n, low, high);
        // Bullet widens every box by its collision margin.
        const float margin = 0.1f;
        EXPECT_NEAR(low.x(), c.at.x - c.halfX, margin);
        EXPECT_NEAR(high.x(), c.at.x + c.halfX, margin);
        EXPECT_NEAR(low.y(), c.at.y - c.halfY, margin);
        EXPECT_NEAR(high.y(), c.at.y + c.halfY, margin);
        EXPECT_NEAR(low.z(), 0.0f, margin) << "from the ground";
        EXPECT_NEAR(high.z(), 2.0f, margin);
    }
}

TEST_F(CollisionsTest, BotTouchesTheFinishTheMomentItMovesThere)
{
    Node* bot = carrying("Bot", Vector3(0, 20, 1));
    Node* finish = carrying("WIND", Vector3(0, 0, 0));
    EXPECT_FALSE(bot->getCollisionObject()->collidesWith(finish->getCollisionObject()));
    bot->setTranslation(Vector3(2.5f, 1.0f, 1.0f));
    EXPECT_TRUE(bot->getCollisionObject()->collidesWith(finish->getCollisionObject()));
    bot->setTranslation(Vector3(0, -3, 1));
    EXPECT_FALSE(bot->getCollisionObject()->collidesWith(finish->getCollisionObject()));
    // Two bots side by side on the grid, 3 tiles apart, do not touch; nose to tail they do.
    Node* other = carrying("Bot", Vector3(3, -3, 1));
    EXPECT_FALSE(bot->getCollisionObject()->collidesWith(other->getCollisionObject()));
    other->setTranslation(Vector3(0, -1, 1));
    EXPECT_TRUE(bot->getCollisionObject()->collidesWith(other->getCollisionObject()));
}

TEST_F(CollisionsTest, SceneryTakesTheBoxOfItsModel)
{
    std::unique_ptr<Properties> mesh(Properties::create("res/Collisions.physics#Mesh"));
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->getNamespace(), "collisionObject");
    const PhysicsCollisionShape::Definition shape = PhysicsCollisionShape::Definition::create(node(), mesh.get());
    EXPECT_EQ(shape.type, PhysicsCollisionShape::SHAPE_BOX);
    EXPECT_FALSE(shape.explicitSize) << "sized from the clone's model, turned with it";
}

TEST_F(CollisionsTest, SceneryIsAStaticSolidThatTheStepNeverTestsAgainstScenery)
{
    // Two pieces of scenery in one place (a node without a model gets a box of no size, which
    // Bullet's margin still widens), and a bot.
    Node* rock = carrying("Mesh", Vector3(0, 0, 1));
    Node* tree = carrying("Mesh", Vector3(0, 0, 1));
    for (Node* piece : {rock, tree})
    {
        ASSERT_NE(piece->getCollisionObject(), nullptr);
        EXPECT_EQ(piece->getCollisionObject()->getType(), PhysicsCollisionObject::RIGID_BODY);
        EXPECT_TRUE(piece->getCollisionObject()->isStatic());
    }
    // Their boxes meet, but the world's step runs no contact test between them; a bot driving
    // past still meets them.
    step(2);
    EXPECT_GT(physics->getWorld()->getPairCache()->getNumOverlappingPairs(), 0);
    btDispatcher* dispatcher = physics->getWorld()->getDispatcher();
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i)
    {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        EXPECT_FALSE(manifold->getBody0()->isStaticObject() && manifold->getBody1()->isStaticObject());
    }
    Node* bot = carrying("Bot", Vector3(3, 0, 1));
    EXPECT_FALSE(bot->getCollisionObject()->collidesWith(rock->getCollisionObject()));
    bot->setTranslation(Vector3(0.5f, 0, 1));
    EXPECT_TRUE(bot->getCollisionObject()->collidesWith(rock->getCollisionObject()));
}

} // namespace

#pragma once

#include "physics/PhysicsController.h"
#include "physics/PhysicsGhostObject.h"
#include "physics/PhysicsRigidBody.h"
#include "scene/Node.h"
#include "support/RecordingGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessera
{
namespace test
{

/** A started game, so the physics controller and its world exist; frames are stepped by hand. */
class PhysicsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(game.run(), 0);
        physics = game.getPhysicsController();
        ASSERT_NE(physics, nullptr);
        ASSERT_NE(physics->getWorld(), nullptr);
    }

    void TearDown() override
    {
        for (Node* node : nodes)
            node->release();
        nodes.clear();
        game.shutdown();
    }

    /** A node released by the fixture. */
    Node* node(const char* id = nullptr)
    {
        nodes.push_back(Node::create(id));
        return nodes.back();
    }

    /** A node with a rigid box of these extents at the position. */
    Node* box(const Vector3& position, const Vector3& extents, float mass)
    {
        Node* n = node();
        n->setTranslation(position);
        PhysicsRigidBody::Parameters parameters;
        parameters.mass = mass;
        n->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(extents), &parameters);
        return n;
    }

    static PhysicsRigidBody* body(Node* n) { return n->getCollisionObject()->asRigidBody(); }

    /** Frames of 1/60 s of game time (one Bullet sub-step each). */
    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            physics->update(1000.0f / 60.0f);
    }

    RecordingGame game;
    PhysicsController* physics = nullptr;
    std::vector<Node*> nodes;
};

/** Records collision events as text: "COLLIDING a b", "NOT_COLLIDING a -". */
class RecordingListener : public PhysicsCollisionObject::CollisionListener
{
public:
    void collisionEvent(EventType type, const PhysicsCollisionObject::CollisionPair& pair, const Vector3&,
                        const Vector3&) override
    {
        auto name = [](PhysicsCollisionObject* object)
        { return object ? std::string(object->getNode()->getId()) : std::string("-"); };
        events.push_back(std::string(type == COLLIDING ? "COLLIDING " : "NOT_COLLIDING ") + name(pair.objectA) + " " +
                         name(pair.objectB));
    }

    std::vector<std::string> events;
};

} // namespace test
} // namespace tessera

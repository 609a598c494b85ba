// Rigid bodies and ghost objects on their nodes, and the node's collision-object forms.
#include "physics/PhysicsFixture.h"

#include "core/Properties.h"
#include "graphics/HeightField.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <type_traits>

using namespace tessera;
using test::PhysicsTest;

namespace
{

using Shape = PhysicsCollisionShape;

// Copies a Bullet transform's translation into a Vector3, so body poses can be compared with node
// translations component by component.
Vector3 origin(const btTransform& transform)
{
    return Vector3(transform.getOrigin().x(), transform.getOrigin().y(), transform.getOrigin().z());
}

} // namespace

// A rigid body's Bullet objects lie past its end in its pool's slot: one made anywhere else (on
// the stack, as a member or as a base of something bigger) would write past it.
static_assert(std::is_final_v<PhysicsRigidBody>);
// is_constructible sees public access only, so this holds while the constructor taking a node,
// shape definition, parameters and two ints stays out of reach; the tests below make their bodies
// through the node or through create.
static_assert(!std::is_constructible_v<PhysicsRigidBody, Node*, const Shape::Definition&,
                                       const PhysicsRigidBody::Parameters&, int, int>);
// A copy would carry none of the Bullet objects that follow the original in its slot, so copying
// is ruled out as well.
static_assert(!std::is_copy_constructible_v<PhysicsRigidBody>);

TEST_F(PhysicsTest, RigidBodyTakesItsParameters)
{
    // Read back below in this order: mass 2, friction 0.25, restitution 0.5, linear damping 0.1,
    // angular damping 0.2, not kinematic, anisotropic friction (1, 2, 1), linear factor (1, 0, 1)
    // and angular factor (0, 1, 0).
    PhysicsRigidBody::Parameters parameters(2.0f, 0.25f, 0.5f, 0.1f, 0.2f, false, Vector3(1, 2, 1), Vector3(1, 0, 1),
                                            Vector3(0, 1, 0));
    Node* n = node();
    n->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, Shape::sphere(1.0f), &parameters);
    PhysicsRigidBody* rigid = body(n);
    EXPECT_EQ(rigid->getMass(), 2.0f);
    EXPECT_FLOAT_EQ(rigid->getFriction(), 0.25f);
    EXPECT_FLOAT_EQ(rigid->getRestitution(), 0.5f);
    EXPECT_FLOAT_EQ(rigid->getLinearDamping(), 0.1f);
    EXPECT_FLOAT_EQ(rigid->getAngularDamping(), 0.2f);
    // The zero in the linear factor's y and the angular factor's x must reach the body, locking
    // movement along y and turning about x.
    EXPECT_EQ(rigid->getLinearFactor().y, 0.0f);
    EXPECT_EQ(rigid->getAngularFactor().x, 0.0f);
    // Bullet flags anisotropic friction whenever any component differs from 1, so (1, 2, 1) sets
    // the flag and (1, 1, 1) clears it again.
    EXPECT_TRUE(rigid->getBody()->hasAnisotropicFriction());
    rigid->setAnisotropicFriction(Vector3::one());
    EXPECT_FALSE(rigid->getBody()->hasAnisotropicFriction());
    // Mass 2 and not kinematic make the body dynamic, so its node is not static either.
    EXPECT_TRUE(rigid->isDynamic());
    EXPECT_FALSE(n->isStatic());
    EXPECT_EQ(rigid->getShapeType(), Shape::SHAPE_SPHERE);
    // asRigidBody gives the same object back, while asGhostObject gives null for a rigid body.
    EXPECT_EQ(rigid->asRigidBody(), rigid);
    EXPECT_EQ(rigid->asGhostObject(), nullptr);

    // Mass 0 gives a static body, which Bullet holds as an inverse mass of 0.
    Node* ground = box(Vector3::zero(), Vector3(1, 1, 1), 0.0f);
    EXPECT_TRUE(body(ground)->isStatic());
    EXPECT_TRUE(ground->isStatic());
    EXPECT_FLOAT_EQ(body(ground)->getBody()->getInvMass(), 0.0f);

    // A static node's local matrix is never rebuilt again: it is the one of its parts when the body came.
    Node* raised = box(Vector3(1, 2, 3), Vector3(1, 1, 1), 0.0f);
    ASSERT_TRUE(raised->isStatic());
    // Elements 12, 13 and 14 carry the translation, so the box's (1, 2, 3) must already be in the
    // matrix it kept.
    EXPECT_EQ(raised->getMatrix().m[12], 1.0f);
    EXPECT_EQ(raised->getMatrix().m[13], 2.0f);
    EXPECT_EQ(raised->getMatrix().m[14], 3.0f);
    EXPECT_EQ(raised->getTranslationWorld(), Vector3(1, 2, 3));
}

TEST_F(PhysicsTest, ForcesBelowTheThresholdAreDroppedWithoutWaking)
{
    Node* n = box(Vector3::zero(), Vector3(1, 1, 1), 1.0f);
    PhysicsRigidBody* rigid = body(n);
    rigid->getBody()->setActivationState(ISLAND_SLEEPING);
    // A force and an impulse of 0.0005 along y both fall under the cutoff: the sleeping body is
    // not woken and Bullet's force accumulator stays at 0.
    rigid->applyForce(Vector3(0, 0.0005f, 0));
    rigid->applyImpulse(Vector3(0, 0.0005f, 0));
    EXPECT_EQ(rigid->getBody()->getActivationState(), ISLAND_SLEEPING);
    EXPECT_EQ(rigid->getBody()->getTotalForce().y(), 0.0f);
    // 0.002 is over it, so the force is added in full and the body is woken to ACTIVE_TAG; the
    // cutoff lies somewhere between the two values.
    rigid->applyForce(Vector3(0, 0.002f, 0));
    EXPECT_EQ(rigid->getBody()->getActivationState(), ACTIVE_TAG);
    EXPECT_FLOAT_EQ(rigid->getBody()->getTotalForce().y(), 0.002f);
    rigid->applyImpulse(Vector3(0, 3, 0));
    // The earlier small impulse was dropped, so an impulse of 3 on mass 1 takes the velocity from
    // 0 to 3 / 1 = 3.
    EXPECT_FLOAT_EQ(rigid->getLinearVelocity().y, 3.0f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsNodeAndNeverSleeps)
{
    Node* n = box(Vector3::zero(), Vector3(1, 1, 1), 1.0f);
    PhysicsRigidBody* rigid = body(n);
    rigid->setKinematic(true);
    EXPECT_TRUE(rigid->isKinematic());
    // Bullet never deactivates a body in this state, however still it stays.
    EXPECT_EQ(rigid->getBody()->getActivationState(), DISABLE_DEACTIVATION);
    n->setTranslation(3, 4, 5);
    step(1);
    // After one step the body has taken the node's position, while the node keeps the y it was
    // given rather than being set back from the body.
    EXPECT_FLOAT_EQ(origin(rigid->getBody()->getWorldTransform()).x, 3.0f);
    EXPECT_FLOAT_EQ(n->getTranslationY(), 4.0f);
    rigid->setKinematic(false);
    // Turning kinematic off wakes the body and, with its mass of 1, makes it dynamic again.
    EXPECT_EQ(rigid->getBody()->getActivationState(), ACTIVE_TAG);
    EXPECT_TRUE(rigid->isDynamic());
}

TEST_F(PhysicsTest, KinematicBodiesOfAnyMassFollowTheirNode)
{
    // A physics file's body has mass 0 unless it says otherwise: Bullet would make it static.
    test::TempFolder folder;
    // light leaves mass out and heavy sets 2; while kinematic the two must act alike.
    folder.write("kinematic.physics", "collisionObject light\n{\n    type = RIGID_BODY\n    shape = BOX\n"
                                      "    extents = 1, 1, 1\n    kinematic = true\n}\n"
                                      "collisionObject heavy\n{\n    type = RIGID_BODY\n    shape = BOX\n"
                                      "    extents = 1, 1, 1\n    kinematic = true\n    mass = 2\n}\n");
    for (const char* url : {"kinematic.physics#light", "kinematic.physics#heavy"})
    {
        SCOPED_TRACE(url);
        Node* n = node();
        // The part after '#' names the section read from the file.
        ASSERT_NE(n->setCollisionObject(url), nullptr);
        PhysicsRigidBody* rigid = body(n);
        EXPECT_TRUE(rigid->isKinematic());
        // Even the massless one is neither static nor dynamic while kinematic, and its node is not
        // static.
        EXPECT_FALSE(rigid->isStatic());
        EXPECT_FALSE(rigid->isDynamic());
        EXPECT_FALSE(n->isStatic());
        n->setTranslation(3, 4, 5);
        EXPECT_FLOAT_EQ(n->getTranslationWorld().x, 3.0f);
        step(1);
        // One step carries the node's x = 3 and z = 5 over to the body, whatever its mass.
        EXPECT_FLOAT_EQ(origin(rigid->getBody()->getWorldTransform()).x, 3.0f);
        EXPECT_FLOAT_EQ(origin(rigid->getBody()->getWorldTransform()).z, 5.0f);

        // No longer kinematic: a massless body is static again, a heavy one dynamic.
        rigid->setKinematic(false);
        EXPECT_EQ(rigid->isStatic(), rigid->getMass() == 0.0f);
        EXPECT_EQ(rigid->isDynamic(), rigid->getMass() != 0.0f);
        // Made kinematic again, the massless body leaves the static state.
        rigid->setKinematic(true);
        EXPECT_FALSE(rigid->isStatic());
    }
}

TEST_F(PhysicsTest, AKinematicBodyPushesWhatItMovesInto)
{
    // A wide static slab under the crate keeps it from falling away before the pusher reaches it.
    box(Vector3(0, -0.5f, 0), Vector3(40, 1, 40), 0.0f);
    Node* crate = box(Vector3(0, 0.5f, 0), Vector3(1, 1, 1), 1.0f);
    Node* pusher = node();
    pusher->setTranslation(-3, 0.5f, 0);
    PhysicsRigidBody::Parameters parameters;
    parameters.kinematic = true;
    pusher->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, Shape::box(Vector3(1, 1, 1)), &parameters);
    // Sixty moves of 0.1 carry the pusher from x = -3 to x = 3, through where the crate started at
    // x = 0.
    for (int i = 0; i < 60; ++i)
    {
        pusher->translateX(0.1f);
        step();
    }
    EXPECT_NEAR(pusher->getTranslationX(), 3.0f, 1e-3f);
    EXPECT_GT(crate->getTranslationX(), 2.5f) << "pushed ahead of the kinematic box";
}

TEST_F(PhysicsTest, AKinematicHeightFieldFollowsItsNodesScale)
{
    HeightField* field = HeightField::create(2, 2);
    ASSERT_NE(field, nullptr);
    float* h = field->getArray();
    // Two of the four heights are 10 and two are 30, so the field spans 10 to 30 with its
    // mid-height at 20.
    h[0] = h[2] = 10;
    h[1] = h[3] = 30;
    Node* n = node();
    PhysicsRigidBody::Parameters parameters;
    parameters.kinematic = true;
    n->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, Shape::heightfield(field), &parameters);
    // The field is released right after the shape is made, and getHeight below still reads it, so
    // the shape keeps the field alive.
    field->release();
    PhysicsRigidBody* rigid = body(n);
    // x = 0.5 lies on the side whose height is 30.
    EXPECT_FLOAT_EQ(rigid->getHeight(0.5f, 0), 30.0f);

    n->setScale(2, 3, 2);
    const btVector3& scaling = rigid->getCollisionShape()->getShape()->getLocalScaling();
    EXPECT_FLOAT_EQ(scaling.x(), 2.0f);
    EXPECT_FLOAT_EQ(scaling.y(), 3.0f);
    // The y scale of 3 lifts the mid-height from 20 to 60, and the motion state's centre-of-mass
    // offset is -60 to match.
    EXPECT_FLOAT_EQ(rigid->getMotionState()->getCenterOfMassOffset().y, -60.0f);
    step(1);
    // Back at mid-height of the stretched field, and the heights stretched with it.
    EXPECT_FLOAT_EQ(origin(rigid->getBody()->getWorldTransform()).y, 60.0f);
    // At x scale 2, x = 1 is the side that x = 0.5 was before, and its height of 30 times 3 gives
    // 90.
    EXPECT_FLOAT_EQ(rigid->getHeight(1.0f, 0), 90.0f);
}

TEST_F(PhysicsTest, DisablingAndEnablingMovesTheBodyToTheNodeWithoutAJump)
{
    Node* n = box(Vector3(0, 5, 0), Vector3(1, 1, 1), 1.0f);
    PhysicsRigidBody* rigid = body(n);
    // A new body: Bullet's interpolation pose (what the node is set from) is where the body is.
    EXPECT_FLOAT_EQ(origin(rigid->getBody()->getInterpolationWorldTransform()).y, 5.0f);

    // Counts Bullet's collision objects so that disabling can be seen to take out exactly one.
    const int before = physics->getWorld()->getNumCollisionObjects();
    // Disabling twice removes the body once: the count drops by one, not two.
    n->setActive(false);
    n->setActive(false);
    EXPECT_FALSE(rigid->isEnabled());
    EXPECT_EQ(physics->getWorld()->getNumCollisionObjects(), before - 1);
    n->setTranslation(7, 8, 9);
    // Enabling twice adds it back once, and it returns at the node's new pose in both its world
    // and interpolation transforms, so the next update sets the node from there rather than from
    // where the body left.
    n->setActive(true);
    n->setActive(true);
    EXPECT_EQ(physics->getWorld()->getNumCollisionObjects(), before);
    EXPECT_FLOAT_EQ(origin(rigid->getBody()->getWorldTransform()).x, 7.0f);
    EXPECT_FLOAT_EQ(origin(rigid->getBody()->getInterpolationWorldTransform()).x, 7.0f);
    // A step too short for a sub-step sets the node from the interpolation pose alone.
    physics->update(1.0f);
    EXPECT_NEAR(n->getTranslationX(), 7.0f, 1e-4f);
    EXPECT_NEAR(n->getTranslationY(), 8.0f, 0.01f);
}

TEST_F(PhysicsTest, ADynamicBodyIgnoresItsParentAKinematicOneDoesNot)
{
    Node* parent = node();
    parent->setTranslation(100, 0, 0);
    Node* child = node();
    parent->addChild(child);
    child->setTranslation(1, 0, 0);
    PhysicsRigidBody::Parameters dynamic;
    dynamic.mass = 1.0f;
    child->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, Shape::box(Vector3::one()), &dynamic);
    // A dynamic body's world pose is its own: the parent's x of 100 is not added, leaving 1.
    EXPECT_FLOAT_EQ(child->getWorldMatrix().m[12], 1.0f);
    dynamic.kinematic = true;
    // Setting a collision object again replaces the first; now kinematic, the body follows the
    // node's world pose, 100 + 1 = 101.
    child->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, Shape::box(Vector3::one()), &dynamic);
    EXPECT_FLOAT_EQ(child->getWorldMatrix().m[12], 101.0f);
}

TEST_F(PhysicsTest, GhostMovesWithItsNodeAtOnce)
{
    Node* wall = box(Vector3(10, 0, 0), Vector3(1, 4, 4), 0.0f);
    Node* ghostNode = node();
    PhysicsCollisionObject* ghost =
        ghostNode->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT, Shape::box(Vector3(1, 1, 1)));
    ASSERT_NE(ghost, nullptr);
    // A ghost reports itself as kinematic and never static, and carries Bullet's
    // no-contact-response flag, so it overlaps without pushing.
    EXPECT_EQ(ghost->getType(), PhysicsCollisionObject::GHOST_OBJECT);
    EXPECT_EQ(ghost->asGhostObject(), ghost);
    EXPECT_TRUE(ghost->isKinematic());
    EXPECT_FALSE(ghost->isStatic());
    EXPECT_TRUE(ghost->getCollisionObject()->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    step(1);
    // At the origin the ghost is well clear of the wall at x = 10.
    EXPECT_FALSE(ghost->collidesWith(wall->getCollisionObject()));
    ghostNode->setTranslation(9.5f, 0, 0);
    // No step in between: the ghost is where its node is.
    EXPECT_FLOAT_EQ(origin(ghost->getCollisionObject()->getWorldTransform()).x, 9.5f);
    // collidesWith answers at once from the ghost's new place, without a step; moved back to 0, it
    // no longer touches.
    EXPECT_TRUE(ghost->collidesWith(wall->getCollisionObject()));
    ghostNode->setTranslation(0, 0, 0);
    EXPECT_FALSE(ghost->collidesWith(wall->getCollisionObject()));
}

TEST_F(PhysicsTest, GhostReportsOverlapsWithoutPushing)
{
    Node* ghostNode = node("ghost");
    ghostNode->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT, Shape::box(Vector3(4, 4, 4)));
    Node* falling = box(Vector3(0, 0, 0), Vector3(1, 1, 1), 1.0f);
    falling->setId("box");
    test::RecordingListener listener;
    ghostNode->getCollisionObject()->addCollisionListener(&listener);
    step(1);
    // The falling box starts inside the ghost, and the first step reports that with one event.
    ASSERT_EQ(listener.events.size(), 1u);
    step(120);
    // Nothing holds the box up, so over 120 steps it falls past y = -10 and out of the ghost.
    EXPECT_LT(falling->getTranslationY(), -10.0f) << "the ghost holds nothing up";
    ASSERT_EQ(listener.events.size(), 2u);
    // rfind with a start of 0 can match only at the front, so this checks that the second event
    // begins with NOT_COLLIDING.
    EXPECT_EQ(listener.events[1].rfind("NOT_COLLIDING", 0), 0u);
}

TEST_F(PhysicsTest, NodeReadsCollisionObjectsFromPhysicsFiles)
{
    test::TempFolder folder;
    // crate sets a gravity of (0, -1, 0) and a linear factor that locks y; zone is a ghost sphere
    // of radius 3.
    folder.write("objects.physics", "collisionObject crate\n{\n    type = RIGID_BODY\n    shape = BOX\n"
                                    "    extents = 2, 2, 2\n    mass = 3\n    friction = 0.75\n    kinematic = false\n"
                                    "    gravity = 0, -1, 0\n    linearFactor = 1, 0, 1\n}\n"
                                    "collisionObject zone\n{\n    type = GHOST_OBJECT\n    shape = SPHERE\n"
                                    "    radius = 3\n}\n");
    folder.write("single.physics",
                 "collisionObject\n{\n    type = RIGID_BODY\n    shape = SPHERE\n    radius = 1\n}\n");
    Node* crate = node();
    PhysicsCollisionObject* object = crate->setCollisionObject("objects.physics#crate");
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->getType(), PhysicsCollisionObject::RIGID_BODY);
    PhysicsRigidBody* rigid = object->asRigidBody();
    EXPECT_FLOAT_EQ(rigid->getMass(), 3.0f);
    EXPECT_FLOAT_EQ(rigid->getFriction(), 0.75f);
    EXPECT_FLOAT_EQ(rigid->getGravity().y, -1.0f);
    EXPECT_FLOAT_EQ(rigid->getLinearFactor().y, 0.0f);

    Node* zone = node();
    ASSERT_NE(zone->setCollisionObject("objects.physics#zone"), nullptr);
    EXPECT_EQ(zone->getCollisionObject()->getType(), PhysicsCollisionObject::GHOST_OBJECT);

    Node* single = node();
    // With no '#' in the URL the file's single section is read.
    ASSERT_NE(single->setCollisionObject("single.physics"), nullptr);
    EXPECT_EQ(single->getCollisionObject()->getShapeType(), Shape::SHAPE_SPHERE);

    // The same section read as a character.
    std::unique_ptr<Properties> file(Properties::create("objects.physics#crate"));
    // Overriding the type in the loaded Properties turns the same section into a character, and
    // setting it replaces the crate's rigid body.
    file->setString("type", "CHARACTER");
    ASSERT_NE(crate->setCollisionObject(file.get()), nullptr);
    EXPECT_EQ(crate->getCollisionObject()->getType(), PhysicsCollisionObject::CHARACTER);
}

TEST_F(PhysicsTest, BadCollisionObjectSectionsAreFatal)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // Each case must end the process with exit code 255 and print text matching its message; the
    // HEIGHTFIELD cases name an image that is never written to the folder.
    const Case cases[] = {
        {"collisionObject\n{\n    shape = BOX\n}\n", "required attribute 'type' is missing"},
        {"collisionObject\n{\n    type = BOAT\n    shape = BOX\n}\n", "Unsupported collision object type 'BOAT'"},
        {"collisionObject\n{\n    type = RIGID_BODY\n    shape = HEIGHTFIELD\n    image = a.bmp\n}\n",
         "Failed to create collision shape during rigid body creation"},
        {"collisionObject\n{\n    type = GHOST_OBJECT\n    shape = HEIGHTFIELD\n    image = a.bmp\n}\n",
         "Failed to create collision shape during ghost object creation"},
        {"object\n{\n    type = RIGID_BODY\n}\n", "namespace equal to 'collisionObject'"},
        {"collisionObject\n{\n    type = RIGID_BODY\n    shape = BOX\n    mass = heavy\n}\n", "as a float"},
    };
    test::TempFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Every case rewrites the same file, so each load reads only its own text.
        folder.write("bad.physics", c.text);
        EXPECT_EXIT(node()->setCollisionObject("bad.physics"), ::testing::ExitedWithCode(255), c.message);
    }
    // A file that does not exist is fatal too; the empty pattern accepts any message.
    EXPECT_EXIT(node()->setCollisionObject("missing.physics"), ::testing::ExitedWithCode(255), "");
    // A null Properties is fatal for create as well.
    EXPECT_EXIT(PhysicsRigidBody::create(node(), nullptr), ::testing::ExitedWithCode(255),
                "Failed to load rigid body from properties object");
}

TEST_F(PhysicsTest, AGhostJoiningAWorldOfBodiesTracksItsOverlaps)
{
    // The world keeps no ghost bookkeeping until its first ghost comes.
    box(Vector3(0, 0, 0), Vector3(1, 1, 1), 0.0f);
    // Two static boxes five apart, stepped once while no ghost is in the world.
    box(Vector3(5, 0, 0), Vector3(1, 1, 1), 0.0f);
    step(1);
    Node* zone = node();
    // The zone at the origin takes in the box at 0 but not the one at 5, giving one overlap.
    zone->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT, Shape::box(Vector3(3, 3, 3)));
    PhysicsGhostObject* ghost = zone->getCollisionObject()->asGhostObject();
    step(1);
    EXPECT_EQ(ghost->getGhostObject()->getNumOverlappingObjects(), 1);
    zone->setTranslation(5, 0, 0);
    step(1);
    ASSERT_EQ(ghost->getGhostObject()->getNumOverlappingObjects(), 1);
    // Moved to x = 5, it holds only the other box, whose origin x of 5 shows which one it is.
    EXPECT_EQ(ghost->getGhostObject()->getOverlappingObject(0)->getWorldTransform().getOrigin().x(), 5.0f);
}

TEST_F(PhysicsTest, ManyBodiesComeAndGoInAnyOrder)
{
    // Bodies are kept in blocks of their own; whatever the order they go in, those left step on.
    std::vector<Node*> boxes;
    // 700 moving boxes, 30 to a row, two units apart.
    for (int i = 0; i < 700; ++i)
        boxes.push_back(box(Vector3((i % 30) * 2.0f, 1.0f + (i / 30) * 2.0f, 0), Vector3(1, 1, 1), 1.0f));
    // Taking out every even index leaves 350 of the first 700, with gaps between them.
    for (size_t i = 0; i < boxes.size(); i += 2)
        boxes[i]->setCollisionObject(PhysicsCollisionObject::NONE);
    for (int i = 0; i < 300; ++i)
        boxes.push_back(box(Vector3((i % 30) * 2.0f, 100.0f + (i / 30) * 2.0f, 0), Vector3(1, 1, 1), 1.0f));
    step(2);
    // Taking out every odd index of all 1000 removes the remaining 350 of the first batch and 150
    // of the second; the 150 even ones of the second batch are left.
    for (size_t i = 1; i < boxes.size(); i += 2)
        boxes[i]->setCollisionObject(PhysicsCollisionObject::NONE);
    step(2);
    int bodies = 0;
    for (Node* n : boxes)
        bodies += n->getCollisionObject() != nullptr;
    // The nodes and Bullet's world agree on the 150 bodies left.
    EXPECT_EQ(bodies, 150);
    EXPECT_EQ(physics->getWorld()->getNumCollisionObjects(), 150);
    step(60);
    // Index 700 is even, so it still has its body, which started at y = 100.
    EXPECT_LT(boxes[700]->getTranslationY(), 100.0f) << "still falling with the world";
}

namespace
{

/** Keeps the pose its node has each time the node says its transform changed. */
class PoseRecorder : public Transform::Listener
{
public:
    // Called by the node on each transform change; each call appends one translation and one
    // rotation, so both vectors grow in step.
    void transformChanged(Transform* transform, intptr_t) override
    {
        translations.push_back(transform->getTranslation());
        rotations.push_back(transform->getRotation());
    }

    std::vector<Vector3> translations;
    std::vector<Quaternion> rotations;
};

} // namespace

TEST_F(PhysicsTest, AMovingBodyTellsItsNodeOnceAStepAndOfItsWholePose)
{
    // A listener hears the node once per step, and what it reads then is the pose the step left:
    // never the new rotation with the old translation.
    Node* n = box(Vector3(0, 50, 0), Vector3(1, 1, 1), 1.0f);
    body(n)->setAngularVelocity(Vector3(1, 2, 3));
    PoseRecorder recorder;
    n->addListener(&recorder);
    for (int frame = 1; frame <= 3; ++frame)
    {
        step(1);
        // After frame steps there are exactly frame entries: one notification a step, not one per
        // changed part.
        ASSERT_EQ(recorder.translations.size(), static_cast<size_t>(frame));
        EXPECT_EQ(recorder.translations.back(), n->getTranslation());
        EXPECT_TRUE(recorder.rotations.back() == n->getRotation());
    }
    // The box fell and turned, so the recorded poses were real changes.
    EXPECT_LT(n->getTranslationY(), 50.0f);
    EXPECT_NE(n->getRotation().w, 1.0f);
    // The recorder lives on the stack, so it is taken off the node before it goes out of scope.
    n->removeListener(&recorder);
}

TEST_F(PhysicsTest, ASpinningBodyKeepsItsNodeAtItsCentreOfMassOffset)
{
    // Two bodies fall and spin alike, one with its centre away from its node: that node keeps the
    // offset in the body's frame, so the two nodes part by the offset less the offset turned.
    const Vector3 center(0, 1, 0.5f);
    PhysicsRigidBody::Parameters parameters;
    parameters.mass = 1.0f;
    Node* plain = node();
    plain->setTranslation(0, 50, 0);
    plain->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, Shape::box(Vector3(1, 1, 1)), &parameters);
    Node* offset = node();
    offset->setTranslation(10, 50, 0);
    // The second box is centred (0, 1, 0.5) away from its node; both get the same mass and spin.
    offset->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, Shape::box(Vector3(1, 1, 1), center, true),
                               &parameters);
    for (Node* n : {plain, offset})
        body(n)->setAngularVelocity(Vector3(1, 2, 3));
    step(10);

    const Quaternion& r = plain->getRotation();
    EXPECT_LT(r.w, 0.99f);
    // r applied to center gives where the offset points after the turn; at the start r is the
    // identity, turned equals center and the nodes are (10, 0, 0) apart, the gap they started
    // with.
    const btVector3 turned = quatRotate(btQuaternion(r.x, r.y, r.z, r.w), btVector3(center.x, center.y, center.z));
    const Vector3 apart = offset->getTranslation() - plain->getTranslation();
    EXPECT_NEAR(apart.x, 10.0f + center.x - turned.x(), 1e-4f);
    EXPECT_NEAR(apart.y, center.y - turned.y(), 1e-4f);
    EXPECT_NEAR(apart.z, center.z - turned.z(), 1e-4f);
    // Both bodies turn exactly alike, so the offset node shares the plain one's rotation.
    EXPECT_TRUE(offset->getRotation() == r);
    EXPECT_LT(plain->getTranslationY(), 50.0f);
}

// Constraints between rigid bodies: frames, limits, springs, ownership by the bodies, refusals.
#include "foundation/LoadError.h"
#include "physics/PhysicsFixture.h"

#include "graphics/HeightField.h"
#include "physics/PhysicsGenericConstraint.h"
#include "physics/PhysicsHingeConstraint.h"
#include "physics/PhysicsSocketConstraint.h"
#include "support/LogCapture.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdlib>

using namespace tessera;

namespace
{

using Shape = PhysicsCollisionShape;

// Adds to the shared physics fixture a way to read Bullet vectors and a per-axis closeness check,
// so the tests can compare values taken straight from Bullet's constraint objects.
class PhysicsConstraintTest : public test::PhysicsTest
{
protected:
    // Copies each component into an engine Vector3 so that Bullet getters can go through
    // expectNear.
    static Vector3 v(const btVector3& b) { return Vector3(b.x(), b.y(), b.z()); }

    // Each axis is checked on its own, so a failure names the axis. A tolerance of 0, as the
    // fixed-pair test uses, demands exact equality.
    static void expectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }
};

TEST_F(PhysicsConstraintTest, SocketBetweenTwoBoxesMeetsAtTheMidpoint)
{
    Node* a = box(Vector3(0, 0, 0), Vector3::one(), 1.0f);
    Node* b = box(Vector3(2, 0, 0), Vector3::one(), 1.0f);
    // The capture is opened before the socket is made, so that the bounding-volume warning checked
    // below is caught.
    test::LogCapture warnings; // the nodes have no model: centres fall back to their origins
    PhysicsSocketConstraint* socket = physics->createSocketConstraint(body(a), body(b));
    ASSERT_NE(socket, nullptr);
    // The cast holds only because a socket wraps a btPoint2PointConstraint.
    auto* p2p = static_cast<btPoint2PointConstraint*>(socket->getConstraint());
    // The centres are (0,0,0) and (2,0,0), so the midpoint is (1,0,0). That is +1 on x in A's
    // frame and -1 in B's.
    expectNear(v(p2p->getPivotInA()), Vector3(1, 0, 0));
    expectNear(v(p2p->getPivotInB()), Vector3(-1, 0, 0));
    EXPECT_NE(warnings.text().find("has no bounding volume"), std::string::npos);
    // A count of 1 shows that creating the socket also adds it to the world.
    EXPECT_EQ(physics->getWorld()->getNumConstraints(), 1);

    // Offsets name each body's own pivot.
    PhysicsSocketConstraint* offset =
        physics->createSocketConstraint(body(a), Vector3(0, 1, 0), body(b), Vector3(0, -1, 0));
    // With both nodes at unit scale, the offsets come back exactly as given.
    auto* p2 = static_cast<btPoint2PointConstraint*>(offset->getConstraint());
    expectNear(v(p2->getPivotInA()), Vector3(0, 1, 0));
    expectNear(v(p2->getPivotInB()), Vector3(0, -1, 0));
}

TEST_F(PhysicsConstraintTest, FixedPairKeepsItsPose)
{
    // A mass of 0 makes the anchor a static body in Bullet, so only the hanging box can move.
    Node* anchor = box(Vector3(0, 5, 0), Vector3::one(), 0.0f);
    Node* hanging = box(Vector3(2, 5, 0), Vector3::one(), 1.0f);
    test::LogCapture warnings;
    PhysicsFixedConstraint* fixed = physics->createFixedConstraint(body(anchor), body(hanging));
    ASSERT_NE(fixed, nullptr);
    // Zero lower and upper limits on every linear and angular axis lock all six degrees of
    // freedom.
    auto* generic = static_cast<btGeneric6DofConstraint*>(fixed->getConstraint());
    btVector3 limit;
    generic->getAngularLowerLimit(limit);
    expectNear(v(limit), Vector3::zero(), 0.0f);
    generic->getAngularUpperLimit(limit);
    expectNear(v(limit), Vector3::zero(), 0.0f);
    generic->getLinearLowerLimit(limit);
    expectNear(v(limit), Vector3::zero(), 0.0f);
    generic->getLinearUpperLimit(limit);
    expectNear(v(limit), Vector3::zero(), 0.0f);

    // A tolerance of 0.05 leaves room for the solver's small drift while still ruling out a fall.
    step(120);
    // Unheld, the box would have fallen about 20 units in two seconds.
    expectNear(hanging->getTranslation(), Vector3(2, 5, 0), 0.05f);
}

TEST_F(PhysicsConstraintTest, SpringStrengthBelowThresholdDisablesOnlyThatSpring)
{
    Node* a = box(Vector3(0, 0, 0), Vector3::one(), 1.0f);
    Node* b = box(Vector3(0, 3, 0), Vector3::one(), 1.0f);
    test::LogCapture warnings;
    PhysicsSpringConstraint* spring = physics->createSpringConstraint(body(a), body(b));
    ASSERT_NE(spring, nullptr);
    auto* bullet = static_cast<btGeneric6DofSpringConstraint*>(spring->getConstraint());

    // Bullet numbers the 6-dof axes 0 to 2 for linear x, y, z and 3 to 5 for angular x, y, z, so
    // linear Y is index 1.
    spring->setLinearStrengthY(40.0f);
    EXPECT_TRUE(bullet->isSpringEnabled(1));
    EXPECT_FLOAT_EQ(bullet->getStiffness(1), 40.0f);

    spring->setLinearStrengthY(0.0000005f); // below 1e-6: off, stiffness untouched
    EXPECT_FALSE(bullet->isSpringEnabled(1));
    // Turning the spring off leaves the stored stiffness of 40 in place rather than writing the
    // tiny value.
    EXPECT_FLOAT_EQ(bullet->getStiffness(1), 40.0f);

    // Zero is also under the threshold. Index 3 is the angular X spring.
    spring->setAngularStrengthX(0.0f);
    EXPECT_FALSE(bullet->isSpringEnabled(3));
    // Damping is set apart from strength. Index 5 is angular Z.
    spring->setAngularDampingZ(0.25f);
    EXPECT_FLOAT_EQ(bullet->getDamping(5), 0.25f);
}

TEST_F(PhysicsConstraintTest, HingeLimitsDefaultToFullBounciness)
{
    Node* a = box(Vector3(0, 0, 0), Vector3::one(), 1.0f);
    // A hinge with only body A joins it to the world, with an identity rotation and an offset of
    // (0,1,0).
    PhysicsHingeConstraint* hinge = physics->createHingeConstraint(body(a), Quaternion(), Vector3(0, 1, 0));
    ASSERT_NE(hinge, nullptr);
    hinge->setLimits(-0.5f, 0.5f);
    auto* bullet = static_cast<btHingeConstraint*>(hinge->getConstraint());
    // The limits are compared near rather than exactly, since Bullet stores them through its own
    // float arithmetic.
    EXPECT_NEAR(bullet->getLowerLimit(), -0.5f, 1e-6f);
    EXPECT_NEAR(bullet->getUpperLimit(), 0.5f, 1e-6f);
    // A relaxation of 1.0, a softness of 0.9 and a bias of 0.3 are the default arguments of
    // Bullet's btHingeConstraint::setLimit.
    EXPECT_FLOAT_EQ(bullet->getLimitRelaxationFactor(), 1.0f);
    EXPECT_FLOAT_EQ(bullet->getLimitSoftness(), 0.9f);
    EXPECT_FLOAT_EQ(bullet->getLimitBiasFactor(), 0.3f);
}

TEST_F(PhysicsConstraintTest, OffsetFramesScaleWithTheNode)
{
    // Node a is built by hand so that its scale of 2 is set before its body exists.
    Node* a = node("a");
    a->setScale(2.0f, 2.0f, 2.0f);
    PhysicsRigidBody::Parameters parameters;
    parameters.mass = 1.0f;
    a->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, Shape::box(Vector3::one()), &parameters);
    Node* b = box(Vector3(3, 0, 0), Vector3::one(), 1.0f);
    PhysicsGenericConstraint* generic = physics->createGenericConstraint(body(a), Quaternion(), Vector3(1, 2, 3),
                                                                         body(b), Quaternion(), Vector3(0, 0, 1));
    ASSERT_NE(generic, nullptr);
    // A's offset (1,2,3) is scaled by the node's 2 to give (2,4,6). B is unscaled and keeps
    // (0,0,1).
    expectNear(generic->getTranslationOffsetA(), Vector3(2, 4, 6));
    expectNear(generic->getTranslationOffsetB(), Vector3(0, 0, 1));
    generic->setTranslationOffsetB(Vector3(5, 0, 0));
    // On the unscaled B, the offset set here reads back unchanged.
    expectNear(generic->getTranslationOffsetB(), Vector3(5, 0, 0));
}

TEST_F(PhysicsConstraintTest, BodiesOwnTheirConstraints)
{
    Node* a = box(Vector3(0, 0, 0), Vector3::one(), 1.0f);
    Node* b = box(Vector3(2, 0, 0), Vector3::one(), 1.0f);
    test::LogCapture warnings;
    // The socket is counted on both A and B.
    physics->createSocketConstraint(body(a), body(b));
    // The fixed constraint has only B, so it joins B to the world, bringing B to two constraints
    // and A to one.
    physics->createFixedConstraint(body(b));
    EXPECT_EQ(body(a)->getConstraintCount(), 1u);
    EXPECT_EQ(body(b)->getConstraintCount(), 2u);
    EXPECT_EQ(physics->getWorld()->getNumConstraints(), 2);

    // Destroying body A's node takes the socket from the world and from body B.
    a->setCollisionObject(PhysicsCollisionObject::NONE);
    // Only B's fixed constraint is left: the socket went from both bodies and from the world.
    EXPECT_EQ(body(b)->getConstraintCount(), 1u);
    EXPECT_EQ(physics->getWorld()->getNumConstraints(), 1);
    // Stepping shows the world runs with just the constraint that remains.
    step(5);

    // A constraint may also join a body to itself once; it goes once.
    physics->createGenericConstraint(body(b), body(b));
    // The self-joined generic is counted once, so B holds 2 (fixed and generic), not 3.
    EXPECT_EQ(body(b)->getConstraintCount(), 2u);
    b->setCollisionObject(PhysicsCollisionObject::NONE);
    // Removing B empties the world, and the constraint that joined B to itself is removed just
    // once.
    EXPECT_EQ(physics->getWorld()->getNumConstraints(), 0);
}

// A constraint someone else holds outlives its bodies broken: out of the world and both bodies,
// its joint and bodies null, its members harmless, until the holder lets go.
TEST_F(PhysicsConstraintTest, AHeldConstraintOutlivesItsBodyBroken)
{
    Node* a = box(Vector3(0, 0, 0), Vector3::one(), 1.0f);
    Node* b = box(Vector3(2, 0, 0), Vector3::one(), 1.0f);
    PhysicsHingeConstraint* hinge =
        physics->createHingeConstraint(body(a), Quaternion(), Vector3(1, 0, 0), body(b), Quaternion(), Vector3());
    // The extra reference makes the test a second holder, so the hinge object lives on once its
    // bodies let go.
    hinge->addRef();
    EXPECT_TRUE(hinge->isJoined());

    b->setCollisionObject(PhysicsCollisionObject::NONE);
    // Removing B alone is enough to break the hinge for both sides.
    EXPECT_FALSE(hinge->isJoined());
    EXPECT_EQ(hinge->getConstraint(), nullptr);
    EXPECT_EQ(hinge->getRigidBodyA(), nullptr);
    EXPECT_EQ(hinge->getRigidBodyB(), nullptr);
    EXPECT_EQ(body(a)->getConstraintCount(), 0u);
    EXPECT_EQ(physics->getWorld()->getNumConstraints(), 0);
    // Only the test's reference is left after the bodies dropped theirs.
    EXPECT_EQ(hinge->getRefCount(), 1u);
    hinge->setEnabled(true);
    hinge->setBreakingImpulse(3.0f);
    // On a broken constraint, setEnabled and setBreakingImpulse change nothing: it stays disabled
    // with an impulse of 0.
    EXPECT_FALSE(hinge->isEnabled());
    EXPECT_EQ(hinge->getBreakingImpulse(), 0.0f);
    step(5);

    // Body A goes later without reaching the broken constraint, which then ends with its holder.
    a->setCollisionObject(PhysicsCollisionObject::NONE);
    // This drops the last reference, which ends the hinge.
    hinge->release();
}

TEST_F(PhysicsConstraintTest, FactoriesWithoutTheirBodiesWarnAndGiveNull)
{
    Node* a = box(Vector3(0, 0, 0), Vector3::one(), 1.0f);
    // The name is qualified because the local variable named body already hides the fixture's
    // helper inside its own initializer.
    PhysicsRigidBody* body = PhysicsTest::body(a);
    struct Case
    {
        const char* name;
        PhysicsConstraint* made;
    };
    test::LogCapture warnings;
    // Every factory runs while the warnings are captured, and each one must return null.
    const Case cases[] = {
        {"spring without B", physics->createSpringConstraint(body, nullptr)},
        {"spring with offsets without B",
         physics->createSpringConstraint(body, Quaternion(), Vector3(), nullptr, Quaternion(), Vector3())},
        {"fixed without A", physics->createFixedConstraint(nullptr, body)},
        {"generic without A", physics->createGenericConstraint(nullptr)},
        {"generic offsets without A", physics->createGenericConstraint(nullptr, Quaternion(), Vector3())},
        {"hinge without A", physics->createHingeConstraint(nullptr, Quaternion(), Vector3())},
        {"socket without A", physics->createSocketConstraint(nullptr)},
        {"socket offsets without A", physics->createSocketConstraint(nullptr, Vector3())},
        {"spring without A", physics->createSpringConstraint(nullptr, body)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.made, nullptr) << c.name;
    // Only two messages are matched, which shows that the wording names the constraint type and
    // the missing side.
    EXPECT_NE(warnings.text().find("A spring constraint needs two rigid bodies."), std::string::npos);
    EXPECT_NE(warnings.text().find("A hinge constraint needs a rigid body A."), std::string::npos);
    EXPECT_EQ(physics->getWorld()->getNumConstraints(), 0);
    // A refused factory leaves nothing behind in the world or in the body's list.
    EXPECT_EQ(body->getConstraintCount(), 0u);
}

TEST_F(PhysicsConstraintTest, BreakingImpulseAndEnabledReachBullet)
{
    Node* a = box(Vector3(0, 0, 0), Vector3::one(), 1.0f);
    // A socket with only A is accepted, unlike the null-A cases above.
    PhysicsConstraint* socket = physics->createSocketConstraint(body(a));
    socket->setBreakingImpulse(12.5f);
    EXPECT_FLOAT_EQ(socket->getBreakingImpulse(), 12.5f);
    // The stored threshold is passed straight to Bullet's breaking-impulse threshold.
    EXPECT_FLOAT_EQ(socket->getConstraint()->getBreakingImpulseThreshold(), 12.5f);
    EXPECT_TRUE(socket->isEnabled());
    socket->setEnabled(false);
    EXPECT_FALSE(socket->getConstraint()->isEnabled());
}

TEST_F(PhysicsConstraintTest, HeightFieldBodyIsRefusedOnEitherSide)
{
    Node* a = box(Vector3(0, 0, 0), Vector3::one(), 1.0f);
    HeightField* field = HeightField::create(4, 4);
    Node* ground = node("ground");
    ground->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, Shape::heightfield(field));
    field->release();
    // EXPECT_EXIT runs the block in a child process. The refused body must end it with code 255
    // and the message, and std::exit(0) is reached only if it did not.
    EXPECT_EXIT(
        {
            physics->createSocketConstraint(body(a), body(ground));
            std::exit(0);
        },
        ::testing::ExitedWithCode(255),
        "tessera::PhysicsController::checkConstraintRigidBodies -- Rigid body 'ground' does not support "
        "constraints; unexpected behavior may occur.");
    // The same refusal holds when the height-field body is A.
    EXPECT_EXIT(
        {
            physics->createFixedConstraint(body(ground), body(a));
            std::exit(0);
        },
        ::testing::ExitedWithCode(255), "Rigid body 'ground' does not support constraints");

    // The check the loaders call hands the same report back instead.
    LoadError error;
    // A null B is accepted, since single-body constraints are valid.
    EXPECT_TRUE(PhysicsController::checkConstraintBodies(body(a), nullptr, &error));
    // Here the refusal is returned as false and recorded in the error, not ended with an exit. The
    // reporter and message match the fatal text above.
    EXPECT_FALSE(PhysicsController::checkConstraintBodies(body(a), body(ground), &error));
    EXPECT_EQ(error.reporter, "tessera::PhysicsController::checkConstraintRigidBodies");
    EXPECT_EQ(error.message, "Rigid body 'ground' does not support constraints; unexpected behavior may occur.");
}

} // namespace

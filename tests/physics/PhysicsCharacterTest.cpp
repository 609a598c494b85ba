// Characters: standing, slopes, jumping, walking, pushing, sliding, ghosts, and their refusals.
#include "physics/PhysicsFixture.h"

#include "foundation/WeakLink.h"
#include "graphics/HeightField.h"
#include "physics/PhysicsCharacter.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

using namespace tessera;

namespace
{

using Shape = PhysicsCollisionShape;

// Physics fixture with a static floor, a capsule character factory and a feet reader; character
// adds 1 to go from feet to the capsule's centre and feet subtracts it, so the two must change
// together.
class PhysicsCharacterTest : public test::PhysicsTest
{
protected:
    /** A static floor whose top is y = 0. */
    void floor() { box(Vector3(0, -0.5f, 0), Vector3(100, 1, 100), 0.0f); }

    /** A capsule 2 tall and 1 wide standing with its feet at the position's height. */
    PhysicsCharacter* character(const Vector3& feet, float mass = 1.0f)
    {
        Node* n = node("walker");
        // The capsule is 2 tall and centred on the node, so its bottom is 1 below the node.
        n->setTranslation(feet + Vector3(0, 1.0f, 0));
        PhysicsRigidBody::Parameters parameters;
        parameters.mass = mass;
        n->setCollisionObject(PhysicsCollisionObject::CHARACTER, Shape::capsule(0.5f, 2.0f), &parameters);
        return n->getCollisionObject()->asCharacter();
    }

    static Vector3 feet(PhysicsCharacter* c) { return c->getNode()->getTranslation() - Vector3(0, 1.0f, 0); }
};

TEST_F(PhysicsCharacterTest, StandsOnFlatGround)
{
    floor();
    // The feet start 0.5 above the floor; a second of steps must bring it to rest within 0.06 of
    // it.
    PhysicsCharacter* walker = character(Vector3(0, 0.5f, 0));
    EXPECT_EQ(walker->getType(), PhysicsCollisionObject::CHARACTER);
    // A character made in code starts at 45 degrees; compare the file test, where a section
    // without the key gives 0.
    EXPECT_FLOAT_EQ(walker->getMaxSlopeAngle(), 45.0f);
    step(60);
    EXPECT_NEAR(feet(walker).y, 0.0f, 0.06f);
    EXPECT_EQ(walker->getCurrentVelocity(), Vector3::zero()) << "landed";
    step(60);
    EXPECT_NEAR(feet(walker).y, 0.0f, 0.06f) << "stays";

    // Slope 0 still takes flat ground: its normal is exactly up.
    walker->setMaxSlopeAngle(0.0f);
    step(30);
    EXPECT_NEAR(feet(walker).y, 0.0f, 0.06f);
}

TEST_F(PhysicsCharacterTest, StaysOnRampsUpToItsMaximumSlope)
{
    struct Case
    {
        float maxSlope;
        bool slides;
    };
    // The ramp is tilted 30 degrees: the 45 degree limit keeps the character standing, the 20
    // degree limit lets it slide.
    for (const Case c : {Case{45.0f, false}, Case{20.0f, true}})
    {
        SCOPED_TRACE(c.maxSlope);
        // A 30 degree ramp rising towards -x.
        Node* ramp = node("ramp");
        ramp->setRotation(Vector3::unitZ(), -30.0f * 0.017453292f);
        PhysicsRigidBody::Parameters still;
        ramp->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, Shape::box(Vector3(40, 1, 40)), &still);
        PhysicsCharacter* walker = character(Vector3(0, 1.0f, 0));
        walker->setMaxSlopeAngle(c.maxSlope);
        step(30);
        const Vector3 settled = feet(walker);
        step(60);
        const Vector3 later = feet(walker);
        if (c.slides)
        {
            EXPECT_GT(later.x - settled.x, 0.1f) << "slides down the ramp";
            EXPECT_LT(later.y, settled.y - 0.05f);
        }
        else
            EXPECT_NEAR(later.x, settled.x, 0.05f) << "stands on the ramp";
        // Both objects are removed so they cannot touch the next case's ramp and character, built
        // in the same place.
        ramp->setCollisionObject(PhysicsCollisionObject::NONE);
        walker->getNode()->setCollisionObject(PhysicsCollisionObject::NONE);
    }
}

TEST_F(PhysicsCharacterTest, JumpsOnceFromTheGround)
{
    floor();
    PhysicsCharacter* walker = character(Vector3(0, 0, 0));
    // Ten steps let it settle on the floor before jumping; a jump in the air is ignored, as the
    // second call shows.
    step(10);
    walker->jump(2.0f);
    // Height 2 under gravity 9.8 needs a launch speed of sqrt(2 * 9.8 * 2) = sqrt(39.2), about
    // 6.26.
    EXPECT_NEAR(walker->getCurrentVelocity().y, std::sqrt(39.2f), 1e-4f);
    walker->jump(5.0f);
    EXPECT_NEAR(walker->getCurrentVelocity().y, std::sqrt(39.2f), 1e-4f) << "a second jump in the air is ignored";
    step(20);
    // After 20 steps, a third of a second, the rise is about 6.26 / 3 - 4.9 / 9, roughly 1.5, well
    // above 1.
    EXPECT_GT(feet(walker).y, 1.0f) << "in the air";
    step(120);
    EXPECT_NEAR(feet(walker).y, 0.0f, 0.06f) << "back down";
}

TEST_F(PhysicsCharacterTest, JumpNeverTakesTheRootOfANegativeNumber)
{
    PhysicsCharacter* walker = character(Vector3(0, 0, 0));
    walker->setPhysicsEnabled(false);
    // A negative height would put a negative number under the square root; the test expects no
    // jump at all.
    walker->jump(-1.0f);
    EXPECT_EQ(walker->getCurrentVelocity(), Vector3::zero()) << "no jump below the ground";
    // With gravity pointing up the launch goes down, still sqrt(39.2) in size, and must stay
    // finite.
    physics->setGravity(Vector3(0, 9.8f, 0));
    walker->jump(2.0f);
    const Vector3 v = walker->getCurrentVelocity();
    EXPECT_TRUE(std::isfinite(v.y));
    EXPECT_NEAR(v.y, -std::sqrt(39.2f), 1e-4f) << "against gravity, which points up";
}

TEST_F(PhysicsCharacterTest, WalksInTheNodesDirections)
{
    struct Case
    {
        const char* name;
        Vector3 velocity;
        float forward;
        float right;
        Vector3 expected; // after one second
    };
    const Case cases[] = {
        {"forward", Vector3::zero(), 1.0f, 0.0f, Vector3(0, 0, 1)},
        {"right", Vector3::zero(), 0.0f, 1.0f, Vector3(1, 0, 0)},
        {"free velocity", Vector3(0, 0, -2), 0.0f, 0.0f, Vector3(0, 0, -2)},
        {"forward 3 and right 4 go at 4", Vector3::zero(), 3.0f, 4.0f, Vector3(3.2f, 0, 2.4f)},
    };
    // In the last case the direction (4, 0, 3) has length 5 and the expected speed is 4, the
    // larger input: (4, 0, 3) * 4 / 5 = (3.2, 0, 2.4).
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhysicsCharacter* walker = character(Vector3(0, 0, 0));
        walker->setPhysicsEnabled(false); // walking alone: no gravity, no sweeps
        walker->setVelocity(c.velocity);
        walker->setForwardVelocity(c.forward);
        walker->setRightVelocity(c.right);
        const Vector3 start = feet(walker);
        step(60);
        const Vector3 moved = feet(walker) - start;
        EXPECT_NEAR(moved.x, c.expected.x, 0.02f);
        EXPECT_NEAR(moved.y, c.expected.y, 0.02f);
        EXPECT_NEAR(moved.z, c.expected.z, 0.02f);
        EXPECT_NEAR(walker->getCurrentVelocity().length(), c.expected.length(), 1e-3f);
        // Removing the character keeps it from colliding with the next case's, built at the same
        // spot.
        walker->getNode()->setCollisionObject(PhysicsCollisionObject::NONE);
    }
}

TEST_F(PhysicsCharacterTest, PushesBoxesSlidesAlongWallsAndPassesGhosts)
{
    floor();
    // A dynamic box ahead along +x, a wall ahead along +z, a ghost ahead along -x.
    Node* crate = box(Vector3(2.0f, 0.5f, 0), Vector3::one(), 1.0f);
    // The wall's near face is at z = 11.5, so a capsule of radius 0.5 stops with its feet near z =
    // 11, inside the bounds 10.6 to 11.
    box(Vector3(0, 2, 12.0f), Vector3(40, 4, 1), 0.0f);
    Node* mist = node("mist");
    mist->setTranslation(-3.0f, 1.0f, 0);
    mist->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT, Shape::box(Vector3(1, 2, 1)));

    PhysicsCharacter* pusher = character(Vector3(0, 0, 0), 10.0f);
    step(10);
    pusher->setVelocity(2.0f, 0, 0);
    // 90 steps at 2 per second would carry the feet 3 units; the crate must have moved on and
    // stayed ahead.
    step(90);
    EXPECT_GT(crate->getTranslation().x, 2.3f) << "the box was pushed";
    EXPECT_LT(feet(pusher).x, crate->getTranslation().x) << "not through it";
    pusher->getNode()->setCollisionObject(PhysicsCollisionObject::NONE);

    PhysicsCharacter* slider = character(Vector3(0, 0, 9.0f));
    step(10);
    slider->setVelocity(-2.0f, 0, 2.0f); // into the wall at an angle
    step(90);
    EXPECT_LT(feet(slider).z, 11.0f) << "held by the wall";
    EXPECT_GT(feet(slider).z, 10.6f);
    EXPECT_LT(feet(slider).x, -2.0f) << "slid along it";
    slider->getNode()->setCollisionObject(PhysicsCollisionObject::NONE);

    PhysicsCharacter* walker = character(Vector3(-1.0f, 0, 0));
    step(10);
    walker->setVelocity(-3.0f, 0, 0);
    step(90);
    // From x = -1 at 3 per second for 1.5 seconds the feet reach about -5.5, past the ghost at -3.
    EXPECT_LT(feet(walker).x, -4.5f) << "through the ghost";
}

TEST_F(PhysicsCharacterTest, WaitsWhileOutOfTheWorld)
{
    floor();
    PhysicsCharacter* walker = character(Vector3(0, 0, 0));
    step(10);
    walker->setVelocity(1.0f, 0, 0);
    const Vector3 before = feet(walker);
    // The velocity stays set throughout; only stepping is held off, so movement resumes without
    // setting it again.
    walker->setEnabled(false);
    step(30);
    EXPECT_EQ(feet(walker), before) << "disabled";
    walker->setEnabled(true);
    walker->getNode()->setActive(false);
    step(30);
    EXPECT_EQ(feet(walker), before) << "on an inactive node";
    walker->getNode()->setActive(true);
    step(30);
    EXPECT_GT(feet(walker).x, before.x + 0.3f) << "back in the world";
}

TEST_F(PhysicsCharacterTest, FileSectionsSetStepAndSlope)
{
    test::TempFolder folder;
    folder.write("walker.physics", "collisionObject a\n{\ntype = CHARACTER\nshape = CAPSULE\nradius = 0.5\n"
                                   "height = 2\nmass = 70\nmaxStepHeight = 0.3\nmaxSlopeAngle = 30\n}\n"
                                   "collisionObject b\n{\ntype = CHARACTER\nshape = SPHERE\nradius = 0.5\n}\n");
    Node* a = node("a");
    a->setCollisionObject("walker.physics#a");
    PhysicsCharacter* first = a->getCollisionObject()->asCharacter();
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->getMass(), 70.0f);
    EXPECT_FLOAT_EQ(first->getMaxStepHeight(), 0.3f);
    EXPECT_FLOAT_EQ(first->getMaxSlopeAngle(), 30.0f);
    Node* b = node("b");
    b->setCollisionObject("walker.physics#b");
    PhysicsCharacter* second = b->getCollisionObject()->asCharacter();
    ASSERT_NE(second, nullptr);
    // Section b sets no mass, step height or slope, so these are what a file gives by default.
    EXPECT_FLOAT_EQ(second->getMass(), 1.0f);
    EXPECT_FLOAT_EQ(second->getMaxStepHeight(), 0.1f);
    EXPECT_FLOAT_EQ(second->getMaxSlopeAngle(), 0.0f) << "a file without a slope gives 0";
    EXPECT_EQ(b->getCollisionObject()->asGhostObject(), nullptr);
}

// A step moves the character's node, which tells the node's listeners and scripts. One that takes
// the character away (or out of the world, or lets go of its node) ends that character's step
// there; the other characters go on stepping, and a character put in its place steps afresh.
TEST_F(PhysicsCharacterTest, ACharacterTakenAwayDuringItsStepEndsThatStep)
{
    struct Case
    {
        const char* name;
        std::function<void(Node*)> action;
        bool standsAfterwards; // a character on the node is back on the floor
    };
    const Case cases[] = {
        {"its node drops it", [](Node* n) { n->setCollisionObject(PhysicsCollisionObject::NONE); }, false},
        {"its node takes another",
         [](Node* n) { n->setCollisionObject(PhysicsCollisionObject::CHARACTER, Shape::capsule(0.5f, 2.0f)); }, true},
        {"it leaves the world", [](Node* n) { n->getCollisionObject()->setEnabled(false); }, false},
        {"its node is let go", [](Node* n) { n->release(); }, false},
    };
    // Listener that runs its action once, on the first transform change it hears, passing the node
    // that moved.
    struct Taker : Transform::Listener
    {
        void transformChanged(Transform* transform, intptr_t) override
        {
            if (!action)
                return;
            // The action is moved out and cleared before it runs, so a change it causes on the
            // same node re-enters with no action and returns.
            const std::function<void(Node*)> once = std::move(action);
            action = nullptr;
            once(static_cast<Node*>(transform));
        }
        std::function<void(Node*)> action;
    };
    floor();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A second character shows that the rest of the world keeps stepping after the first's
        // step ends.
        PhysicsCharacter* other = character(Vector3(5, 1, 0));
        // Sunk into the floor: the step moves it out before anything else.
        Node* sinking = Node::create("sinking");
        // Centre at 0.7 puts the capsule's bottom at -0.3, that is 0.3 into the floor.
        sinking->setTranslation(0, 0.7f, 0);
        sinking->setCollisionObject(PhysicsCollisionObject::CHARACTER, Shape::capsule(0.5f, 2.0f));
        Taker taker;
        sinking->addListener(&taker);
        taker.action = c.action;
        // The link lets the let-go case see that the node is gone, which could not happen if it
        // held a reference.
        WeakLink<Node> link;
        link = sinking;
        step(1);
        EXPECT_FALSE(taker.action) << "the step moved the node";
        step(60);
        EXPECT_NEAR(feet(other).y, 0.0f, 0.06f);
        if (c.standsAfterwards)
        {
            ASSERT_NE(sinking->getCollisionObject(), nullptr);
            // The replacement character must rise to stand on the floor, its centre 1 above it.
            EXPECT_NEAR(sinking->getTranslationY() - 1.0f, 0.0f, 0.06f);
        }
        if (std::string(c.name) == "its node is let go")
        {
            EXPECT_EQ(link.get(), nullptr) << "the node went as the step ended";
        }
        else
        {
            // The listener is a local object, so it is removed before the node is released.
            sinking->removeListener(&taker);
            sinking->release();
        }
        other->getNode()->setCollisionObject(PhysicsCollisionObject::NONE);
    }
}

TEST_F(PhysicsCharacterTest, NonConvexShapesAreRefused)
{
    HeightField* field = HeightField::create(4, 4);
    // EXPECT_EXIT runs the block in a death-test child: the refused shape must end it with code
    // 255 and a message naming the node, and std::exit(0) turns a normal return into a failure.
    EXPECT_EXIT(
        {
            node("hill")->setCollisionObject(PhysicsCollisionObject::CHARACTER, Shape::heightfield(field));
            std::exit(0);
        },
        ::testing::ExitedWithCode(255), "A character's collision shape must be convex .*node 'hill' has a");
    field->release();
}

} // namespace

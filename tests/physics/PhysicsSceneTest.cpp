// The "physics" namespace of scene files: gravity and constraints joining the scene's bodies.
#include "physics/PhysicsFixture.h"

#include "physics/PhysicsGenericConstraint.h"
#include "physics/PhysicsHingeConstraint.h"
#include "physics/PhysicsSocketConstraint.h"
#include "scene/Scene.h"
#include "support/LogCapture.h"
#include "support/SourceDir.h"
#include "support/TempFolder.h"

#include <btBulletDynamicsCommon.h>

#include <fstream>
#include <sstream>

using namespace tessera;

namespace
{

// Three collisionObject sections written to bodies.physics for every test: a dynamic box of mass
// 1, a box of mass 0 and a ghost sphere. Scenes reach them by file name and section id, as in
// bodies.physics#box.
const char* const BODIES = "collisionObject box\n{\ntype = RIGID_BODY\nshape = BOX\nextents = 1,1,1\nmass = 1\n}\n"
                           "collisionObject wall\n{\ntype = RIGID_BODY\nshape = BOX\nextents = 1,1,1\nmass = 0\n}\n"
                           "collisionObject ghost\n{\ntype = GHOST_OBJECT\nshape = SPHERE\nradius = 1\n}\n";

// Two boxes A at the origin and B at (2, 0, 0), a ghost G, then the given physics namespace.
std::string sceneWith(const std::string& physics)
{
    // The caller passes only the inside of the physics namespace, and this function adds its
    // braces and then closes the scene. So sceneWith("gravity = 0,-1,0\n") ends in
    // "physics\n{\ngravity = 0,-1,0\n}\n}\n". A and B share the box section, while G uses the
    // ghost section and so carries no rigid body.
    return "scene\n{\nnode A\n{\ncollisionObject = bodies.physics#box\n}\n"
           "node B\n{\ntranslate = 2,0,0\ncollisionObject = bodies.physics#box\n}\n"
           "node G\n{\ncollisionObject = bodies.physics#ghost\n}\n"
           "physics\n{\n" +
           physics + "}\n}\n";
}

// Each test starts with bodies.physics already in its temporary folder. Through the scene member,
// at most one loaded scene is released for it at the end.
class PhysicsSceneTest : public test::PhysicsTest
{
protected:
    void SetUp() override
    {
        test::PhysicsTest::SetUp();
        // Written before any scene so that the collisionObject references in every scene text
        // resolve, including those of the death tests.
        folder.write("bodies.physics", BODIES);
    }

    void TearDown() override
    {
        // The scene may be null when no load ran or the test already released and cleared it. It
        // is released before the base TearDown because its bodies and constraints live in the
        // world of the base fixture's physics controller.
        if (scene)
            scene->release();
        scene = nullptr;
        test::PhysicsTest::TearDown();
    }

    // Each call overwrites test.scene and the scene member without releasing an earlier scene, so
    // a test that loads twice releases the earlier one first. A null result is stored too, which
    // leaves TearDown nothing to release.
    Scene* load(const std::string& text)
    {
        folder.write("test.scene", text);
        scene = Scene::load("test.scene");
        return scene;
    }

    // No step is checked for null, so use it only for ids whose nodes carry a rigid body, which
    // here means A and B of a loaded scene.
    PhysicsRigidBody* bodyOf(const char* id) const { return scene->findNode(id)->getCollisionObject()->asRigidBody(); }

    // Returns the world's single constraint. When the count differs it records a test failure and
    // returns null.
    btTypedConstraint* onlyConstraint() const
    {
        // This uses EXPECT rather than ASSERT because googletest's ASSERT macros return from the
        // enclosing function, so they only compile in functions returning void.
        EXPECT_EQ(physics->getWorld()->getNumConstraints(), 1);
        return physics->getWorld()->getNumConstraints() == 1 ? physics->getWorld()->getConstraint(0) : nullptr;
    }

    test::TempFolder folder;
    Scene* scene = nullptr;
    test::LogCapture warnings; // bodies without models warn about their centres of mass
};

// Each case loads one constraint and checks the Bullet class chosen for its type and how many
// constraints each body reports. It then releases the scene and checks that the world is empty
// before the next case.
TEST_F(PhysicsSceneTest, ConstraintsJoinTheNamedBodies)
{
    struct Case
    {
        const char* name;
        const char* physics;
        int bulletType;
        // 0 when the constraint names only rigidBodyA, 1 when it also names B; A is joined once in
        // every case.
        int constraintsOnB;
    };
    // FIXED and GENERIC both become Bullet's six-degree-of-freedom constraint, SPRING becomes its
    // spring variant and SOCKET a point-to-point constraint. GENERIC and HINGE also accept a
    // single body.
    const Case cases[] = {
        {"fixed", "constraint c\n{\ntype = FIXED\nrigidBodyA = A\nrigidBodyB = B\n}\n", D6_CONSTRAINT_TYPE, 1},
        {"generic alone", "constraint c\n{\ntype = GENERIC\nrigidBodyA = A\n}\n", D6_CONSTRAINT_TYPE, 0},
        {"hinge alone", "constraint c\n{\ntype = HINGE\nrigidBodyA = A\n}\n", HINGE_CONSTRAINT_TYPE, 0},
        {"socket pair", "constraint c\n{\ntype = SOCKET\nrigidBodyA = A\nrigidBodyB = B\n}\n",
         POINT2POINT_CONSTRAINT_TYPE, 1},
        {"spring pair", "constraint c\n{\ntype = SPRING\nrigidBodyA = A\nrigidBodyB = B\n}\n",
         D6_SPRING_CONSTRAINT_TYPE, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // ASSERT stops the whole test at the first case whose scene fails to load, and
        // SCOPED_TRACE names that case in the report.
        ASSERT_NE(load(sceneWith(c.physics)), nullptr);
        btTypedConstraint* constraint = onlyConstraint();
        ASSERT_NE(constraint, nullptr);
        EXPECT_EQ(constraint->getConstraintType(), c.bulletType);
        EXPECT_EQ(bodyOf("A")->getConstraintCount(), 1u);
        EXPECT_EQ(bodyOf("B")->getConstraintCount(), static_cast<size_t>(c.constraintsOnB));
        // Released and cleared inside the loop so the next load starts from an empty world and
        // TearDown does not release this scene a second time.
        scene->release();
        scene = nullptr;
        // Releasing the scene removes its constraint from the world; otherwise the next case's
        // onlyConstraint would count two.
        EXPECT_EQ(physics->getWorld()->getNumConstraints(), 0);
    }
}

TEST_F(PhysicsSceneTest, KeysShapeTheConstraints)
{
    // Hinge limits in degrees become radians; two values keep full bounciness, a third sets it.
    ASSERT_NE(load(sceneWith("constraint h\n{\ntype = HINGE\nrigidBodyA = A\nlimits = -45,45\n}\n")), nullptr);
    auto* hinge = static_cast<btHingeConstraint*>(onlyConstraint());
    // -45 degrees times pi/180 gives -0.7853982 radians.
    EXPECT_NEAR(hinge->getLowerLimit(), -0.7853982f, 1e-6f);
    EXPECT_NEAR(hinge->getUpperLimit(), 0.7853982f, 1e-6f);
    EXPECT_FLOAT_EQ(hinge->getLimitRelaxationFactor(), 1.0f);
    scene->release();
    ASSERT_NE(load(sceneWith("constraint h\n{\ntype = HINGE\nrigidBodyA = A\nlimits = -10,20,0.5\n}\n")), nullptr);
    EXPECT_FLOAT_EQ(static_cast<btHingeConstraint*>(onlyConstraint())->getLimitRelaxationFactor(), 0.5f);
    scene->release();

    // Socket offsets: each body's own translation key.
    ASSERT_NE(load(sceneWith("constraint s\n{\ntype = SOCKET\nrigidBodyA = A\nrigidBodyB = B\n"
                             "translationOffsetA = 0,1,0\ntranslationOffsetB = 0,-1,0\n}\n")),
              nullptr);
    auto* socket = static_cast<btPoint2PointConstraint*>(onlyConstraint());
    // translationOffsetA becomes the pivot in A's frame and translationOffsetB the pivot in B's
    // frame.
    EXPECT_FLOAT_EQ(socket->getPivotInA().y(), 1.0f);
    EXPECT_FLOAT_EQ(socket->getPivotInB().y(), -1.0f);
    scene->release();

    // A generic with only B's rotation is the two-body form without offsets (B's keys unread):
    // the implicit frames meet midway.
    ASSERT_NE(load(sceneWith("constraint g\n{\ntype = GENERIC\nrigidBodyA = A\nrigidBodyB = B\n"
                             "rotationOffsetB = 0,1,0,90\nlinearUpperLimit = 1,2,3\n}\n")),
              nullptr);
    auto* generic = static_cast<btGeneric6DofConstraint*>(onlyConstraint());
    // A sits at the origin and B at x = 2, so the frames meet at x = 1. A's frame origin is
    // therefore 1 - 0 = 1 and B's is 1 - 2 = -1.
    EXPECT_FLOAT_EQ(generic->getFrameOffsetA().getOrigin().x(), 1.0f);
    EXPECT_FLOAT_EQ(generic->getFrameOffsetB().getOrigin().x(), -1.0f);
    // w = 1 is the identity rotation, so rotationOffsetB was not applied.
    EXPECT_FLOAT_EQ(generic->getFrameOffsetB().getRotation().w(), 1.0f);
    btVector3 limit;
    generic->getLinearUpperLimit(limit);
    // The third component of linearUpperLimit lands on z.
    EXPECT_FLOAT_EQ(limit.z(), 3.0f);
    scene->release();

    // Springs: strength 0 turns the axis spring off, a strength turns it on.
    ASSERT_NE(load(sceneWith("constraint s\n{\ntype = SPRING\nrigidBodyA = A\nrigidBodyB = B\n"
                             "angularStrengthX = 0\nlinearStrengthY = 30\nlinearDampingY = 0.5\n"
                             "breakingImpulse = 7.5\n}\n")),
              nullptr);
    auto* spring = static_cast<btGeneric6DofSpringConstraint*>(onlyConstraint());
    // Bullet's six-degree-of-freedom indices run 0 to 2 for linear x, y, z and 3 to 5 for angular
    // x, y, z. Index 3 is therefore angularStrengthX and index 1 is linearStrengthY.
    EXPECT_FALSE(spring->isSpringEnabled(3));
    EXPECT_TRUE(spring->isSpringEnabled(1));
    EXPECT_FLOAT_EQ(spring->getStiffness(1), 30.0f);
    EXPECT_FLOAT_EQ(spring->getDamping(1), 0.5f);
    // breakingImpulse sets Bullet's breaking impulse threshold. This last scene stays loaded for
    // TearDown to release.
    EXPECT_FLOAT_EQ(spring->getBreakingImpulseThreshold(), 7.5f);
}

// The second physics namespace holds a constraint of an unsupported type, which on its own ends
// the process (compare the fatal cases). A successful load therefore shows the whole namespace is
// skipped, not just its gravity.
TEST_F(PhysicsSceneTest, GravityComesFromTheFirstPhysicsNamespaceOnly)
{
    ASSERT_NE(load("scene\n{\nphysics\n{\ngravity = 0,-20,0\n}\nphysics\n{\ngravity = 0,5,0\n"
                   "constraint c\n{\ntype = nonsense\n}\n}\n}\n"),
              nullptr);
    EXPECT_EQ(physics->getGravity(), Vector3(0, -20, 0));
    // Both the controller's stored gravity and the Bullet world's gravity carry the first
    // namespace's value.
    EXPECT_FLOAT_EQ(physics->getWorld()->getGravity().y(), -20.0f);
}

// Describes one scene that must end the process. message is a regular expression that EXPECT_EXIT
// matches against the child's standard error, so a fragment of the full report is enough.
struct FatalCase
{
    const char* name;
    const char* physics;
    const char* message;
};

// Lets googletest show a parameter by its name instead of dumping the struct's bytes in failure
// messages.
void PrintTo(const FatalCase& c, std::ostream* os)
{
    *os << c.name;
}

// Every physics text here makes loading end with exit status 255. The rows show that type names
// are case sensitive and that a missing type is reported as the empty name. A node carrying a
// ghost object is refused for either body, and a spring needs two bodies. Unparseable limits or
// breakingImpulse values are fatal, and a physics child other than constraint is refused.
const FatalCase FATAL_CASES[] = {
    {"lower_case_type", "constraint c\n{\ntype = hinge\nrigidBodyA = A\n}\n",
     "tessera::SceneLoader::loadPhysics -- Unsupported physics constraint type 'hinge'."},
    {"no_type", "constraint c\n{\nrigidBodyA = A\n}\n", "Unsupported physics constraint type ''."},
    {"no_body_a", "constraint c\n{\ntype = FIXED\n}\n", "Missing property 'rigidBodyA' for constraint 'c'."},
    {"unknown_body_a", "constraint c\n{\ntype = FIXED\nrigidBodyA = Z\n}\n",
     "Node 'Z' to be used as 'rigidBodyA' for constraint 'c' cannot be found."},
    {"ghost_body_a", "constraint c\n{\ntype = FIXED\nrigidBodyA = G\n}\n",
     "Node 'G' to be used as 'rigidBodyA' does not have a rigid body."},
    {"unknown_body_b", "constraint c\n{\ntype = FIXED\nrigidBodyA = A\nrigidBodyB = Z\n}\n",
     "Node 'Z' to be used as 'rigidBodyB' for constraint 'c' cannot be found."},
    {"ghost_body_b", "constraint c\n{\ntype = SOCKET\nrigidBodyA = A\nrigidBodyB = G\n}\n",
     "Node 'G' to be used as 'rigidBodyB' does not have a rigid body."},
    {"spring_alone", "constraint c\n{\ntype = SPRING\nrigidBodyA = A\n}\n",
     "tessera::SceneLoader::loadSpringConstraint -- Spring constraints require two rigid bodies."},
    {"hinge_limits_unreadable", "constraint c\n{\ntype = HINGE\nrigidBodyA = A\nlimits = wide\n}\n",
     "tessera::SceneLoader::loadHingeConstraint -- Failed to parse 'limits' attribute for hinge constraint 'c'."},
    {"breaking_impulse_unreadable", "constraint c\n{\ntype = FIXED\nrigidBodyA = A\nbreakingImpulse = hard\n}\n",
     "Error attempting to parse property 'breakingImpulse' as a float."},
    {"other_child", "joint j\n{\n}\n", "Unsupported 'physics' child namespace 'joint'."},
};

// Inherits the fixture so that SetUp writes bodies.physics before each parameter runs.
class PhysicsSceneFatal : public PhysicsSceneTest, public ::testing::WithParamInterface<FatalCase>
{
};

TEST_P(PhysicsSceneFatal, EndsWithItsReport)
{
    // Scene::load is called directly rather than through load, because the child process is
    // expected to exit before any result could be stored.
    folder.write("fatal.scene", sceneWith(GetParam().physics));
    EXPECT_EXIT(Scene::load("fatal.scene"), ::testing::ExitedWithCode(255), GetParam().message);
}

// The generator uses each row's name as its test name. googletest requires these names to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Physics, PhysicsSceneFatal, ::testing::ValuesIn(FATAL_CASES),
                         [](const ::testing::TestParamInfo<FatalCase>& info) { return info.param.name; });

// Both data files are copied from the source tree into the temporary folder, where the scene is
// then loaded by bare name like the other tests' scenes.
TEST_F(PhysicsSceneTest, JointsSceneLoadsAndSimulates)
{
    for (const char* name : {"Joints.scene", "Joints.physics"})
    {
        std::ifstream in(test::sourceDir() + "/tests/physics/data/" + name);
        // The file name is streamed into the failure message, so a missing data file names itself.
        ASSERT_TRUE(in) << name;
        std::stringstream text;
        text << in.rdbuf();
        folder.write(name, text.str());
    }
    scene = Scene::load("Joints.scene");
    ASSERT_NE(scene, nullptr);
    // The data defines two constraints: the hinge and the socket checked below.
    ASSERT_EQ(physics->getWorld()->getNumConstraints(), 2);
    Node* door = scene->findNode("door");
    Node* bob = scene->findNode("bob");
    // Give both something to hold against: the door swings, the bob swings sideways.
    door->getCollisionObject()->asRigidBody()->applyImpulse(Vector3(0, 0, 5));
    bob->getCollisionObject()->asRigidBody()->applyImpulse(Vector3(2, 0, 0));
    step(120);

    // The hinge keeps the door up at its frame; the socket keeps the bob 2 below its anchor.
    EXPECT_NEAR(door->getTranslation().y, 2.0f, 0.1f);
    // The door's centre must stay about 1.1 from the point (0.2, 2, 0); the 0.1 tolerance allows
    // for solver drift.
    const Vector3 hingeToDoor = door->getTranslation() - Vector3(0.2f, 2.0f, 0.0f);
    EXPECT_NEAR(hingeToDoor.length(), 1.1f, 0.1f);
    // A constraint that froze the body in place would still pass the distance checks, so the body
    // must also be seen to move.
    EXPECT_GT(std::fabs(door->getTranslation().z), 0.05f) << "the door swings";
    // The bob must stay 2 from the anchor at (3, 8, 0), within 0.1.
    const Vector3 anchorToBob = bob->getTranslation() - Vector3(3, 8, 0);
    EXPECT_NEAR(anchorToBob.length(), 2.0f, 0.1f);
    EXPECT_GT(std::fabs(bob->getTranslation().x - 3.0f), 0.05f) << "the bob swings";
}

} // namespace

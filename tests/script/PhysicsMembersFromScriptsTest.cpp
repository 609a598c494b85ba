// The physics members scripts reach beyond the first bindings: nested types, shape data read
// through its kind, objects handed over as their own kind, and indices refused as script errors.
#include "physics/PhysicsController.h"
#include "script/ScriptFixture.h"
#include "support/RecordingGame.h"

#include <gtest/gtest.h>

using namespace tessera;

namespace
{

/** A started game (its physics world exists), scripts run on the game's own interpreter. */
class PhysicsMembersFromScriptsTest : public test::ScriptFixture
{
protected:
    // The bodies a and b share one parameter set with mass 1, while the character w is given none.
    void SetUp() override
    {
        test::ScriptFixture::SetUp();
        ASSERT_EQ(game.run(), 0);
        // From here run and global use the game's interpreter, where the Game and physics bindings
        // live; TearDown puts back the fixture's own state.
        L = game.getScriptController()->getLuaState();
        ASSERT_EQ(run("physics = Game.getInstance():getPhysicsController() "
                      "parameters = PhysicsRigidBody.Parameters.new() parameters:mass(1)"),
                  "");
    }

    void TearDown() override
    {
        // Two collections, because Lua frees an object with a finalizer only in the cycle after
        // the one that runs it, so one pass can leave userdata alive before the game shuts down.
        run("t = nil physics = nil parameters = nil collectgarbage() collectgarbage()");
        game.shutdown();
        // Back on the fixture's own interpreter, so the fixture's TearDown works on the state it
        // made.
        L = controller.getLuaState();
        test::ScriptFixture::TearDown();
    }

    // The started game whose physics controller the scripts reach through Game.getInstance().
    test::RecordingGame game;
};

TEST_F(PhysicsMembersFromScriptsTest, ObjectsComeBackAsTheirOwnKind)
{
    ASSERT_EQ(run(R"(
        t = {}
        t.a = Node.create("a")
        t.body = t.a:setCollisionObject("RIGID_BODY", PhysicsCollisionShape.box(Vector3.new(1, 1, 1)), parameters)
        t.b = Node.create("b")
        t.b:setTranslation(3, 0, 0)
        t.b:setCollisionObject("RIGID_BODY", PhysicsCollisionShape.sphere(1), parameters)
        t.w = Node.create("w")
        t.w:setCollisionObject("CHARACTER", PhysicsCollisionShape.capsule(0.5, 2))
        t.spring = physics:createSpringConstraint(t.body, t.b:getCollisionObject())
        t.pair = PhysicsCollisionObject.CollisionPair.new(t.body)
    )"),
              "");
    // Each row is a Lua expression and its expected value as global renders it.
    const char* cases[][2] = {
        // Node results and nested fields are the object's kind: its own members answer at once.
        {"t.body:getMass()", "1"},
        {"t.b:getCollisionObject():getConstraintCount()", "1"},
        {"t.b:getCollisionObject():supportsConstraints()", "true"},
        {"t.w:getCollisionObject():getMass() >= 0", "true"},
        {"t.w:getCollisionObject():asCharacter():getMaxStepHeight() > 0", "true"},
        {"t.w:getCollisionObject():asGhostObject()", "nil"}, // a character is not a plain ghost
        {"t.pair:objectA():getFriction()", "0.5"},
        {"t.pair:objectB()", "nil"},
        {"t.spring:getRigidBodyA():getNode():getId()", "a"},
        {"t.spring:getRigidBodyB():getNode():getId()", "b"},
        {"t.body:getMotionState():getCenterOfMassOffset():length()", "0"},
        {"physics:getShapeCount() >= 3", "true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(global(c[0]), c[1]) << c[0];
    // The pair was made with object A only; objectB with an argument sets the second object.
    EXPECT_EQ(run("t.pair:objectB(t.b:getCollisionObject())"), "");
    EXPECT_EQ(global("t.pair:objectB():getNode():getId()"), "b");
}

TEST_F(PhysicsMembersFromScriptsTest, ShapeDataIsReadThroughItsKindOnly)
{
    ASSERT_EQ(run(R"(
        t = {}
        t.box = PhysicsCollisionShape.box(Vector3.new(2, 4, 6), Vector3.new(1, 0, 0))
        t.capsule = PhysicsCollisionShape.capsule(0.5, 3)
        t.capsule:capsuleHeight(5)
        t.capsule:centerAbsolute(true)
    )"),
              "");
    // The box's extents and center come back as given, and the capsule reads the height 5 set
    // after creation, not 3.
    const char* cases[][2] = {
        {"t.box:type()", "SHAPE_BOX"},          {"t.box:boxExtents():z()", "6"},
        {"t.box:boxCenter():x()", "1"},         {"t.box:explicitSize()", "true"},
        {"t.capsule:capsuleRadius()", "0.5"},   {"t.capsule:capsuleHeight()", "5"},
        {"t.capsule:centerAbsolute()", "true"}, {"PhysicsCollisionShape.Definition.new():type()", "SHAPE_NONE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(global(c[0]), c[1]) << c[0];

    // Another kind's part (a wild mesh pointer made of a box's numbers, say) is refused.
    const char* refused[][2] = {
        {"t.box:mesh()", "The definition is of type 'SHAPE_BOX', which has no mesh."},
        {"t.box:heightfield()", "which has no height field."},
        {"t.capsule:sphereRadius(2)", "The definition is of type 'SHAPE_CAPSULE', which has no sphere radius."},
        {"PhysicsCollisionShape.Definition.new():boxExtents()", "'SHAPE_NONE', which has no box extents."},
    };
    // run returns the error text, which need only contain the expected part; on failure the
    // snippet is run again to print what came back.
    for (const auto& r : refused)
        EXPECT_NE(run(r[0]).find(r[1]), std::string::npos) << r[0] << ": " << run(r[0]);
}

TEST_F(PhysicsMembersFromScriptsTest, ListenersAndWheelIndicesFromScripts)
{
    ASSERT_EQ(run(R"(
        t = {}
        heard = {}
        function onHit(type, pair) heard[#heard + 1] = type .. " " .. pair:objectA():getNode():getId() end
        t.ground = Node.create("ground")
        t.ground:setCollisionObject("RIGID_BODY", PhysicsCollisionShape.box(Vector3.new(20, 1, 20)))
        t.crate = Node.create("crate")
        t.crate:setTranslation(0, 3, 0)
        t.body = t.crate:setCollisionObject("RIGID_BODY", PhysicsCollisionShape.box(Vector3.new(1, 1, 1)), parameters)
        t.listener = PhysicsCollisionObject.ScriptListener.new("onHit")
        t.listener:collisionEvent("COLLIDING", PhysicsCollisionObject.CollisionPair.new(t.body), Vector3.zero(), Vector3.zero())
        physics:addCollisionListener(t.listener, t.body, nil)
        t.car = Node.create("car")
        t.vehicle = t.car:setCollisionObject("VEHICLE", PhysicsCollisionShape.box(Vector3.new(2, 1, 4)), parameters)
    )"),
              "");
    // The direct collisionEvent call above reaches onHit before any physics step.
    EXPECT_EQ(global("heard[1]"), "COLLIDING crate");
    // 'function' is a Lua keyword, so the member is reached by bracket indexing and called with
    // the listener as self.
    EXPECT_EQ(global("t.listener['function'](t.listener)"), "onHit");
    // 120 steps of 1000/60 ms each, 2000 ms in all, let the crate start at height 3 and meet the
    // ground box.
    for (int frame = 0; frame < 120; ++frame)
        game.getPhysicsController()->update(1000.0f / 60.0f);
    EXPECT_EQ(global("heard[2]"), "COLLIDING crate");

    // No wheel yet: every index is out of range, negative ones too.
    EXPECT_EQ(global("t.vehicle:getNumWheels()"), "0");
    // Index 0 is refused too, since the vehicle has no wheels, and -1 gets the same message.
    for (const char* index : {"0", "1", "-1"})
        EXPECT_NE(run(std::string("t.vehicle:getWheel(") + index + ")").find("is out of range (0 wheels)."),
                  std::string::npos)
            << index;
    // Collecting the listener takes it out of the controller's records.
    EXPECT_EQ(run("t.listener = nil collectgarbage() collectgarbage()"), "");
    // The world keeps stepping after the listener is gone, and these steps must run without
    // reaching it.
    for (int frame = 0; frame < 5; ++frame)
        game.getPhysicsController()->update(1000.0f / 60.0f);
}

} // namespace

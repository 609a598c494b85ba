// Scripts build bodies on nodes, listen to their collisions and read them back.
#include "physics/PhysicsFixture.h"

#include "script/ScriptController.h"
#include "support/LogCapture.h"
#include "support/LuaChunk.h"

#include <lua.hpp>

using namespace tessera;

namespace
{

// Both helpers work on the game's single Lua state, so globals that a chunk defines stay readable
// by later run and global calls in the same test.
class PhysicsScriptTest : public test::PhysicsTest
{
protected:
    /** Runs a chunk; the error text, empty when it ran. */
    std::string run(const char* chunk) { return test::runChunk(game.getScriptController()->getLuaState(), chunk); }

    // Evaluates the expression as return tostring(expression), so every value compares as a
    // string: global("2 > 1") gives "true". A syntax or runtime error also yields "nil", which
    // cannot be told apart from a nil value.
    std::string global(const char* expression)
    {
        lua_State* L = game.getScriptController()->getLuaState();
        // luaL_dostring leaves either its results or an error message on the stack. Restoring the
        // saved top afterwards keeps repeated calls from growing the stack.
        const int top = lua_gettop(L);
        std::string text = "nil";
        if (luaL_dostring(L, (std::string("return tostring(") + expression + ")").c_str()) == LUA_OK)
            text = lua_tostring(L, -1);
        lua_settop(L, top);
        return text;
    }
};

} // namespace

TEST_F(PhysicsScriptTest, ScriptsMakeBodiesAndHearTheirCollisions)
{
    // Captured so that the check after the listener is removed can require that nothing was
    // warned.
    test::LogCapture warnings;
    // The crate (mass 2, friction 0.25) starts at y = 3 above a ground box made without
    // parameters. Each collision appends the event type, the id of objectA's node, and whether the
    // first point argument lies below y = 1. statusEvent callbacks are collected in order.
    ASSERT_EQ(run(R"(
        events = {}
        function onCollision(type, pair, a, b)
            events[#events + 1] = type .. " " .. pair:objectA():getNode():getId() .. " " .. tostring(a:y() < 1)
        end
        ground = Node.create("ground")
        ground:setCollisionObject("RIGID_BODY", PhysicsCollisionShape.box(Vector3.new(20, 1, 20)))
        crate = Node.create("crate")
        crate:setTranslation(0, 3, 0)
        parameters = PhysicsRigidBody.Parameters.new()
        parameters:mass(2)
        parameters:friction(0.25)
        body = crate:setCollisionObject("RIGID_BODY", PhysicsCollisionShape.box(Vector3.new(1, 1, 1)), parameters)
        body:addCollisionListener("onCollision")
        physics = Game.getInstance():getPhysicsController()
        statuses = {}
        function onStatus(status) statuses[#statuses + 1] = status end
        physics:addScriptCallback("statusEvent", "onStatus")
    )"),
              "");
    EXPECT_EQ(global("body:getType()"), "RIGID_BODY");
    EXPECT_EQ(global("body:getShapeType()"), "SHAPE_BOX");
    EXPECT_EQ(global("body:asRigidBody():getMass()"), "2");
    EXPECT_EQ(global("body:asRigidBody():getFriction()"), "0.25");
    // asGhostObject on a rigid body gives nil rather than an error.
    EXPECT_EQ(global("body:asGhostObject()"), "nil");
    // The script never sets gravity, so this checks that the controller's default pulls down by
    // more than 9.7.
    EXPECT_EQ(global("physics:getGravity():y() < -9.7"), "true");
    EXPECT_EQ(global("PhysicsCollisionShape.sphere():isEmpty()"), "false");
    step(120);
    // The crate rests on the ground for most of the 120 steps, yet only one event is recorded.
    // Contact is therefore reported when it begins, not on every step.
    EXPECT_EQ(global("#events"), "1");
    EXPECT_EQ(global("statuses[1]"), "ACTIVATED");
    // The listening crate is objectA of the pair, and the point reported lies below y = 1.
    EXPECT_EQ(global("events[1]"), "COLLIDING crate true");
    EXPECT_EQ(global("body:collidesWith(ground:getCollisionObject())"), "true");
    // Extents are full sizes, so the ground's top is at y = 0.5 and a resting unit crate's centre
    // is near y = 1.0.
    EXPECT_EQ(global("crate:getTranslationY() < 1.1"), "true");
    // The listener is removed before the collision object. Setting NONE then detaches the body
    // from the node, as the nil result shows.
    ASSERT_EQ(run("body:removeCollisionListener('onCollision') crate:setCollisionObject('NONE')"), "");
    EXPECT_EQ(global("crate:getCollisionObject()"), "nil");
    // These steps run after the detachment, so any warning it causes shows up in the capture.
    step(5);
    EXPECT_EQ(warnings.text(), "");
    // Dropping the globals and collecting garbage releases the references Lua holds before the
    // fixture is torn down.
    ASSERT_EQ(run("crate = nil ground = nil body = nil collectgarbage()"), "");
}

TEST_F(PhysicsScriptTest, ScriptsJoinBodiesQueryTheWorldAndDriveCharacters)
{
    test::LogCapture warnings;
    // bodyA and bodyB are unit boxes of mass 1, two apart on x. missing asks for a spring with a
    // nil second body. The walker's character has physics disabled and a forward velocity of 2,
    // and the car is a vehicle without wheels built from the same mass-1 parameters.
    ASSERT_EQ(run(R"(
        physics = Game.getInstance():getPhysicsController()
        parameters = PhysicsRigidBody.Parameters.new()
        parameters:mass(1)
        a = Node.create("a")
        bodyA = a:setCollisionObject("RIGID_BODY", PhysicsCollisionShape.box(Vector3.new(1, 1, 1)), parameters):asRigidBody()
        b = Node.create("b")
        b:setTranslation(2, 0, 0)
        bodyB = b:setCollisionObject("RIGID_BODY", PhysicsCollisionShape.box(Vector3.new(1, 1, 1)), parameters):asRigidBody()
        hinge = physics:createHingeConstraint(bodyA, Quaternion.identity(), Vector3.new(1, 0, 0), bodyB)
        hinge:setLimits(-0.5, 0.5)
        hinge:setBreakingImpulse(50)
        spring = physics:createSpringConstraint(bodyA, bodyB)
        spring:setLinearStrengthX(10)
        spring:setTranslationOffsetA(Vector3.new(0, 1, 0))
        missing = physics:createSpringConstraint(bodyA, nil)

        hit = PhysicsController.HitResult.new()
        found = physics:rayTest(Ray.new(Vector3.new(2, 10, 0), Vector3.new(0, -1, 0)), 20, hit)
        filter = PhysicsController.HitFilter.new()

        walker = Node.create("walker")
        character = walker:setCollisionObject("CHARACTER", PhysicsCollisionShape.capsule(0.5, 2)):asCharacter()
        character:setPhysicsEnabled(false)
        character:setForwardVelocity(2)
        character:setMaxSlopeAngle(30)

        carNode = Node.create("car")
        car = carNode:setCollisionObject("VEHICLE", PhysicsCollisionShape.box(Vector3.new(2, 1, 4)), parameters):asVehicle()
        car:setSteerdown(100, 0.25)
        car:setDownforce(0.5)
        car:update(16, 0.5, 0, 1)
    )"),
              "");
    EXPECT_EQ(global("hinge:getBreakingImpulse()"), "50");
    EXPECT_EQ(global("hinge:isEnabled()"), "true");
    EXPECT_EQ(global("spring:getTranslationOffsetA():y()"), "1");
    // A spring request with one body yields nil plus the warning checked below.
    EXPECT_EQ(global("missing"), "nil");
    EXPECT_EQ(global("found"), "true");
    EXPECT_EQ(global("hit:object():getNode():getId()"), "b");
    // The ray starts at y = 10 with length 20, and b's top face is at y = 0.5. The hit therefore
    // lies 9.5 along the ray, a fraction of 9.5 / 20 = 0.475.
    EXPECT_EQ(global("hit:fraction() > 0.4 and hit:fraction() < 0.5"), "true");
    EXPECT_EQ(global("filter:filter(bodyA)"), "false");
    // A distance of 0 finds nothing, and the HitResult argument may be left out.
    EXPECT_EQ(global("physics:rayTest(Ray.new(Vector3.new(2, 10, 0), Vector3.new(0, -1, 0)), 0)"), "false");
    EXPECT_EQ(global("character:getType()"), "CHARACTER");
    EXPECT_EQ(global("character:getMaxSlopeAngle()"), "30");
    // Reading through the node's collision object gives the same value, so asCharacter returned
    // the node's own object.
    EXPECT_EQ(global("walker:getCollisionObject():asCharacter():getMaxSlopeAngle()"), "30");
    EXPECT_EQ(global("car:getType()"), "VEHICLE");
    EXPECT_EQ(global("car:getSteerdownGain()"), "0.25");
    EXPECT_EQ(global("car:getDownforce()"), "0.5");
    // No wheels were added, so the count is 0 and index 0 yields nil rather than an error.
    EXPECT_EQ(global("car:getNumWheels()"), "0");
    EXPECT_EQ(global("car:getWheel(0)"), "nil");
    // The vehicle's rigid body took its mass from the shared parameters.
    EXPECT_EQ(global("car:getRigidBody():getMass()"), "1");
    EXPECT_EQ(global("car:getShapeType()"), "SHAPE_NONE");
    step(30);
    // With physics disabled, the character moves at its forward velocity of 2 along +z and passes
    // 0.9 within 30 steps.
    EXPECT_EQ(global("walker:getTranslationZ() > 0.9"), "true");
    EXPECT_EQ(global("character:getCurrentVelocity():z()"), "2");
    // This warning comes from the spring requested with a nil body.
    EXPECT_NE(warnings.text().find("A spring constraint needs two rigid bodies."), std::string::npos);
    ASSERT_EQ(run("a = nil b = nil walker = nil bodyA = nil bodyB = nil character = nil hinge = nil spring = nil "
                  "hit = nil filter = nil car = nil carNode = nil collectgarbage()"),
              "");
}

TEST_F(PhysicsScriptTest, ListenersThatChangeTheListenersDuringTheirEvent)
{
    // "hit" adds itself again on every contact it hears and "gone" takes itself away: the one
    // hears each event once per registration it had when the event began, the other nothing
    // after its removal.
    ASSERT_EQ(run(R"(
        heard = {}
        function heardSorted() table.sort(heard) return table.concat(heard, ", ") end
        ground = Node.create("ground")
        gb0 = ground:setCollisionObject("RIGID_BODY", PhysicsCollisionShape.box(Vector3.new(40, 1, 40)))
        parameters = PhysicsRigidBody.Parameters.new()
        parameters:mass(1)
        crate = Node.create("crate")
        crate:setTranslation(0, 2, 0)
        gb = crate:setCollisionObject("RIGID_BODY", PhysicsCollisionShape.box(Vector3.new(1, 1, 1)), parameters)
        other = Node.create("other")
        other:setTranslation(5, 2, 0)
        gb2 = other:setCollisionObject("RIGID_BODY", PhysicsCollisionShape.box(Vector3.new(1, 1, 1)), parameters)
        function hit(type)
            heard[#heard + 1] = "hit " .. type
            if type == "COLLIDING" and #heard < 50 then gb:addCollisionListener("hit", gb0) end
        end
        function gone(type)
            heard[#heard + 1] = "gone " .. type
            gb2:removeCollisionListener("gone")
        end
        gb:addCollisionListener("hit", gb0)
        gb2:addCollisionListener("gone")
    )"),
              "");
    // hit listens only to contacts between its crate and the ground body gb0, while gone listens
    // to any contact of the other crate. Both crates land during these 60 steps.
    step(60);
    // Sorting makes the order in which the two bodies report irrelevant. hit had one registration
    // when its crate landed, so it heard COLLIDING once even though it added a second registration
    // during that event. gone heard its event once and removed itself, and #heard < 50 bounds how
    // many registrations hit can add.
    EXPECT_EQ(global("heardSorted()"), "gone COLLIDING, hit COLLIDING");
    // heard is reset, then both crates are launched off the ground.
    ASSERT_EQ(run(R"(
        heard = {}
        gb:asRigidBody():applyImpulse(Vector3.new(0, 40, 0))
        gb2:asRigidBody():applyImpulse(Vector3.new(0, 40, 0))
    )"),
              "");
    step(3);
    // hit now holds two registrations, so the separation is heard twice. gone was removed and
    // hears nothing.
    EXPECT_EQ(global("heardSorted()"), "hit NOT_COLLIDING, hit NOT_COLLIDING");
    // Dropping the globals and collecting garbage releases Lua's references to the bodies before
    // teardown.
    ASSERT_EQ(run("ground = nil crate = nil other = nil gb = nil gb0 = nil gb2 = nil collectgarbage()"), "");
}

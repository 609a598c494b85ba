// Scripts build bodies on nodes, listen to their collisions and read them back.
#include "physics/PhysicsFixture.h"

#include "script/ScriptController.h"
#include "support/LogCapture.h"

#include <lua.hpp>

using namespace tessera;

namespace
{

class PhysicsScriptTest : public test::PhysicsTest
{
protected:
    /** Runs a chunk; the error text, empty when it ran. */
    std::string run(const char* chunk)
    {
        lua_State* L = game.getScriptController()->getLuaState();
        const int top = lua_gettop(L);
        std::string error;
        if (luaL_dostring(L, chunk) != LUA_OK)
            error = lua_tostring(L, -1);
        lua_settop(L, top);
        return error;
    }

    std::string global(const char* expression)
    {
        lua_State* L = game.getScriptController()->getLuaState();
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
    test::LogCapture warnings;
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
    EXPECT_EQ(global("body:asGhostObject()"), "nil");
    EXPECT_EQ(global("physics:getGravity():y() < -9.7"), "true");
    EXPECT_EQ(global("PhysicsCollisionShape.sphere():isEmpty()"), "false");
    step(120);
    EXPECT_EQ(global("#events"), "1");
    EXPECT_EQ(global("statuses[1]"), "ACTIVATED");
    EXPECT_EQ(global("events[1]"), "COLLIDING crate true");
    EXPECT_EQ(global("body:collidesWith(ground:getCollisionObject())"), "true");
    EXPECT_EQ(global("crate:getTranslationY() < 1.1"), "true");
    ASSERT_EQ(run("body:removeCollisionListener('onCollision') crate:setCollisionObject('NONE')"), "");
    EXPECT_EQ(global("crate:getCollisionObject()"), "nil");
    step(5);
    EXPECT_EQ(warnings.text(), "");
    ASSERT_EQ(run("crate = nil ground = nil body = nil collectgarbage()"), "");
}

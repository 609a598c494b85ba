#include "ScriptFixture.h"

#include "animation/AnimationController.h"
#include "math/Vector3.h"
#include "scene/Node.h"
#include "script/ScriptUtil.h"
#include "support/ControllableClock.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

using namespace tessera;

namespace
{

// Scripts are outside input: counts, sizes and arrays they hand over may be anything.
class ScriptHostileTest : public test::ScriptFixture
{
protected:
    void SetUp() override
    {
        test::ScriptFixture::SetUp();
        animations.initialize();
        AnimationController::setCurrent(&animations);
    }

    void TearDown() override
    {
        animations.finalize();
        AnimationController::setCurrent(nullptr);
        test::ScriptFixture::TearDown();
    }

    test::ControllableClock clock;
    AnimationController animations;
};

TEST_F(ScriptHostileTest, CountsAndArraysFromScriptsStayInBounds)
{
    struct Case
    {
        const char* snippet;
        const char* expression; // evaluated after the snippet ran
        const char* value;
        const char* warning; // part of what was logged
    };
    const Case cases[] = {
        // Counts are capped before anything is allocated.
        {"c = Curve.create(4000000000, 4000000000)", "c", "nil", "is too large"},
        {"c = Curve.create(-1, 3)", "c", "nil", "is too large"},
        {"c = Curve.create(1048577, 1)", "c", "nil", "is too large"},
        {"v = AnimationValue.new(4000000000)", "v:getComponentCount()", "0", "is too large (at most 4194304)"},
        {"v = AnimationValue.new(-1) v:setFloat(3, 1)", "v:getFloat(3)", "0", "is too large"},
        // Repeat counts never convert to an unsigned out of range.
        {"n = Node.create('n') clip = n:createAnimationFromTo('a', 10, {0}, {1}, 'LINEAR', 1000):getClip() "
         "clip:setRepeatCount(-1)",
         "clip:getActiveDuration()", "0", ""},
        {"clip:setLoopBlendTime(100) clip:setRepeatCount(1/0)", "clip:getActiveDuration() > 1e18", "true", ""},
        {"clip:setRepeatCount(0/0)", "clip:getActiveDuration()", "0", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.snippet);
        clearWarnings();
        EXPECT_EQ(run(c.snippet), "");
        EXPECT_EQ(global(c.expression), c.value);
        EXPECT_NE(warnings().find(c.warning), std::string::npos) << warnings();
    }
    run("n = nil c = nil clip = nil v = nil collectgarbage()");
}

// An array shorter than the count the engine reads or writes through it (an empty table too)
// is the script's error naming the parameter; the engine never sees it.
TEST_F(ScriptHostileTest, ShortArraysAreScriptErrorsNotOverrun)
{
    ASSERT_EQ(run("c = Curve.create(2, 3) v = AnimationValue.new(4) n = Node.create('n')"), "");
    struct Case
    {
        const char* snippet;
        const char* error;
    };
    const Case cases[] = {
        {"c:setPoint(0, 0, {1}, 'LINEAR')", "Parameter 3 holds 1 values where 3 are needed."},
        {"c:setPoint(1, 1, {}, 'LINEAR')", "Parameter 3 holds 0 values where 3 are needed."},
        {"c:setTangent(0, 'LINEAR', {1, 2}, {1, 2, 3})", "Parameter 3 holds 2 values where 3 are needed."},
        {"c:setTangent(0, 'LINEAR', {1, 2, 3}, {1})", "Parameter 4 holds 1 values where 3 are needed."},
        {"c:evaluate(0.5, {})", "Parameter 2 holds 0 values where 3 are needed."},
        {"c:evaluate(0.5, {0})", "Parameter 2 holds 1 values where 3 are needed."},
        {"MathUtil.smooth({}, 1, 16, 100)", "Parameter 1 holds 0 values where 1 are needed."},
        {"MathUtil.smooth({}, 1, 16, 100, 50)", "Parameter 1 holds 0 values where 1 are needed."},
        {"v:setFloats(0, {1, 2}, 4)", "Parameter 2 holds 2 values where 4 are needed."},
        {"v:getFloats(0, {1}, 3)", "Parameter 2 holds 1 values where 3 are needed."},
        {"v:getFloats(0, {}, 2)", "Parameter 2 holds 0 values where 2 are needed."},
        {"v:setFloats(0, {1}, 4000000000)", "Parameter 2 holds 1 values where 4000000000 are needed."},
        {"n:createAnimation('a', 9, 3, {0, 100}, {0,0,0, 1,1,1, 2,2,2}, 'LINEAR')",
         "Parameter 4 holds 2 values where 3 are needed."},
        {"n:createAnimation('a', 9, 2, {0, 100}, {0,0,0, 1,1,1}, {0,0,0, 0,0,0}, {0}, 'BEZIER')",
         "Parameter 7 holds 1 values where 6 are needed."},
        {"n:createAnimationFromTo('a', 9, {0, 0, 0}, {1}, 'LINEAR', 100)",
         "Parameter 4 holds 1 values where 3 are needed."},
        {"n:createAnimationFromBy('a', 9, {0}, {1, 1, 1}, 'LINEAR', 100)",
         "Parameter 3 holds 1 values where 3 are needed."},
        {"SpriteBatch.fillQuadVertices(0, 0, 1, 1, 0, 0, 1, 1, Vector4.new(), {1, 2})",
         "Parameter 10 holds 2 values where 36 are needed."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.snippet);
        EXPECT_EQ(run(c.snippet), c.error);
    }
    // Whole arrays pass, and the refused calls changed nothing.
    EXPECT_EQ(global("n:getAnimation()"), "nil");
    EXPECT_EQ(run("v:setFloats(0, {1, 2, 3, 4}, 4) c:setPoint(0, 0, {1, 2, 3}, 'LINEAR') "
                  "c:setPoint(1, 1, {3, 4, 5}, 'LINEAR') out = {0, 0, 0} x = {0} MathUtil.smooth(x, 1, 16, 0)"),
              "");
    EXPECT_EQ(global("v:getFloat(3)"), "4");
    EXPECT_EQ(global("c:getPointCount()"), "2");
    run("n = nil c = nil v = nil collectgarbage()");
}

// nil (or an empty table) where the engine needs an object is the script's error, named by the
// parameter: it never reaches the engine as a null pointer.
TEST_F(ScriptHostileTest, NilForARequiredObjectIsAScriptError)
{
    ASSERT_EQ(run("n = Node.create('n') s = Scene.create('s') c = Camera.createPerspective(45, 1, 1, 10)"), "");
    struct Case
    {
        const char* snippet;
        const char* error;
    };
    const Case cases[] = {
        {"n:getScale(nil)", "Failed to convert parameter 1 to type 'Vector3'."},
        {"n:getScale({})", "Failed to convert parameter 1 to type 'Vector3'."},
        {"n:getTranslation(nil)", "Failed to convert parameter 1 to type 'Vector3'."},
        {"n:getRotation(nil)", "Failed to convert parameter 1 to type 'Quaternion'."},
        {"n:addListener(nil)", "Failed to convert parameter 1 to type 'TransformListener'."},
        {"n:addListener(nil, 3)", "Failed to convert parameter 1 to type 'TransformListener'."},
        {"c:addListener(nil)", "Failed to convert parameter 1 to type 'CameraListener'."},
        {"s:addNode(nil)", "Failed to convert parameter 1 to type 'Node'."},
        {"Camera.create(nil)", "Failed to convert parameter 1 to type 'Properties'."},
        {"Vector3.add(Vector3.new(), Vector3.new(), nil)", "Failed to convert parameter 3 to type 'Vector3'."},
        {"Vector3.new():normalize(nil)", "Failed to convert parameter 1 to type 'Vector3'."},
        {"Matrix.createScale(1, 2, 3, nil)", "Failed to convert parameter 4 to type 'Matrix'."},
        {"Quaternion.multiply(Quaternion.new(), Quaternion.new(), {})",
         "Failed to convert parameter 3 to type 'Quaternion'."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.snippet);
        EXPECT_EQ(run(c.snippet), c.error);
    }
    // What may be nil still may.
    EXPECT_EQ(run("s:addNode('named') n:addChild(nil) s:setActiveCamera(nil) n:setCamera(nil)"), "");
    EXPECT_EQ(global("s:getNodeCount()"), "1");
    run("n = nil s = nil c = nil collectgarbage()");
}

// Where the engine takes null, nil stays allowed and harms nothing.
TEST_F(ScriptHostileTest, NilWhereTheEngineTakesNullIsHarmless)
{
    ASSERT_EQ(run("n = Node.create('n') s = Scene.create('s') c = Camera.createPerspective(45, 1, 1, 10) "
                  "clip = n:createAnimationFromTo('a', 10, {0}, {1}, 'LINEAR', 1000):getClip()"),
              "");
    for (const char* snippet :
         {"n:addChild(nil)", "n:removeChild(nil)", "n:removeListener(nil)", "c:removeListener(nil)",
          "s:removeNode(nil)", "s:setActiveCamera(nil)", "n:setCamera(nil)", "clip:crossFade(nil, 10)",
          "clip:addBeginListener(nil)", "clip:addEndListener(nil)", "clip:addListener(nil, 1)",
          "PhysicsCollisionShape.mesh(nil)", "PhysicsCollisionShape.heightfield(nil)"})
    {
        SCOPED_TRACE(snippet);
        run(snippet);
        EXPECT_EQ(global("n:getId()"), "n");
    }
    run("n = nil s = nil c = nil clip = nil collectgarbage()");
}

TEST_F(ScriptHostileTest, ConvertRecastsOnlyEngineObjectsToBoundClasses)
{
    // Foreign userdata of an engine object's very size, without a metatable.
    lua_newuserdata(L, sizeof(ScriptUtil::LuaObject));
    lua_setglobal(L, "foreign");
    ASSERT_EQ(run("n = Node.create('n')"), "");
    struct Case
    {
        const char* snippet;
        const char* error;
    };
    const Case cases[] = {
        {"convert(n, 'FILE*')", "lua_convert - 'FILE*' is not a bound class."},
        {"convert(n, 'tessera.Binding')", "lua_convert - 'tessera.Binding' is not a bound class."},
        {"convert(n, 'NoSuchClass')", "lua_convert - 'NoSuchClass' is not a bound class."},
        {"convert(foreign, 'Node')", "lua_convert - Parameter 1 is not an object of a bound class."},
        {"convert(io.stdout, 'Node')", "lua_convert - Parameter 1 is not an object of a bound class."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.snippet);
        EXPECT_EQ(run(c.snippet), c.error);
    }
    EXPECT_EQ(global("n:getId()"), "n");
    EXPECT_EQ(run("convert(n, 'Transform') convert(n, 'Node')"), "");
    EXPECT_EQ(global("n:getId()"), "n");
    run("n = nil collectgarbage()");
}

TEST_F(ScriptHostileTest, AReleasedObjectIsGoneForTheScript)
{
    // The release ends the node: a later call is an error, and the collector lets it be.
    ASSERT_EQ(run("n = Node.create('n') n:release()"), "");
    EXPECT_NE(run("n:getId()").find("'Node' expected."), std::string::npos);
    EXPECT_NE(run("n:release()").find("'Node' expected."), std::string::npos);
    EXPECT_EQ(run("n = nil collectgarbage()"), "");

    // A reference the script added is given back first; the owned one goes with the collector.
    ASSERT_EQ(run("m = Node.create('m') m:addRef() m:release()"), "");
    EXPECT_EQ(global("m:getRefCount()"), "1");
    EXPECT_EQ(global("m:getId()"), "m");

    // Releasing its own reference while the scene holds another: the node lives on, once, but
    // the script's value is empty, as the scene may let the node go at any time.
    ASSERT_EQ(run("s = Scene.create('s') k = Node.create('k') s:addNode(k) k:release()"), "");
    EXPECT_NE(run("k:getRefCount()").find("'Node' expected."), std::string::npos);
    EXPECT_EQ(global("s:findNode('k'):getRefCount()"), "1");
    EXPECT_EQ(global("s:findNode('k'):getId()"), "k");
    EXPECT_EQ(run("k = nil m = nil collectgarbage() collectgarbage()"), "");
    EXPECT_EQ(global("s:getNodeCount()"), "1");
    run("s = nil collectgarbage()");
}

TEST_F(ScriptHostileTest, AScriptReleasesOnlyTheReferencesItHolds)
{
    // A node the scene lends: its release would take the scene's reference.
    ASSERT_EQ(run("s = Scene.create('s') s:addNode('n') n = s:findNode('n')"), "");
    EXPECT_NE(run("n:release()").find("The script holds no reference to this 'Node' to release."), std::string::npos);
    EXPECT_EQ(global("n:getRefCount()"), "1");
    // Once the script adds one, it may give that one back.
    EXPECT_EQ(run("n:addRef() n:release()"), "");
    EXPECT_EQ(global("s:findNode('n'):getId()"), "n");
    run("n = nil s = nil collectgarbage()");
}

TEST_F(ScriptHostileTest, AFinaliserHandedAnotherClassLeavesItAlone)
{
    // Finalisers are reachable through the class tables and through every object.
    EXPECT_EQ(run("local v = Vector2.new(1, 2) Node.__metatable.__gc(v) v.__gc(Node.create('x')) "
                  "Node.__metatable.__gc(5) Node.__metatable.__gc(nil)"),
              "");
    EXPECT_EQ(run("v = Vector2.new(1, 2) n = Node.create('n') n.__gc(v) v.__gc(n)"), "");
    EXPECT_EQ(global("v:x() + v:y()"), "3");
    EXPECT_EQ(global("n:getId()"), "n");
    run("v = nil n = nil collectgarbage()");
}

TEST_F(ScriptHostileTest, ObjectsRemovedInTheirOwnCallbacksLiveUntilTheCallbacksAreDone)
{
    // The scene holds the only reference; the first callback removes the node from it.
    ASSERT_EQ(run("s = Scene.create('s') s:addNode('n') seen = {} "
                  "function removes(t) local n = s:findNode('n') if n then s:removeNode(n) collectgarbage() "
                  "seen[#seen + 1] = t:getTranslationX() end end "
                  "function after(t) seen[#seen + 1] = t:getTranslationY() end "
                  "local n = s:findNode('n') n:addScriptCallback('transformChanged', 'removes') "
                  "n:addScriptCallback('transformChanged', 'after') n:setTranslation(1, 2, 3)"),
              "");
    // Both callbacks ran on the live node; its end, as the last reference goes after them, is
    // told to no script (one could take hold of the node again with nothing left to keep it).
    EXPECT_EQ(global("table.concat(seen, ',')"), "1,2") << warnings();
    EXPECT_EQ(warnings(), "");
    EXPECT_EQ(global("s:getNodeCount()"), "0");

    // A visit goes on past the nodes its function removes, and drops none it still walks.
    ASSERT_EQ(run("for _, id in ipairs({'a', 'b', 'c', 'd'}) do s:addNode(id) end "
                  "s:findNode('c'):addChild(Node.create('child')) visited = {} "
                  "function visit(node) local id = node:getId() visited[#visited + 1] = id "
                  "if id == 'a' then s:removeNode(node) end "
                  "if id == 'b' then s:removeNode(s:findNode('d')) end "
                  "if id == 'child' then node:getParent():removeChild(node) end "
                  "collectgarbage() return true end s:visit('visit')"),
              "");
    EXPECT_EQ(global("table.concat(visited, ',')"), "a,b,c,child");
    EXPECT_EQ(global("s:getNodeCount()"), "2");

    // The visit function may drop the scene itself.
    ASSERT_EQ(run("function dropScene(node) if s then s:release() s = nil collectgarbage() end return true end "
                  "local scene = s scene:visit('dropScene')"),
              "");
    run("collectgarbage()");
}

TEST_F(ScriptHostileTest, FailingFinalisersAreReportedAtShutdown)
{
    ASSERT_EQ(run("setmetatable({}, {__gc = function() error('first', 0) end}) "
                  "setmetatable({}, {__gc = function() error('second', 0) end}) "
                  "kept = setmetatable({}, {__gc = function() error('at close', 0) end})"),
              "");
    controller.finalize();
    EXPECT_NE(warnings().find("A script finaliser failed: 'error in __gc metamethod (first)'."), std::string::npos)
        << warnings();
    EXPECT_NE(warnings().find("A script finaliser failed: 'error in __gc metamethod (second)'."), std::string::npos)
        << warnings();
    controller.close();
    EXPECT_EQ(controller.getLuaState(), nullptr);
}

// A value's class is the one its own block names, which no script can change: another class's
// metatable on it (from C, as the debug library would have set it) reaches that class's members,
// and each refuses it.
TEST_F(ScriptHostileTest, AMetatableOfAnotherClassDoesNotMakeAValueOfIt)
{
    ASSERT_EQ(run("v = Vector3.new(1, 2, 3) n = Node.create('n')"), "");
    lua_getglobal(L, "v");
    lua_getglobal(L, "n");
    ASSERT_TRUE(lua_getmetatable(L, -1));
    lua_setmetatable(L, -3);
    lua_pop(L, 2);
    EXPECT_NE(run("v:getId()").find("'Node' expected."), std::string::npos);
    EXPECT_NE(run("n:addChild(v)").find("Failed to convert parameter 1 to type 'Node'."), std::string::npos);
    EXPECT_NE(run("v:release()").find("'Node' expected."), std::string::npos);
    // A block of the right size that the binding layer did not make is no object at all.
    auto* forged = static_cast<ScriptUtil::LuaObject*>(lua_newuserdata(L, sizeof(ScriptUtil::LuaObject)));
    lua_getglobal(L, "n");
    *forged = *static_cast<ScriptUtil::LuaObject*>(lua_touserdata(L, -1));
    lua_getmetatable(L, -1);
    lua_setmetatable(L, -3);
    lua_pop(L, 1);
    lua_setglobal(L, "forged");
    EXPECT_NE(run("forged:getId()").find("'Node' expected."), std::string::npos);
    EXPECT_EQ(global("n:getId()"), "n");
    // Its own finaliser ends the vector: another class's leaves it alone.
    lua_getglobal(L, "v");
    ASSERT_EQ(run("Node.__metatable.__gc(v)"), "");
    luaL_getmetatable(L, "Vector3");
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
    EXPECT_EQ(global("v:x()"), "1");
    run("v = nil n = nil forged = nil collectgarbage()");
}

// What a script adds through a value it gives back through that value, or the collector does
// when the value goes; never more than the value holds.
TEST_F(ScriptHostileTest, ReferencesAScriptAddsGoWithTheValue)
{
    Node* node = Node::create("kept");
    ScriptUtil::pushObject(L, node, "Node", false);
    lua_setglobal(L, "lent");
    ASSERT_EQ(run("lent:addRef() lent:addRef() lent:addRef() lent:release() other = lent"), "");
    EXPECT_EQ(node->getRefCount(), 3u);
    ASSERT_EQ(run("lent = nil collectgarbage() collectgarbage()"), "");
    EXPECT_EQ(node->getRefCount(), 3u) << "another name for the value still holds its references";
    ASSERT_EQ(run("other = nil collectgarbage() collectgarbage()"), "");
    EXPECT_EQ(node->getRefCount(), 1u);
    // An owned value with references added: the collector gives back all of them.
    ASSERT_EQ(run("for i = 1, 100 do local n = Node.create('n') n:addRef() n:addRef() n:addChild(Node.create('c')) "
                  "end collectgarbage() collectgarbage()"),
              "");
    node->release();
}

// An uncounted value a script call is lent (a contact point, say) is the caller's for the call;
// the engine's services passed the same way stay lent.
TEST_F(ScriptHostileTest, ValuesLentForACallEmptyWhenItReturns)
{
    ASSERT_EQ(run("function keep(v, c) saved, controllerSaved = v, c return v:y() end"), "");
    {
        Vector3 point(1, 2, 3);
        controller.executeFunction<void>("keep", "<Vector3><ScriptController>", &point, &controller);
    }
    EXPECT_NE(run("saved:y()").find("'Vector3' expected."), std::string::npos);
    EXPECT_EQ(global("controllerSaved ~= nil"), "true");
    EXPECT_EQ(run("controllerSaved:loadScript('nothing.lua')"), "");
}

// Scripts are text: a binary chunk (whose bytecode Lua does not check) is refused by every
// loader, the controller's own included.
TEST_F(ScriptHostileTest, BinaryChunksAreRefusedEverywhere)
{
    ASSERT_EQ(run("local code = string.dump(function() return 1 end) "
                  "local out = io.open(FileSystem.getResourcePath() .. 'binary.lua', 'wb') out:write(code) out:close() "
                  "binary = code"),
              "");
    for (const char* snippet :
         {"assert(load(binary))", "assert(load(binary, 'b', 'b'))", "assert(loadfile('binary.lua', 'b'))",
          "dofile('binary.lua')", "assert(load(function() local c = binary binary = nil return c end))"})
    {
        SCOPED_TRACE(snippet);
        EXPECT_NE(run(snippet).find("attempt to load a binary chunk (mode is 't')"), std::string::npos);
    }
    ASSERT_EQ(run("package.path = FileSystem.getResourcePath() .. '?.lua'"), "");
    EXPECT_NE(run("require('binary')").find("attempt to load a binary chunk"), std::string::npos);
    clearWarnings();
    controller.loadScript("binary.lua");
    EXPECT_NE(warnings().find("attempt to load a binary chunk (mode is 't')"), std::string::npos) << warnings();
    // Text still loads every way.
    writeFile("text.lua", "return 7");
    EXPECT_EQ(run("assert(load('return 1')() == 1) assert(loadfile('text.lua')() == 7) assert(dofile('text.lua') == 7) "
                  "assert(require('text') == 7)"),
              "");
    EXPECT_EQ(global("debug.traceback ~= nil and debug.getinfo(1, 'S') ~= nil"), "true");
    EXPECT_EQ(global("debug.getregistry or debug.setmetatable or debug.getupvalue or debug.setlocal"), "nil");
    EXPECT_EQ(global("package.loaded.debug == debug"), "true");
}

// Native code is not script text either: a library's symbol called as a Lua function would run
// whatever it is with a Lua state for arguments.
TEST_F(ScriptHostileTest, NativeLibrariesAreNotLoaded)
{
    EXPECT_EQ(global("select('#', package.loadlib('libc.so.6', 'abort')) .. ' ' .. "
                     "select(3, package.loadlib('libc.so.6', '*'))"),
              "3 absent");
    ASSERT_EQ(run("package.cpath = '/lib/x86_64-linux-gnu/?.so.6;/usr/lib/x86_64-linux-gnu/?.so'"), "");
    EXPECT_NE(run("require('c')").find("module 'c' not found"), std::string::npos);
    EXPECT_EQ(global("#package.searchers"), "2");
}

// Script files go through the checked whole-file read: nothing is read that is not a file of a
// sane size, and errors name the script as it was given.
TEST_F(ScriptHostileTest, ScriptFilesAreReadThroughTheCheckedPath)
{
    writeHostileFiles(_files, ".lua", FileSystem::MAX_TEXT_FILE_SIZE);
    for (const char* name : {"folder.lua", "zero.lua", "pipe.lua", "large.lua", "missing.lua"})
    {
        SCOPED_TRACE(name);
        clearWarnings();
        controller.loadScript(name);
        EXPECT_NE(warnings().find(std::string("Failed to run Lua script with error: 'cannot read ") + name + ": "),
                  std::string::npos)
            << warnings();
        EXPECT_FALSE(controller.isScriptLoaded(name));
    }
    writeFile("broken.lua", "x = = 1");
    clearWarnings();
    controller.loadScript("broken.lua");
    EXPECT_NE(warnings().find("with error: 'broken.lua:1:"), std::string::npos) << warnings();
    writeFile("fine.lua", "fine = 1");
    controller.loadScript("fine.lua");
    EXPECT_EQ(global("fine"), "1");
}

} // namespace

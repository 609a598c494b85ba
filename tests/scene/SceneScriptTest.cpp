#include "scene/Node.h"
#include "scene/Scene.h"
#include "script/ScriptFixture.h"

#include <lua.hpp>

using namespace tessera;

using SceneScriptTest = test::ScriptFixture;

TEST_F(SceneScriptTest, VisitCallsAScriptFunctionPerNode)
{
    writeFile("visit.lua", "count = 0\nfunction visit(node) count = count + 1 return count ~= 1 end\n");
    controller.loadScript("visit.lua");
    Scene* scene = Scene::create("s");
    Node* refused = scene->addNode("refused");
    Node* hidden = Node::create("hidden");
    refused->addChild(hidden);
    hidden->release();
    scene->addNode("second");

    scene->visit("visit");
    lua_getglobal(L, "count");
    EXPECT_EQ(lua_tointeger(L, -1), 2) << "the first node refused its subtree";
    lua_pop(L, 1);
    scene->release();
}

TEST_F(SceneScriptTest, ScriptCallbackBelowAnAlreadyDirtyChildHearsChanges)
{
    writeFile("moved.lua", "count = 0\nfunction moved(transform) count = count + 1 end\n");
    controller.loadScript("moved.lua");
    Node* root = Node::create("root");
    Node* middle = Node::create("middle");
    Node* leaf = Node::create("leaf");
    root->addChild(middle);
    middle->addChild(leaf);
    root->translateX(1); // dirty throughout, and nothing listens yet

    leaf->addScriptCallback("transformChanged", "moved");
    root->translateX(1);
    lua_getglobal(L, "count");
    EXPECT_EQ(lua_tointeger(L, -1), 1);
    lua_pop(L, 1);
    leaf->release();
    middle->release();
    root->release();
}

// A clone starts with no callbacks of its own: one added to it later reaches neither the original
// nor other nodes, and the original's own callback, added after, reaches the original alone.
TEST_F(SceneScriptTest, ACallbackAddedToACloneReachesTheCloneAlone)
{
    run("moved = '' function copyMoved() moved = moved .. 'copy,' end "
        "function originalMoved() moved = moved .. 'original,' end");
    Node* original = Node::create("original");
    Node* copy = original->clone();
    Node* other = Node::create("other");

    copy->addScriptCallback("transformChanged", "copyMoved");
    original->translateX(1);
    other->translateX(1);
    copy->translateX(1);
    EXPECT_EQ(global("moved"), "copy,");

    original->addScriptCallback("transformChanged", "originalMoved");
    original->translateX(1);
    copy->translateX(1);
    other->translateX(1);
    EXPECT_EQ(global("moved"), "copy,original,copy,");
    for (Node* node : {original, copy, other})
        node->release();
}

// A node on its way out tells neither its scripts nor its listeners: a script told of it could
// take hold of it again (here: put it under another node) with nothing left to keep it. Its
// children still leave it, and one that lives on elsewhere hears nothing of it either.
TEST_F(SceneScriptTest, ANodeBeingDestroyedTellsNoScriptNorListener)
{
    run("told = 0 keeper = Node.create('keeper') "
        "function keep(transform) told = told + 1 convert(transform, 'Node') keeper:addChild(transform) end");
    struct Counting : Transform::Listener
    {
        int calls = 0;
        void transformChanged(Transform*, intptr_t) override { ++calls; }
    } listener, childListener;
    Node* dying = Node::create("dying");
    Node* survivor = Node::create("survivor");
    Node* child = Node::create("child");
    dying->addChild(survivor);
    dying->addChild(child);
    child->release();
    dying->addListener(&listener);
    survivor->addListener(&childListener);
    dying->addScriptCallback("transformChanged", "keep");
    survivor->addScriptCallback("transformChanged", "keep");

    dying->release();
    EXPECT_EQ(listener.calls, 0);
    EXPECT_EQ(childListener.calls, 0);
    EXPECT_EQ(global("told"), "0");
    EXPECT_EQ(global("keeper:getChildCount()"), "0");
    EXPECT_EQ(survivor->getParent(), nullptr);
    EXPECT_EQ(survivor->getRefCount(), 1u);
    survivor->removeListener(&childListener);
    survivor->release();
    run("keeper = nil collectgarbage()");
}

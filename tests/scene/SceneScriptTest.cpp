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

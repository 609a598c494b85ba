/*
 * Tests how scripts handle a model made in C++ on node body: which skins the model accepts from a
 * script, and how mesh part indices are checked. SetUp builds a three-vertex mesh with two index
 * parts, puts its model on body and publishes body as the Lua global body. TearDown drops the
 * script's globals and collects them before the fixture's own TearDown, then releases body and
 * mesh.
 */
#include "ScriptFixture.h"

#include "graphics/Mesh.h"
#include "graphics/MeshPart.h"
#include "graphics/Model.h"
#include "graphics/RenderState.h"
#include "scene/Node.h"
#include "script/ScriptUtil.h"
#include "support/GLContext.h"

#include <gtest/gtest.h>

using namespace tessera;

namespace
{

// A node "body" with a two-part model, made by code: scripts cannot make meshes.
class SceneAudioAiMembersFromScriptsGLTest : public test::ScriptFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::GLContext::require());
        test::ScriptFixture::SetUp();
        RenderState::initialize();
        const VertexFormat::Element position[] = {{VertexFormat::POSITION, 3}};
        mesh = Mesh::createMesh(VertexFormat(position, 1), 3);
        const unsigned short indices[] = {0, 1, 2};
        for (int i = 0; i < 2; ++i)
            mesh->addPart(Mesh::TRIANGLES, Mesh::INDEX16, 3)->setIndexData(indices, 0, 3);
        body = Node::create("body");
        Model* model = Model::create(mesh);
        body->setModel(model);
        model->release();
        // Pushed with false, so the node stays this fixture's to release in TearDown.
        ScriptUtil::pushObject(L, body, "Node", false);
        lua_setglobal(L, "body");
    }

    void TearDown() override
    {
        // The globals go first so their userdata are collected while body and its model still
        // exist.
        run("body = nil model = nil collectgarbage()");
        test::ScriptFixture::TearDown();
        body->release();
        mesh->release();
        RenderState::finalize();
    }

    Mesh* mesh = nullptr;
    Node* body = nullptr;
};

// A skin the script made passes to the model, which deletes it; one another model owns is refused.
TEST_F(SceneAudioAiMembersFromScriptsGLTest, ModelsTakeOnlyTheScriptsOwnSkins)
{
    ASSERT_EQ(run(R"(
        model = body:getModel()
        skin = MeshSkin.new()
        skin:setJointCount(1)
        skin:setJoint(Joint.create('hip'), 0)
        model:setSkin(skin)
        model:setSkin(skin)
        copy = model:clone(NodeCloneContext.new())
    )"),
              "");
    EXPECT_EQ(global("model:getSkin():getJointCount()"), "1");
    EXPECT_EQ(global("skin:getModel() ~= nil"), "true");
    // The skin global still works after a collection, since the model now owns the skin.
    EXPECT_EQ(run("collectgarbage()"), "");
    EXPECT_EQ(global("skin:getJoint(0):getId()"), "hip");
    EXPECT_EQ(run("copy:setSkin(skin)"), "Parameter 1: the skin is not the script's to give (another model owns it).");
    EXPECT_EQ(run("copy:setSkin(42)"),
              "lua_Model_setSkin - Failed to match the given parameters to a valid function signature.");
    // Once the model lets go of the skin, copy can take a fresh one, which has zero joints.
    EXPECT_EQ(run("skin = nil model:setSkin(nil) copy:setSkin(MeshSkin.new())"), "");
    EXPECT_EQ(global("model:getSkin()"), "nil");
    EXPECT_EQ(global("copy:getSkin():getJointCount()"), "0");
    run("copy = nil collectgarbage()");
}

TEST_F(SceneAudioAiMembersFromScriptsGLTest, PartIndicesAreCheckedAgainstTheMesh)
{
    ASSERT_EQ(run("model = body:getModel()"), "");
    // With two parts, indices 0 and 1, index 2 is the first one refused. hasMaterial takes an
    // unsigned index, so -1 wraps to 4294967295, while setMaterial takes a signed part index in
    // which -1 is the only value allowed below zero.
    EXPECT_EQ(global("model:getMeshPartCount()"), "2");
    const struct
    {
        const char* snippet;
        const char* error;
    } cases[] = {
        {"model:getMaterial(2)", "Parameter 1: index 2 is out of range (2 mesh parts)."},
        {"model:hasMaterial(2)", "Parameter 1: index 2 is out of range (2 mesh parts)."},
        {"model:hasMaterial(-1)", "Parameter 1: index 4294967295 is out of range (2 mesh parts)."},
        {"model:setMaterial(nil, 2)", "Parameter 2: index 2 is out of range (2 mesh parts)."},
        {"model:setMaterial(nil, -2)", "Parameter 2: part index -2 is neither -1 nor a part."},
        {"model:setMaterial('res/none.material', 5)", "Parameter 2: index 5 is out of range (2 mesh parts)."},
        {"model:setMaterial('a.vert', 'a.frag', nil, 3)", "Parameter 4: index 3 is out of range (2 mesh parts)."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.snippet), c.error) << c.snippet;
    // Within range, and the shared slot, pass as before.
    EXPECT_EQ(run("model:setMaterial(nil, 1) model:setMaterial(nil, -1) shared = model:getMaterial(-3)"), "");
    // Part 1's own material was cleared, so the part answers false and nil.
    EXPECT_EQ(global("model:hasMaterial(1)"), "false");
    EXPECT_EQ(global("model:getMaterial(1)"), "nil");
}

} // namespace

/*
 * Checks how scripts see a model built in C++: a triangle mesh with two index parts, placed on
 * node body of scene world and skinned to joint hip in slot 0 of two. SetUp points the resource
 * path one level above the resource directory so the script's 'res/shaders/...' paths resolve, and
 * TearDown puts the old path back. The test sets a shared material and a part material from Lua,
 * checks them by value in Lua and by identity in C++, then roots the skin, clears a material,
 * draws and clones.
 */
#include "ScriptFixture.h"

#include "core/FileSystem.h"
#include "graphics/Joint.h"
#include "graphics/Mesh.h"
#include "graphics/MeshPart.h"
#include "graphics/MeshSkin.h"
#include "graphics/Model.h"
#include "graphics/RenderState.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "support/GLContext.h"

#include <gtest/gtest.h>

#include <string>

namespace tessera
{
namespace test
{
namespace
{

// Scripts cannot make meshes; they meet models on the nodes code or files gave them. A scene
// "world" holds a node "body" with a two-part model skinned to a joint "hip".
class ModelBindingGLTest : public ScriptFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GLContext::require());
        ScriptFixture::SetUp();
        _previous = FileSystem::getResourcePath();
        FileSystem::setResourcePath(TESSERA_RESOURCE_DIR "/../");
        RenderState::initialize();

        const VertexFormat::Element position[] = {{VertexFormat::POSITION, 3}};
        mesh = Mesh::createMesh(VertexFormat(position, 1), 3);
        const float vertices[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        mesh->setVertexData(vertices);
        const unsigned short indices[] = {0, 1, 2};
        for (int i = 0; i < 2; ++i)
            mesh->addPart(Mesh::TRIANGLES, Mesh::INDEX16, 3)->setIndexData(indices, 0, 3);
        scene = Scene::create("world");
        Node* body = scene->addNode("body");
        Model* model = Model::create(mesh);
        body->setModel(model);
        // The model is still used below after this release; body's hold on it keeps it alive.
        model->release();
        hip = Joint::create("hip");
        auto* skin = new MeshSkin();
        // Two slots with only slot 0 filled: scripts see slot 1 as nil and a palette of 6, three
        // entries per joint.
        skin->setJointCount(2);
        skin->setJoint(hip, 0);
        model->setSkin(skin);
    }

    void TearDown() override
    {
        // The fixture goes first so the interpreter drops its userdata before scene, hip and mesh
        // are released.
        ScriptFixture::TearDown();
        scene->release();
        hip->release();
        mesh->release();
        RenderState::finalize();
        FileSystem::setResourcePath(_previous.c_str());
    }

    Mesh* mesh = nullptr;
    Scene* scene = nullptr;
    Joint* hip = nullptr;

private:
    std::string _previous;
};

TEST_F(ModelBindingGLTest, ScriptsSetMaterialsAndReadSkins)
{
    ASSERT_EQ(run(R"(
        body = Scene.getScene('world'):findNode('body')
        model = body:getModel()
        shared = model:setMaterial('res/shaders/colored.vert', 'res/shaders/colored.frag')
        own = model:setMaterial('res/shaders/colored.vert', 'res/shaders/colored.frag', 'VERTEX_COLOR', 1)
        skin = model:getSkin()
    )"),
              "");
    const struct
    {
        const char* expression;
        const char* value;
    } cases[] = {
        {"model:getMeshPartCount()", "2"},
        {"model:getNode():getId()", "body"},
        {"shared:getRefCount()", "1"},
        {"model:hasMaterial(1)", "true"},
        {"model:hasMaterial(0)", "false"},
        {"skin:getJointCount()", "2"},
        {"skin:getMatrixPaletteSize()", "6"},
        {"skin:getJoint(0):getId()", "hip"},
        {"skin:getJoint('hip'):getType()", "JOINT"},
        {"skin:getJoint(1)", "nil"},
        {"skin:getModel():getMeshPartCount()", "2"},
        {"body:findNode('hip')", "nil"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(global(c.expression), c.value) << c.expression;
    Model* model = scene->findNode("body")->getModel();
    // Userdata compare by contents, never by identity: identities are checked here.
    EXPECT_NE(model->getMaterial(1), model->getMaterial(0));
    // Part 0 has no material of its own, so asking for it gives the same object as the shared one.
    EXPECT_EQ(model->getMaterial(0), model->getMaterial());

    // Setting nil on part 1 takes away its own material, and draw then reports a count of 2, one
    // per part.
    ASSERT_EQ(run("skin:setRootJoint(skin:getJoint(0)) model:setMaterial(nil, 1)"), "");
    EXPECT_EQ(global("body:findNode('hip'):getId()"), "hip");
    EXPECT_EQ(global("model:hasMaterial(1)"), "false");
    EXPECT_EQ(global("model:draw()"), "2");

    ASSERT_EQ(run("copy = body:clone() copyModel = copy:getModel()"), "");
    EXPECT_EQ(global("copyModel:getNode():getScene()"), "nil");
    EXPECT_EQ(global("copyModel:getSkin():getJoint(0):getId()"), "hip");
    // TearDown releases only the reference from Joint::create; the rest of the expected three
    // belong to engine objects made since.
    EXPECT_EQ(hip->getRefCount(), 3u);
}

} // namespace
} // namespace test
} // namespace tessera

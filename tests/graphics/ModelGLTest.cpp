#include "graphics/Model.h"

#include "animation/Animation.h"
#include "core/FileSystem.h"
#include "graphics/DrawRecord.h"
#include "graphics/FrameBuffer.h"
#include "graphics/GLDraw.h"
#include "graphics/Joint.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/MeshSkin.h"
#include "graphics/Pass.h"
#include "graphics/RenderState.h"
#include "graphics/SpriteBatch.h"
#include "graphics/StateBlock.h"
#include "graphics/Technique.h"
#include "graphics/Texture.h"
#include "graphics/VertexAttributeBinding.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace graphicstest;
using namespace tessera;

namespace
{

const VertexFormat::Element POSITION_ONLY[] = {{VertexFormat::POSITION, 3}};

/** Three squares side by side in clip space, each its own part when `parts` says so. */
const float SQUARES[] = {
    -0.9f,  -0.5f, 0, -0.4f, -0.5f, 0, -0.4f, 0.5f, 0, -0.9f,  0.5f, 0, // left
    -0.25f, -0.5f, 0, 0.25f, -0.5f, 0, 0.25f, 0.5f, 0, -0.25f, 0.5f, 0, // middle
    0.4f,   -0.5f, 0, 0.9f,  -0.5f, 0, 0.9f,  0.5f, 0, 0.4f,   0.5f, 0, // right
};
const float LEFT = -0.65f;
const float MIDDLE = 0.0f;
const float RIGHT = 0.65f;

Mesh* squares(unsigned int parts)
{
    Mesh* mesh = Mesh::createMesh(VertexFormat(POSITION_ONLY, 1), 12);
    mesh->setVertexData(SQUARES);
    for (unsigned int i = 0; i < parts; ++i)
    {
        const unsigned short base = static_cast<unsigned short>(i * 4);
        const unsigned short indices[] = {
            base, static_cast<unsigned short>(base + 1), static_cast<unsigned short>(base + 2),
            base, static_cast<unsigned short>(base + 2), static_cast<unsigned short>(base + 3)};
        mesh->addPart(Mesh::TRIANGLES, Mesh::INDEX16, 6)->setIndexData(indices, 0, 6);
    }
    return mesh;
}

void addSquarePart(Mesh* mesh, unsigned short base)
{
    const unsigned short indices[] = {
        base, static_cast<unsigned short>(base + 1), static_cast<unsigned short>(base + 2),
        base, static_cast<unsigned short>(base + 2), static_cast<unsigned short>(base + 3)};
    mesh->addPart(Mesh::TRIANGLES, Mesh::INDEX16, 6)->setIndexData(indices, 0, 6);
}

/** A part-less mesh of the given primitive over the vertices. */
Mesh* arrays(Mesh::PrimitiveType type, const std::vector<float>& vertices)
{
    Mesh* mesh = Mesh::createMesh(VertexFormat(POSITION_ONLY, 1), static_cast<unsigned int>(vertices.size() / 3));
    mesh->setVertexData(vertices.data());
    mesh->setPrimitiveType(type);
    return mesh;
}

const Pixel BLACK{0, 0, 0, 255};
const Pixel RED{255, 0, 0, 255};
const Pixel GREEN{0, 255, 0, 255};
const Pixel BLUE{0, 0, 255, 255};
const Pixel WHITE{255, 255, 255, 255};

/** Whether any pixel of the 5 x 5 block around the clip-space point is lit. */
bool litNear(float x, float y)
{
    const int px = static_cast<int>((x + 1) * 0.5f * test::GLContext::WIDTH);
    const int py = static_cast<int>((y + 1) * 0.5f * test::GLContext::HEIGHT);
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
        {
            const Pixel pixel = readPixel(px + dx, py + dy);
            if (pixel[0] || pixel[1] || pixel[2])
                return true;
        }
    return false;
}

/** The ids of the nodes a scene visit reaches, in order. */
struct VisitRecorder
{
    std::vector<std::string> ids;
    bool visit(Node* node)
    {
        ids.push_back(node->getId());
        return true;
    }
};

Pass* firstPass(Material* material)
{
    return material->getTechnique()->getPassByIndex(0);
}

/** Gives the pass the binding of `mesh` to its effect. */
void bindVertices(Pass* pass, Mesh* mesh)
{
    VertexAttributeBinding* binding = VertexAttributeBinding::create(mesh, pass->getEffect());
    pass->setVertexAttributeBinding(binding);
    binding->release();
}

// The engine reads its built-in shaders as "res/shaders/..." below the resource path.
class ModelGLTest : public test::GLTest
{
protected:
    void SetUp() override
    {
        test::GLTest::SetUp();
        _previous = FileSystem::getResourcePath();
        FileSystem::setResourcePath(TESSERA_RESOURCE_DIR "/../");
        RenderState::finalize();
        clearScreen();
        RenderState::initialize();
    }

    void TearDown() override
    {
        RenderState::finalize();
        FileSystem::setResourcePath(_previous.c_str());
    }

    /** An unlit material in one colour that places vertices by the node's world matrix. */
    static Material* flat(const Pixel& color)
    {
        Material* material = Material::create("res/shaders/colored.vert", "res/shaders/colored.frag");
        material->setParameterAutoBinding("u_worldViewProjectionMatrix", RenderState::WORLD_VIEW_PROJECTION_MATRIX);
        material->getParameter("u_diffuseColor")
            ->setValue(Vector4(color[0] / 255.0f, color[1] / 255.0f, color[2] / 255.0f, 1.0f));
        return material;
    }

private:
    std::string _previous;
};

using ModelGLDeathTest = ModelGLTest;

} // namespace

TEST_F(ModelGLTest, MaterialSlotsFollowTheRules)
{
    Mesh* mesh = squares(3);
    Model* model = Model::create(mesh);
    EXPECT_EQ(mesh->getRefCount(), 2u);
    EXPECT_EQ(model->getMeshPartCount(), 3u);
    EXPECT_EQ(Model::create(nullptr), nullptr);

    Material* red = flat(RED);
    Material* green = flat(GREEN);
    Material* blue = flat(BLUE);

    model->setMaterial(red);
    EXPECT_EQ(model->getMaterial(), red);
    EXPECT_EQ(model->getMaterial(1), red);
    EXPECT_FALSE(model->hasMaterial(1));
    EXPECT_NE(firstPass(red)->getVertexAttributeBinding(), nullptr);
    model->setMaterial(red);
    EXPECT_EQ(red->getRefCount(), 2u);

    model->setMaterial(green, 1);
    EXPECT_EQ(model->getMaterial(1), green);
    EXPECT_TRUE(model->hasMaterial(1));
    EXPECT_EQ(model->getMaterial(0), red);
    EXPECT_EQ(model->getMaterial(-1), red);
    EXPECT_EQ(model->getMaterial(3), nullptr);
    EXPECT_FALSE(model->hasMaterial(3));

    // Neither a part beyond the mesh's nor a negative index other than -1 names a slot.
    model->setMaterial(blue, 7);
    model->setMaterial(blue, -2);
    EXPECT_EQ(blue->getRefCount(), 1u);
    EXPECT_EQ(firstPass(blue)->getVertexAttributeBinding(), nullptr);
    EXPECT_EQ(model->getMaterial(1), green);

    // A replaced material loses its vertex bindings and the model's reference.
    model->setMaterial(blue, 1);
    EXPECT_EQ(green->getRefCount(), 1u);
    EXPECT_EQ(firstPass(green)->getVertexAttributeBinding(), nullptr);
    EXPECT_EQ(blue->getRefCount(), 2u);

    // Null releases the slot's material and empties the slot.
    model->setMaterial(nullptr, 1);
    EXPECT_EQ(blue->getRefCount(), 1u);
    EXPECT_FALSE(model->hasMaterial(1));
    EXPECT_EQ(model->getMaterial(1), red);
    model->setMaterial(nullptr);
    EXPECT_EQ(model->getMaterial(), nullptr);
    EXPECT_EQ(model->getMaterial(1), nullptr);
    EXPECT_EQ(red->getRefCount(), 1u);

    // The path forms keep the only reference on what they make.
    Material* made = model->setMaterial("res/shaders/colored.vert", "res/shaders/colored.frag", nullptr, 2);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(model->getMaterial(2), made);
    EXPECT_EQ(made->getRefCount(), 1u);
    EXPECT_EQ(model->setMaterial("res/shaders/colored.vert", "res/shaders/colored.frag", nullptr, 9), nullptr);

    red->release();
    green->release();
    blue->release();
    model->release();
    EXPECT_EQ(mesh->getRefCount(), 1u);
    mesh->release();
}

TEST_F(ModelGLDeathTest, MaterialsThatCannotBeMadeAreFatal)
{
    Mesh* mesh = squares(1);
    Model* model = Model::create(mesh);
    EXPECT_EXIT(model->setMaterial("missing.material"), ::testing::ExitedWithCode(255),
                "tessera::Model::setMaterial -- Failed to create material for model\\.");
    EXPECT_EXIT(model->setMaterial(static_cast<const char*>(nullptr), nullptr), ::testing::ExitedWithCode(255),
                "tessera::Model::setMaterial -- Failed to create material for model\\.");
    model->release();
    mesh->release();
}

TEST_F(ModelGLTest, DrawsEachPartWithItsOwnOrTheSharedMaterial)
{
    Mesh* mesh = squares(3);
    Model* model = Model::create(mesh);
    Node* node = Node::create("squares");
    node->setModel(model);
    Material* red = flat(RED);
    Material* green = flat(GREEN);
    model->setMaterial(red);
    model->setMaterial(green, 1);

    // Errors earlier tests left behind are not this draw's.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    EXPECT_EQ(model->draw(), 3u);
    EXPECT_EQ(readClipPixel(LEFT, 0), RED);
    EXPECT_EQ(readClipPixel(MIDDLE, 0), GREEN);
    EXPECT_EQ(readClipPixel(RIGHT, 0), RED);
    EXPECT_EQ(readClipPixel(0, 0.8f), BLACK);

    // Without a shared material only parts with their own are drawn.
    clearScreen();
    model->setMaterial(nullptr);
    EXPECT_EQ(model->draw(), 3u);
    EXPECT_EQ(readClipPixel(LEFT, 0), BLACK);
    EXPECT_EQ(readClipPixel(MIDDLE, 0), GREEN);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    red->release();
    green->release();
    node->release();
    model->release();
    mesh->release();
}

TEST_F(ModelGLTest, PartsAddedLaterDrawWithTheSharedMaterial)
{
    Mesh* mesh = squares(2);
    Model* model = Model::create(mesh);
    Node* node = Node::create("squares");
    node->setModel(model);
    Material* red = flat(RED);
    Material* green = flat(GREEN);
    Material* blue = flat(BLUE);
    model->setMaterial(red);
    model->setMaterial(green, 0);

    // The part-material array was made for two parts; the third has no slot in it yet.
    addSquarePart(mesh, 8);
    EXPECT_EQ(model->getMeshPartCount(), 3u);
    EXPECT_EQ(model->draw(), 3u);
    EXPECT_EQ(readClipPixel(LEFT, 0), GREEN);
    EXPECT_EQ(readClipPixel(MIDDLE, 0), RED);
    EXPECT_EQ(readClipPixel(RIGHT, 0), RED);

    // Setting its material grows the array and keeps the slots there were.
    model->setMaterial(blue, 2);
    EXPECT_TRUE(model->hasMaterial(0));
    EXPECT_EQ(model->getMaterial(2), blue);
    clearScreen();
    model->draw();
    EXPECT_EQ(readClipPixel(LEFT, 0), GREEN);
    EXPECT_EQ(readClipPixel(RIGHT, 0), BLUE);

    red->release();
    green->release();
    blue->release();
    node->release();
    model->release();
    mesh->release();
}

TEST_F(ModelGLTest, PartlessMeshDrawsItsVertexRange)
{
    Mesh* mesh = arrays(Mesh::TRIANGLES, {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, -0.5f, 0, 0.5f, 0.5f,
                                          0, -0.5f, 0.5f, 0});
    Model* model = Model::create(mesh);
    Node* node = Node::create("square");
    node->setModel(model);
    EXPECT_EQ(model->draw(), 0u);
    EXPECT_EQ(readClipPixel(0, 0), BLACK);

    Material* red = flat(RED);
    model->setMaterial(red);
    // Part materials need parts.
    model->setMaterial(red, 0);
    EXPECT_EQ(red->getRefCount(), 2u);
    EXPECT_EQ(model->draw(), 0u);
    EXPECT_EQ(readClipPixel(0, 0), RED);
    EXPECT_EQ(readClipPixel(0.25f, -0.25f), RED);
    red->release();
    node->release();
    model->release();
    mesh->release();
}

TEST_F(ModelGLTest, WireframeDrawsTrianglesAsLineLoops)
{
    Material* red = flat(RED);
    Node* node = Node::create("frame");
    // A square of two triangles, indexed, and the same square as arrays of both kinds.
    const std::vector<float> corners = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0};
    Mesh* indexed = arrays(Mesh::TRIANGLES, corners);
    const unsigned short indices[] = {0, 1, 2, 0, 2, 3};
    indexed->addPart(Mesh::TRIANGLES, Mesh::INDEX16, 6)->setIndexData(indices, 0, 6);
    Mesh* list = arrays(Mesh::TRIANGLES, {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, -0.5f, 0, 0.5f, 0.5f,
                                          0, -0.5f, 0.5f, 0});
    Mesh* strip = arrays(Mesh::TRIANGLE_STRIP, {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, -0.5f, 0.5f, 0, 0.5f, 0.5f, 0});

    for (Mesh* mesh : {indexed, list, strip})
    {
        SCOPED_TRACE(mesh == indexed ? "indexed" : mesh == list ? "list" : "strip");
        clearScreen();
        Model* model = Model::create(mesh);
        node->setModel(model);
        model->setMaterial(red);
        model->draw(true);
        // Edges are drawn, insides are not.
        EXPECT_TRUE(litNear(0.0f, -0.5f));
        EXPECT_TRUE(litNear(-0.5f, 0.0f));
        EXPECT_FALSE(litNear(0.3f, -0.2f));
        EXPECT_FALSE(litNear(-0.3f, 0.2f));
        model->release();
    }

    // A line list has no wireframe of its own: it is drawn as it is.
    Mesh* lines = arrays(Mesh::LINES, {-0.5f, 0.3f, 0, 0.5f, 0.3f, 0});
    clearScreen();
    Model* model = Model::create(lines);
    node->setModel(model);
    model->setMaterial(red);
    model->draw(true);
    EXPECT_TRUE(litNear(0.0f, 0.3f));
    model->release();

    // An index count that is no multiple of three never reads past the index buffer.
    Mesh* ragged = arrays(Mesh::TRIANGLES, corners);
    const unsigned short sevenIndices[] = {0, 1, 2, 0, 2, 3, 1};
    ragged->addPart(Mesh::TRIANGLES, Mesh::INDEX16, 7)->setIndexData(sevenIndices, 0, 7);
    model = Model::create(ragged);
    node->setModel(model);
    model->setMaterial(red);
    while (glGetError() != GL_NO_ERROR)
    {
    }
    model->draw(true);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    model->release();

    for (Mesh* mesh : {indexed, list, strip, lines, ragged})
        mesh->release();
    node->release();
    red->release();
}

TEST_F(ModelGLTest, LentModelGoesBackToItsNode)
{
    const std::vector<float> small = {-0.2f, -0.2f, 0, 0.2f, -0.2f, 0, 0.2f,  0.2f, 0,
                                      -0.2f, -0.2f, 0, 0.2f, 0.2f,  0, -0.2f, 0.2f, 0};
    Mesh* mesh = arrays(Mesh::TRIANGLES, small);
    Model* model = Model::create(mesh);
    Material* red = flat(RED);
    model->setMaterial(red);
    Mesh* otherMesh = arrays(Mesh::TRIANGLES, small);
    Model* otherModel = Model::create(otherMesh);

    Node* owner = Node::create("owner");
    owner->setTranslation(-0.5f, 0.0f, 0.0f);
    Node* borrower = Node::create("borrower");
    borrower->setTranslation(0.5f, 0.0f, 0.0f);
    owner->setModel(model);
    borrower->setModel(otherModel);

    // As the scene loader does for a collision shape: hold the node's own model, lend the other
    // node's, then put its own back.
    otherModel->addRef();
    borrower->setModel(model);
    EXPECT_EQ(model->getNode(), borrower);
    EXPECT_EQ(otherModel->getNode(), nullptr);
    borrower->setModel(otherModel);
    otherModel->release();
    EXPECT_EQ(model->getNode(), owner);
    EXPECT_EQ(otherModel->getNode(), borrower);

    model->draw();
    EXPECT_EQ(readClipPixel(-0.5f, 0.0f), RED);
    EXPECT_EQ(readClipPixel(0.5f, 0.0f), BLACK);

    // Lent and given up with nothing in its place, it goes back as well.
    borrower->setModel(model);
    borrower->setModel(nullptr);
    EXPECT_EQ(model->getNode(), owner);
    clearScreen();
    model->draw();
    EXPECT_EQ(readClipPixel(-0.5f, 0.0f), RED);
    EXPECT_EQ(readClipPixel(0.5f, 0.0f), BLACK);

    // The owner gone, the model belongs to no node.
    owner->release();
    EXPECT_EQ(model->getNode(), nullptr);
    EXPECT_EQ(model->getRefCount(), 1u);

    borrower->release();
    EXPECT_EQ(otherModel->getRefCount(), 1u);
    red->release();
    model->release();
    otherModel->release();
    mesh->release();
    otherMesh->release();
}

TEST_F(ModelGLTest, BoundsHoldTheMeshAndThePointLight)
{
    Mesh* mesh = squares(1);
    mesh->setBoundingSphere(BoundingSphere(Vector3(1.0f, 0.0f, 0.0f), 1.0f));
    Model* model = Model::create(mesh);
    Node* node = Node::create("lamp post");
    node->setTranslation(10.0f, 0.0f, 0.0f);
    node->setModel(model);
    EXPECT_EQ(node->getBoundingSphere().center, Vector3(11.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(node->getBoundingSphere().radius, 1.0f);

    Light* light = Light::createPoint(Vector3::one(), 5.0f);
    node->setLight(light);
    const BoundingSphere& bounds = node->getBoundingSphere();
    EXPECT_TRUE(bounds.intersects(BoundingSphere(Vector3(15.0f, 0.0f, 0.0f), 0.0f)));
    EXPECT_TRUE(bounds.intersects(BoundingSphere(Vector3(10.0f, -5.0f, 0.0f), 0.0f)));
    EXPECT_GE(bounds.radius, 5.0f);

    Node* child = Node::create("empty");
    node->addChild(child);
    child->release();
    EXPECT_GE(node->getBoundingSphere().radius, 5.0f);
    EXPECT_LE(node->getBoundingSphere().radius, 5.5f);

    light->release();
    node->release();
    model->release();
    mesh->release();
}

// A skin's palette reaches the shader through the MATRIX_PALETTE binding; the first joint places
// the square, the second slot is empty (a joint that was never found).
TEST_F(ModelGLTest, SkinnedModelDrawsThroughItsPalette)
{
    const char* const vertexShader = R"(
uniform vec4 u_matrixPalette[6];
attribute vec4 a_position;
void main()
{
    vec4 p = vec4(a_position.xyz, 1.0);
    gl_Position = vec4(dot(p, u_matrixPalette[0]), dot(p, u_matrixPalette[1]), dot(p, u_matrixPalette[2]), 1.0);
}
)";
    const char* const fragmentShader = "void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }\n";
    Effect* effect = Effect::createFromSource(vertexShader, fragmentShader);
    ASSERT_NE(effect, nullptr);
    Material* material = Material::create(effect);
    effect->release();
    material->setParameterAutoBinding("u_matrixPalette", RenderState::MATRIX_PALETTE);

    Mesh* mesh = arrays(Mesh::TRIANGLES, {-0.2f, -0.2f, 0, 0.2f, -0.2f, 0, 0.2f, 0.2f, 0, -0.2f, -0.2f, 0, 0.2f, 0.2f,
                                          0, -0.2f, 0.2f, 0});
    mesh->setBoundingSphere(BoundingSphere(Vector3::zero(), 0.3f));
    Model* model = Model::create(mesh);
    Node* node = Node::create("skinned");
    node->setModel(model);
    model->setMaterial(material);

    Node* rig = Node::create("rig");
    Joint* bone = Joint::create("bone");
    rig->addChild(bone);
    bone->release();
    bone->setTranslation(-0.5f, 0.0f, 0.0f);
    auto* skin = new MeshSkin();
    skin->setJointCount(2);
    skin->setJoint(bone, 0);
    skin->setRootJoint(bone);
    model->setSkin(skin);
    EXPECT_EQ(skin->getModel(), model);
    EXPECT_EQ(model->getSkin(), skin);

    model->draw();
    EXPECT_EQ(readClipPixel(-0.5f, 0.0f), BLUE);
    EXPECT_EQ(readClipPixel(0.0f, 0.0f), BLACK);

    bone->setTranslation(0.5f, 0.0f, 0.0f);
    clearScreen();
    model->draw();
    EXPECT_EQ(readClipPixel(-0.5f, 0.0f), BLACK);
    EXPECT_EQ(readClipPixel(0.5f, 0.0f), BLUE);

    // The node's bounds follow the skeleton's space; moving the rig marks them for a rebuild.
    node->getBoundingSphere();
    rig->setTranslation(0.0f, 1.0f, 0.0f);
    EXPECT_TRUE(node->getBoundingSphere().intersects(BoundingSphere(Vector3(0.0f, 1.0f, 0.0f), 0.0f)));

    // The joint belongs to the scene of the model it deforms.
    Scene* scene = Scene::create("skins");
    EXPECT_EQ(bone->getScene(), nullptr);
    scene->addNode(node);
    EXPECT_EQ(bone->getScene(), scene);
    // And walks of the tree go through the skeleton.
    EXPECT_EQ(node->findNode("bone"), bone);
    EXPECT_EQ(scene->findNode("bone"), bone);
    VisitRecorder recorder;
    scene->visit(&recorder, &VisitRecorder::visit);
    EXPECT_EQ(recorder.ids, (std::vector<std::string>{"skinned", "rig", "bone"}));
    // Animations of the skeleton are found from the model's node.
    const float from[] = {0.0f};
    const float to[] = {1.0f};
    Animation* wave = bone->createAnimationFromTo("wave", Transform::ANIMATE_TRANSLATE_Y, from, to, Curve::LINEAR, 100);
    EXPECT_EQ(node->getAnimation("wave"), wave);

    scene->release();
    node->release();
    model->release();
    EXPECT_EQ(rig->getRefCount(), 1u);
    rig->release();
    mesh->release();
    material->release();
}

TEST_F(ModelGLTest, CloneSharesTheMeshAndCopiesMaterialsAndSkin)
{
    Mesh* mesh = squares(2);
    // bot: the skeleton hip/knee under it, and the body carrying the skinned model.
    Node* bot = Node::create("bot");
    Joint* hip = Joint::create("hip");
    Joint* knee = Joint::create("knee");
    Node* body = Node::create("body");
    bot->addChild(hip);
    hip->addChild(knee);
    bot->addChild(body);
    hip->release();
    knee->release();
    body->release();
    Matrix bindPose;
    Matrix::createTranslation(Vector3(0.0f, -2.0f, 0.0f), &bindPose);
    knee->setInverseBindPose(bindPose);

    Model* model = Model::create(mesh);
    body->setModel(model);
    model->release();
    Material* red = flat(RED);
    Material* green = flat(GREEN);
    model->setMaterial(red);
    model->setMaterial(green, 1);
    auto* skin = new MeshSkin();
    skin->setJointCount(3);
    skin->setJoint(hip, 0);
    skin->setJoint(knee, 1);
    // Slot 2 names a joint that was never found.
    skin->setRootJoint(hip);
    model->setSkin(skin);
    EXPECT_EQ(skin->getRootNode(), bot);

    const unsigned int meshReferences = mesh->getRefCount();
    Node* copy = bot->clone();
    Node* bodyCopy = copy->findNode("body");
    ASSERT_NE(bodyCopy, nullptr);
    Model* modelCopy = bodyCopy->getModel();
    ASSERT_NE(modelCopy, nullptr);
    EXPECT_NE(modelCopy, model);
    EXPECT_EQ(modelCopy->getNode(), bodyCopy);
    EXPECT_EQ(modelCopy->getMesh(), mesh);
    EXPECT_EQ(mesh->getRefCount(), meshReferences + 1);
    EXPECT_NE(modelCopy->getMaterial(), red);
    EXPECT_NE(modelCopy->getMaterial(1), green);
    EXPECT_TRUE(modelCopy->hasMaterial(1));
    EXPECT_FALSE(modelCopy->hasMaterial(0));
    EXPECT_EQ(modelCopy->getMaterial()->getRefCount(), 1u);
    EXPECT_EQ(red->getRefCount(), 2u);

    MeshSkin* skinCopy = modelCopy->getSkin();
    ASSERT_NE(skinCopy, nullptr);
    EXPECT_EQ(skinCopy->getModel(), modelCopy);
    EXPECT_EQ(skinCopy->getRootNode(), copy);
    EXPECT_EQ(skinCopy->getJointCount(), 3u);
    Node* hipCopy = copy->findNode("hip");
    Node* kneeCopy = copy->findNode("knee");
    ASSERT_NE(hipCopy, hip);
    ASSERT_NE(kneeCopy, knee);
    EXPECT_EQ(skinCopy->getRootJoint(), hipCopy);
    EXPECT_EQ(skinCopy->getJoint(0u), hipCopy);
    EXPECT_EQ(skinCopy->getJoint(1u), kneeCopy);
    EXPECT_EQ(skinCopy->getJoint(2u), nullptr);
    EXPECT_FLOAT_EQ(static_cast<Joint*>(kneeCopy)->getInverseBindPose().m[13], -2.0f);

    // The copy's skeleton drives the copy's palette only.
    skin->getMatrixPalette();
    kneeCopy->setTranslation(0.0f, 5.0f, 0.0f);
    EXPECT_FLOAT_EQ(skinCopy->getMatrixPalette()[4].w, 3.0f);
    EXPECT_FLOAT_EQ(skin->getMatrixPalette()[4].w, -2.0f);

    // The copied model draws with its own materials at its own node.
    modelCopy->draw();
    EXPECT_EQ(readClipPixel(LEFT, 0), RED);
    EXPECT_EQ(readClipPixel(MIDDLE, 0), GREEN);

    // The skins hold no reference on the tops of their skeletons, which hold their nodes: the
    // trees go with their last outside reference.
    copy->release();
    bot->release();
    red->release();
    green->release();
    EXPECT_EQ(mesh->getRefCount(), 1u);
    mesh->release();
}

TEST_F(ModelGLTest, CloneOfAModelWhoseSkeletonLiesOutsideClonesTheSkeleton)
{
    Mesh* mesh = squares(1);
    Joint* rig = Joint::create("rig");
    Joint* arm = Joint::create("arm");
    rig->addChild(arm);
    arm->release();
    Node* body = Node::create("body");
    Model* model = Model::create(mesh);
    body->setModel(model);
    model->release();
    auto* skin = new MeshSkin();
    skin->setJointCount(2);
    skin->setJoint(rig, 0);
    skin->setJoint(arm, 1);
    skin->setRootJoint(rig);
    model->setSkin(skin);

    Node* copy = body->clone();
    MeshSkin* skinCopy = copy->getModel()->getSkin();
    Node* rigCopy = skinCopy->getRootNode();
    ASSERT_NE(rigCopy, nullptr);
    EXPECT_NE(rigCopy, rig);
    EXPECT_STREQ(rigCopy->getId(), "rig");
    // Held by the skin as its root node and as the joint of slot 0.
    EXPECT_EQ(rigCopy->getRefCount(), 2u);
    EXPECT_EQ(skinCopy->getRootJoint(), rigCopy);
    EXPECT_EQ(skinCopy->getJoint(0u), rigCopy);
    EXPECT_EQ(skinCopy->getJoint(1u), rigCopy->findNode("arm"));
    EXPECT_NE(skinCopy->getJoint(1u), arm);
    // Finding goes through the copied skeleton.
    EXPECT_EQ(copy->findNode("arm"), skinCopy->getJoint(1u));

    copy->release();
    body->release();
    EXPECT_EQ(rig->getRefCount(), 1u);
    rig->release();
    mesh->release();
}

TEST_F(ModelGLTest, LitCubeShowsTheLightOnItsLitSide)
{
    // A unit cube of 24 vertices: position, normal, texture coordinates.
    const VertexFormat::Element elements[] = {
        {VertexFormat::POSITION, 3}, {VertexFormat::NORMAL, 3}, {VertexFormat::TEXCOORD0, 2}};
    std::vector<float> vertices;
    std::vector<unsigned short> indices;
    const float faces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& n : faces)
    {
        const Vector3 normal(n[0], n[1], n[2]);
        // Two axes across the face.
        const Vector3 u = std::fabs(normal.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        Vector3 v;
        Vector3::cross(normal, u, &v);
        const unsigned short base = static_cast<unsigned short>(vertices.size() / 8);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
        {
            const Vector3 p = normal + u * c[0] + v * c[1];
            vertices.insert(vertices.end(), {p.x, p.y, p.z, normal.x, normal.y, normal.z, 0.5f, 0.5f});
        }
        indices.insert(indices.end(),
                       {base, static_cast<unsigned short>(base + 1), static_cast<unsigned short>(base + 2), base,
                        static_cast<unsigned short>(base + 2), static_cast<unsigned short>(base + 3)});
    }
    Mesh* mesh = Mesh::createMesh(VertexFormat(elements, 3), 24);
    mesh->setVertexData(vertices.data());
    mesh->addPart(Mesh::TRIANGLES, Mesh::INDEX16, 36)->setIndexData(indices.data(), 0, 36);

    Scene* scene = Scene::create("lit");
    scene->setAmbientColor(0.1f, 0.1f, 0.1f);
    Node* eye = scene->addNode("eye");
    Camera* camera = Camera::createPerspective(45.0f, 640.0f / 480.0f, 1.0f, 20.0f);
    eye->setCamera(camera);
    camera->release();
    eye->setTranslation(0.0f, 0.0f, 6.0f);
    scene->setActiveCamera(camera);

    // The sun shines along -x (its node's forward vector): faces turned to +x are lit.
    Node* sun = scene->addNode("sun");
    Light* light = Light::createDirectional(1.0f, 0.5f, 0.0f);
    sun->setLight(light);
    light->release();
    sun->setRotation(Vector3(0, 1, 0), static_cast<float>(M_PI / 2));

    Node* cube = scene->addNode("cube");
    // Turned by 45 degrees: +z faces the right half of the view, -x the left half.
    cube->setRotation(Vector3(0, 1, 0), static_cast<float>(M_PI / 4));
    Model* model = Model::create(mesh);
    cube->setModel(model);
    model->release();
    Material* material = model->setMaterial("res/shaders/textured.vert", "res/shaders/textured.frag", "LIGHTING");
    ASSERT_NE(material, nullptr);
    material->setParameterAutoBinding("u_worldViewProjectionMatrix", RenderState::WORLD_VIEW_PROJECTION_MATRIX);
    material->setParameterAutoBinding("u_inverseTransposeWorldMatrix", RenderState::INVERSE_TRANSPOSE_WORLD_MATRIX);
    material->setParameterAutoBinding("u_ambientColor", RenderState::SCENE_AMBIENT_COLOR);
    material->getParameter("u_directionalLightColor")->bindValue(light, &Light::getColor);
    material->getParameter("u_directionalLightDirection")->bindValue(sun, &Node::getForwardVectorWorld);
    unsigned char white[] = {255, 255, 255, 255};
    Texture* texture = Texture::create(Texture::RGBA, 1, 1, white);
    Texture::Sampler* sampler = Texture::Sampler::create(texture);
    material->getParameter("u_diffuseTexture")->setValue(sampler);
    sampler->release();
    texture->release();
    material->getStateBlock()->setDepthTest(true);

    glClear(GL_DEPTH_BUFFER_BIT);
    model->draw();
    const Pixel lit = readClipPixel(0.15f, 0.0f);
    const Pixel unlit = readClipPixel(-0.15f, 0.0f);
    const Pixel outside = readClipPixel(0.0f, 0.9f);
    // Lit: ambient plus the light's orange at cos 45; unlit: the ambient grey alone.
    EXPECT_NEAR(lit[0], 255 * (0.1 + 1.0 * std::sqrt(0.5)), 4);
    EXPECT_NEAR(lit[1], 255 * (0.1 + 0.5 * std::sqrt(0.5)), 4);
    EXPECT_NEAR(lit[2], 255 * 0.1, 4);
    EXPECT_NEAR(unlit[0], 25, 3);
    EXPECT_NEAR(unlit[1], 25, 3);
    EXPECT_NEAR(unlit[2], 25, 3);
    EXPECT_EQ(outside, BLACK);

    // The light's colour is read as it changes.
    light->setColor(0.0f, 0.0f, 1.0f);
    clearScreen();
    glClear(GL_DEPTH_BUFFER_BIT);
    model->draw();
    const Pixel blue = readClipPixel(0.15f, 0.0f);
    EXPECT_NEAR(blue[0], 25, 3);
    EXPECT_NEAR(blue[2], 255 * (0.1 + std::sqrt(0.5)), 4);

    scene->release();
    mesh->release();
}

namespace
{

// Drawing of others that may come between two model draws: each draws a white square at the
// right.
void drawSpriteBatch()
{
    std::vector<unsigned char> white(4 * 4 * 4, 255);
    Texture* texture = Texture::create(Texture::RGBA, 4, 4, white.data());
    SpriteBatch* sprites = SpriteBatch::create(texture);
    Matrix projection;
    Matrix::createOrthographicOffCenter(-1, 1, -1, 1, -1, 1, &projection);
    sprites->setProjectionMatrix(projection);
    sprites->start();
    sprites->draw(0.4f, -0.5f, 0.0f, 0.5f, 1.0f, 0, 0, 1, 1, Vector4::one());
    sprites->finish();
    delete sprites;
    texture->release();
}

// A program of plain GL's own that draws white, its position at attribute 0.
GLuint linkWhiteProgram()
{
    const char* vertexSource = "attribute vec2 a_position; void main() { gl_Position = vec4(a_position, 0.0, 1.0); }";
    const char* fragmentSource = "void main() { gl_FragColor = vec4(1.0); }";
    const GLuint program = glCreateProgram();
    for (const auto& shader :
         {std::make_pair(GL_VERTEX_SHADER, vertexSource), std::make_pair(GL_FRAGMENT_SHADER, fragmentSource)})
    {
        const GLuint object = glCreateShader(shader.first);
        glShaderSource(object, 1, &shader.second, nullptr);
        glCompileShader(object);
        glAttachShader(program, object);
        glDeleteShader(object);
    }
    glBindAttribLocation(program, 0, "a_position");
    glLinkProgram(program);
    return program;
}

void drawByHand(bool ownVertexArray)
{
    const GLuint program = linkWhiteProgram();
    const float corners[] = {0.4f, -0.5f, 0.9f, -0.5f, 0.4f, 0.5f, 0.9f, 0.5f};
    GLuint buffer = 0;
    GLuint vertexArray = 0;
    glGenBuffers(1, &buffer);
    if (ownVertexArray)
    {
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glUseProgram(program);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (ownVertexArray)
    {
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vertexArray);
    }
    glDeleteBuffers(1, &buffer);
    // Still in use: GL keeps it until another program is.
    glDeleteProgram(program);
}

} // namespace

// Whatever draws between two model draws must neither be drawn wrong itself nor make the next
// model draw wrong, though it leaves its own program in use and calls nothing of the engine's.
TEST_F(ModelGLTest, DrawsStayRightWhenOtherDrawingComesBetween)
{
    struct Case
    {
        const char* name;
        void (*between)();
    };
    const Case cases[] = {
        {"a sprite batch (client-side arrays)", &drawSpriteBatch},
        {"hand-written GL with its own program and vertex array", [] { drawByHand(true); }},
        {"hand-written GL with attribute pointers and no vertex array", [] { drawByHand(false); }},
        {"a frame buffer drawn into",
         []
         {
             FrameBuffer::initialize();
             FrameBuffer* target = FrameBuffer::create("between", 32, 32);
             FrameBuffer* previous = target->bind();
             glViewport(0, 0, 32, 32);
             drawSpriteBatch();
             previous->bind();
             target->release();
             FrameBuffer::finalize();
             glViewport(0, 0, test::GLContext::WIDTH, test::GLContext::HEIGHT);
             drawSpriteBatch();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Two models over one effect: one part-less, one drawn by parts.
        Mesh* leftMesh =
            arrays(Mesh::TRIANGLE_STRIP, {-0.9f, -0.5f, 0, -0.4f, -0.5f, 0, -0.9f, 0.5f, 0, -0.4f, 0.5f, 0});
        Mesh* partMesh = squares(3);
        Model* left = Model::create(leftMesh);
        Model* parts = Model::create(partMesh);
        Material* red = flat(RED);
        Material* green = flat(GREEN);
        left->setMaterial(red);
        parts->setMaterial(green);
        Node* leftNode = Node::create("left");
        Node* partsNode = Node::create("parts");
        leftNode->setModel(left);
        partsNode->setModel(parts);

        clearScreen();
        parts->draw();
        left->draw();
        EXPECT_EQ(readClipPixel(LEFT, 0.0f), RED);
        c.between();
        EXPECT_EQ(readClipPixel(RIGHT, 0.0f), WHITE) << "what came between drew at the right";

        clearScreen();
        left->draw();
        EXPECT_EQ(readClipPixel(LEFT, 0.0f), RED) << "the model whose binding was left bound";
        c.between();
        parts->draw();
        EXPECT_EQ(readClipPixel(MIDDLE, 0.0f), GREEN);
        EXPECT_EQ(readClipPixel(RIGHT, 0.0f), GREEN) << "the parts model drew over what came between";
        left->draw();
        EXPECT_EQ(readClipPixel(LEFT, 0.0f), RED) << "drawn after the parts model's vertex array was left bound";

        leftNode->release();
        partsNode->release();
        left->release();
        parts->release();
        red->release();
        green->release();
        leftMesh->release();
        partMesh->release();
    }
}

// A draw keeps what it walks (parameters, state blocks, materials, parts) from one draw to the
// next: every change made between two draws still reaches the second.
// A pass fills in a draw record only for a draw a record can make: from a vertex array, with an
// effect, and a chain of at most DrawRecord::CHAIN parameters; a change to the chain's layout
// reaches the next record.
TEST_F(ModelGLTest, APassFillsInADrawRecordOnlyForADrawFromAVertexArray)
{
    Mesh* mesh = arrays(Mesh::TRIANGLES, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    Material* material = flat(RED);
    Pass* pass = firstPass(material);

    DrawRecord record;
    EXPECT_FALSE(pass->gatherDrawRecord(&record)) << "no vertex binding yet";
    EXPECT_EQ(record.effect, nullptr) << "a refused record is left as it was";

    bindVertices(pass, mesh);
    ASSERT_TRUE(pass->gatherDrawRecord(&record));
    EXPECT_EQ(record.effect, pass->getEffect());
    EXPECT_EQ(record.vertexArray, pass->getVertexAttributeBinding()->getVertexArrayObject());
    ASSERT_EQ(record.parameterCount, 1u);
    EXPECT_EQ(record.parameters[0], material->getParameter("u_diffuseColor"));

    pass->getParameter("u_extra");
    ASSERT_TRUE(pass->gatherDrawRecord(&record));
    EXPECT_EQ(record.parameterCount, 2u) << "a parameter added since";

    pass->getParameter("u_more");
    pass->getParameter("u_most");
    DrawRecord tooLong;
    EXPECT_FALSE(pass->gatherDrawRecord(&tooLong)) << "four parameters: drawn through bind and unbind";
    EXPECT_EQ(tooLong.effect, nullptr);

    material->release();
    mesh->release();
}

TEST_F(ModelGLTest, ChangesMadeBetweenDrawsReachTheNextDraw)
{
    struct Scene
    {
        Mesh* mesh;
        Model* model;
        Material* material;
        Node* node;
        // The same quad, higher up: its vertices bound to the quad's pass instead of its own.
        Mesh* higher;
    };
    Mesh* mesh = arrays(Mesh::TRIANGLE_STRIP, {-0.9f, -0.5f, 0, -0.4f, -0.5f, 0, -0.9f, 0.5f, 0, -0.4f, 0.5f, 0});
    Mesh* higher = arrays(Mesh::TRIANGLE_STRIP, {-0.9f, 0.6f, 0, -0.4f, 0.6f, 0, -0.9f, 0.9f, 0, -0.4f, 0.9f, 0});
    Scene scene{mesh, Model::create(mesh), flat(RED), Node::create("changing"), higher};
    scene.model->setMaterial(scene.material);
    scene.node->setModel(scene.model);

    // Clip-space points: the quad's place before and after it moves right, and two points of
    // the moved quad on either side of its first triangle's long edge.
    const float LOWER_Y = -0.4f, UPPER_Y = 0.35f, FIRST_X = 0.45f, SECOND_X = 0.8f;
    struct Step
    {
        const char* change;
        void (*make)(Scene&);
        float x, y;
        Pixel expected;
    };
    const Step steps[] = {
        {"nothing yet", [](Scene&) {}, LEFT, 0.0f, RED},
        {"a new value of the material's colour",
         [](Scene& s) { s.material->getParameter("u_diffuseColor")->setValue(Vector4(0, 1, 0, 1)); }, LEFT, 0.0f,
         GREEN},
        {"the same parameter added to the pass, which binds last",
         [](Scene& s) { firstPass(s.material)->getParameter("u_diffuseColor")->setValue(Vector4(0, 0, 1, 1)); }, LEFT,
         0.0f, BLUE},
        {"the pass's parameter removed", [](Scene& s) { firstPass(s.material)->removeParameter("u_diffuseColor"); },
         LEFT, 0.0f, GREEN},
        {"the node moved (old place)", [](Scene& s) { s.node->setTranslation(1.3f, 0.0f, 0.0f); }, LEFT, 0.0f, BLACK},
        {"the node moved (new place)", [](Scene&) {}, RIGHT, 0.0f, GREEN},
        {"a state block culling the quad's face",
         [](Scene& s)
         {
             firstPass(s.material)->getStateBlock()->setCullFace(true);
             firstPass(s.material)->getStateBlock()->setCullFaceSide(RenderState::CULL_FACE_SIDE_FRONT);
         },
         RIGHT, 0.0f, BLACK},
        {"that block's culling turned off",
         [](Scene& s)
         {
             firstPass(s.material)->getStateBlock()->setCullFace(false);
             firstPass(s.material)->getStateBlock()->setCullFaceSide(RenderState::CULL_FACE_SIDE_BACK);
         },
         RIGHT, 0.0f, GREEN},
        {"the mesh drawn as points", [](Scene& s) { s.mesh->setPrimitiveType(Mesh::POINTS); }, RIGHT, 0.0f, BLACK},
        {"the mesh drawn as a strip again", [](Scene& s) { s.mesh->setPrimitiveType(Mesh::TRIANGLE_STRIP); }, RIGHT,
         0.0f, GREEN},
        {"the pass given the higher quad's vertices (old place)",
         [](Scene& s) { bindVertices(firstPass(s.material), s.higher); }, RIGHT, 0.0f, BLACK},
        {"the pass given the higher quad's vertices (new place)", [](Scene&) {}, RIGHT, 0.75f, GREEN},
        {"the pass given its own vertices back", [](Scene& s) { bindVertices(firstPass(s.material), s.mesh); }, RIGHT,
         0.0f, GREEN},
        {"another material on the model",
         [](Scene& s)
         {
             Material* blue = flat(BLUE);
             s.model->setMaterial(blue);
             blue->release();
         },
         RIGHT, 0.0f, BLUE},
        {"a part of the first triangle added to the mesh (inside it)",
         [](Scene& s)
         {
             const unsigned short indices[] = {0, 1, 2};
             s.mesh->addPart(Mesh::TRIANGLES, Mesh::INDEX16, 3)->setIndexData(indices, 0, 3);
         },
         FIRST_X, LOWER_Y, BLUE},
        {"a part of the first triangle added to the mesh (outside it)", [](Scene&) {}, SECOND_X, UPPER_Y, BLACK},
        {"a material of its own on that part",
         [](Scene& s)
         {
             Material* red = flat(RED);
             s.model->setMaterial(red, 0);
             red->release();
         },
         FIRST_X, LOWER_Y, RED},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.change);
        step.make(scene);
        clearScreen();
        scene.model->draw();
        EXPECT_EQ(readClipPixel(step.x, step.y), step.expected);
    }

    scene.node->release();
    scene.model->release();
    scene.material->release();
    mesh->release();
    higher->release();
}

// Program and vertex array names come back after their objects are deleted; a new effect or
// binding with a reused name is still bound when drawn.
TEST_F(ModelGLTest, ReusedProgramAndVertexArrayNamesAreBound)
{
    for (const Pixel& color : {RED, GREEN, BLUE})
    {
        Effect* effect = Effect::createFromSource(COLOR_VERTEX_SHADER, COLOR_FRAGMENT_SHADER);
        const VertexFormat::Element elements[] = {{VertexFormat::POSITION, 2}, {VertexFormat::COLOR, 3}};
        const float c[] = {color[0] / 255.0f, color[1] / 255.0f, color[2] / 255.0f};
        const float vertices[] = {-1, -1, c[0], c[1], c[2], 1, -1, c[0], c[1], c[2],
                                  -1, 1,  c[0], c[1], c[2], 1, 1,  c[0], c[1], c[2]};
        Mesh* mesh = Mesh::createMesh(VertexFormat(elements, 2), 4);
        mesh->setVertexData(vertices);
        mesh->setPrimitiveType(Mesh::TRIANGLE_STRIP);
        Material* material = Material::create(effect);
        Model* model = Model::create(mesh);
        model->setMaterial(material);
        clearScreen();
        model->draw();
        EXPECT_EQ(readClipPixel(0.0f, 0.0f), color);
        model->release();
        material->release();
        mesh->release();
        effect->release();
    }
    EXPECT_EQ(Effect::getCurrentEffect(), nullptr) << "the bound effect's end leaves none current";
}

namespace
{

/** A mesh over the three squares with one part: the square whose first vertex is `base`. */
Mesh* squareAt(unsigned short base)
{
    Mesh* mesh = squares(0);
    addSquarePart(mesh, base);
    return mesh;
}

/** A model of the right square in blue, drawn once, then let go with its mesh and index buffer. */
void drawAndReleaseRightSquare(Material* (*flat)(const Pixel&))
{
    Mesh* mesh = squareAt(8);
    Model* model = Model::create(mesh);
    Node* node = Node::create("released");
    node->setModel(model);
    Material* blue = flat(BLUE);
    model->setMaterial(blue);
    model->draw();
    node->release();
    model->release();
    blue->release();
    mesh->release();
}

} // namespace

// A pass without an effect (a material whose shaders did not build) binds no vertex array: the
// index buffer of its draw lands in whichever one is bound, and the model drawn before it must
// still draw its own indices next.
TEST_F(ModelGLTest, APassWithoutAnEffectLeavesTheBoundVertexArrayDrawingRight)
{
    Mesh* leftMesh = squareAt(0);
    Mesh* rightMesh = squareAt(8);
    Model* left = Model::create(leftMesh);
    Model* broken = Model::create(rightMesh);
    Material* red = flat(RED);
    Material* none = Material::create(static_cast<Effect*>(nullptr));
    left->setMaterial(red);
    broken->setMaterial(none);
    Node* nodes[] = {Node::create("left"), Node::create("broken")};
    nodes[0]->setModel(left);
    nodes[1]->setModel(broken);

    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame == 0 ? "first draw" : "after the draw without an effect");
        clearScreen();
        left->draw();
        EXPECT_EQ(readClipPixel(LEFT, 0.0f), RED);
        EXPECT_EQ(readClipPixel(RIGHT, 0.0f), BLACK);
        broken->draw();
        // Drawing without a program is the broken material's own fault, whatever GL makes of it.
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }

    for (Node* node : nodes)
        node->release();
    left->release();
    broken->release();
    red->release();
    none->release();
    leftMesh->release();
    rightMesh->release();
}

// A vertex array keeps the element buffer last bound with it. Whatever binds, fills, makes or
// deletes index buffers between two draws must leave both draws right: a one-part model (the left
// square) and a model whose two parts (the middle and right squares) have index buffers of their
// own in one vertex array.
TEST_F(ModelGLTest, IndexBuffersStayRightWhateverComesBetweenDraws)
{
    struct Case
    {
        const char* name;
        void (*between)(Model* other, Material* (*flat)(const Pixel&));
    };
    const Case cases[] = {
        {"nothing", [](Model*, Material* (*)(const Pixel&)) {}},
        {"another model's draw", [](Model* other, Material* (*)(const Pixel&)) { other->draw(); }},
        {"another part's indices filled",
         [](Model* other, Material* (*)(const Pixel&))
         {
             const unsigned short right[] = {8, 9, 10, 8, 10, 11};
             other->getMesh()->getPart(0)->setIndexData(right, 0, 6);
         }},
        {"a part made on another mesh",
         [](Model*, Material* (*)(const Pixel&))
         {
             Mesh* mesh = squareAt(8);
             mesh->release();
         }},
        {"a model drawn and deleted with its index buffer",
         [](Model*, Material* (*flat)(const Pixel&)) { drawAndReleaseRightSquare(flat); }},
        {"a sprite batch", [](Model*, Material* (*)(const Pixel&)) { drawSpriteBatch(); }},
        {"hand-written GL with its own vertex array", [](Model*, Material* (*)(const Pixel&)) { drawByHand(true); }},
    };
    for (bool vertexArrays : {true, false})
    {
        VertexAttributeBinding::setVertexArrayObjectsAllowed(vertexArrays);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (vertexArrays ? " (vertex arrays)" : " (attribute pointers)"));
            Mesh* leftMesh = squareAt(0);
            Mesh* twoPartMesh = squares(0);
            addSquarePart(twoPartMesh, 4);
            addSquarePart(twoPartMesh, 8);
            Mesh* otherMesh = squareAt(8);
            Model* left = Model::create(leftMesh);
            Model* twoParts = Model::create(twoPartMesh);
            Model* other = Model::create(otherMesh);
            Material* red = flat(RED);
            Material* green = flat(GREEN);
            Material* blue = flat(BLUE);
            left->setMaterial(red);
            twoParts->setMaterial(green);
            other->setMaterial(blue);
            Node* nodes[] = {Node::create("left"), Node::create("two parts"), Node::create("other")};
            nodes[0]->setModel(left);
            nodes[1]->setModel(twoParts);
            nodes[2]->setModel(other);
            ASSERT_EQ(left->getMaterial()
                          ->getTechnique()
                          ->getPassByIndex(0)
                          ->getVertexAttributeBinding()
                          ->usesVertexArrayObject(),
                      vertexArrays);

            for (int frame = 0; frame < 2; ++frame)
            {
                SCOPED_TRACE(frame == 0 ? "first frame" : "after what came between");
                clearScreen();
                // Drawn twice: the second draw of each finds the other's vertex array bound.
                for (int round = 0; round < 2; ++round)
                {
                    twoParts->draw();
                    left->draw();
                }
                EXPECT_EQ(readClipPixel(LEFT, 0.0f), RED);
                EXPECT_EQ(readClipPixel(MIDDLE, 0.0f), GREEN);
                EXPECT_EQ(readClipPixel(RIGHT, 0.0f), GREEN);
                if (frame == 0)
                    c.between(other, &flat);
            }
            // The other model draws its own indices, whatever came between.
            clearScreen();
            other->draw();
            EXPECT_EQ(readClipPixel(RIGHT, 0.0f), BLUE);
            EXPECT_EQ(readClipPixel(LEFT, 0.0f), BLACK);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

            for (Node* node : nodes)
                node->release();
            for (Model* model : {left, twoParts, other})
                model->release();
            for (Material* material : {red, green, blue})
                material->release();
            for (Mesh* mesh : {leftMesh, twoPartMesh, otherMesh})
                mesh->release();
        }
    }
    VertexAttributeBinding::setVertexArrayObjectsAllowed(true);
}

namespace
{

/**
 * A tool's own drawing in plain GL between the engine's draws: a program of its own (white, its
 * position at attribute 0), a band across the top of the window and an index buffer over the
 * right square's corners. It calls nothing of the engine's and leaves bound what it binds; what
 * it made goes with it.
 */
class OwnGL
{
public:
    static constexpr float BAND_Y = 0.75f;

    OwnGL()
    {
        _program = linkWhiteProgram();

        // Filled through a target no vertex array keeps, so that making them changes nothing.
        const float band[] = {-0.9f, 0.6f, 0.9f, 0.6f, -0.9f, 0.9f, 0.9f, 0.9f};
        const unsigned short rightSquare[] = {8, 9, 10, 8, 10, 11};
        glGenBuffers(1, &_band);
        glGenBuffers(1, &_indices);
        glBindBuffer(GL_COPY_WRITE_BUFFER, _band);
        glBufferData(GL_COPY_WRITE_BUFFER, sizeof(band), band, GL_STATIC_DRAW);
        glBindBuffer(GL_COPY_WRITE_BUFFER, _indices);
        glBufferData(GL_COPY_WRITE_BUFFER, sizeof(rightSquare), rightSquare, GL_STATIC_DRAW);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }

    ~OwnGL()
    {
        // Deleting a bound vertex array or buffer unbinds it; a program in use lives on until
        // another is used.
        if (_vertexArray)
            glDeleteVertexArrays(1, &_vertexArray);
        glDeleteBuffers(1, &_band);
        glDeleteBuffers(1, &_indices);
        glDeleteProgram(_program);
    }

    OwnGL(const OwnGL&) = delete;
    OwnGL& operator=(const OwnGL&) = delete;

    void useProgram() { glUseProgram(_program); }

    /**
     * Draws the band through attribute 0, in a vertex array of its own (left bound) or in
     * whichever is bound, disabling every attribute after.
     */
    void drawBand(bool ownVertexArray)
    {
        glUseProgram(_program);
        if (ownVertexArray)
        {
            glGenVertexArrays(1, &_vertexArray);
            glBindVertexArray(_vertexArray);
        }
        glBindBuffer(GL_ARRAY_BUFFER, _band);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(0);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        if (!ownVertexArray)
            for (GLuint i = 0; i < 8; ++i)
                glDisableVertexAttribArray(i);
    }

    /** Binds its index buffer into whichever vertex array is bound (as to fill it). */
    void bindIndices() { glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indices); }

private:
    GLuint _program = 0;
    GLuint _band = 0;
    GLuint _indices = 0;
    GLuint _vertexArray = 0;
};

GLint glInteger(GLenum name)
{
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

} // namespace

// Code that calls GL itself between two draws of the engine (an overlay of a tool's own) needs to
// call nothing of the engine's: each draw uses its own program, vertex array and index buffer
// whatever that code left in use, and leaves no vertex array of its own bound for that code to
// change. Both the vertex-array and the attribute-pointer paths; a one-part model (the left
// square) and a model of two parts (the middle and right squares).
TEST_F(ModelGLTest, RawGLBetweenDrawsLeavesTheEngineDrawingRight)
{
    struct Case
    {
        const char* name;
        void (*between)(OwnGL& gl, Model* left);
        bool drawsBand;
        bool needsVertexArrays;
    };
    const Case cases[] = {
        {"its own program left in use", [](OwnGL& gl, Model*) { gl.useProgram(); }, false, false},
        {"its own attribute pointers in the bound vertex array, then every attribute disabled",
         [](OwnGL& gl, Model*) { gl.drawBand(false); }, true, false},
        {"a vertex array of its own, drawn and left bound", [](OwnGL& gl, Model*) { gl.drawBand(true); }, true, false},
        {"an index buffer of its own bound in the bound vertex array", [](OwnGL& gl, Model*) { gl.bindIndices(); },
         false, false},
        {"an index buffer of its own bound in the model's vertex array",
         [](OwnGL& gl, Model* left)
         {
             glBindVertexArray(firstPass(left->getMaterial())->getVertexAttributeBinding()->getVertexArrayObject());
             gl.bindIndices();
             glBindVertexArray(0);
         },
         false, true},
    };
    for (bool vertexArrays : {true, false})
    {
        VertexAttributeBinding::setVertexArrayObjectsAllowed(vertexArrays);
        for (const Case& c : cases)
        {
            if (c.needsVertexArrays && !vertexArrays)
                continue;
            SCOPED_TRACE(std::string(c.name) + (vertexArrays ? " (vertex arrays)" : " (attribute pointers)"));
            OwnGL gl;
            Mesh* leftMesh = squareAt(0);
            Mesh* twoPartMesh = squares(0);
            addSquarePart(twoPartMesh, 4);
            addSquarePart(twoPartMesh, 8);
            Model* left = Model::create(leftMesh);
            Model* twoParts = Model::create(twoPartMesh);
            Material* red = flat(RED);
            Material* green = flat(GREEN);
            left->setMaterial(red);
            twoParts->setMaterial(green);
            Node* nodes[] = {Node::create("left"), Node::create("two parts")};
            nodes[0]->setModel(left);
            nodes[1]->setModel(twoParts);

            clearScreen();
            twoParts->draw();
            left->draw();
            EXPECT_EQ(glInteger(GL_VERTEX_ARRAY_BINDING), 0) << "a draw leaves no vertex array bound";
            c.between(gl, left);
            left->draw();
            twoParts->draw();
            EXPECT_EQ(readClipPixel(LEFT, 0.0f), RED);
            EXPECT_EQ(readClipPixel(MIDDLE, 0.0f), GREEN);
            EXPECT_EQ(readClipPixel(RIGHT, 0.0f), GREEN);
            EXPECT_EQ(readClipPixel(0.0f, OwnGL::BAND_Y), c.drawsBand ? WHITE : BLACK) << "its own drawing";

            // And in the frames after.
            clearScreen();
            left->draw();
            twoParts->draw();
            EXPECT_EQ(readClipPixel(LEFT, 0.0f), RED);
            EXPECT_EQ(readClipPixel(MIDDLE, 0.0f), GREEN);
            EXPECT_EQ(readClipPixel(RIGHT, 0.0f), GREEN);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

            for (Node* node : nodes)
                node->release();
            for (Model* model : {left, twoParts})
                model->release();
            for (Material* material : {red, green})
                material->release();
            for (Mesh* mesh : {leftMesh, twoPartMesh})
                mesh->release();
        }
    }
    VertexAttributeBinding::setVertexArrayObjectsAllowed(true);
    EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), 0) << "the engine's effect went with its materials";
    EXPECT_EQ(glInteger(GL_VERTEX_ARRAY_BINDING), 0);
}

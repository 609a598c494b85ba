// Bundles whose objects live in GPU memory: meshes and their parts, models with skins and
// joints, fonts with their sizes, and the game's own bundles.
#include "BundleFiles.h"
#include "graphics/GLDraw.h"
#include "tools/BundleBytes.h"

#include "assets/Bundle.h"
#include "core/FileSystem.h"
#include "foundation/WeakLink.h"
#include "graphics/Effect.h"
#include "graphics/Font.h"
#include "graphics/Joint.h"
#include "graphics/Mesh.h"
#include "graphics/MeshPart.h"
#include "graphics/MeshSkin.h"
#include "graphics/Model.h"
#include "graphics/VertexAttributeBinding.h"
#include "graphics/VertexFormat.h"
#include "scene/Light.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "support/GLContext.h"
#include "support/TempFolder.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

using namespace tessera;
using namespace tessera::test;

namespace
{

class BundleGLTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // Fonts find their shaders under "res/", as the game's own data does.
        std::filesystem::create_directory_symlink(TESSERA_RESOURCE_DIR, _folder.path() + "/res");
    }

    Bundle* open(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        _folder.writeBytes(name, std::vector<unsigned char>(bytes.begin(), bytes.end()));
        return Bundle::create(name.c_str());
    }

    TempFolder _folder;
};

b::Node node(const std::string& id, std::uint32_t type = b::NODE_PLAIN, float y = 0.0f)
{
    b::Node n;
    n.id = id;
    n.type = type;
    n.transform = translation(0, y, 0);
    return n;
}

b::Matrix scaled(float s)
{
    b::Matrix m = b::identityMatrix();
    m[0] = m[5] = m[10] = s;
    return m;
}

TEST_F(BundleGLTest, MeshWithPartsRoundTripsAndTheNodeRecordCarriesOnAfterIt)
{
    b::BundleWriter writer;
    b::Mesh mesh = quadMesh();
    b::MeshPart second;
    second.indexFormat = b::INDEX32;
    second.indices = {3, 2, 1};
    mesh.parts.push_back(second);
    writer.addMesh("quadMesh", mesh);
    b::Node holder = node("holder");
    holder.model.mesh = "quadMesh";
    holder.light.type = b::LIGHT_POINT;
    holder.light.range = 3.0f;
    holder.children = {node("after", b::NODE_PLAIN, 5.0f)};
    writer.addNode(holder);
    Bundle* bundle = open("quad.qmf", writer.bytes());
    ASSERT_NE(bundle, nullptr);

    Mesh* loaded = bundle->loadMesh("quadMesh");
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->getUrl(), "quad.qmf#quadMesh");
    EXPECT_EQ(loaded->getVertexCount(), 4u);
    EXPECT_EQ(loaded->getVertexSize(), 12u);
    ASSERT_EQ(loaded->getPartCount(), 2u);
    EXPECT_EQ(loaded->getPart(0)->getIndexCount(), 6u);
    EXPECT_EQ(loaded->getPart(1)->getIndexFormat(), Mesh::INDEX32);
    EXPECT_FLOAT_EQ(loaded->getBoundingBox().max.x, 1.0f);
    EXPECT_FLOAT_EQ(loaded->getBoundingSphere().radius, mesh.sphereRadius);
    loaded->release();

    Node* n = bundle->loadNode("holder");
    ASSERT_NE(n, nullptr);
    ASSERT_NE(n->getModel(), nullptr);
    EXPECT_EQ(n->getModel()->getMesh()->getPartCount(), 2u);
    EXPECT_EQ(n->getModel()->getMaterial(), nullptr); // no "quad.material" beside the bundle
    ASSERT_NE(n->getLight(), nullptr);
    EXPECT_FLOAT_EQ(n->getLight()->getRange(), 3.0f);
    ASSERT_NE(n->findNode("after"), nullptr);
    EXPECT_FLOAT_EQ(n->findNode("after")->getTranslationY(), 5.0f);
    n->release();
    bundle->release();
}

// A material beside the bundle that cannot be used is the node read's refusal, with the report
// the material's own load makes.
TEST_F(BundleGLTest, UnusableMaterialBesideTheBundleRefusesTheNode)
{
    b::BundleWriter writer;
    writer.addMesh("quadMesh", quadMesh());
    b::Node holder = node("holder");
    holder.model.mesh = "quadMesh";
    holder.model.materials = {"paint"};
    writer.addNode(holder);
    _folder.write("odd.material", "effect paint\n{\n}\n");
    Bundle* bundle = open("odd.qmf", writer.bytes());
    ASSERT_NE(bundle, nullptr);

    Node* n = nullptr;
    LoadError error;
    EXPECT_FALSE(bundle->parseNode("holder", nullptr, &n, &error));
    EXPECT_EQ(n, nullptr);
    EXPECT_EQ(error.reporter, "tessera::Material::create");
    EXPECT_EQ(error.message, "Properties object must be non-null and have namespace equal to 'material'.");
    bundle->release();
}

// rig (plain) > hip (joint) > knee (joint); "body" carries a model skinned to hip and knee.
b::Scene skinnedScene(bool bindPoses)
{
    b::Node rig = node("rig");
    b::Node hip = node("hip", b::NODE_JOINT, 1.0f);
    hip.children = {node("knee", b::NODE_JOINT, 2.0f)};
    rig.children = {hip};
    b::Node body = node("body");
    body.model.mesh = "quadMesh";
    body.model.hasSkin = true;
    body.model.skin.bindShape = scaled(2.0f);
    body.model.skin.joints = {"hip", "knee"};
    if (bindPoses)
        body.model.skin.inverseBindPoses = {scaled(3.0f), scaled(4.0f)};
    b::Scene scene;
    scene.nodes = {body, rig};
    return scene;
}

TEST_F(BundleGLTest, SkinnedModelFindsItsJointsAndRootJoint)
{
    b::BundleWriter writer;
    writer.addMesh("quadMesh", quadMesh());
    writer.addScene("scene", skinnedScene(true));
    Bundle* bundle = open("skin.qmf", writer.bytes());
    ASSERT_NE(bundle, nullptr);
    Scene* scene = bundle->loadScene();
    ASSERT_NE(scene, nullptr);

    Node* body = scene->findNode("body");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->getModel(), nullptr);
    MeshSkin* skin = body->getModel()->getSkin();
    ASSERT_NE(skin, nullptr);
    EXPECT_FLOAT_EQ(skin->getBindShape().m[0], 2.0f);
    ASSERT_EQ(skin->getJointCount(), 2u);
    Joint* hip = skin->getJoint(0u);
    Joint* knee = skin->getJoint(1u);
    ASSERT_NE(hip, nullptr);
    ASSERT_NE(knee, nullptr);
    EXPECT_STREQ(hip->getId(), "hip");
    EXPECT_EQ(knee->getParent(), hip);
    EXPECT_EQ(scene->findNode("hip"), hip);
    EXPECT_FLOAT_EQ(hip->getInverseBindPose().m[0], 3.0f);
    EXPECT_FLOAT_EQ(knee->getInverseBindPose().m[5], 4.0f);
    EXPECT_EQ(skin->getRootJoint(), hip);
    EXPECT_STREQ(skin->getRootNode()->getId(), "rig");
    scene->release();
    bundle->release();
}

TEST_F(BundleGLTest, SkinWithoutBindPosesLeavesTheJointsPosesAlone)
{
    b::BundleWriter writer;
    writer.addMesh("quadMesh", quadMesh());
    writer.addScene("scene", skinnedScene(false));
    Bundle* bundle = open("skin.qmf", writer.bytes());
    ASSERT_NE(bundle, nullptr);
    Scene* scene = bundle->loadScene("scene");
    ASSERT_NE(scene, nullptr);
    MeshSkin* skin = scene->findNode("body")->getModel()->getSkin();
    ASSERT_EQ(skin->getJointCount(), 2u);
    ASSERT_NE(skin->getJoint(1u), nullptr);
    EXPECT_TRUE(skin->getJoint(1u)->getInverseBindPose().isIdentity());
    scene->release();
    bundle->release();
}

TEST_F(BundleGLTest, LoadNodeOfASkinnedModelReadsTheJointsFromTheBundle)
{
    b::BundleWriter writer;
    writer.addMesh("quadMesh", quadMesh());
    b::Scene scene = skinnedScene(true);
    for (const b::Node& n : scene.nodes)
        writer.addNode(n);
    Bundle* bundle = open("parts.qmf", writer.bytes());
    ASSERT_NE(bundle, nullptr);
    Node* body = bundle->loadNode("body");
    ASSERT_NE(body, nullptr);
    MeshSkin* skin = body->getModel()->getSkin();
    ASSERT_NE(skin->getJoint(0u), nullptr);
    ASSERT_NE(skin->getJoint(1u), nullptr);
    EXPECT_EQ(skin->getJoint(1u)->getParent(), skin->getJoint(0u));
    EXPECT_EQ(skin->getRootJoint(), skin->getJoint(0u));
    EXPECT_STREQ(skin->getRootNode()->getId(), "rig");
    body->release();
    bundle->release();
}

b::Node skinnedTo(const std::string& id, std::uint32_t type, std::vector<std::string> joints)
{
    b::Node n = node(id, type);
    n.model.mesh = "quadMesh";
    n.model.hasSkin = true;
    n.model.skin.joints = std::move(joints);
    return n;
}

// A skin holds its joints and the top of their hierarchy; one that held the node carrying it
// (through a joint's children or the top's) would keep itself alive for good. Such a joint is
// left out, and the nodes are freed with their last outside reference; until the load ends, the
// nodes let go of are still there for the animations that name them.
TEST_F(BundleGLTest, ASkinTakesNoJointThatWouldHoldItsOwnNode)
{
    b::BundleWriter writer;
    writer.addMesh("quadMesh", quadMesh());
    // "body" is skinned to "hip"; the file's "hip" names a child "body", so the body loaded
    // first would end up under its own joint.
    writer.addNode(skinnedTo("body", b::NODE_PLAIN, {"hip"}));
    b::Node rig = node("rig");
    b::Node hip = node("hip", b::NODE_JOINT);
    hip.children = {node("body")};
    rig.children = {hip};
    writer.addNode(rig);
    // A joint skinned to itself.
    writer.addNode(skinnedTo("self", b::NODE_JOINT, {"self"}));
    // A skin naming a node that is no joint.
    writer.addNode(skinnedTo("lamp", b::NODE_PLAIN, {"prop"}));
    writer.addNode(node("prop"));
    // The nodes the skins let go of are animated after the joints are resolved.
    b::Animation walk;
    walk.id = "walk";
    for (const char* target : {"hip", "prop"})
    {
        b::AnimationChannel channel;
        channel.target = target;
        channel.targetProperty = Transform::ANIMATE_TRANSLATE_X;
        channel.keyTimes = {0, 1000};
        channel.keyValues = {0, 1};
        walk.channels.push_back(channel);
    }
    writer.addAnimations("anims", {walk});
    Bundle* bundle = open("loops.qmf", writer.bytes());
    ASSERT_NE(bundle, nullptr);

    for (const char* id : {"body", "self", "lamp"})
    {
        SCOPED_TRACE(id);
        Node* n = bundle->loadNode(id);
        ASSERT_NE(n, nullptr);
        ASSERT_NE(n->getModel(), nullptr);
        MeshSkin* skin = n->getModel()->getSkin();
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->getJoint(0u), nullptr);
        EXPECT_EQ(n->getParent(), nullptr);
        EXPECT_EQ(n->getRefCount(), 1u);
        n->release();
    }
    bundle->release();
}

// How a skinned node "body" and its skeleton hip > knee lie in a file: the scene's top-level
// nodes, the node that holds them all (loaded alone and cloned), the skin's root node, and how
// often a visit of the scene reaches the knee (a skeleton beside the node is a top-level node
// of the scene too, and is visited through the skin as well).
struct SkinLayout
{
    const char* name;
    std::vector<b::Node> nodes;
    const char* top;
    const char* rootNode;
    long kneeVisits;
};

std::vector<SkinLayout> skinLayouts()
{
    b::Node hip = node("hip", b::NODE_JOINT, 1.0f);
    hip.children = {node("knee", b::NODE_JOINT, 2.0f)};
    const b::Node body = skinnedTo("body", b::NODE_PLAIN, {"hip", "knee"});

    b::Node rig = node("rig");
    rig.children = {hip};
    b::Node owner = body;
    owner.children = {hip};
    // The mesh before the bones: its copy is made before theirs.
    b::Node armature = node("armature");
    armature.children = {body, hip};
    return {{"skeleton_beside_the_skinned_node", {body, rig}, "body", "rig", 2},
            {"skeleton_under_the_skinned_node", {owner}, "body", "body", 1},
            {"one_armature_holding_bones_and_mesh", {armature}, "armature", "armature", 1}};
}

Node* bodyIn(Node* top)
{
    return std::strcmp(top->getId(), "body") == 0 ? top : top->findNode("body");
}

// The ids a scene visit reaches, in order.
struct VisitedIds
{
    std::vector<std::string> ids;
    bool visit(Node* n)
    {
        ids.push_back(n->getId());
        return true;
    }
};

// A skin holds the top of its skeleton, except where that top holds the skinned node: the
// reference would keep itself alive. In every layout the skin keeps its root joint, a copy of
// the top gets a skeleton of its own, and every node goes with its last outside reference.
TEST_F(BundleGLTest, EveryLayoutOfASkinKeepsItsRootJointAndItsCopyHasItsJoints)
{
    for (const SkinLayout& layout : skinLayouts())
    {
        b::BundleWriter writer;
        writer.addMesh("quadMesh", quadMesh());
        for (const b::Node& n : layout.nodes)
            writer.addNode(n);
        b::Scene scene;
        scene.nodes = layout.nodes;
        writer.addScene("scene", scene);
        Bundle* bundle = open(std::string(layout.name) + ".qmf", writer.bytes());
        ASSERT_NE(bundle, nullptr);

        for (bool asScene : {true, false})
        {
            SCOPED_TRACE(std::string(layout.name) + (asScene ? " in a scene" : " as a node"));
            Scene* loaded = asScene ? bundle->loadScene("scene") : nullptr;
            Node* top = asScene ? loaded->findNode(layout.top) : bundle->loadNode(layout.top);
            ASSERT_NE(top, nullptr);
            WeakLink<Node> topLink;
            topLink = top;
            EXPECT_EQ(top->getRefCount(), 1u); // the scene's or the caller's

            MeshSkin* skin = bodyIn(top)->getModel()->getSkin();
            ASSERT_EQ(skin->getJointCount(), 2u);
            Joint* hip = skin->getJoint(0u);
            ASSERT_NE(hip, nullptr);
            EXPECT_STREQ(hip->getId(), "hip");
            EXPECT_EQ(skin->getRootJoint(), hip);
            ASSERT_NE(skin->getRootNode(), nullptr);
            EXPECT_STREQ(skin->getRootNode()->getId(), layout.rootNode);
            WeakLink<Node> rootLink;
            rootLink = skin->getRootNode();
            // Walks through the skeleton come to an end, and reach each joint once.
            EXPECT_EQ(top->findNode("knee"), skin->getJoint(1u));
            EXPECT_EQ(top->findNode("nothing"), nullptr);
            if (loaded)
            {
                VisitedIds visited;
                loaded->visit(&visited, &VisitedIds::visit);
                EXPECT_EQ(std::count(visited.ids.begin(), visited.ids.end(), "knee"), layout.kneeVisits);
            }

            Node* copy = top->clone();
            WeakLink<Node> copyLink;
            copyLink = copy;
            MeshSkin* copySkin = bodyIn(copy)->getModel()->getSkin();
            ASSERT_EQ(copySkin->getJointCount(), 2u);
            Joint* hipCopy = copySkin->getJoint(0u);
            ASSERT_NE(hipCopy, nullptr);
            EXPECT_NE(hipCopy, hip);
            EXPECT_STREQ(hipCopy->getId(), "hip");
            EXPECT_EQ(copySkin->getRootJoint(), hipCopy);
            EXPECT_EQ(copy->findNode("knee"), copySkin->getJoint(1u));
            EXPECT_NE(copySkin->getJoint(1u), skin->getJoint(1u));
            EXPECT_STREQ(copySkin->getRootNode()->getId(), layout.rootNode);
            EXPECT_EQ(copy->getRefCount(), 1u);
            copy->release();
            EXPECT_EQ(copyLink.get(), nullptr);

            if (loaded)
                loaded->release();
            else
                top->release();
            EXPECT_EQ(topLink.get(), nullptr);
            EXPECT_EQ(rootLink.get(), nullptr);
        }
        bundle->release();
    }
}

const char* const POSITION_VERTEX_SHADER = R"(attribute vec4 a_position;
void main()
{
    gl_Position = vec4(a_position.xyz, 1.0);
}
)";
const char* const WHITE_FRAGMENT_SHADER = "void main() { gl_FragColor = vec4(1.0); }\n";

/** How many pixels of the window are not black. */
size_t litPixels()
{
    std::vector<unsigned char> pixels(static_cast<size_t>(GLContext::WIDTH) * GLContext::HEIGHT * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLContext::WIDTH, GLContext::HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    size_t lit = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        lit += (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0;
    return lit;
}

void clearToBlack()
{
    GLfloat previous[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, previous);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(previous[0], previous[1], previous[2], previous[3]);
}

// Every primitive type GL defines loads, and its part draws as it says; the first value past
// them has no meaning and is refused (see the hostile bundles).
TEST_F(BundleGLTest, EveryPrimitiveTypeOfGLLoadsAndDraws)
{
    const struct
    {
        std::uint32_t type;
        const char* id;
    } TYPES[] = {{GL_POINTS, "points"},           {GL_LINES, "lines"},         {GL_LINE_LOOP, "lineLoop"},
                 {GL_LINE_STRIP, "lineStrip"},    {GL_TRIANGLES, "triangles"}, {GL_TRIANGLE_STRIP, "triangleStrip"},
                 {GL_TRIANGLE_FAN, "triangleFan"}};
    b::BundleWriter writer;
    for (const auto& t : TYPES)
    {
        b::Mesh mesh;
        mesh.format = {{b::POSITION, 3}};
        mesh.vertices = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0};
        mesh.computeBounds();
        b::MeshPart part;
        part.primitiveType = t.type;
        part.indices = {0, 1, 2, 3};
        mesh.parts.push_back(part);
        writer.addMesh(t.id, mesh);
    }
    Bundle* bundle = open("primitives.qmf", writer.bytes());
    ASSERT_NE(bundle, nullptr);
    Effect* effect = Effect::createFromSource(POSITION_VERTEX_SHADER, WHITE_FRAGMENT_SHADER);
    ASSERT_NE(effect, nullptr);

    for (const auto& t : TYPES)
    {
        SCOPED_TRACE(t.id);
        Mesh* mesh = bundle->loadMesh(t.id);
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->getPartCount(), 1u);
        EXPECT_EQ(static_cast<std::uint32_t>(mesh->getPart(0)->getPrimitiveType()), t.type);
        clearToBlack();
        graphicstest::drawMesh(mesh, effect);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_GT(litPixels(), 0u);
        mesh->release();
    }
    clearToBlack();
    effect->release();
    bundle->release();
}

// A usage the engine names no attribute for loads as it is stored; bound to a shader, it feeds
// no attribute, and the elements after it keep their offsets.
TEST_F(BundleGLTest, AVertexUsageOutsideTheKnownOnesFeedsNoAttribute)
{
    const std::uint32_t USAGES[] = {0, 16, 0xffffffffu};
    b::BundleWriter writer;
    for (std::uint32_t usage : USAGES)
    {
        b::Mesh mesh;
        mesh.format = {{usage, 2}, {b::POSITION, 3}};
        mesh.vertices = {9, 9, -0.5f, -0.5f, 0, 9, 9, 0.5f, -0.5f, 0, 9, 9, 0, 0.5f, 0};
        mesh.computeBounds();
        writer.addMesh("usage" + std::to_string(usage), mesh);
    }
    Bundle* bundle = open("usages.qmf", writer.bytes());
    ASSERT_NE(bundle, nullptr);
    Effect* effect = Effect::createFromSource(POSITION_VERTEX_SHADER, WHITE_FRAGMENT_SHADER);
    ASSERT_NE(effect, nullptr);
    const int position = effect->getVertexAttribute("a_position");
    ASSERT_GE(position, 0);

    for (std::uint32_t usage : USAGES)
    {
        SCOPED_TRACE(usage);
        Mesh* mesh = bundle->loadMesh(("usage" + std::to_string(usage)).c_str());
        ASSERT_NE(mesh, nullptr);
        const VertexFormat& format = mesh->getVertexFormat();
        ASSERT_EQ(format.getElementCount(), 2u);
        EXPECT_EQ(format.getElement(0).usage, usage);
        EXPECT_EQ(mesh->getVertexSize(), 20u);
        EXPECT_EQ(mesh->getVertexCount(), 3u);

        VertexAttributeBinding* binding = VertexAttributeBinding::create(mesh, effect);
        binding->bind();
        GLint enabled = 0, stride = 0, size = 0;
        void* pointer = nullptr;
        glGetVertexAttribiv(static_cast<GLuint>(position), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        glGetVertexAttribiv(static_cast<GLuint>(position), GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        glGetVertexAttribiv(static_cast<GLuint>(position), GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        glGetVertexAttribPointerv(static_cast<GLuint>(position), GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        binding->unbind();
        EXPECT_TRUE(enabled);
        EXPECT_EQ(stride, 20);
        EXPECT_EQ(size, 3);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pointer), 8u);
        binding->release();
        mesh->release();
    }
    effect->release();
    bundle->release();
}

TEST_F(BundleGLTest, ASkippedRecordMakesNothingEvenWithASkin)
{
    // "a" names "b" twice; the second record is skipped (the first is already under "a") and its
    // skinned model is parsed without being made: a skin made and dropped there would be freed
    // while its joints wait to be resolved.
    RawBundle raw;
    raw.ref("a", b::OBJECT_NODE).u32(1).identity().str("").u32(2);
    raw.ref("b", b::OBJECT_NODE).u32(1).identity().str("a").u32(0).u8(0).u8(0).str("");
    raw.ref("b", b::OBJECT_NODE).u32(1).identity().str("a").u32(0).u8(0).u8(0);
    raw.str("#m").u8(1).identity().u32(1).str("#j").u32(0).u32(0);
    raw.u8(0).u8(0).str("");
    raw.ref("m", b::OBJECT_MESH).u32(1).u32(b::POSITION).u32(3).u32(12).f32(0).f32(0).f32(0);
    for (int i = 0; i < 10; ++i)
        raw.f32(0);
    raw.u32(0);
    raw.ref("j", b::OBJECT_NODE).u32(2).identity().str("").u32(0).u8(0).u8(0).str("");
    Bundle* bundle = open("skip.qmf", raw.bytes());
    ASSERT_NE(bundle, nullptr);
    Node* a = bundle->loadNode("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getChildCount(), 1u);
    EXPECT_EQ(a->getFirstChild()->getModel(), nullptr);
    a->release();
    bundle->release();
}

b::FontSize fontSize(std::uint32_t size, std::uint32_t format)
{
    b::FontSize s;
    s.size = size;
    s.characterSet = " !";
    s.glyphs = {{32, 5, 0, 0, 0.5f, 1}, {33, 3, 0.5f, 0, 1, 1}};
    s.textureWidth = 4;
    s.textureHeight = 2;
    s.texture = {0, 1, 2, 3, 4, 5, 6, 7};
    s.format = format;
    return s;
}

TEST_F(BundleGLTest, FontsByVersion)
{
    struct Case
    {
        std::uint8_t minor;
        std::vector<b::FontSize> sizes;
        Font::Format format;
    };
    const Case cases[] = {
        {2, {fontSize(16, b::FONT_BITMAP)}, Font::BITMAP},
        {3, {fontSize(16, b::FONT_DISTANCE_FIELD)}, Font::DISTANCE_FIELD},
        {4, {fontSize(16, b::FONT_BITMAP), fontSize(32, b::FONT_BITMAP)}, Font::BITMAP},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.minor));
        b::BundleWriter writer(1, c.minor);
        b::Font font;
        font.family = "Sans";
        font.style = b::FONT_BOLD;
        font.sizes = c.sizes;
        writer.addFont("sans", font);
        const std::string name = "f" + std::to_string(c.minor) + ".qmf";
        Bundle* bundle = open(name, writer.bytes());
        ASSERT_NE(bundle, nullptr);
        Font* loaded = bundle->loadFont("sans");
        ASSERT_NE(loaded, nullptr);
        EXPECT_STREQ(loaded->getFamily(), "Sans");
        EXPECT_EQ(loaded->getStyle(), Font::PLAIN);
        EXPECT_EQ(loaded->getFormat(), c.format);
        EXPECT_STREQ(loaded->getPath(), name.c_str());
        EXPECT_STREQ(loaded->getId(), "sans");
        ASSERT_EQ(loaded->getSizeCount(), c.sizes.size());
        EXPECT_EQ(loaded->getSize(0), 16u);
        if (c.sizes.size() == 2)
        {
            EXPECT_EQ(loaded->getSize(1), 32u);
        }
        loaded->release();
        bundle->release();
    }
}

TEST_F(BundleGLTest, FontWithoutSizesIsNull)
{
    b::BundleWriter writer;
    b::Font font;
    font.family = "Sans";
    writer.addFont("sans", font);
    Bundle* bundle = open("empty.qmf", writer.bytes());
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->loadFont("sans"), nullptr);
    bundle->release();
}

TEST_F(BundleGLTest, TheGamesBundlesLoad)
{
    std::ifstream in(TESSERA_RESOURCE_DIR "/models/Cars.qmf", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bundle_test::Header header = bundle_test::readHeader(bytes);
    Bundle* cars = Bundle::create("res/models/Cars.qmf");
    ASSERT_NE(cars, nullptr);
    ASSERT_EQ(cars->getObjectCount(), header.references.size());
    unsigned int nodes = 0;
    for (const bundle_test::Reference& reference : header.references)
    {
        if (reference.type != b::OBJECT_NODE)
            continue;
        Node* n = cars->loadNode(reference.id.c_str());
        ASSERT_NE(n, nullptr) << reference.id;
        ASSERT_NE(n->getModel(), nullptr) << reference.id;
        EXPECT_GT(n->getModel()->getMesh()->getVertexCount(), 0u) << reference.id;
        EXPECT_GT(n->getModel()->getMesh()->getPartCount(), 0u) << reference.id;
        n->release();
        ++nodes;
    }
    EXPECT_GT(nodes, 0u);
    cars->release();

    Bundle* fonts = Bundle::create("res/Font.qmf");
    ASSERT_NE(fonts, nullptr);
    Font* font = fonts->loadFont(fonts->getObjectId(0));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->isCharacterSupported('A'));
    EXPECT_STREQ(font->getPath(), "res/Font.qmf");
    font->release();
    fonts->release();
}

} // namespace

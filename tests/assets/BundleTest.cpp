// Bundles written by the bundle writer and read back: the container, the reference table,
// scenes and nodes with cameras and lights, animations and mesh data. Everything that needs GL
// objects (meshes, models, skins, fonts) is in BundleGLTest.cpp.
#include "BundleFiles.h"

#include "animation/Animation.h"
#include "assets/Bundle.h"
#include "graphics/Mesh.h"
#include "math/Quaternion.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

using namespace tessera;
using namespace tessera::test;

namespace
{

// Writes the bytes under the given name in the folder, then opens the bundle by that same relative
// name; the caller owns the returned reference and must release it, and a refused file gives null.
Bundle* open(const TempFolder& folder, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    folder.writeBytes(name, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    return Bundle::create(name.c_str());
}

// Leaf node whose transform only moves it x along the x axis.
b::Node plainNode(const std::string& id, float x = 0.0f)
{
    b::Node node;
    node.id = id;
    node.transform = translation(x, 0, 0);
    return node;
}

// Every channel built here has two keys, at times 0 and 1000, so values must hold two entries per
// component of the property: 2 for a single axis, 6 for a three-component translate.
b::AnimationChannel channel(const std::string& target, std::uint32_t property, std::vector<float> values)
{
    b::AnimationChannel c;
    c.target = target;
    c.targetProperty = property;
    c.keyTimes = {0, 1000};
    c.keyValues = std::move(values);
    return c;
}

// --- the container ---------------------------------------------------------------------------------

TEST(BundleTest, SamePathTextSharesOneBundleAndAnotherTextOpensAnother)
{
    // Bundles are shared by the exact path text given to create: two.qmf again returns the same
    // object with one more reference, while ./two.qmf names the same file but opens a second
    // bundle.
    TempFolder folder;
    b::BundleWriter writer(1, 5);
    writer.addNode(plainNode("a"));
    writer.addNode(plainNode("b"));
    Bundle* first = open(folder, "two.qmf", writer.bytes());
    ASSERT_NE(first, nullptr);
    Bundle* again = Bundle::create("two.qmf");
    Bundle* other = Bundle::create("./two.qmf");
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->getRefCount(), 2u);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);

    EXPECT_EQ(first->getVersionMajor(), 1u);
    EXPECT_EQ(first->getVersionMinor(), 5u);
    EXPECT_EQ(first->getObjectCount(), 2u);
    EXPECT_STREQ(first->getObjectId(0), "a");
    EXPECT_STREQ(first->getObjectId(1), "b");
    // Indices run from 0 to the count minus one, so index 2 of two objects gives null.
    EXPECT_EQ(first->getObjectId(2), nullptr);
    EXPECT_TRUE(first->contains("b"));
    // Lookups by id are case-sensitive.
    EXPECT_FALSE(first->contains("B"));

    // All three references, two on first and one on other, must be released before a later create
    // stops returning first.
    other->release();
    again->release();
    first->release();
    // Once the last reference is gone the path opens a new bundle.
    Bundle* reopened = Bundle::create("two.qmf");
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->getRefCount(), 1u);
    reopened->release();
}

TEST(BundleTest, AcceptedVersionsAreOneTwoAndAbove)
{
    TempFolder folder;
    // Minors 2 to 5 under major 1 all open, and the minor read back matches the written one; 1.1
    // and 2.0 are refused in the cases below.
    for (std::uint8_t minor : {2, 3, 4, 5})
    {
        b::BundleWriter writer(1, minor);
        writer.addNode(plainNode("n"));
        Bundle* bundle = open(folder, "v" + std::to_string(minor) + ".qmf", writer.bytes());
        ASSERT_NE(bundle, nullptr) << "1." << int(minor);
        EXPECT_EQ(bundle->getVersionMinor(), minor);
        bundle->release();
    }
}

// One malformed file: a trace name, its bytes, and the text expected in the warning after the
// 'tessera::Bundle::create -- ' prefix.
struct RefusedCase
{
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* message;
};

// A valid one-node bundle stamped with the given version, used for the version cases and as a base
// to cut or corrupt.
std::vector<std::uint8_t> withVersion(std::uint8_t major, std::uint8_t minor)
{
    RawBundle raw;
    raw.leafNode("n");
    return raw.bytes(major, minor);
}

std::vector<RefusedCase> refusedCases()
{
    std::vector<std::uint8_t> truncatedHeader = withVersion(1, 4);
    // Each resize cuts a valid file at a growing length, so reading fails first in the identifier,
    // then in the version, then in the ref count, each with its own message.
    truncatedHeader.resize(5);
    std::vector<std::uint8_t> noVersion = withVersion(1, 4);
    noVersion.resize(10);
    std::vector<std::uint8_t> wrongMagic = withVersion(1, 4);
    // Changing one identifier byte keeps the length but fails the header check just as the cut
    // identifier does.
    wrongMagic[1] = 'q';
    std::vector<std::uint8_t> noCount = withVersion(1, 4);
    noCount.resize(13);
    RawBundle emptyId;
    // The second ref has an empty id and is refused as ref number 1, after ref 0 has been read.
    emptyId.leafNode("first").leafNode("");
    RawBundle noOffset;
    noOffset.leafNode("n");
    std::vector<std::uint8_t> truncatedRef = noOffset.bytes();
    // The cut lands inside the only ref entry, so ref number 0 is the one reported.
    truncatedRef.resize(11 + 4 + 4 + 1 + 4 + 2);
    return {
        {"truncated_identifier", truncatedHeader, "Invalid QMF header for bundle 'x.qmf'."},
        {"wrong_identifier", wrongMagic, "Invalid QMF header for bundle 'x.qmf'."},
        {"no_version", noVersion, "Failed to read QMF version for bundle 'x.qmf'."},
        {"version_1_1", withVersion(1, 1), "Unsupported version (1.1) for bundle 'x.qmf' (expected 1.2)."},
        {"version_2_0", withVersion(2, 0), "Unsupported version (2.0) for bundle 'x.qmf' (expected 1.2)."},
        {"no_reference_count", noCount, "Failed to read ref table for bundle 'x.qmf'."},
        {"empty_id", emptyId.bytes(), "Failed to read ref number 1 for bundle 'x.qmf'."},
        {"truncated_reference", truncatedRef, "Failed to read ref number 0 for bundle 'x.qmf'."},
    };
}

TEST(BundleTest, UnreadableHeadersAndTablesWarnAndGiveNull)
{
    for (const RefusedCase& c : refusedCases())
    {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        LogCapture warnings;
        // Each case uses a fresh folder but the same name x.qmf, so every expected message names
        // that file.
        EXPECT_EQ(open(folder, "x.qmf", c.bytes), nullptr);
        EXPECT_NE(warnings.text().find(std::string("tessera::Bundle::create -- ") + c.message), std::string::npos)
            << warnings.text();
    }
    TempFolder folder;
    LogCapture warnings;
    // An absent file gives null, with a warning naming the path.
    EXPECT_EQ(Bundle::create("missing.qmf"), nullptr);
    EXPECT_NE(warnings.text().find("Failed to open file 'missing.qmf'."), std::string::npos);
    // A folder, a FIFO (whose open would block) and an endless device are not bundles.
    std::filesystem::create_directories(folder.path() + "/dir.qmf");
    EXPECT_EQ(Bundle::create("dir.qmf"), nullptr);
    ::mkfifo((folder.path() + "/pipe.qmf").c_str(), 0600);
    EXPECT_EQ(Bundle::create("pipe.qmf"), nullptr);
    std::filesystem::create_symlink("/dev/zero", folder.path() + "/zero.qmf");
    EXPECT_EQ(Bundle::create("zero.qmf"), nullptr);
}

// --- scenes and nodes ---------------------------------------------------------------------------------

b::Scene cameraScene()
{
    // Five top-level nodes with map first, so map holds the first camera in node order; eye, the
    // perspective camera, sits under rig, and sun, lamp and spot cover the three light types.
    b::Scene scene;
    b::Node rig = plainNode("rig", 1.0f);
    rig.transform = translation(1, 2, 3);
    rig.transform[0] = 2.0f; // scale x 2
    b::Node eye = plainNode("eye");
    eye.camera.type = b::CAMERA_PERSPECTIVE;
    eye.camera.fieldOfView = 60.0f;
    eye.camera.aspectRatio = 1.5f;
    eye.camera.nearPlane = 0.5f;
    eye.camera.farPlane = 200.0f;
    rig.children.push_back(eye);
    b::Node map = plainNode("map");
    map.camera.type = b::CAMERA_ORTHOGRAPHIC;
    map.camera.zoomX = 10.0f;
    map.camera.zoomY = 20.0f;
    b::Node sun = plainNode("sun");
    sun.light.type = b::LIGHT_DIRECTIONAL;
    sun.light.color = {1.0f, 0.5f, 0.25f};
    b::Node lamp = plainNode("lamp");
    lamp.light.type = b::LIGHT_POINT;
    lamp.light.range = 4.0f;
    b::Node spot = plainNode("spot");
    spot.light.type = b::LIGHT_SPOT;
    spot.light.range = 8.0f;
    spot.light.innerAngle = 0.25f;
    spot.light.outerAngle = 0.5f;
    scene.nodes = {map, rig, sun, lamp, spot};
    scene.ambientColor = {0.1f, 0.2f, 0.3f};
    return scene;
}

TEST(BundleTest, SceneRoundTripsNodesCamerasLightsAndAmbient)
{
    TempFolder folder;
    b::BundleWriter writer(1, 2);
    b::Scene scene = cameraScene();
    // The active camera is named by node id, and after loading the scene's active camera is the
    // camera object attached to eye.
    scene.activeCamera = "eye";
    writer.addScene("world", scene);
    Bundle* bundle = open(folder, "w.qmf", writer.bytes());
    ASSERT_NE(bundle, nullptr);
    Scene* loaded = bundle->loadScene();
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->getId(), "world");
    // eye is a child of rig, so only the five top-level nodes are counted.
    EXPECT_EQ(loaded->getNodeCount(), 5u);
    EXPECT_STREQ(loaded->getFirstNode()->getId(), "map");

    Node* rig = loaded->findNode("rig");
    ASSERT_NE(rig, nullptr);
    EXPECT_FLOAT_EQ(rig->getTranslation().z, 3.0f);
    EXPECT_FLOAT_EQ(rig->getScale().x, 2.0f);
    Node* eye = loaded->findNode("eye");
    ASSERT_NE(eye, nullptr);
    EXPECT_EQ(eye->getParent(), rig);
    ASSERT_NE(eye->getCamera(), nullptr);
    EXPECT_EQ(eye->getCamera()->getCameraType(), Camera::PERSPECTIVE);
    EXPECT_FLOAT_EQ(eye->getCamera()->getFieldOfView(), 60.0f);
    EXPECT_FLOAT_EQ(eye->getCamera()->getAspectRatio(), 1.5f);
    EXPECT_FLOAT_EQ(eye->getCamera()->getFarPlane(), 200.0f);
    EXPECT_EQ(loaded->getActiveCamera(), eye->getCamera());
    Camera* map = loaded->findNode("map")->getCamera();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getCameraType(), Camera::ORTHOGRAPHIC);
    EXPECT_FLOAT_EQ(map->getZoomY(), 20.0f);

    Light* sun = loaded->findNode("sun")->getLight();
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->getLightType(), Light::DIRECTIONAL);
    EXPECT_FLOAT_EQ(sun->getColor().y, 0.5f);
    EXPECT_FLOAT_EQ(loaded->findNode("lamp")->getLight()->getRange(), 4.0f);
    Light* spot = loaded->findNode("spot")->getLight();
    EXPECT_EQ(spot->getLightType(), Light::SPOT);
    EXPECT_FLOAT_EQ(spot->getOuterAngle(), 0.5f);

    EXPECT_FLOAT_EQ(loaded->getAmbientColor().z, 0.3f);
    EXPECT_EQ(loaded->getRefCount(), 1u);
    loaded->release();
    bundle->release();
}

TEST(BundleTest, ActiveCameraStringWithoutANodeKeepsTheFirstCameraNode)
{
    // None of these strings names a node in the scene, so the loaded scene keeps map's camera, the
    // first camera in node order.
    for (const char* active : {"", "#", "#nobody"})
    {
        SCOPED_TRACE(active);
        TempFolder folder;
        b::BundleWriter writer;
        writer.addScene("world", cameraScene());
        std::vector<std::uint8_t> bytes = writer.bytes();
        // The scene is the last record: its active-camera string (empty) is followed by the
        // three floats of the ambient colour.
        const std::size_t at = bytes.size() - 16;
        const std::string text(active);
        // The 16 bytes are the four-byte string length and three four-byte floats; only the first
        // length byte is rewritten, which holds the whole count here because each test string is
        // under 256 bytes and the rest were zero for the empty string.
        bytes[at] = static_cast<std::uint8_t>(text.size());
        // The text goes right after the length and before the floats; for the empty case nothing
        // is inserted and the file stays as written.
        bytes.insert(bytes.begin() + static_cast<long>(at) + 4, text.begin(), text.end());
        Bundle* bundle = open(folder, "w.qmf", bytes);
        ASSERT_NE(bundle, nullptr);
        Scene* loaded = bundle->loadScene("world");
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->getActiveCamera(), loaded->findNode("map")->getCamera());
        loaded->release();
        bundle->release();
    }
}

TEST(BundleTest, SceneAnimationsJoinChannelsAndPassOverPropertyZero)
{
    TempFolder folder;
    b::BundleWriter writer;
    b::Scene scene;
    scene.nodes = {plainNode("a"), plainNode("b"), plainNode("c")};
    writer.addScene("s", scene);
    b::Animation walk;
    walk.id = "walk";
    // The first channel carries property 0, which the reader passes over; the other two target
    // different nodes but join in one walk animation that a and b share.
    walk.channels = {channel("a", 0, {1, 2}), channel("a", Transform::ANIMATE_TRANSLATE_X, {0, 5}),
                     channel("b", Transform::ANIMATE_TRANSLATE, {0, 0, 0, 1, 2, 3})};
    b::Animation spin;
    spin.id = "spin";
    spin.channels = {channel("c", Transform::ANIMATE_SCALE_X, {1, 2})};
    writer.addAnimations("anims", {walk, spin});
    Bundle* bundle = open(folder, "s.qmf", writer.bytes());
    ASSERT_NE(bundle, nullptr);
    Scene* loaded = bundle->loadScene();
    ASSERT_NE(loaded, nullptr);
    Animation* a = loaded->findNode("a")->getAnimation("walk");
    ASSERT_NE(a, nullptr);
    // Two of the three channels remain, and with property 0 gone the first is TRANSLATE_X.
    EXPECT_EQ(a->getChannels().size(), 2u);
    EXPECT_EQ(loaded->findNode("b")->getAnimation("walk"), a);
    EXPECT_EQ(a->getChannels()[0]->getPropertyId(), Transform::ANIMATE_TRANSLATE_X);
    // The duration is the last key time, 1000, since every channel has keys at 0 and 1000.
    EXPECT_EQ(a->getDuration(), 1000u);
    EXPECT_NE(loaded->findNode("c")->getAnimation("spin"), nullptr);
    loaded->release();
    bundle->release();
}

TEST(BundleTest, LoadNodeReadsTheSubtreeAndOnlyItsAnimations)
{
    TempFolder folder;
    b::BundleWriter writer;
    b::Node car = plainNode("car");
    // wheel is moved 2 along x and sits under car; other is a separate top-level node outside
    // car's subtree.
    car.children = {plainNode("wheel", 2.0f)};
    writer.addNode(car);
    writer.addNode(plainNode("other"));
    b::Animation roll;
    roll.id = "roll";
    roll.channels = {channel("other", Transform::ANIMATE_TRANSLATE_X, {0, 1}),
                     channel("wheel", Transform::ANIMATE_TRANSLATE_Y, {0, 1})};
    writer.addAnimations("anims", {roll});
    Bundle* bundle = open(folder, "car.qmf", writer.bytes());
    ASSERT_NE(bundle, nullptr);

    Node* node = bundle->loadNode("car");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getRefCount(), 1u);
    Node* wheel = node->findNode("wheel");
    ASSERT_NE(wheel, nullptr);
    Animation* animation = wheel->getAnimation("roll");
    ASSERT_NE(animation, nullptr);
    // Only the wheel channel of roll is kept, since other is not in the loaded subtree.
    EXPECT_EQ(animation->getChannels().size(), 1u);

    // A scene that already holds the node gives it back and reads nothing.
    Scene* scene = Scene::create("s");
    scene->addNode(node);
    Node* again = bundle->loadNode("car", scene);
    EXPECT_EQ(again, node);
    // Three references: the one the first loadNode returned, the scene's, and the one handed back
    // by the second loadNode.
    EXPECT_EQ(node->getRefCount(), 3u);
    again->release();
    node->release();
    scene->release();
    bundle->release();
}

TEST(BundleTest, RepeatedIdsCannotCloseTheTree)
{
    // "a" holds "b", whose child record carries the id "a" again: read under loadNode it names
    // the node being read, which may not become its own descendant.
    RawBundle raw;
    raw.ref("a", b::OBJECT_NODE).u32(1).identity().str("").u32(1);
    raw.ref("b", b::OBJECT_NODE).u32(1).identity().str("a").u32(1);
    raw.ref("a", b::OBJECT_NODE).u32(1).identity().str("b").u32(0).u8(0).u8(0).str("");
    raw.u8(0).u8(0).str(""); // b's attachments
    raw.u8(0).u8(0).str(""); // a's attachments
    TempFolder folder;
    Bundle* bundle = open(folder, "loop.qmf", raw.bytes());
    ASSERT_NE(bundle, nullptr);
    LogCapture warnings;
    // Reading a's subtree reaches the third record, whose id names the node being built, and it
    // warns instead of attaching that record.
    Node* a = bundle->loadNode("a");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(warnings.text().find("names its own ancestor 'a'"), std::string::npos) << warnings.text();
    Node* b = a->getFirstChild();
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->getId(), "b");
    // The repeated a is left out, so b ends childless and a stays a root with no parent.
    EXPECT_EQ(b->getChildCount(), 0u);
    EXPECT_EQ(a->getParent(), nullptr);
    a->release();
    bundle->release();
}

// --- mesh data -----------------------------------------------------------------------------------------

TEST(BundleTest, MeshDataByUrlKeepsVerticesPartsAndBounds)
{
    TempFolder folder;
    b::BundleWriter writer;
    // quadMesh's own part plus an 8-bit triangle strip of three indices, written under the id
    // quad.
    b::Mesh mesh = quadMesh();
    b::MeshPart strip;
    strip.primitiveType = b::TRIANGLE_STRIP;
    strip.indexFormat = b::INDEX8;
    strip.indices = {0, 1, 3};
    mesh.parts.push_back(strip);
    writer.addMesh("quad", mesh);
    folder.writeBytes("m.qmf",
                      [&]
                      {
                          auto bytes = writer.bytes();
                          return std::vector<unsigned char>(bytes.begin(), bytes.end());
                      }());

    // readMeshData takes a file#id URL and returns data the caller owns, freed here by the
    // unique_ptr.
    std::unique_ptr<Bundle::MeshData> data(Bundle::readMeshData("m.qmf#quad"));
    ASSERT_NE(data, nullptr);
    // Each vertex is three position floats, 12 bytes, so four vertices fill 48 bytes.
    EXPECT_EQ(data->vertexFormat.getVertexSize(), 12u);
    EXPECT_EQ(data->vertexCount, 4u);
    ASSERT_EQ(data->vertexData.size(), 48u);
    float x;
    // Offset 12 is the start of the second vertex, whose x is 1.
    std::memcpy(&x, data->vertexData.data() + 12, 4);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(data->boundingBox.max.y, 1.0f);
    ASSERT_EQ(data->parts.size(), 2u);
    // The first part keeps its 16-bit format and six indices, and the strip's three indices stay
    // in the second.
    EXPECT_EQ(data->parts[0].indexFormat, unsigned(Mesh::INDEX16));
    EXPECT_EQ(data->parts[0].indexCount, 6u);
    EXPECT_EQ(data->parts[1].primitiveType, unsigned(Mesh::TRIANGLE_STRIP));
    EXPECT_EQ(data->parts[1].indexCount, 3u);
    // The bundle was released after the read.
    Bundle* bundle = Bundle::create("m.qmf");
    EXPECT_EQ(bundle->getRefCount(), 1u);
    bundle->release();
}

TEST(BundleTest, VertexBytesThatAreNotWholeVerticesAreReadAndCountedDown)
{
    RawBundle raw;
    // A one-element POSITION format of size 3 gives 12-byte vertices, and 14 vertex bytes follow,
    // two more than one vertex.
    raw.ref("m", b::OBJECT_MESH).u32(1).u32(b::POSITION).u32(3).u32(14);
    for (int i = 0; i < 14; ++i)
        raw.u8(static_cast<std::uint8_t>(i));
    // The ten floats and the final zero complete the mesh record after the vertex bytes.
    for (int i = 0; i < 10; ++i)
        raw.f32(0.0f);
    raw.u32(0);
    TempFolder folder;
    folder.writeBytes("odd.qmf",
                      [&]
                      {
                          auto bytes = raw.bytes();
                          return std::vector<unsigned char>(bytes.begin(), bytes.end());
                      }());
    std::unique_ptr<Bundle::MeshData> data(Bundle::readMeshData("odd.qmf#m"));
    ASSERT_NE(data, nullptr);
    // 14 bytes at 12 per vertex count down to one vertex, while all 14 bytes are kept.
    EXPECT_EQ(data->vertexCount, 1u);
    EXPECT_EQ(data->vertexData.size(), 14u);
}

} // namespace

// The writer's bytes, read back field by field by a reader of the tests' own.
#include "BundleBytes.h"

#include "bundle/BundleWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace bundle_test;
namespace b = tessera::bundle;

namespace
{

// Three vertices of five floats (position xyz, texcoord uv) at positions (0,0,0), (2,0,0) and
// (0,4,-1); the bounds are computed after the vertices are set, and the bounds test checks values
// taken from these positions.
b::Mesh triangleMesh()
{
    b::Mesh mesh;
    mesh.format = {{b::POSITION, 3}, {b::TEXCOORD0, 2}};
    mesh.vertices = {0, 0, 0, 0, 0, 2, 0, 0, 1, 0, 0, 4, -1, 0, 1};
    mesh.computeBounds();
    b::MeshPart part;
    part.indices = {0, 1, 2};
    mesh.parts.push_back(part);
    return mesh;
}

// Two glyphs, codes 32 and 33, one for each character of the two-character set, and an eight-byte
// texture for the 4 by 2 size.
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

} // namespace

// Adds a mesh, a node and a font, then checks that the references keep the order of adding, carry
// each kind's type number and chain their offsets record to record.
TEST(BundleWriterTest, HeaderAndReferenceTablePointAtEachRecordInOrder)
{
    b::BundleWriter writer;
    writer.addMesh("tri", triangleMesh());
    b::Node node;
    node.id = "holder";
    node.model.mesh = "tri";
    node.model.materials = {"Paint"};
    writer.addNode(node);
    b::Font font;
    font.family = "Sans";
    font.sizes = {fontSize(10, b::FONT_BITMAP)};
    writer.addFont("font", font);
    const std::vector<std::uint8_t> bytes = writer.bytes();

    // The identifier followed by version bytes 1 and 4, which a default-built writer produces.
    const std::vector<std::uint8_t> identifier = {0xAB, 'Q', 'M', 'F', 0xBB, 0x0D, 0x0A, 0x1A, 0x0A, 1, 4};
    ASSERT_GE(bytes.size(), identifier.size());
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 11), identifier);

    const Header header = readHeader(bytes);
    ASSERT_EQ(header.references.size(), 3u);
    EXPECT_EQ(header.references[0].id, "tri");
    EXPECT_EQ(header.references[0].type, 34u);
    EXPECT_EQ(header.references[1].id, "holder");
    EXPECT_EQ(header.references[1].type, 2u);
    EXPECT_EQ(header.references[2].id, "font");
    EXPECT_EQ(header.references[2].type, 128u);
    // Records follow the table back to back: each one ends where the next reference points.
    EXPECT_EQ(header.references[0].offset, header.tableEnd);
    // Reading each record from the first offset and checking that the cursor lands on the next
    // reference's offset shows there are no gaps or padding between records.
    ByteReader in(bytes, header.references[0].offset);
    const MeshRecord mesh = readMesh(in);
    EXPECT_EQ(in.position(), header.references[1].offset);
    const NodeRecord holder = readNode(in, header);
    EXPECT_EQ(in.position(), header.references[2].offset);
    // header.minor is 4 here, so readFont expects the size count.
    const FontRecord read = readFont(in, header.minor);
    EXPECT_TRUE(in.atEnd());

    EXPECT_EQ(holder.id, "holder");
    // The node's mesh id is written with a '#' prefix, unlike its material names.
    EXPECT_EQ(holder.mesh, "#tri");
    EXPECT_EQ(holder.materials, std::vector<std::string>{"Paint"});
    EXPECT_EQ(mesh.parts.size(), 1u);
    EXPECT_EQ(read.family, "Sans");
}

TEST(BundleWriterTest, NestedNodesCarryTheirParentsIdAndAReferenceOfTheirOwn)
{
    b::Node root;
    root.id = "root";
    root.transform = b::translationMatrix(1, 2, 3);
    b::Node child;
    child.id = "child";
    child.type = b::NODE_JOINT;
    b::Node grandchild;
    grandchild.id = "grandchild";
    child.children.push_back(grandchild);
    root.children.push_back(child);
    b::Node sibling;
    sibling.id = "sibling";
    root.children.push_back(sibling);

    b::BundleWriter writer;
    writer.addNode(root);
    const std::vector<std::uint8_t> bytes = writer.bytes();
    const Header header = readHeader(bytes);
    std::vector<std::string> ids;
    for (const Reference& r : header.references)
    {
        ids.push_back(r.id);
        EXPECT_EQ(r.type, 2u);
    }
    // References come depth-first in pre-order (root, child, grandchild, sibling), one for each
    // node however deeply it is nested, and all of them have type 2.
    EXPECT_EQ(ids, (std::vector<std::string>{"root", "child", "grandchild", "sibling"}));

    // Only the root's offset is needed: readNode's recursion reads the descendants inline, and
    // together they run to the end of the file.
    ByteReader in(bytes, header.find("root").offset);
    const NodeRecord read = readNode(in, header);
    EXPECT_TRUE(in.atEnd());
    // The root keeps the default type, read as 1, while the child set to NODE_JOINT reads back as
    // 2.
    EXPECT_EQ(read.type, 1u);
    EXPECT_EQ(read.parentId, "");
    // The translation lands in elements 12 to 14, with element 0 still 1 from the identity part of
    // the matrix.
    EXPECT_EQ(read.transform[12], 1.0f);
    EXPECT_EQ(read.transform[13], 2.0f);
    EXPECT_EQ(read.transform[14], 3.0f);
    EXPECT_EQ(read.transform[0], 1.0f);
    ASSERT_EQ(read.children.size(), 2u);
    EXPECT_EQ(read.children[0].id, "child");
    EXPECT_EQ(read.children[0].type, 2u);
    EXPECT_EQ(read.children[0].parentId, "root");
    ASSERT_EQ(read.children[0].children.size(), 1u);
    EXPECT_EQ(read.children[0].children[0].parentId, "child");
    EXPECT_EQ(read.children[1].parentId, "root");
    // Without attachments each record ends with a zero camera byte, a zero light byte and an empty mesh string.
    for (const NodeRecord* n : {&read, &read.children[1]})
    {
        EXPECT_EQ(n->cameraType, 0);
        EXPECT_EQ(n->lightType, 0);
        EXPECT_EQ(n->mesh, "");
    }
    // The sibling's record (type, matrix, parent id "root", no children, no camera, light or
    // model), then the root's own camera, light and model close the file.
    const std::size_t siblingEnd = header.find("sibling").offset + 4 + 64 + (4 + 4) + 4 + 1 + 1 + 4;
    // The root's own camera byte, light byte and empty mesh string add 6 more bytes, which must
    // end the file exactly.
    EXPECT_EQ(siblingEnd + 1 + 1 + 4, bytes.size());
}

// Every camera and light field is set on each node, so each case shows that only the values of the
// chosen kind are written: perspective 4, orthographic 5, no camera 0, directional 3, point 4,
// spot 6.
TEST(BundleWriterTest, CamerasLightsAndSkinsWriteOnlyTheFieldsOfTheirKind)
{
    struct Case
    {
        std::uint8_t camera;
        std::uint8_t light;
        std::vector<float> cameraValues;
        std::vector<float> lightValues;
    };
    const std::vector<Case> cases = {
        {b::CAMERA_PERSPECTIVE, b::LIGHT_DIRECTIONAL, {1.5f, 0.25f, 100, 60}, {0.5f, 0.75f, 1}},
        {b::CAMERA_ORTHOGRAPHIC, b::LIGHT_POINT, {1.5f, 0.25f, 100, 8, 6}, {0.5f, 0.75f, 1, 20}},
        {b::CAMERA_NONE, b::LIGHT_SPOT, {}, {0.5f, 0.75f, 1, 20, 0.5f, 0.75f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("camera " + std::to_string(c.camera) + ", light " + std::to_string(c.light));
        b::Node node;
        node.id = "n";
        node.camera = {c.camera, 1.5f, 0.25f, 100, 60, 8, 6};
        node.light.type = c.light;
        node.light.color = {0.5f, 0.75f, 1};
        node.light.range = 20;
        node.light.innerAngle = 0.5f;
        node.light.outerAngle = 0.75f;
        node.model.mesh = "m";
        node.model.hasSkin = true;
        node.model.skin.joints = {"j0", "j1"};
        node.model.skin.inverseBindPoses = {b::translationMatrix(1, 0, 0), b::translationMatrix(0, 1, 0)};
        node.model.materials = {"A", "B"};
        b::BundleWriter writer;
        writer.addNode(node);
        const std::vector<std::uint8_t> bytes = writer.bytes();
        const Header header = readHeader(bytes);
        ByteReader in(bytes, header.references[0].offset);
        const NodeRecord read = readNode(in, header);
        EXPECT_TRUE(in.atEnd());
        EXPECT_EQ(read.cameraType, c.camera);
        EXPECT_EQ(read.cameraValues, c.cameraValues);
        EXPECT_EQ(read.lightType, c.light);
        EXPECT_EQ(read.lightValues, c.lightValues);
        EXPECT_EQ(read.mesh, "#m");
        EXPECT_TRUE(read.hasSkin);
        // Joint names also gain the '#' prefix, while material names are written as given.
        EXPECT_EQ(read.joints, (std::vector<std::string>{"#j0", "#j1"}));
        ASSERT_EQ(read.bindPoses.size(), 2u);
        // Two joints with a nonzero bind-pose flag give two matrices; the second pose's y
        // translation of 1 sits in element 13.
        EXPECT_EQ(read.bindPoses[1][13], 1.0f);
        EXPECT_EQ(read.materials, (std::vector<std::string>{"A", "B"}));
    }
}

TEST(BundleWriterTest, MeshRecordsWriteIndicesInTheWidthOfTheirFormat)
{
    struct Case
    {
        std::uint32_t format;
        std::uint32_t bytesPerIndex;
    };
    for (const Case& c : {Case{b::INDEX8, 1}, Case{b::INDEX16, 2}, Case{b::INDEX32, 4}})
    {
        SCOPED_TRACE(c.format);
        b::Mesh mesh = triangleMesh();
        mesh.parts[0].indexFormat = c.format;
        mesh.parts[0].indices = {2, 1, 0, 2, 0, 1};
        b::BundleWriter writer;
        writer.addMesh("m", mesh);
        const std::vector<std::uint8_t> bytes = writer.bytes();
        const Header header = readHeader(bytes);
        ByteReader in(bytes, header.references[0].offset);
        // The element count 2 and each element's usage and size as written: 1 with 3, then 8 with
        // 2, followed by the vertex byte count 3 vertices * 5 floats * 4 bytes = 60.
        EXPECT_EQ(in.u32(), 2u);
        EXPECT_EQ(in.u32(), 1u);
        EXPECT_EQ(in.u32(), 3u);
        EXPECT_EQ(in.u32(), 8u);
        EXPECT_EQ(in.u32(), 2u);
        EXPECT_EQ(in.u32(), 3u * 5 * 4) << "vertex byte count";
        in.raw(3 * 5 * 4);
        // Box from the positions, sphere about the box centre.
        const std::vector<float> bounds = {0, 0, -1, 2, 4, 0, 1, 2, -0.5f, std::sqrt(5.25f)};
        for (float expected : bounds)
            EXPECT_FLOAT_EQ(in.f32(), expected);
        EXPECT_EQ(in.u32(), 1u);
        EXPECT_EQ(in.u32(), b::TRIANGLES);
        EXPECT_EQ(in.u32(), c.format);
        // Six indices times the width: 6, 12 or 24 bytes.
        EXPECT_EQ(in.u32(), 6 * c.bytesPerIndex);
        const std::vector<std::uint8_t> indices = in.raw(6 * c.bytesPerIndex);
        // The first index, 2, sits in the low byte, and the second, 1, starts at offset
        // bytesPerIndex, which shows little-endian packing at each width.
        EXPECT_EQ(indices[0], 2);
        EXPECT_EQ(indices[c.bytesPerIndex], 1);
        EXPECT_TRUE(in.atEnd());
    }
}

TEST(BundleWriterTest, FontLayoutFollowsTheVersion)
{
    struct Case
    {
        std::uint8_t minor;
        bool hasCount;
        bool hasFormat;
    };
    // Version 1.2 writes neither a size count nor a format, 1.3 adds the format, and 1.4 also adds
    // the count; 1.2 uses a bitmap font because a distance field is refused below 1.3.
    for (const Case& c : {Case{2, false, false}, Case{3, false, true}, Case{4, true, true}})
    {
        SCOPED_TRACE("1." + std::to_string(c.minor));
        b::Font font;
        font.family = "Sans";
        font.style = b::FONT_BOLD;
        font.sizes = {fontSize(12, c.hasFormat ? b::FONT_DISTANCE_FIELD : b::FONT_BITMAP)};
        b::BundleWriter writer(1, c.minor);
        writer.addFont("f", font);
        const std::vector<std::uint8_t> bytes = writer.bytes();
        const Header header = readHeader(bytes);
        EXPECT_EQ(header.minor, c.minor);
        ByteReader in(bytes, header.references[0].offset);
        EXPECT_EQ(in.string(), "Sans");
        EXPECT_EQ(in.u32(), 1u);
        if (c.hasCount)
        {
            EXPECT_EQ(in.u32(), 1u);
        }
        EXPECT_EQ(in.u32(), 12u);
        EXPECT_EQ(in.string(), " !");
        EXPECT_EQ(in.u32(), 2u);
        EXPECT_EQ(in.u32(), 32u);
        EXPECT_EQ(in.u32(), 5u);
        EXPECT_EQ(in.f32(), 0.0f);
        EXPECT_EQ(in.f32(), 0.0f);
        EXPECT_EQ(in.f32(), 0.5f);
        EXPECT_EQ(in.f32(), 1.0f);
        // Skips the second glyph's code, width and four coordinates: six fields of four bytes
        // each.
        in.raw(24);
        EXPECT_EQ(in.u32(), 4u);
        EXPECT_EQ(in.u32(), 2u);
        EXPECT_EQ(in.u32(), 8u);
        EXPECT_EQ(in.raw(8), (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7}));
        if (c.hasFormat)
        {
            // FONT_DISTANCE_FIELD reads back as 1.
            EXPECT_EQ(in.u32(), 1u);
        }
        EXPECT_TRUE(in.atEnd());
    }
}

// A scene record holds its node count, its nodes inline, the active camera id with a '#' prefix
// and three ambient floats, and the animation record follows with no gap.
TEST(BundleWriterTest, ScenesAndAnimationsFollowTheRecordLayout)
{
    b::Scene scene;
    b::Node camera;
    camera.id = "eye";
    camera.camera.type = b::CAMERA_PERSPECTIVE;
    scene.nodes.push_back(camera);
    scene.activeCamera = "eye";
    scene.ambientColor = {0.25f, 0.5f, 0.75f};
    b::AnimationChannel channel;
    channel.target = "eye";
    channel.targetProperty = 13;
    channel.keyTimes = {0, 100};
    channel.keyValues = {0, 1, 2, 3, 4, 5};
    channel.interpolations = {1, 1};
    b::BundleWriter writer;
    writer.addScene("level", scene);
    writer.addAnimations("moves", {{"slide", {channel}}});
    const std::vector<std::uint8_t> bytes = writer.bytes();
    const Header header = readHeader(bytes);
    ASSERT_EQ(header.references.size(), 3u);
    // The order is the scene, then its node "eye" with a reference of its own even though its
    // record sits inside the scene's, then the animations.
    EXPECT_EQ(header.references[0].type, 1u);
    EXPECT_EQ(header.references[1].id, "eye");
    EXPECT_EQ(header.references[2].type, 3u);

    ByteReader in(bytes, header.references[0].offset);
    EXPECT_EQ(in.u32(), 1u);
    EXPECT_EQ(readNode(in, header).cameraType, 1);
    EXPECT_EQ(in.string(), "#eye");
    EXPECT_EQ(in.f32(), 0.25f);
    EXPECT_EQ(in.f32(), 0.5f);
    EXPECT_EQ(in.f32(), 0.75f);
    EXPECT_EQ(in.position(), header.references[2].offset);
    // Animation layout: animation count, animation id, channel count, target id without '#',
    // property, key times, key values, two empty float lists, then the interpolations.
    EXPECT_EQ(in.u32(), 1u);
    EXPECT_EQ(in.string(), "slide");
    EXPECT_EQ(in.u32(), 1u);
    EXPECT_EQ(in.string(), "eye");
    EXPECT_EQ(in.u32(), 13u);
    EXPECT_EQ(in.uints(), channel.keyTimes);
    EXPECT_EQ(in.floats(), channel.keyValues);
    EXPECT_TRUE(in.floats().empty());
    EXPECT_TRUE(in.floats().empty());
    EXPECT_EQ(in.uints(), channel.interpolations);
    EXPECT_TRUE(in.atEnd());
}

// Each refusal comes at add time as std::invalid_argument: index 256 does not fit INDEX8, 5122 is
// not an accepted index format, two font sizes need minor 4, a distance field needs minor 3, and
// two joints with one bind pose do not match. The last two lines show the same fonts are accepted
// under versions that can hold them.
TEST(BundleWriterTest, RefusesWhatTheFormatCannotExpress)
{
    b::Mesh wide = triangleMesh();
    wide.parts[0].indexFormat = b::INDEX8;
    wide.parts[0].indices = {256};
    b::Mesh unknown = triangleMesh();
    unknown.parts[0].indexFormat = 5122;
    b::Font twoSizes;
    twoSizes.family = "Sans";
    twoSizes.sizes = {fontSize(10, b::FONT_BITMAP), fontSize(20, b::FONT_BITMAP)};
    b::Font field;
    field.family = "Sans";
    field.sizes = {fontSize(10, b::FONT_DISTANCE_FIELD)};
    b::Node skinned;
    skinned.id = "s";
    skinned.model.mesh = "m";
    skinned.model.hasSkin = true;
    skinned.model.skin.joints = {"a", "b"};
    skinned.model.skin.inverseBindPoses = {b::identityMatrix()};

    EXPECT_THROW(b::BundleWriter().addMesh("m", wide), std::invalid_argument);
    EXPECT_THROW(b::BundleWriter().addMesh("m", unknown), std::invalid_argument);
    EXPECT_THROW(b::BundleWriter(1, 3).addFont("f", twoSizes), std::invalid_argument);
    EXPECT_THROW(b::BundleWriter(1, 2).addFont("f", field), std::invalid_argument);
    EXPECT_THROW(b::BundleWriter().addNode(skinned), std::invalid_argument);
    EXPECT_NO_THROW(b::BundleWriter(1, 4).addFont("f", twoSizes));
    EXPECT_NO_THROW(b::BundleWriter(1, 3).addFont("f", field));
}

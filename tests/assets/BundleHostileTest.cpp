// Hostile bundles: each is read in a child process, which must end with the engine's clean
// fatal report (status 255 and the message); never with a crash, an unbounded allocation or a
// sanitizer report. The parser under each load refuses the same file without ending the process,
// and its error is the very report the load makes. The cases here need no GL objects (they fail before any is made);
// those that do are in BundleHostileGLTest.cpp.
#include "BundleFiles.h"

#include "assets/Bundle.h"
#include "graphics/Font.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>

using namespace tessera;
using namespace tessera::test;

namespace
{

// Selects which engine entry point a case drives. OPEN stops after the bundle is opened, so an
// OPEN case must be refused by the open itself, because nothing else is read.
enum class Load
{
    OPEN,
    SCENE,
    NODE,
    MESH_DATA,
    FONT
};

// One hostile file and what reading it must produce. id is null for OPEN and SCENE cases and a
// "bundle#id" URL for MESH_DATA. message is a regular expression, hence the escaped parentheses in
// the table, matched anywhere in the parser's error.
struct HostileCase
{
    const char* name;
    std::function<std::vector<std::uint8_t>()> bytes;
    Load load;
    const char* id;
    const char* message;
};

// Found by gtest through argument-dependent lookup, so a failing case is printed by its name
// rather than as raw bytes of the struct and its std::function.
void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

// Builds a valid single-node file, then overwrites the four bytes the inline comment names so the
// declared id length is far larger than the whole file. The open must refuse it instead of
// allocating for it.
std::vector<std::uint8_t> hugeStringLength()
{
    RawBundle raw;
    raw.leafNode("n");
    std::vector<std::uint8_t> bytes = raw.bytes();
    bytes[15] = bytes[16] = bytes[17] = 0xff; // the first id's length
    bytes[18] = 0x7f;
    return bytes;
}

// A count of references the file cannot hold: the table must not be sized by it.
std::vector<std::uint8_t> referenceCountBeyondFile()
{
    // Only one reference entry follows the inflated count, so the reader runs out of bytes at the
    // next entry's id length. That is where the expected "length of a string" message comes from.
    RawBundle raw;
    raw.ref("n", b::OBJECT_NODE);
    std::vector<std::uint8_t> bytes = raw.bytes();
    bytes[11] = bytes[12] = bytes[13] = 0xff;
    bytes[14] = 0x7f;
    return bytes;
}

// The scene claims 0xffffffff nodes but holds one. The next node read lands on the trailing fields
// instead of a node record.
std::vector<std::uint8_t> sceneNodeCountBeyondFile()
{
    RawBundle raw;
    raw.ref("s", b::OBJECT_SCENE).u32(0xffffffffu);
    raw.leafNode("n");
    raw.str("").f32(0).f32(0).f32(0);
    return raw.bytes();
}

// The scene's node record is written without its own reference entry, so no table entry points at
// the offset the scene reads from.
std::vector<std::uint8_t> nodeWithoutReference()
{
    RawBundle raw;
    raw.ref("s", b::OBJECT_SCENE).u32(1);
    raw.u32(1).identity().str("").u32(0).u8(0).u8(0).str("");
    raw.str("").f32(0).f32(0).f32(0);
    return raw.bytes();
}

// The camera's five floats are written only when cameraType is nonzero, while the light's six
// floats always follow. Each case therefore makes exactly one of the two type bytes unsupported.
std::vector<std::uint8_t> nodeWithCamera(std::uint8_t cameraType, std::uint8_t lightType)
{
    RawBundle raw;
    raw.ref("n", b::OBJECT_NODE).u32(1).identity().str("").u32(0);
    raw.u8(cameraType);
    if (cameraType)
        raw.f32(1).f32(1).f32(10).f32(1).f32(1);
    raw.u8(lightType).f32(1).f32(1).f32(1).f32(1).f32(1).f32(1);
    raw.str("");
    return raw.bytes();
}

// Builds a chain of depth nodes, each the only child of the one before, named n0 to n(depth-1).
// With depth 300, n0 to n255 fill 256 levels and n256 is the first node past the limit, which the
// expected message names.
std::vector<std::uint8_t> nestedNodes(int depth)
{
    b::Node root;
    root.id = "n0";
    b::Node* at = &root;
    for (int i = 1; i < depth; ++i)
    {
        // at points into the parent's children vector. That vector is resized once, before at
        // takes its element, and is never touched again, so the pointer stays valid.
        at->children.resize(1);
        at = &at->children[0];
        at->id = "n" + std::to_string(i);
    }
    b::BundleWriter writer;
    writer.addNode(root);
    return writer.bytes();
}

// One animation, "walk", with one channel on node "n". Two key times, 0 and 1000, are always
// written whatever keyTimeCount claims, followed by the given key values.
std::vector<std::uint8_t> animation(std::uint32_t keyTimeCount, std::vector<float> values)
{
    RawBundle raw;
    raw.leafNode("n");
    raw.ref("anims", b::OBJECT_ANIMATIONS).u32(1).str("walk").u32(1).str("n").u32(Transform::ANIMATE_TRANSLATE_X);
    raw.u32(keyTimeCount).u32(0).u32(1000);
    raw.u32(static_cast<std::uint32_t>(values.size()));
    for (float v : values)
        raw.f32(v);
    raw.u32(0).u32(0).u32(0);
    return raw.bytes();
}

// A mesh record: one element, the vertex bytes, the bounds and one part.
std::vector<std::uint8_t> mesh(std::uint32_t elementCount, std::uint32_t elementSize, std::uint32_t vertexBytes,
                               std::uint32_t indexFormat, std::vector<std::uint8_t> indexBytes,
                               std::uint32_t indexByteCount, std::uint32_t usage = b::POSITION,
                               std::uint32_t primitiveType = b::TRIANGLES)
{
    // At most two element descriptors and 48 vertex bytes are written, whatever the counts claim.
    // Inflated counts therefore point past the end of the file. Ten bound floats and a single part
    // follow.
    RawBundle raw;
    raw.ref("m", b::OBJECT_MESH).u32(elementCount);
    for (std::uint32_t i = 0; i < std::min(elementCount, 2u); ++i)
        raw.u32(usage).u32(elementSize);
    raw.u32(vertexBytes);
    for (std::uint32_t i = 0; i < std::min(vertexBytes, 48u); ++i)
        raw.u8(0);
    for (int i = 0; i < 10; ++i)
        raw.f32(0);
    raw.u32(1).u32(primitiveType).u32(indexFormat).u32(indexByteCount);
    for (std::uint8_t v : indexBytes)
        raw.u8(v);
    return raw.bytes();
}

// One POSITION element of size 3 over 48 bytes, which the expected message counts as 4 vertices.
// Any index of 4 or more is out of range.
std::vector<std::uint8_t> goodMesh(std::vector<std::uint8_t> indices)
{
    const auto count = static_cast<std::uint32_t>(indices.size());
    return mesh(1, 3, 48, b::INDEX8, std::move(indices), count);
}

// The texture's width, height and byteCount are followed by texelsWritten zero bytes, independent
// of byteCount. This lets a case declare more texture data than the file holds.
std::vector<std::uint8_t> font(const std::string& family, std::uint32_t glyphCount, std::uint32_t width,
                               std::uint32_t height, std::uint32_t byteCount, std::uint32_t texelsWritten)
{
    RawBundle raw;
    raw.ref("f", b::OBJECT_FONT).str(family).u32(0).u32(1);
    raw.u32(16).str(" ").u32(glyphCount);
    for (int i = 0; i < 6; ++i)
        raw.u32(0);
    raw.u32(width).u32(height).u32(byteCount);
    for (std::uint32_t i = 0; i < texelsWritten; ++i)
        raw.u8(0);
    raw.u32(0);
    return raw.bytes();
}

// In the font rows, 2×2 needs 4 bytes, so 5 is refused. 65536×65536 is 2^32, which wraps to 0 in
// 32 bits, so a byteCount of 0 must still be refused. 4096×4096 matches 16777216, but only 4 bytes
// follow.
const HostileCase HOSTILE_CASES[] = {
    {"string_length_beyond_file", hugeStringLength, Load::OPEN, nullptr, "Failed to read string from bundle."},
    {"reference_count_beyond_file", referenceCountBeyondFile, Load::OPEN, nullptr,
     "Failed to read the length of a string from a bundle."},
    {"node_count_beyond_file", sceneNodeCountBeyondFile, Load::SCENE, nullptr, "refers to the node record at offset"},
    {"node_without_reference", nodeWithoutReference, Load::SCENE, nullptr, "refers to the node record at offset"},
    {"unsupported_camera_type", [] { return nodeWithCamera(7, 0); }, Load::NODE, "n",
     "Unsupported camera type \\(7\\) in bundle 'h.qmf'."},
    {"unsupported_light_type", [] { return nodeWithCamera(0, 9); }, Load::NODE, "n",
     "Unsupported light type \\(9\\) in bundle 'h.qmf'."},
    {"nodes_nested_without_end", [] { return nestedNodes(300); }, Load::NODE, "n0",
     "Node 'n256' in bundle 'h.qmf' is nested deeper than 256 levels."},
    {"key_time_count_beyond_file",
     [] {
         // 0x40000000 key times are claimed, but only two are present.
         return animation(0x40000000u, {0, 1});
     },
     Load::NODE, "n",
     "Failed to read an array of data from bundle \\(into a std::vector with a specified single element read "
     "size\\)."},
    {"fewer_key_values_than_keys", [] { return animation(2, {5}); }, Load::NODE, "n",
     "Animation 'walk' in bundle 'h.qmf' has 1 key values for 2 keys of 1 components"},
    {"no_vertex_elements", [] { return mesh(0, 3, 48, b::INDEX8, {}, 0); }, Load::MESH_DATA, "h.qmf#m",
     "invalid vertex element count \\(must be greater than 0\\)"},
    {"vertex_element_of_size_zero", [] { return mesh(1, 0, 48, b::INDEX8, {}, 0); }, Load::MESH_DATA, "h.qmf#m",
     "invalid size 0 of vertex element 0 in bundle 'h.qmf'"},
    {"vertex_size_past_32_bits", [] { return mesh(2, 0x7fffffffu, 48, b::INDEX8, {}, 0); }, Load::MESH_DATA, "h.qmf#m",
     "invalid size 2147483647 of vertex element 0 in bundle 'h.qmf'"},
    {"vertex_bytes_beyond_file", [] { return mesh(1, 3, 0x7fffffffu, b::INDEX8, {}, 0); }, Load::MESH_DATA, "h.qmf#m",
     "Failed to load vertex data."},
    {"index_format_5122",
     [] {
         return mesh(1, 3, 48, 5122, {0, 1, 2}, 3);
     },
     Load::MESH_DATA, "h.qmf#m", "Unsupported index format for mesh part with index 0."},
    {"primitive_type_past_triangle_fan",
     [] {
         return mesh(1, 3, 48, b::INDEX8, {0, 1, 2}, 3, b::POSITION, 7);
     },
     Load::MESH_DATA, "h.qmf#m", "Unsupported primitive type \\(7\\) for mesh part with index 0."},
    {"primitive_type_past_the_last",
     [] {
         // 0x7a7a7a7a is 2054847098, the value the expected message prints.
         return mesh(1, 3, 48, b::INDEX8, {0, 1, 2}, 3, b::POSITION, 0x7a7a7a7au);
     },
     Load::MESH_DATA, "h.qmf#m", "Unsupported primitive type \\(2054847098\\) for mesh part with index 0."},
    {"index_bytes_beyond_file",
     [] {
         // 0x7ffffff0 index bytes are claimed, but only two follow.
         return mesh(1, 3, 48, b::INDEX16, {0, 0}, 0x7ffffff0u);
     },
     Load::MESH_DATA, "h.qmf#m", "Failed to read index data for mesh part with index 0."},
    {"index_beyond_vertices",
     [] {
         return goodMesh({0, 1, 4});
     },
     Load::MESH_DATA, "h.qmf#m",
     "Index 4 of mesh part with index 0 is beyond the 4 vertices of its mesh in bundle 'h.qmf'."},
    {"mesh_url_without_hash",
     [] {
         return goodMesh({0, 1, 2});
     },
     Load::MESH_DATA, "h.qmf", "Invalid mesh data URL 'h.qmf' \\(must be of the form 'bundle#id'\\)."},
    {"mesh_url_empty",
     [] {
         return goodMesh({0, 1, 2});
     },
     Load::MESH_DATA, "", "Mesh data URL must be non-empty."},
    {"mesh_of_another_type", [] { return nestedNodes(1); }, Load::MESH_DATA, "h.qmf#n0",
     "Object 'n0' in bundle 'h.qmf' has type 2 \\(expected type 34\\)."},
    {"font_without_family", [] { return font("", 1, 2, 2, 4, 4); }, Load::FONT, "f",
     "Failed to read font family for font 'f'."},
    {"glyph_count_beyond_file", [] { return font("Sans", 0x10000000u, 2, 2, 4, 4); }, Load::FONT, "f",
     "Failed to read glyphs for font 'f'."},
    {"texture_size_past_32_bits", [] { return font("Sans", 1, 65536, 65536, 0, 0); }, Load::FONT, "f",
     "Invalid texture byte count for font 'f'."},
    {"texture_byte_count_off_by_one", [] { return font("Sans", 1, 2, 2, 5, 5); }, Load::FONT, "f",
     "Invalid texture byte count for font 'f'."},
    {"texture_bytes_beyond_file", [] { return font("Sans", 1, 4096, 4096, 4096 * 4096, 4); }, Load::FONT, "f",
     "Failed to read texture data for font 'f'."},
};

// Loads the case's object as the engine does; a load that returns ends the child process.
[[noreturn]] void loadHostileCase(const HostileCase& c)
{
    // Mesh data is read from a URL with no bundle object. If the read returns, the child exits
    // with 0, which fails the test's expectation of 255.
    if (c.load == Load::MESH_DATA)
    {
        delete Bundle::readMeshData(c.id);
        std::exit(0);
    }
    Bundle* bundle = Bundle::create("h.qmf");
    // Status 1 keeps a null bundle distinct from both the fatal report (255) and a completed load
    // (0).
    if (!bundle)
        std::exit(1);
    if (c.load == Load::SCENE)
        bundle->loadScene(c.id);
    else if (c.load == Load::NODE)
        bundle->loadNode(c.id);
    else if (c.load == Load::FONT)
        bundle->loadFont(c.id);
    std::exit(0);
}

// Reads the case's object through the parsers: whether they read it, with their error if not.
bool parseHostileCase(const HostileCase& c, LoadError* error)
{
    // Mirrors loadHostileCase through the parse functions, which report a refusal in error instead
    // of ending the process. Any object a parse does produce is released.
    if (c.load == Load::MESH_DATA)
    {
        Bundle::MeshData* data = nullptr;
        const bool read = Bundle::parseMeshData(c.id, &data, error);
        delete data;
        return read;
    }
    Bundle* bundle = nullptr;
    if (!Bundle::open("h.qmf", &bundle, error))
        return false;
    // An open that succeeds but yields no bundle counts as read, so the test's ASSERT_FALSE fails
    // rather than passing on nothing.
    if (!bundle)
        return true;
    bool read = true;
    if (c.load == Load::SCENE)
    {
        Scene* scene = nullptr;
        read = bundle->parseScene(c.id, &scene, error);
        if (scene)
            scene->release();
    }
    else if (c.load == Load::NODE)
    {
        Node* node = nullptr;
        read = bundle->parseNode(c.id, nullptr, &node, error);
        if (node)
            node->release();
    }
    else if (c.load == Load::FONT)
    {
        Font* font = nullptr;
        read = bundle->parseFont(c.id, &font, error);
        if (font)
            font->release();
    }
    bundle->release();
    return read;
}

// Backslash-escapes regex metacharacters so EXPECT_EXIT matches the parser's report literally. For
// example, "type \(7\)" is needed to match the text "type (7)".
std::string escapedForRegex(const std::string& text)
{
    std::string escaped;
    for (char c : text)
    {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

class BundleHostileFile : public ::testing::TestWithParam<HostileCase>
{
};

// The parser returns the refusal; the load makes exactly that report and ends the process.
TEST_P(BundleHostileFile, EndsInTheCleanReportItsParserReturns)
{
    const HostileCase& c = GetParam();
    TempFolder folder;
    const std::vector<std::uint8_t> bytes = c.bytes();
    folder.writeBytes("h.qmf", std::vector<unsigned char>(bytes.begin(), bytes.end()));
    LoadError error;
    // The parse runs first, in this process, so its exact reporter and message become the text the
    // child's fatal report must match.
    ASSERT_FALSE(parseHostileCase(c, &error));
    EXPECT_THAT(error.message, ::testing::ContainsRegex(c.message));
    EXPECT_THAT(error.reporter, ::testing::StartsWith("tessera::"));
    // The trailing newline anchors the match to the whole report line, not just a prefix of it.
    EXPECT_EXIT(loadHostileCase(c), ::testing::ExitedWithCode(255),
                escapedForRegex(error.reporter + " -- " + error.message + "\n"));
}

// Names each instantiated test after its case, so the names must stay unique and valid as test
// names.
INSTANTIATE_TEST_SUITE_P(Corpus, BundleHostileFile, ::testing::ValuesIn(HOSTILE_CASES),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

} // namespace

// A font a form or theme names is read below their readers, through Font::create, which cannot
// return the refusal: under a load it is the load's refusal and the font is null; outside one it
// is the same fatal report as the bundle's load.
TEST(BundleHostileFont, ARefusedFontIsTheRefusalOfTheLoadUnderWay)
{
    // Covers only the FONT rows of the shared table.
    for (const HostileCase& c : HOSTILE_CASES)
    {
        if (c.load != Load::FONT)
            continue;
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::vector<std::uint8_t> bytes = c.bytes();
        folder.writeBytes("h.qmf", std::vector<unsigned char>(bytes.begin(), bytes.end()));
        LoadError parsed;
        ASSERT_FALSE(parseHostileCase(c, &parsed));

        Font* font = nullptr;
        LoadError error;
        // parseRefusing must return false even though the callback returns true. The refusal has
        // to come from Font::create within the load, not from the callback.
        EXPECT_FALSE(parseRefusing(&error,
                                   [&](LoadError*)
                                   {
                                       font = Font::create("h.qmf", c.id);
                                       return true;
                                   }));
        EXPECT_EQ(font, nullptr);
        // The refusal recorded under the load must match, reporter and message alike, what the
        // direct parse returned.
        EXPECT_EQ(error.reporter + " -- " + error.message, parsed.reporter + " -- " + parsed.message);
        // Outside any load, the same refusal must end the process with the identical report.
        EXPECT_EXIT(Font::create("h.qmf", c.id), ::testing::ExitedWithCode(255),
                    escapedForRegex(parsed.reporter + " -- " + parsed.message + "\n"));
    }
}

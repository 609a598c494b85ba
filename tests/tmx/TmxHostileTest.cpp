// Map files are outside input: none of these may crash the reader, touch memory outside a
// layer, or allocate without bound. The suite runs under AddressSanitizer and UBSan in CI.
#include "tmx/TmxMap.h"

#include "tmx/TmxMarkupCheck.h"
#include "tmx/TmxTestData.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sys/stat.h>

using namespace tmx_test;

namespace
{

// A single 64 x 64 tile set of 32 x 32 tiles, which gives four tiles starting at gid 1. Cases that
// need gids to resolve put it before their layer.
const std::string ONE_TILESET = " <tileset firstgid=\"1\" tilewidth=\"32\" tileheight=\"32\">"
                                "<image source=\"t.png\" width=\"64\" height=\"64\"/></tileset>\n";

std::string repeat(const std::string& piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// Builds a map holding that tile set and one layer whose packed data is base64 encoded. A
// compression attribute is added only when `compression` is not empty.
std::string base64Layer(const std::string& compression, const std::vector<uint8_t>& packed)
{
    std::string attributes = " encoding=\"base64\"";
    if (!compression.empty())
        attributes += " compression=\"" + compression + "\"";
    return mapText(ONE_TILESET + layerText(attributes, base64(packed)));
}

// Expands from a few kilobytes to 4 MiB of tile 1; only the layer's 24 bytes may be kept.
std::string inflationBomb(int windowBits)
{
    // 2^20 values of 4 bytes each make the 4 MiB. Because every value is equal, the deflate stream
    // stays tiny.
    std::vector<uint32_t> tiles(1u << 20, 1u);
    return base64Layer(windowBits == GZIP_WINDOW ? "gzip" : "zlib", deflateBytes(littleEndian(tiles), windowBits));
}

// Returns the gids of the first layer's cells in stored order. at() throws when the map kept no
// layer, which turns that case into a test failure instead of a read past the end.
std::vector<uint32_t> gidsOf(const TmxMap& map)
{
    std::vector<uint32_t> gids;
    for (const TmxMapTile& cell : map.getLayers().at(0).cells)
        gids.push_back(cell.gid);
    return gids;
}

// One corpus entry. `text` builds the input when the test runs; `code` is what getErrorCode must
// report, with 0 where the reader must accept the text; and `check`, when not null, inspects what
// was kept.
struct HostileCase
{
    const char* name;
    std::function<std::string()> text;
    uint16_t code;
    std::function<void(const TmxMap&)> check;
};

// Test names show the case, not the bytes of the struct.
void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::vector<uint32_t> FIRST_SIX = {1, 2, 3, 4, 5, 6};

// Each entry's name becomes part of the test name, so names use only letters, digits and
// underscores, as parameterised test names require.
const HostileCase HOSTILE_CASES[] = {
    {"no_map_element", [] { return std::string("<?xml version=\"1.0\"?><world width=\"3\"/>"); }, 0x301, nullptr},
    {"empty_text", [] { return std::string(); }, 0x201, nullptr},
    {"negative_layer_width", [] { return mapText(layerText("", "", -3, 2)); }, 0x402,
     [](const TmxMap& map) { EXPECT_TRUE(map.getLayers().empty()); }},
    {"layer_size_past_the_limit", [] { return mapText(layerText("", "", INT_MAX, INT_MAX)); }, 0x402, nullptr},
    {"layers_past_the_map_limit",
     [] { return mapText(repeat(layerText("", "", 1024, 1024), 4) + layerText("", "", 1, 1)); }, 0x402,
     [](const TmxMap& map) { EXPECT_EQ(map.getLayers().size(), 4u); }},
    {"layer_width_overflowing_int",
     [] { return mapText(" <layer width=\"99999999999\" height=\"2\"><data encoding=\"csv\">1</data></layer>\n"); },
     0x302, nullptr},
    {"zero_layer_size_with_data", [] { return mapText(ONE_TILESET + layerText(" encoding=\"csv\"", "1,2,3", 0, 0)); },
     0, [](const TmxMap& map) { EXPECT_TRUE(map.getLayers().at(0).cells.empty()); }},
    {"more_csv_values_than_cells",
     [] { return mapText(ONE_TILESET + layerText(" encoding=\"csv\"", "1,2,3,4,5,6,7,8,9,10")); }, 0,
     [](const TmxMap& map) { EXPECT_EQ(gidsOf(map), FIRST_SIX); }},
    {"more_xml_tiles_than_cells", [] { return mapText(ONE_TILESET + layerText("", repeat("<tile gid=\"7\"/>", 50))); },
     0, [](const TmxMap& map) { EXPECT_EQ(gidsOf(map), std::vector<uint32_t>(6, 7)); }},
    {"fewer_csv_values_than_cells", [] { return mapText(ONE_TILESET + layerText(" encoding=\"csv\"", "1,x,3")); }, 0,
     [](const TmxMap& map) {
         // The unreadable x becomes 0, and the cells the text never reaches stay 0 as well.
         EXPECT_EQ(gidsOf(map), (std::vector<uint32_t>{1, 0, 3, 0, 0, 0}));
     }},
    {"csv_value_past_32_bits", [] { return mapText(ONE_TILESET + layerText(" encoding=\"csv\"", "1,4294967296")); },
     0x302, nullptr},
    {"base64_shorter_than_the_layer",
     [] {
         // Three packed values for a layer of six cells. The remaining cells stay 0, and no error
         // is raised.
         return base64Layer("", littleEndian({1, 2, 3}));
     },
     0,
     [](const TmxMap& map) {
         EXPECT_EQ(gidsOf(map), (std::vector<uint32_t>{1, 2, 3, 0, 0, 0}));
     }},
    {"base64_cut_inside_a_value",
     [] { return mapText(ONE_TILESET + layerText(" encoding=\"base64\"", "AQAAAAIA!AAAA")); }, 0,
     [](const TmxMap& map) {
         // The data is broken by a character outside the base64 alphabet. The test expects only
         // the first value to be kept, the rest left 0, and no error code.
         EXPECT_EQ(gidsOf(map), (std::vector<uint32_t>{1, 0, 0, 0, 0, 0}));
     }},
    {"zlib_inflation_bomb", [] { return inflationBomb(ZLIB_WINDOW); }, 0,
     [](const TmxMap& map) { EXPECT_EQ(gidsOf(map), std::vector<uint32_t>(6, 1)); }},
    {"gzip_inflation_bomb", [] { return inflationBomb(GZIP_WINDOW); }, 0,
     [](const TmxMap& map) { EXPECT_EQ(gidsOf(map), std::vector<uint32_t>(6, 1)); }},
    {"compressed_data_that_is_not_deflate", [] { return base64Layer("gzip", littleEndian(FIRST_SIX)); }, 0,
     [](const TmxMap& map) { EXPECT_EQ(gidsOf(map), std::vector<uint32_t>(6, 0)); }},
    {"tile_id_past_the_tile_count", [] { return mapText(ONE_TILESET + layerText(" encoding=\"csv\"", "1000,4,5")); }, 0,
     [](const TmxMap& map)
     {
         // Gid 1000 lies in the tile set starting at 1, so it gets index 0 and id 1000 - 1 = 999,
         // even though that tile set has only four tiles.
         EXPECT_EQ(map.getLayers().at(0).cells[0].tilesetIndex, 0);
         EXPECT_EQ(map.getLayers().at(0).cells[0].id, 999u);
     }},
    {"tileset_with_zero_tile_size",
     []
     {
         return mapText(
             " <tileset firstgid=\"1\" tilewidth=\"0\" tileheight=\"0\"><image width=\"64\" height=\"64\"/>"
             "<tile id=\"0\"><properties><property name=\"a\" value=\"b\"/></properties></tile></tileset>\n");
     },
     0, [](const TmxMap& map) { EXPECT_TRUE(map.getTilesets().at(0).tiles.empty()); }},
    {"external_tileset",
     [] { return mapText(" <tileset firstgid=\"1\" source=\"ground.tsx\"/>\n" + layerText(" encoding=\"csv\"", "3")); },
     0,
     [](const TmxMap& map)
     {
         // A tile set given by source keeps no tiles of its own, yet gids still resolve against
         // its firstgid: 3 - 1 = 2.
         EXPECT_TRUE(map.getTilesets().at(0).tiles.empty());
         EXPECT_EQ(map.getLayers().at(0).cells[0].id, 2u);
     }},
    {"tileset_with_negative_sizes",
     []
     {
         return mapText(" <tileset firstgid=\"1\" tilewidth=\"-8\" tileheight=\"-8\"><image width=\"-64\" "
                        "height=\"-64\"/></tileset>\n");
     },
     0, [](const TmxMap& map) { EXPECT_TRUE(map.getTilesets().at(0).tiles.empty()); }},
    {"tile_count_past_the_limit",
     []
     {
         // 65536 x 65536 one-pixel tiles would be 2^32 tiles. The reader reports 0x403 and keeps
         // no tile set.
         return mapText(" <tileset firstgid=\"1\" tilewidth=\"1\" tileheight=\"1\"><image width=\"65536\" "
                        "height=\"65536\"/></tileset>\n");
     },
     0x403, [](const TmxMap& map) { EXPECT_TRUE(map.getTilesets().empty()); }},
    {"tile_children_outside_the_tileset",
     []
     {
         // The 64 x 64 image holds 2 x 2 tiles with ids 0 to 3. Children with id 4, id -1 or no id
         // are expected to add nothing, while id 3 gets its property.
         return mapText(
             " <tileset firstgid=\"1\" tilewidth=\"32\" tileheight=\"32\"><image width=\"64\" height=\"64\"/>"
             "<tile id=\"4\"/><tile id=\"-1\"/><tile/><tile id=\"3\"><properties><property name=\"k\" "
             "value=\"v\"/></properties></tile></tileset>\n");
     },
     0,
     [](const TmxMap& map)
     {
         const TmxTileset& tileset = map.getTilesets().at(0);
         ASSERT_EQ(tileset.tiles.size(), 4u);
         EXPECT_EQ(tileset.tiles[3].properties.at("k"), "v");
     }},
    {"point_with_unreadable_numbers",
     [] { return mapText(" <objectgroup><object><polyline points=\"4,5 6,x  7 y,8\"/></object></objectgroup>\n"); }, 0,
     [](const TmxMap& map)
     {
         // The expected list shows that an unreadable coordinate raises no error and that values
         // from the point before stand in for it.
         std::vector<std::pair<int, int>> points;
         for (const TmxPoint& p : *map.getObjectGroups().at(0).objects.at(0).polyline)
             points.emplace_back(p.x, p.y);
         EXPECT_EQ(points, (std::vector<std::pair<int, int>>{{4, 5}, {6, 5}, {7, 5}, {7, 5}}));
     }},
    {"ellipse_at_the_edge_of_int",
     []
     {
         return mapText(" <objectgroup><object x=\"2147483647\" y=\"-2147483648\" width=\"2147483647\" "
                        "height=\"-2147483648\"><ellipse/></object></objectgroup>\n");
     },
     0,
     [](const TmxMap& map)
     {
         // The centre is the corner plus half the size, which passes the int range here. The test
         // expects it held at INT_MAX and INT_MIN.
         const TmxEllipse& ellipse = *map.getObjectGroups().at(0).objects.at(0).ellipse;
         EXPECT_EQ(ellipse.centerX, INT_MAX);
         EXPECT_EQ(ellipse.centerY, INT_MIN);
     }},
    {"object_coordinate_overflowing_int",
     [] { return mapText(" <objectgroup><object x=\"1\"/><object x=\"-3000000000\"/></objectgroup>\n"); }, 0x302,
     nullptr},
    {"elements_nested_without_end", [] { return mapText(repeat("<a>", 100000)); }, 0x202, nullptr},
    // The XML parser steps over a UTF-8 character by the length its lead byte announces; one
    // at the very end of the text once carried it past the terminating NUL (found by fuzzing).
    {"utf8_lead_byte_ending_an_attribute", [] { return std::string("<?xml?><map t=\"\xF0"); }, 0x201, nullptr},
    {"utf8_lead_byte_ending_the_text", [] { return std::string("<?xml?><map>\xD7"); }, 0x201, nullptr},
    {"utf8_lead_byte_after_a_repeated_attribute", [] { return std::string("<?xml><map h=\"\"h=\"\xCC"); }, 0x201,
     nullptr},
    {"element_with_too_many_attributes",
     []
     {
         // Puts 1000 attributes, a0="" to a999="", on one layer element. It is expected to give
         // 0x202, the same code as the deep nesting case above.
         std::string attributes;
         for (int i = 0; i < 1000; ++i)
             attributes += " a" + std::to_string(i) + "=\"\"";
         return mapText(" <layer" + attributes + "/>\n");
     },
     0x202, nullptr},
};

class TmxHostileText : public ::testing::TestWithParam<HostileCase>
{
};

// Runs once per corpus entry. Every entry must produce exactly its expected error code, and then
// pass its own check when it has one.
TEST_P(TmxHostileText, IsReadSafely)
{
    const HostileCase& c = GetParam();
    TmxMap map;
    // c.text() returns a temporary whose c_str stays valid until the end of this statement, which
    // covers the parseText call.
    map.parseText(c.text().c_str());
    // The reader's own message is streamed so that a wrong code shows what the reader reported.
    EXPECT_EQ(map.getErrorCode(), c.code) << map.getErrorText();
    if (c.check)
        c.check(map);
}

// The lambda names each instance after its case, giving names such as
// Corpus/TmxHostileText.IsReadSafely/empty_text.
INSTANTIATE_TEST_SUITE_P(Corpus, TmxHostileText, ::testing::ValuesIn(HOSTILE_CASES),
                         [](const testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

// The check must never count fewer open elements than the XML parser will nest, whatever
// the comments, declarations and quoted values in between hide.
TEST(TmxMarkupCheck, CountsNestingAsTheXmlParserDoes)
{
    // Each text is judged against a depth of 2 and 2 attributes, so three nested open elements or
    // three attributes on one element are over the limit. Closing tags hidden in comments, CDATA,
    // quoted values or a processing instruction must not count as closes. A DOCTYPE does not count
    // as an open element, while an element with a non-ASCII name does.
    struct Case
    {
        const char* text;
        bool within; // limits: depth 2, attributes 2
    } cases[] = {
        {"<a><b/></a>", true},
        {"<a><b><c/></b></a>", true},
        {"<a></a><b></b><c><d></d></c>", true},
        {"<a><b><c></c></b></a>", false},
        {"<a><b><c>", false},
        {"<a><!-- </a></a> --><b><c>", false},
        {"<a><![CDATA[</a></a>]]><b><c>", false},
        {"<a b=\"/>\"><c><d>", false},
        {"<a b = '/>'><c><d>", false},
        {"<a><?xml version=\"></a>\"?><b><c>", false},
        {"<?xml version=\"1.0\"?><a><b></b></a>", true},
        {"<a><!DOCTYPE x></a><b><c/></b>", true},
        {"<a><\xC3\xA9><c>", false},
        {"<a x='1' y='2'/>", true},
        {"<a x='1' y='2' z='3'/>", false},
        {"<a x='=' y=\"=\"/>", true},
        {"", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TmxMarkupCheck::withinLimits(c.text, 2, 2), c.within) << c.text;
}

class TmxHostileFile : public TempFolderTest
{
};

// Three inputs are refused before any parsing. A folder and a FIFO expect 0x101, like a file that
// cannot be opened, and a file one byte over TmxMap::MAX_FILE_SIZE expects 0x401, like an empty
// file.
TEST_F(TmxHostileFile, RefusesWhatIsNotABoundedRegularFile)
{
    std::string large = write("large.tmx", "<map/>");
    std::filesystem::resize_file(large, TmxMap::MAX_FILE_SIZE + 1); // sparse: nothing is written
    std::string pipe = folder + "pipe.tmx";
    // Mode 0600 gives only the owner read and write access. Nothing ever opens the FIFO for
    // writing, so a plain blocking open for reading would wait.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    struct Case
    {
        std::string path;
        uint16_t code;
    } cases[] = {
        {folder, 0x101},
        {pipe, 0x101},
        {large, 0x401},
    };
    for (const Case& c : cases)
    {
        TmxMap map;
        map.parseFile(c.path);
        EXPECT_EQ(map.getErrorCode(), c.code) << c.path;
    }
}

// Kernel attribute files claim a page-sized length but hold a few bytes: a real short read.
TEST_F(TmxHostileFile, DetectsAShortRead)
{
    const char* attribute = "/sys/devices/system/cpu/online";
    struct stat status;
    // Without sysfs the file does not exist, so the test stops here with a message that says why.
    ASSERT_EQ(stat(attribute, &status), 0) << "this test needs sysfs";
    TmxMap map;
    map.parseFile(attribute);
    EXPECT_EQ(map.getErrorCode(), 0x102);
    EXPECT_EQ(map.getErrorText(), "Could not read the whole file.");
}

} // namespace

/*
 * Checks the TMX reader on well-formed input. A 3 x 2 layer written in each of five data encodings
 * must give the same cells, and gid flag bits and the tile set search are tested directly through
 * TmxMapTile::fromGid. A full course map exercises each element kind, and further tests cover file
 * paths, file errors and reparsing. Helpers from the test data header build the map text and
 * packed layer data, and the file tests write through a temporary folder fixture.
 */
#include "tmx/TmxMap.h"

#include "tmx/TmxTestData.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace tmx_test;

namespace
{

// Tile set 0 covers gids 1 to 64, since 256 / 32 gives 8 columns by 8 rows. Tile set 1 starts at
// gid 65 and holds 64 / 32 = 2 by 2 tiles.
const std::string TWO_TILESETS = " <tileset firstgid=\"1\" name=\"ground\" tilewidth=\"32\" tileheight=\"32\">\n"
                                 "  <image source=\"ground.png\" width=\"256\" height=\"256\"/>\n"
                                 " </tileset>\n"
                                 " <tileset firstgid=\"65\" name=\"props\" tilewidth=\"32\" tileheight=\"32\">\n"
                                 "  <image source=\"props.png\" width=\"64\" height=\"64\"/>\n"
                                 " </tileset>\n";

// One value of each kind: plain, flipped, in the second tile set, empty, two flags at once.
const std::vector<uint32_t> GIDS = {1, 2, 0x80000005u, 66, 0, 0x60000041u};

struct Cell
{
    int tileset;
    uint32_t id;
    bool h, v, d;
};

// Expected decoding of each GIDS value, in the same order. 0x80000005 is id 4 of tile set 0
// flipped horizontally; 66 is id 66 - 65 = 1 of tile set 1; 0 is empty, with index -1; and
// 0x60000041 has the vertical and diagonal bits set over 0x41 = 65, which is id 0 of tile set 1.
const Cell EXPECTED_CELLS[] = {
    {0, 0, false, false, false}, {0, 1, false, false, false},  {0, 4, true, false, false},
    {1, 1, false, false, false}, {-1, 0, false, false, false}, {1, 0, false, true, true},
};

struct EncodingCase
{
    const char* name;
    std::string dataAttributes;
    std::function<std::string()> data;
    TmxLayer::Encoding encoding;
    TmxLayer::Compression compression;
};

// Test names show the case, not the bytes of the struct.
void PrintTo(const EncodingCase& c, std::ostream* os)
{
    *os << c.name;
}

// Tiled writes encoded data on its own indented line.
std::string onOwnLine(const std::string& text)
{
    return "\n   " + text + "\n  ";
}

// Every case encodes the same six values. The csv text writes the flagged ones in decimal,
// 2147483653 = 0x80000005 and 1610612801 = 0x60000041, split over two lines.
const EncodingCase ENCODINGS[] = {
    {"xml", "",
     []
     {
         std::string tiles;
         for (uint32_t gid : GIDS)
             tiles += "<tile gid=\"" + std::to_string(gid) + "\"/>";
         return tiles;
     },
     TmxLayer::ENCODING_XML, TmxLayer::COMPRESSION_NONE},
    {"csv", " encoding=\"csv\"", [] { return onOwnLine("1,2,2147483653,\n66,0,1610612801"); }, TmxLayer::ENCODING_CSV,
     TmxLayer::COMPRESSION_NONE},
    {"base64", " encoding=\"base64\"", [] { return onOwnLine(base64(littleEndian(GIDS))); }, TmxLayer::ENCODING_BASE64,
     TmxLayer::COMPRESSION_NONE},
    {"base64_zlib", " encoding=\"base64\" compression=\"zlib\"",
     [] { return onOwnLine(base64(deflateBytes(littleEndian(GIDS), ZLIB_WINDOW))); }, TmxLayer::ENCODING_BASE64,
     TmxLayer::COMPRESSION_ZLIB},
    {"base64_gzip", " encoding=\"base64\" compression=\"gzip\"",
     [] { return onOwnLine(base64(deflateBytes(littleEndian(GIDS), GZIP_WINDOW))); }, TmxLayer::ENCODING_BASE64,
     TmxLayer::COMPRESSION_GZIP},
};

class TmxLayerEncoding : public ::testing::TestWithParam<EncodingCase>
{
};

TEST_P(TmxLayerEncoding, ThreeByTwoLayerGivesTheSameCells)
{
    const EncodingCase& c = GetParam();
    TmxMap map;
    map.parseText(mapText(TWO_TILESETS + layerText(c.dataAttributes, c.data())).c_str());
    ASSERT_EQ(map.getErrorCode(), 0) << map.getErrorText();
    ASSERT_EQ(map.getLayers().size(), 1u);
    const TmxLayer& layer = map.getLayers()[0];
    EXPECT_EQ(layer.encoding, c.encoding);
    EXPECT_EQ(layer.compression, c.compression);
    ASSERT_EQ(layer.cells.size(), 6u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            SCOPED_TRACE(testing::Message() << "cell " << x << "," << y);
            // Cells are stored row by row, so (x, y) is index x + 3y. For example, (2, 1) is index
            // 5, the last value.
            const size_t i = static_cast<size_t>(x + y * 3);
            const TmxMapTile* cell = layer.getCell(x, y);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->gid, GIDS[i]);
            EXPECT_EQ(cell->tilesetIndex, EXPECTED_CELLS[i].tileset);
            EXPECT_EQ(cell->id, EXPECTED_CELLS[i].id);
            EXPECT_EQ(cell->flippedHorizontally, EXPECTED_CELLS[i].h);
            EXPECT_EQ(cell->flippedVertically, EXPECTED_CELLS[i].v);
            EXPECT_EQ(cell->flippedDiagonally, EXPECTED_CELLS[i].d);
        }
    // One column past the width and one row above the top both give null rather than a cell.
    EXPECT_EQ(layer.getCell(3, 0), nullptr);
    EXPECT_EQ(layer.getCell(0, -1), nullptr);
}

INSTANTIATE_TEST_SUITE_P(AllEncodings, TmxLayerEncoding, ::testing::ValuesIn(ENCODINGS),
                         [](const testing::TestParamInfo<EncodingCase>& info) { return info.param.name; });

// Builds tile sets with only firstGid set and checks fromGid. The top three bits are the
// horizontal, vertical and diagonal flags, and they are cleared before the search. A gid of 0, or
// a gid with no tile set to fall in, gets index -1 with the bare gid as its id; otherwise the id
// is the gid minus the chosen firstGid.
TEST(TmxMapTile, FlagBitsAndTilesetSearch)
{
    struct Case
    {
        std::vector<int> firstGids;
        uint32_t gid;
        Cell expected;
    } cases[] = {
        {{1}, 0x80000005u, {0, 4, true, false, false}},
        {{1}, 0, {-1, 0, false, false, false}},
        {{1, 65}, 70, {1, 5, false, false, false}},
        {{1, 65}, 64, {0, 63, false, false, false}},
        {{1, 65}, 0x20000041u, {1, 0, false, false, true}},
        {{1, 65}, 0xE0000000u, {-1, 0, true, true, true}},
        {{}, 7, {-1, 7, false, false, false}},
        // The search runs from the last tile set to the first and takes the first that fits.
        {{65, 1}, 70, {1, 69, false, false, false}},
        {{10, 20, 5}, 15, {2, 10, false, false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "gid " << c.gid << " over " << c.firstGids.size() << " tile sets");
        std::vector<TmxTileset> tilesets(c.firstGids.size());
        for (size_t i = 0; i < tilesets.size(); ++i)
            tilesets[i].firstGid = c.firstGids[i];
        // Take the case {10, 20, 5} with gid 15: the search starts at 5, which fits, so the result
        // is index 2 and id 15 - 5 = 10, even though 10 would also fit.
        TmxMapTile cell = TmxMapTile::fromGid(c.gid, tilesets);
        EXPECT_EQ(cell.gid, c.gid);
        EXPECT_EQ(cell.tilesetIndex, c.expected.tileset);
        EXPECT_EQ(cell.id, c.expected.id);
        EXPECT_EQ(cell.flippedHorizontally, c.expected.h);
        EXPECT_EQ(cell.flippedVertically, c.expected.v);
        EXPECT_EQ(cell.flippedDiagonally, c.expected.d);
    }
}

// One map holds a repeated property and a tile set with margin, spacing, a transparent colour and
// its own properties. It also has an object group with each shape, an image layer, an element the
// reader does not know and a two-cell layer. The fixture parses it anew for each test.
const char* const COURSE_MAP = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.2" orientation="isometric" width="41" height="31" tilewidth="32" tileheight="16">
 <properties>
  <property name="course" value="oval"/>
  <property name="laps" value="1"/>
  <property name="laps" value="3"/>
 </properties>
 <tileset firstgid="1" name="ground" tilewidth="32" tileheight="16" margin="1" spacing="2">
  <image source="ground.png" width="96" height="48" trans="ff00ff"/>
  <tile id="4"><properties><property name="kind" value="grass"/></properties></tile>
  <properties><property name="set" value="a"/></properties>
 </tileset>
 <objectgroup name="course" width="41" height="31" visible="0">
  <properties><property name="role" value="track"/></properties>
  <object name="START" type="R=90" x="64" y="96"/>
  <object name="Pond" x="10" y="20" width="7" height="5"><ellipse/></object>
  <object name="Rock" x="1" y="2"><polygon points="0,0 8,0 4,6"/></object>
  <object name="Track" x="0" y="0"><polyline points="0,0 32,0 32,64"/></object>
  <object name="Sign" gid="2147483650" x="5" y="5"><properties><property name="text" value="go"/></properties></object>
 </objectgroup>
 <imagelayer name="sky" width="41" height="31" opacity="0.5" visible="0">
  <image source="sky.png" width="640" height="480"/>
  <properties><property name="far" value="1"/></properties>
 </imagelayer>
 <unknown/>
 <layer name="ground" width="2" height="1" opacity="0.25" visible="0">
  <properties><property name="solid" value="no"/></properties>
  <data encoding="csv">1,9</data>
 </layer>
</map>
)";

class TmxCourseMap : public ::testing::Test
{
protected:
    void SetUp() override
    {
        map.parseText(COURSE_MAP);
        ASSERT_EQ(map.getErrorCode(), 0) << map.getErrorText();
    }

    TmxMap map;
};

TEST_F(TmxCourseMap, ReadsTheMapAttributesAndProperties)
{
    EXPECT_DOUBLE_EQ(map.getVersion(), 1.2);
    EXPECT_EQ(map.getOrientation(), TmxMap::ORIENTATION_ISOMETRIC);
    EXPECT_EQ(map.getWidth(), 41);
    EXPECT_EQ(map.getHeight(), 31);
    EXPECT_EQ(map.getTileWidth(), 32);
    EXPECT_EQ(map.getTileHeight(), 16);
    // "laps" appears twice, and the later value, 3, is the one kept.
    EXPECT_EQ(map.getProperties(), (TmxPropertySet{{"course", "oval"}, {"laps", "3"}}));
}

TEST_F(TmxCourseMap, CutsTheTilesetImageIntoTiles)
{
    ASSERT_EQ(map.getTilesets().size(), 1u);
    const TmxTileset& tileset = map.getTilesets()[0];
    EXPECT_EQ(tileset.firstGid, 1);
    EXPECT_EQ(tileset.name, "ground");
    EXPECT_EQ(tileset.margin, 1);
    EXPECT_EQ(tileset.spacing, 2);
    ASSERT_NE(tileset.image, nullptr);
    EXPECT_EQ(tileset.image->source, "ground.png");
    EXPECT_EQ(tileset.image->trans, "ff00ff");
    // 96 / 32 columns by 48 / 16 rows.
    ASSERT_EQ(tileset.tiles.size(), 9u);
    for (size_t i = 0; i < tileset.tiles.size(); ++i)
        EXPECT_EQ(tileset.tiles[i].id, static_cast<int>(i));
    // Tile 4 gets the properties of its <tile> child, while tile 3, cut from the image with no
    // child, has none.
    EXPECT_EQ(tileset.tiles[4].properties, (TmxPropertySet{{"kind", "grass"}}));
    EXPECT_TRUE(tileset.tiles[3].properties.empty());
    EXPECT_EQ(tileset.properties, (TmxPropertySet{{"set", "a"}}));
}

TEST_F(TmxCourseMap, NumbersLayersImageLayersAndGroupsInFileOrder)
{
    ASSERT_EQ(map.getObjectGroups().size(), 1u);
    ASSERT_EQ(map.getImageLayers().size(), 1u);
    ASSERT_EQ(map.getLayers().size(), 1u);
    // parseOrder counts object groups, image layers and tile layers together in file order, so the
    // ground layer is 2. The tile set and the unknown element take no number.
    EXPECT_EQ(map.getObjectGroups()[0].parseOrder, 0);
    EXPECT_EQ(map.getImageLayers()[0].parseOrder, 1);
    EXPECT_EQ(map.getLayers()[0].parseOrder, 2);

    const TmxImageLayer& sky = map.getImageLayers()[0];
    // Each layer points back to the map that holds it.
    EXPECT_EQ(sky.map, &map);
    EXPECT_EQ(sky.name, "sky");
    EXPECT_FLOAT_EQ(sky.opacity, 0.5f);
    EXPECT_FALSE(sky.visible);
    ASSERT_NE(sky.image, nullptr);
    EXPECT_EQ(sky.image->width, 640);
    EXPECT_EQ(sky.properties, (TmxPropertySet{{"far", "1"}}));

    const TmxLayer& ground = map.getLayers()[0];
    EXPECT_EQ(ground.map, &map);
    EXPECT_FLOAT_EQ(ground.opacity, 0.25f);
    EXPECT_FALSE(ground.visible);
    EXPECT_EQ(ground.properties, (TmxPropertySet{{"solid", "no"}}));
    // CSV value 9 is gid 9, which is id 9 - 1 = 8, the last of the tile set's nine tiles.
    EXPECT_EQ(ground.cells[1].id, 8u);
}

TEST_F(TmxCourseMap, ReadsObjectsWithTheirShapes)
{
    const TmxObjectGroup& group = map.getObjectGroups()[0];
    EXPECT_EQ(group.name, "course");
    EXPECT_EQ(group.visible, 0);
    EXPECT_EQ(group.properties, (TmxPropertySet{{"role", "track"}}));
    ASSERT_EQ(group.objects.size(), 5u);

    const TmxObject& start = group.objects[0];
    EXPECT_EQ(start.name, "START");
    EXPECT_EQ(start.type, "R=90");
    EXPECT_EQ(start.x, 64);
    EXPECT_EQ(start.y, 96);
    // An object with no shape child keeps all three shape pointers null.
    EXPECT_EQ(start.ellipse, nullptr);
    EXPECT_EQ(start.polygon, nullptr);
    EXPECT_EQ(start.polyline, nullptr);

    const TmxObject& pond = group.objects[1];
    ASSERT_NE(pond.ellipse, nullptr);
    // The centre is the corner plus half the size in integer division: 10 + 7 / 2 = 13 and 20 + 5
    // / 2 = 22. The radii are 7 / 2 = 3 and 5 / 2 = 2.
    EXPECT_EQ(pond.ellipse->centerX, 13);
    EXPECT_EQ(pond.ellipse->centerY, 22);
    EXPECT_EQ(pond.ellipse->radiusX, 3);
    EXPECT_EQ(pond.ellipse->radiusY, 2);

    ASSERT_NE(group.objects[2].polygon, nullptr);
    EXPECT_EQ(group.objects[2].polygon->size(), 3u);
    EXPECT_EQ(group.objects[2].polyline, nullptr);

    const TmxObject& track = group.objects[3];
    ASSERT_NE(track.polyline, nullptr);
    std::vector<std::pair<int, int>> points;
    for (const TmxPoint& p : *track.polyline)
        points.emplace_back(p.x, p.y);
    EXPECT_EQ(points, (std::vector<std::pair<int, int>>{{0, 0}, {32, 0}, {32, 64}}));

    const TmxObject& sign = group.objects[4];
    // gid 2147483650 is 0x80000002, tile 2 with the horizontal flip bit. It is cast to uint32_t so
    // the high bit compares as the value written in the file.
    EXPECT_EQ(static_cast<uint32_t>(sign.gid), 0x80000002u);
    EXPECT_EQ(sign.properties, (TmxPropertySet{{"text", "go"}}));
}

// "hexagonal" and a missing attribute both fall back to orthogonal.
TEST(TmxMapAttributes, OrientationNames)
{
    struct Case
    {
        const char* attribute;
        TmxMap::Orientation expected;
    } cases[] = {
        {"orientation=\"orthogonal\"", TmxMap::ORIENTATION_ORTHOGONAL},
        {"orientation=\"isometric\"", TmxMap::ORIENTATION_ISOMETRIC},
        {"orientation=\"staggered\"", TmxMap::ORIENTATION_STAGGERED},
        {"orientation=\"hexagonal\"", TmxMap::ORIENTATION_ORTHOGONAL},
        {"", TmxMap::ORIENTATION_ORTHOGONAL},
    };
    for (const Case& c : cases)
    {
        TmxMap map;
        map.parseText((std::string("<map ") + c.attribute + "/>").c_str());
        EXPECT_EQ(map.getOrientation(), c.expected) << c.attribute;
    }
}

// Numbers are read from the start of the attribute, so " 12px" gives 12 by skipping the space and
// ignoring the suffix. "x", "wide" and "" keep 0, and none of them raises an error.
TEST(TmxMapAttributes, UnreadableNumbersKeepTheirStartValues)
{
    TmxMap map;
    map.parseText("<map version=\"x\" width=\"wide\" height=\" 12px\" tilewidth=\"\"/>");
    EXPECT_EQ(map.getErrorCode(), 0);
    EXPECT_EQ(map.getVersion(), 0.0);
    EXPECT_EQ(map.getWidth(), 0);
    EXPECT_EQ(map.getHeight(), 12);
    EXPECT_EQ(map.getTileWidth(), 0);
}

class TmxMapFile : public TempFolderTest
{
};

TEST_F(TmxMapFile, ReadsAMapFileAndKeepsItsFolder)
{
    std::string path = write("L1Map.tmx", mapText(TWO_TILESETS + layerText(" encoding=\"csv\"", "1,2,3,4,5,6")));
    TmxMap map;
    map.parseFile(path);
    ASSERT_EQ(map.getErrorCode(), 0) << map.getErrorText();
    EXPECT_EQ(map.getFilename(), path);
    // getFilename is the path as given, and getFilepath is its folder, which here is the fixture's
    // folder.
    EXPECT_EQ(map.getFilepath(), folder);
    EXPECT_EQ(map.getLayers().at(0).cells.at(5).gid, 6u);
}

// Each failure leaves the map without layers. Only the unclosed element uses the XML parser's own
// message, which just has to be non-empty.
TEST_F(TmxMapFile, ReportsMissingEmptyAndMalformedFiles)
{
    struct Case
    {
        const char* name;
        const char* contents; // null: the file is not created
        uint16_t code;
        const char* text; // null: the XML parser's own description
    } cases[] = {
        {"missing.tmx", nullptr, 0x101, "Could not open the file."},
        {"empty.tmx", "", 0x401, "The size of the file is invalid."},
        {"unclosed.tmx", "<map width=\"3\"><layer name=\"a\"></map>", 0x201, nullptr},
        {"nomap.tmx", "<world/>", 0x301, "The document has no map element."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string path = c.contents ? write(c.name, c.contents) : folder + c.name;
        TmxMap map;
        map.parseFile(path);
        EXPECT_EQ(map.getErrorCode(), c.code);
        if (c.text)
            EXPECT_EQ(map.getErrorText(), c.text);
        else
            EXPECT_FALSE(map.getErrorText().empty());
        EXPECT_TRUE(map.getLayers().empty());
    }
}

// getFilepath is everything up to and including the last '/'. A name with no folder, or a file
// right under the root, gives "". None of these files exist, so the name and folder are kept even
// though opening fails.
TEST(TmxMapPath, FolderOfTheFileName)
{
    struct Case
    {
        const char* fileName;
        const char* folder;
    } cases[] = {
        {"res/L1/L1Map.tmx", "res/L1/"}, {"./res/L1/L1Map.tmx", "./res/L1/"}, {"L1Map.tmx", ""}, {"/L1Map.tmx", ""},
        {"/maps/L1Map.tmx", "/maps/"},
    };
    for (const Case& c : cases)
    {
        TmxMap map;
        map.parseFile(c.fileName);
        EXPECT_EQ(map.getFilename(), c.fileName);
        EXPECT_EQ(map.getFilepath(), c.folder) << c.fileName;
    }
}

TEST(TmxMapText, ReparsingReplacesTheEarlierContent)
{
    TmxMap map;
    map.parseText(mapText(TWO_TILESETS + layerText(" encoding=\"csv\"", "1,2,3,4,5,6")).c_str());
    // A failed parse leaves nothing from the earlier map, and a later successful parse on the same
    // object works normally.
    map.parseText("<map><layer>");
    EXPECT_EQ(map.getErrorCode(), 0x201);
    EXPECT_TRUE(map.getTilesets().empty());
    EXPECT_TRUE(map.getLayers().empty());
    map.parseText("<map width=\"5\"/>");
    EXPECT_EQ(map.getErrorCode(), 0);
    EXPECT_EQ(map.getWidth(), 5);
}

} // namespace

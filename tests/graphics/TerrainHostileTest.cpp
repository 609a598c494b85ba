// Hostile terrain files and height maps: each is read in a child process, which must end either
// read or refused with a warning (status 0) or with a clean fatal report (status 255 and the
// engine's message); never with a crash, a hang or a sanitizer report.
#include "core/Properties.h"
#include "graphics/HeightField.h"
#include "graphics/ImageFiles.h"
#include "graphics/TerrainFile.h"
#include "support/HostileFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

using namespace tessera;

namespace
{

// One hostile terrain definition: the text written to hostile.terrain, the exit status the child
// must end with, and a message the child's error output must match.
struct HostileCase
{
    const char* name;
    std::string text;
    // 0 when reading returns, whether the terrain was read or refused with a warning; 255 when the
    // engine stops with a fatal report.
    int status;
    // EXPECT_EXIT matches this as a regular expression against the child's error output, so an
    // empty message accepts any output and only the status is checked.
    const char* message;
};

// Terrain text whose heightmap block names a RAW file and its size, both inserted verbatim so that
// sizes can be out of range or not numbers at all.
std::string rawMap(const char* path, const char* size)
{
    return std::string("terrain\n{\nheightmap\n{\npath = ") + path + "\nsize = " + size + "\n}\n}\n";
}

// Terrain text over the valid 4 x 4 ramp.png, so that only the added keys are hostile.
std::string withKeys(const char* keys)
{
    return std::string("terrain\n{\nheightmap = ramp.png\n") + keys + "\n}\n";
}

const HostileCase HOSTILE_CASES[] = {
    {"raw_is_a_folder", rawMap("folder.raw", "2, 2"), 0, "Falied to read bytes from RAW heightfield image"},
    {"raw_is_endless", rawMap("zero.raw", "2, 2"), 0, "Falied to read bytes from RAW heightfield image"},
    {"raw_is_a_pipe", rawMap("pipe.raw", "2, 2"), 0, "Falied to read bytes from RAW heightfield image"},
    {"raw_far_too_long", rawMap("large.raw", "2, 2"), 0, "must be 8-bit or 16-bit, but found neither"},
    {"raw_size_wraps_around", rawMap("h.raw", "4294967295, 4"), 0, "Invalid 'width', 'height' or 'heightMax'"},
    {"raw_size_beyond_any_int", rawMap("h.raw", "1e30, 1e30"), 0, "Invalid 'width', 'height' or 'heightMax'"},
    {"raw_size_not_a_number", rawMap("h.raw", "nan, nan"), 0, "Invalid 'width', 'height' or 'heightMax'"},
    {"raw_grid_past_the_limit", rawMap("h.raw", "65536, 65536"), 0, "Invalid 'width', 'height' or 'heightMax'"},
    {"raw_one_row", rawMap("h.raw", "16, 1"), 0, "Failed to read heightfield heights for terrain definition"},
    {"png_one_row", "terrain\n{\nheightmap = row.png\n}\n", 0, "Invalid heightfield size 4 x 1"},
    {"png_is_a_folder", "terrain\n{\nheightmap = folder.png\n}\n", 255, "Failed to open image file 'folder.png'"},
    {"png_is_endless", "terrain\n{\nheightmap = zero.png\n}\n", 255, "Failed to open image file 'zero.png'"},
    {"patch_size_largest_int", withKeys("patchSize = 2147483647"), 0, ""},
    {"detail_levels_largest_int", withKeys("detailLevels = 2147483647"), 0, ""},
    {"sizes_unbounded", withKeys("size = inf, -inf, 1e39\nskirtScale = 3e38"), 0, ""},
    {"patch_size_text", withKeys("patchSize = wide"), 255,
     "Error attempting to parse property 'patchSize' as an integer."},
    {"skirt_scale_text", withKeys("skirtScale = deep"), 255, "as a float"},
    {"layer_index_text", withKeys("layer\n{\nindex = first\n}\n"), 255,
     "tessera::Properties::getInt -- Error attempting to parse property 'index' as an integer."},
    {"layer_row_past_int", withKeys("layer\n{\nrow = 99999999999\n}\n"), 255,
     "Error attempting to parse property 'row' as an integer."},
    {"layer_textures_not_files",
     withKeys("layer\n{\ntexture\n{\npath = folder.raw\n}\nblend\n{\npath = zero.png\n}\n}"), 0, ""},
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

class TerrainHostileFile : public ::testing::TestWithParam<HostileCase>
{
};

} // namespace

TEST_P(TerrainHostileFile, IsReadRefusedOrEndsInACleanReport)
{
    const HostileCase& c = GetParam();
    test::TempFolder folder;
    test::writeHostileFiles(folder, ".raw", 1024);
    test::writeHostileFiles(folder, ".png", 1024);
    // 16 bytes of height 3: exactly one row of 16 8-bit samples for raw_one_row, which reads every
    // byte and is still refused for having a single row.
    folder.writeBytes("h.raw", std::vector<unsigned char>(16, 3));
    imagefiles::PngSpec ramp;
    ramp.width = 4;
    ramp.height = 4;
    // 48 bytes for 4 x 4 pixels, three bytes per pixel.
    ramp.pixels = imagefiles::pattern(48);
    folder.writeBytes("ramp.png", imagefiles::png(ramp));
    imagefiles::PngSpec row;
    row.width = 4;
    row.height = 1;
    folder.writeBytes("row.png", imagefiles::png(row));
    folder.write("hostile.terrain", c.text);
    // The child reaches exit(0) only if read() returns; a fatal report must end it with 255 before
    // that.
    EXPECT_EXIT(
        {
            std::unique_ptr<Properties> properties(Properties::create("hostile.terrain"));
            TerrainFile file;
            file.read(properties.get(), "hostile.terrain");
            std::exit(0);
        },
        ::testing::ExitedWithCode(c.status), c.message);
}

// Case names become test names, so each must be distinct and made only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Corpus, TerrainHostileFile, ::testing::ValuesIn(HOSTILE_CASES),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

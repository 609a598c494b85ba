// Terrain files of any shape through the terrain file reader as a load reads them, then the
// geometry of every patch at every level the file asks for: nothing may crash, read or write
// out of bounds or allocate without bound; a refusal comes back as an error that says why, and
// a fatal report is a finding. The height maps and
// textures a file may name live in the run's own folder, which is the resource path; inputs
// that could climb out of it or name absolute paths are passed over.
#include "BytesStream.h"
#include "FuzzSupport.h"
#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "graphics/HeightField.h"
#include "graphics/TerrainFile.h"
#include "graphics/TerrainGeometry.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace tessera;
using namespace tessera::fuzz;

namespace
{

// A 4 x 4 RGB ramp, a one-row picture and a 2 x 2 RGBA one.
const unsigned char RAMP_PNG[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x04, 0x00, 0x00, 0x00, 0x04, 0x08, 0x02, 0x00, 0x00, 0x00, 0x26, 0x93, 0x09, 0x29, 0x00, 0x00, 0x00,
    0x3f, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x01, 0x34, 0x00, 0xcb, 0xff, 0x00, 0x00, 0x25, 0x4a, 0x6f, 0x94,
    0xb9, 0xde, 0x03, 0x28, 0x4d, 0x72, 0x97, 0x00, 0xbc, 0xe1, 0x06, 0x2b, 0x50, 0x75, 0x9a, 0xbf, 0xe4, 0x09,
    0x2e, 0x53, 0x00, 0x78, 0x9d, 0xc2, 0xe7, 0x0c, 0x31, 0x56, 0x7b, 0xa0, 0xc5, 0xea, 0x0f, 0x00, 0x34, 0x59,
    0x7e, 0xa3, 0xc8, 0xed, 0x12, 0x37, 0x5c, 0x81, 0xa6, 0xcb, 0x19, 0xa6, 0x16, 0x09, 0x2e, 0x6a, 0x26, 0xf6,
    0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
const unsigned char ROW_PNG[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                                 0x44, 0x52, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
                                 0x00, 0x76, 0x5e, 0x98, 0x9a, 0x00, 0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78,
                                 0xda, 0x63, 0xe0, 0x44, 0x02, 0x00, 0x02, 0xcb, 0x00, 0x6d, 0x7f, 0xb9, 0x56, 0xda,
                                 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
const unsigned char RGBA_PNG[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x11, 0x49,
    0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x84, 0x19, 0x60, 0x0c, 0x00, 0x47, 0xca, 0x07,
    0xf9, 0x1a, 0xb6, 0xf1, 0xa9, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

void writePattern(const char* name, size_t size)
{
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i * 37);
    write(name, bytes.data(), bytes.size());
}

// What the corpus's files name: height maps of each kind (8 and 16 bits, too short, one row),
// textures, and things that are no files at all.
void writeCompanions()
{
    write("ramp.png", RAMP_PNG, sizeof(RAMP_PNG));
    write("row.png", ROW_PNG, sizeof(ROW_PNG));
    write("rgba.png", RGBA_PNG, sizeof(RGBA_PNG));
    writePattern("h8.raw", 64);   // 8 x 8 at 8 bits, 4 x 8 at 16
    writePattern("h16.r16", 128); // 8 x 8 at 16 bits
    writePattern("short.raw", 3);
    writePattern("wide.raw", 33 * 17);
    std::filesystem::create_directories(folder() / "folder.raw");
    std::filesystem::create_symlink("/dev/zero", folder() / "zero.raw");
    ::mkfifo((folder() / "pipe.raw").c_str(), 0600);
    std::ofstream{folder() / "large.r16"};
    std::filesystem::resize_file(folder() / "large.r16", (size_t(1) << 20) + 1);
}

void start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    makeFolder("tessera-terrain-fuzz-");
    writeCompanions();
    useFolderForResources();
    trapFatalReports();
}

/**
 * Every patch at every level the file asks for, as a terrain would cut it; fields past a few
 * thousand heights (only the long file can give one) are passed over to keep runs short.
 */
void buildPatches(const TerrainFile& file)
{
    const HeightField* field = file.heightField;
    const unsigned int columns = field->getColumnCount();
    const unsigned int rows = field->getRowCount();
    if (file.patchSize == 0 || file.patchSize > columns || file.patchSize > rows)
        __builtin_trap(); // the reader keeps patch sizes inside the field
    if (uint64_t(columns) * rows > 4096)
        return;
    TerrainLevelGeometry geometry;
    for (uint64_t z = 0; z < rows - 1; z += file.patchSize)
        for (uint64_t x = 0; x < columns - 1; x += file.patchSize)
        {
            uint64_t step = 1;
            for (unsigned int level = 0; level < file.detailLevels && step <= 2 * uint64_t(file.patchSize);
                 ++level, step *= 2)
            {
                TerrainLevelGeometry::Source source;
                source.heights = field->getArray();
                source.columns = columns;
                source.rows = rows;
                source.x1 = static_cast<unsigned int>(x);
                source.z1 = static_cast<unsigned int>(z);
                source.x2 = static_cast<unsigned int>(std::min<uint64_t>(x + file.patchSize, columns - 1));
                source.z2 = static_cast<unsigned int>(std::min<uint64_t>(z + file.patchSize, rows - 1));
                source.step = static_cast<unsigned int>(step);
                source.skirtScale = file.skirtScale;
                source.scale = file.localScale;
                if (!geometry.build(source))
                    __builtin_trap(); // every patch spans at least one step each way
                if (geometry.indices.size() != TerrainLevelGeometry::stripIndexCount(geometry.width, geometry.height))
                    __builtin_trap();
            }
        }
    field->getHeight(-1.0f, 1e9f);
    field->getHeight(columns * 0.5f, rows * 0.5f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    start();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (climbsOut(text) || text.find("= /") != std::string::npos || text.find("=/") != std::string::npos)
        return 0;
    BytesStream stream(data, size);
    std::string error;
    std::unique_ptr<Properties> root(Properties::create(&stream, &error));
    if (!root)
        return 0;
    TerrainFile file;
    LoadError refusal;
    if (!file.parse(root.get(), "fuzz.terrain", &refusal))
    {
        if (refusal.reporter.empty() || refusal.message.empty())
            __builtin_trap(); // a refusal always says why
        return 0;
    }
    if (file.heightField)
        buildPatches(file);
    return 0;
}

/*
 * Reads a terrain namespace into a TerrainFile: the height field, the world size turned into a
 * scale per grid step, the patch size, detail levels, skirt scale, normal map, material and
 * texture layers. read does the work and warns under Terrain::create's name. parse wraps read for
 * a load, treating read's own failures as success with no height field. The file owns the field
 * until takeHeightField hands it on, and otherwise releases it when destroyed. Namespace searches
 * rewind before and after, so callers always see iteration from the start.
 */
#include "graphics/TerrainFile.h"

#include "core/FileSystem.h"
#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "graphics/HeightField.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

namespace tessera
{
namespace
{

const char* const REPORTER = "tessera::Terrain::create";

#define TERRAIN_WARN(...) Logger::report(Logger::LEVEL_WARN, REPORTER, __VA_ARGS__)

/** The first child namespace called `name` (by its namespace name, not its id), or null. */
Properties* childNamed(Properties* space, const char* name)
{
    // Rewinding first makes the search start at the first child, and rewinding after leaves the
    // cursor at the start for the caller.
    space->rewind();
    Properties* found = nullptr;
    while (Properties* child = space->getNextNamespace())
    {
        if (std::strcmp(child->getNamespace(), name) == 0)
        {
            found = child;
            break;
        }
    }
    space->rewind();
    return found;
}

HeightField* readHeightMap(Properties* terrain, const char* filePath)
{
    std::string path;
    // A heightmap block takes precedence over a heightmap property. Only the block can describe
    // RAW data, because RAW needs a size.
    if (Properties* heightmap = childNamed(terrain, "heightmap"))
    {
        if (!heightmap->getPath("path", &path))
        {
            TERRAIN_WARN("No 'path' property supplied in heightmap section of terrain definition: %s", filePath);
            return nullptr;
        }
        const std::string ext = FileSystem::getExtension(path.c_str());
        if (ext == ".PNG")
            return HeightField::createFromImage(path.c_str(), 0.0f, 1.0f);
        if (ext == ".RAW" || ext == ".R16")
        {
            Vector2 size;
            if (!Properties::parseVector2(heightmap->getString("size"), &size))
            {
                TERRAIN_WARN("Invalid or missing 'size' attribute in heightmap defintion of terrain definition: %s",
                             filePath);
                return nullptr;
            }
            // Out of the int range the conversion would be undefined; such a size is refused anyway.
            auto toSize = [](float value) {
                // A negative, NaN or too-large size becomes 0. Going through long long lets values
                // from INT_MAX up to 2^32 convert, so 513.7 becomes 513.
                return value >= 0.0f && value < 4294967296.0f ? static_cast<unsigned int>(static_cast<long long>(value))
                                                              : 0u;
            };
            return HeightField::createFromRAW(path.c_str(), toSize(size.x), toSize(size.y), 0.0f, 1.0f);
        }
        TERRAIN_WARN("Unsupported heightmap format ('%s') in terrain definition: %s", path.c_str(), filePath);
        return nullptr;
    }

    // Without a block, the heightmap property can only name a PNG.
    if (!terrain->getPath("heightmap", &path))
    {
        TERRAIN_WARN("No 'heightmap' property supplied in terrain definition: %s", filePath);
        return nullptr;
    }
    const std::string ext = FileSystem::getExtension(path.c_str());
    if (ext == ".PNG")
        return HeightField::createFromImage(path.c_str(), 0.0f, 1.0f);
    if (ext == ".RAW" || ext == ".R16")
        TERRAIN_WARN("RAW heightmaps must be specified inside a heightmap block with width and height properties.");
    else
        TERRAIN_WARN("Unsupported 'heightmap' format ('%s') in terrain definition: %s.", path.c_str(), filePath);
    return nullptr;
}

int blendChannelOf(const char* text)
{
    // No channel text means channel 0.
    if (!text || !*text)
        return 0;
    // Only the first character counts, in either case: 'g', '1' or "Green" give 1, and anything
    // unrecognised, 'R' included, gives 0.
    switch (std::toupper(static_cast<unsigned char>(text[0])))
    {
    case '1':
    case 'G':
        return 1;
    case '2':
    case 'B':
        return 2;
    case '3':
    case 'A':
        return 3;
    default:
        return 0;
    }
}

void readLayers(Properties* terrain, std::vector<TerrainFile::Layer>& layers)
{
    // A layer without an index numbers on from the last layer read, so indices 5, none, none
    // become 5, 6, 7.
    int nextIndex = 0;
    terrain->rewind();
    while (Properties* space = terrain->getNextNamespace())
    {
        if (std::strcmp(space->getNamespace(), "layer") != 0)
            continue;
        TerrainFile::Layer layer;
        layer.index = space->exists("index") ? space->getInt("index") : nextIndex;
        // An index of INT_MAX has no successor: the next layer without one takes the same index.
        nextIndex = layer.index < INT_MAX ? layer.index + 1 : layer.index;
        if (Properties* texture = childNamed(space, "texture"))
        {
            // A missing path leaves texturePath empty, and Terrain::applyLayer then refuses that
            // layer.
            texture->getPath("path", &layer.texturePath);
            if (const char* repeat = texture->getString("repeat"))
            {
                // An unparseable repeat falls back to 1, 1, while a missing one keeps the default.
                if (!Properties::parseVector2(repeat, &layer.textureRepeat))
                    layer.textureRepeat.set(1.0f, 1.0f);
            }
        }
        if (Properties* blend = childNamed(space, "blend"))
        {
            blend->getPath("path", &layer.blendPath);
            layer.blendChannel = blendChannelOf(blend->getString("channel"));
        }
        // A row or column of -1 makes the layer apply to every patch along that axis.
        layer.row = space->exists("row") ? space->getInt("row") : -1;
        layer.column = space->exists("column") ? space->getInt("column") : -1;
        layers.push_back(layer);
    }
    terrain->rewind();
}

} // namespace

TerrainFile::~TerrainFile()
{
    if (heightField)
        heightField->release();
}

HeightField* TerrainFile::takeHeightField()
{
    // The member is cleared so the destructor no longer releases what the caller now holds.
    HeightField* field = heightField;
    heightField = nullptr;
    return field;
}

bool TerrainFile::parse(Properties* properties, const char* filePath, LoadError* error)
{
    // A definition read says it is of no use by leaving the height field out.
    return parseRefusing(error,
                         [&](LoadError*)
                         {
                             // read's result can be dropped because read returns false only with
                             // heightField still null, and Terrain::parse treats a null field as
                             // no terrain.
                             read(properties, filePath);
                             return true;
                         });
}

bool TerrainFile::read(Properties* properties, const char* filePath)
{
    if (!filePath)
        filePath = "";
    Properties* terrain = properties;
    // When the namespace name is empty, its first child namespace is read as the terrain.
    if (terrain && !*terrain->getNamespace())
    {
        terrain->rewind();
        terrain = terrain->getNextNamespace();
    }
    if (!terrain)
    {
        TERRAIN_WARN("Invalid terrain definition.");
        return false;
    }

    // The other values are still read after a failed height map, so their warnings come before the
    // failure is reported.
    heightField = readHeightMap(terrain, filePath);

    Vector3 size;
    if (const char* text = terrain->getString("size"))
    {
        // A size needs all three components. A bad one warns and counts as no size, so the default
        // below applies.
        if (std::sscanf(text, "%f,%f,%f", &size.x, &size.y, &size.z) != 3)
        {
            TERRAIN_WARN("Invalid 'size' value ('%s') in terrain definition: %s", text, filePath);
            size.set(0.0f, 0.0f, 0.0f);
        }
    }
    const int patch = terrain->exists("patchSize") ? terrain->getInt("patchSize") : 0;
    const int levels = terrain->exists("detailLevels") ? terrain->getInt("detailLevels") : 1;
    // Zero or negative detail levels become 1.
    detailLevels = levels > 0 ? static_cast<unsigned int>(levels) : 1;
    const float skirt = terrain->exists("skirtScale") ? terrain->getFloat("skirtScale") : 0.0f;
    skirtScale = skirt > 0.0f ? skirt : 0.0f;
    if (const char* normal = terrain->getString("normalMap"))
        normalMap = normal;
    if (const char* path = terrain->getString("material"))
        material = path;

    if (!heightField)
    {
        TERRAIN_WARN("Failed to read heightfield heights for terrain definition: %s", filePath);
        return false;
    }
    const unsigned int columns = heightField->getColumnCount();
    const unsigned int rows = heightField->getRowCount();
    // The default size is the grid's own extent in x and z, with a height of 0.3 times the mean
    // side: a 257 x 129 field gives 257, 57.9, 129.
    if (size.x == 0.0f && size.y == 0.0f && size.z == 0.0f)
        size.set(static_cast<float>(columns), (columns + rows) * 0.5f * 0.3f, static_cast<float>(rows));
    // A patch size outside 1 to min(columns, rows) falls back to min(columns, 32, rows).
    if (patch <= 0 || static_cast<unsigned int>(patch) > columns || static_cast<unsigned int>(patch) > rows)
        patchSize = std::min(std::min(columns, 32u), rows);
    else
        patchSize = static_cast<unsigned int>(patch);
    // A height field has at least two columns and rows, so neither division is by zero.
    localScale.set(size.x / (columns - 1), size.y, size.z / (rows - 1));

    // Layers are read only once the height field and sizes are in place, and they are appended to
    // the list.
    readLayers(terrain, layers);
    return true;
}

} // namespace tessera

#pragma once

#include "math/Vector2.h"
#include "math/Vector3.h"

#include <string>
#include <vector>

namespace tessera
{

class HeightField;
class Properties;
struct LoadError;

/**
 * What a terrain namespace asks for, read and checked without touching GL: the height field
 * (loaded here), the sizes and the layers. Every warning about the file's own text is made
 * here, under the name of Terrain::create.
 */
struct TerrainFile
{
    struct Layer
    {
        int index = 0;
        /** Empty when the layer names no texture that exists. */
        std::string texturePath;
        Vector2 textureRepeat = Vector2(1.0f, 1.0f);
        std::string blendPath;
        int blendChannel = 0;
        int row = -1;
        int column = -1;
    };

    TerrainFile() = default;
    ~TerrainFile();
    TerrainFile(const TerrainFile&) = delete;
    TerrainFile& operator=(const TerrainFile&) = delete;

    /** The loaded heights, owned until taken. */
    HeightField* heightField = nullptr;
    /** World units per grid step (x, z) and per height unit (y). */
    Vector3 localScale;
    unsigned int patchSize = 0;
    unsigned int detailLevels = 1;
    float skirtScale = 0.0f;
    std::string normalMap;
    std::string material;
    std::vector<Layer> layers;

    /**
     * Reads the namespace (its first child when its name is empty); `filePath` is what the
     * warnings quote. False, after the warning, for a definition no terrain can be made from.
     * What the load must refuse (a value that is no number, a height map the image reader
     * refuses) is the refusal of the load under way (LoadRefusals), and fatal outside one.
     */
    bool read(Properties* properties, const char* filePath);

    /**
     * As read, for a load: true when read, or, after read's warning, without a height field for
     * a definition no terrain can be made from; false with the report in `error` for what the
     * load must refuse.
     */
    bool parse(Properties* properties, const char* filePath, LoadError* error);

    /** The height field, now the caller's. */
    HeightField* takeHeightField();
};

} // namespace tessera

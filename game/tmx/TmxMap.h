#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TmxMap;

/** Name -> value pairs of a map part; a later property of the same name replaces the earlier. */
using TmxPropertySet = std::map<std::string, std::string>;

struct TmxImage
{
    std::string source;
    int width = 0;
    int height = 0;
    /** The transparent colour as written in the file. */
    std::string trans;
};

struct TmxTile
{
    int id = 0;
    TmxPropertySet properties;
};

struct TmxTileset
{
    int firstGid = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    int margin = 0;
    int spacing = 0;
    std::string name;
    std::unique_ptr<TmxImage> image;
    /** One entry per tile the image holds; tile i has id i. */
    std::vector<TmxTile> tiles;
    TmxPropertySet properties;
};

/** One cell of a tile layer. */
struct TmxMapTile
{
    /** The tile set the gid falls into, -1 when none does. */
    int tilesetIndex = -1;
    /** The id inside the tile set, or the bare gid when no tile set matches. */
    uint32_t id = 0;
    /** The value as stored, flag bits included. */
    uint32_t gid = 0;
    bool flippedHorizontally = false;
    bool flippedVertically = false;
    bool flippedDiagonally = false;

    static const uint32_t FLIPPED_HORIZONTALLY_FLAG = 0x80000000u;
    static const uint32_t FLIPPED_VERTICALLY_FLAG = 0x40000000u;
    static const uint32_t FLIPPED_DIAGONALLY_FLAG = 0x20000000u;

    /** Splits off the flag bits and finds the last tile set whose first gid is at most the rest. */
    static TmxMapTile fromGid(uint32_t gid, const std::vector<TmxTileset>& tilesets);
};

/**
 * The tile-set search of TmxMapTile::fromGid for many cells at once: a layer may hold
 * millions of cells and a map thousands of tile sets, so each lookup is a binary search.
 */
class TmxGidLookup
{
public:
    explicit TmxGidLookup(const std::vector<TmxTileset>& tilesets);

    TmxMapTile cellFor(uint32_t gid) const;

private:
    /** Entry i: the smallest first gid of tile sets i to the last; never decreases with i. */
    std::vector<long long> _smallestFirstGidFrom;
};

/** What tile layers and image layers have alike. */
struct TmxLayerBase
{
    const TmxMap* map = nullptr;
    std::string name;
    int width = 0;
    int height = 0;
    float opacity = 1.0f;
    bool visible = true;
    int parseOrder = 0;
    TmxPropertySet properties;
};

struct TmxLayer : TmxLayerBase
{
    enum Encoding
    {
        ENCODING_XML = 0,
        ENCODING_BASE64 = 1,
        ENCODING_CSV = 2
    };

    enum Compression
    {
        COMPRESSION_NONE = 0,
        COMPRESSION_ZLIB = 1,
        COMPRESSION_GZIP = 2
    };

    Encoding encoding = ENCODING_XML;
    Compression compression = COMPRESSION_NONE;
    /** width * height cells, row-major: cell x + y * width. */
    std::vector<TmxMapTile> cells;

    /** The cell at (x, y), null outside the layer. */
    const TmxMapTile* getCell(int x, int y) const;
};

struct TmxImageLayer : TmxLayerBase
{
    std::unique_ptr<TmxImage> image;
};

struct TmxPoint
{
    int x = 0;
    int y = 0;
};

struct TmxEllipse
{
    int centerX = 0;
    int centerY = 0;
    int radiusX = 0;
    int radiusY = 0;
};

struct TmxObject
{
    std::string name;
    std::string type;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    /** The tile of a tile object, flag bits included; 0 for other objects. */
    int gid = 0;
    std::unique_ptr<TmxEllipse> ellipse;
    std::unique_ptr<std::vector<TmxPoint>> polygon;
    std::unique_ptr<std::vector<TmxPoint>> polyline;
    TmxPropertySet properties;
};

struct TmxObjectGroup
{
    std::string name;
    int width = 0;
    int height = 0;
    int visible = 1;
    int parseOrder = 0;
    TmxPropertySet properties;
    std::vector<TmxObject> objects;
};

/**
 * A Tiled (TMX) map read into plain records. Failures are kept as an error code and text for
 * the caller to check; the reader never stops the program. A map file is outside input, so
 * every size in it is checked before it sizes anything, and the reader refuses files and
 * documents beyond the limits below.
 */
class TmxMap
{
public:
    enum Orientation
    {
        ORIENTATION_ORTHOGONAL = 1,
        ORIENTATION_ISOMETRIC = 2,
        ORIENTATION_STAGGERED = 3
    };

    enum Error : uint16_t
    {
        ERROR_NONE = 0,
        ERROR_COULD_NOT_OPEN = 0x101,
        ERROR_COULD_NOT_READ = 0x102,
        ERROR_PARSING = 0x201,
        ERROR_MARKUP_LIMITS = 0x202,
        ERROR_NO_MAP_ELEMENT = 0x301,
        ERROR_NUMBER_OUT_OF_RANGE = 0x302,
        ERROR_INVALID_FILE_SIZE = 0x401,
        ERROR_INVALID_LAYER_SIZE = 0x402,
        ERROR_INVALID_TILE_COUNT = 0x403
    };

    /** Larger files are refused before anything is read. */
    static const size_t MAX_FILE_SIZE = 16u << 20;
    /** Cells one layer may have, and all layers of a map together. */
    static const size_t MAX_LAYER_CELLS = 1u << 20;
    static const size_t MAX_MAP_CELLS = 1u << 22;
    /** Tiles the images of all tile sets of a map may be cut into together. */
    static const size_t MAX_MAP_TILES = 1u << 20;
    /** The XML parser recurses per nesting level and checks duplicate attributes pairwise. */
    static const int MAX_ELEMENT_DEPTH = 128;
    static const int MAX_ELEMENT_ATTRIBUTES = 64;

    TmxMap() = default;
    TmxMap(const TmxMap&) = delete;
    TmxMap& operator=(const TmxMap&) = delete;

    /** Reads a whole map file; check getErrorCode afterwards. */
    void parseFile(const std::string& fileName);

    /** Reads a map from NUL-terminated text (null reads as empty text). */
    void parseText(const char* text);

    const std::string& getFilename() const { return _filename; }
    /** The file name up to and including its last "/". */
    const std::string& getFilepath() const { return _filepath; }
    double getVersion() const { return _version; }
    Orientation getOrientation() const { return _orientation; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    int getTileWidth() const { return _tileWidth; }
    int getTileHeight() const { return _tileHeight; }
    const std::vector<TmxLayer>& getLayers() const { return _layers; }
    const std::vector<TmxImageLayer>& getImageLayers() const { return _imageLayers; }
    const std::vector<TmxObjectGroup>& getObjectGroups() const { return _objectGroups; }
    const std::vector<TmxTileset>& getTilesets() const { return _tilesets; }
    const TmxPropertySet& getProperties() const { return _properties; }

    uint16_t getErrorCode() const { return _errorCode; }
    const std::string& getErrorText() const { return _errorText; }
    bool hasError() const { return _errorCode != ERROR_NONE; }

    /** The text that goes with one of the reader's own error codes. */
    static const char* errorText(Error code);

private:
    friend class TmxMapReader;

    void clearContent();
    void setError(Error code);
    void setError(Error code, const std::string& text);

    std::string _filename;
    std::string _filepath;
    double _version = 0.0;
    Orientation _orientation = ORIENTATION_ORTHOGONAL;
    int _width = 0;
    int _height = 0;
    int _tileWidth = 0;
    int _tileHeight = 0;
    std::vector<TmxLayer> _layers;
    std::vector<TmxImageLayer> _imageLayers;
    std::vector<TmxObjectGroup> _objectGroups;
    std::vector<TmxTileset> _tilesets;
    TmxPropertySet _properties;
    uint16_t _errorCode = ERROR_NONE;
    std::string _errorText;
};

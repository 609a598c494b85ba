/*
 * Fills a TmxMap from a parsed TinyXML "map" element. read walks the map's children in document
 * order and hands each one to a reader for tile sets, tile layers, image layers or object groups;
 * each of these builds a local record and appends it to the map only if no error was set in the
 * meantime. The map's error code is the shared state: failed() checks it between steps. Running
 * cell and tile totals cap memory across all layers and tile sets. Tile sets must come before the
 * layers that use them, because each layer resolves its gids against the tile sets read so far.
 */
#include "tmx/TmxMapReader.h"

#include "tmx/TmxLayerData.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <tinyxml.h>

namespace
{

bool named(const TiXmlElement* element, const char* name)
{
    return std::strcmp(element->Value(), name) == 0;
}

// Saturates instead of wrapping, so INT_MAX + 5 comes back as INT_MAX and INT_MIN - 1 as INT_MIN.
int clampToInt(long long value)
{
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

// Halves divide toward zero, as the format's integer arithmetic does; the sums are taken
// wide so that coordinates near the limits cannot overflow.
std::unique_ptr<TmxEllipse> ellipseOf(const TmxObject& object)
{
    auto ellipse = std::make_unique<TmxEllipse>();
    // With x 10 and width 5 the radius is 2 and the centre 12; a negative width of -5 gives a
    // radius of -2.
    ellipse->radiusX = object.width / 2;
    ellipse->radiusY = object.height / 2;
    ellipse->centerX = clampToInt(static_cast<long long>(object.x) + ellipse->radiusX);
    ellipse->centerY = clampToInt(static_cast<long long>(object.y) + ellipse->radiusY);
    return ellipse;
}

// An absent or unknown encoding falls back to XML, so the cells are then taken from "tile"
// children.
TmxLayer::Encoding encodingOf(const char* text)
{
    if (text && std::strcmp(text, "base64") == 0)
        return TmxLayer::ENCODING_BASE64;
    if (text && std::strcmp(text, "csv") == 0)
        return TmxLayer::ENCODING_CSV;
    return TmxLayer::ENCODING_XML;
}

// An unknown compression reads as none, so the decoded base64 bytes are then used as raw cell
// values.
TmxLayer::Compression compressionOf(const char* text)
{
    if (text && std::strcmp(text, "zlib") == 0)
        return TmxLayer::COMPRESSION_ZLIB;
    if (text && std::strcmp(text, "gzip") == 0)
        return TmxLayer::COMPRESSION_GZIP;
    return TmxLayer::COMPRESSION_NONE;
}

} // namespace

void TmxMapReader::read(const TiXmlElement* mapElement)
{
    readMapAttributes(mapElement);
    // One counter is shared by layers, image layers and object groups, so their relative order
    // survives being split across three vectors: tileset, layer, objectgroup gives the layer 0 and
    // the group 1.
    int parseOrder = 0;
    for (const TiXmlElement* child = mapElement->FirstChildElement(); child && !failed();
         child = child->NextSiblingElement())
    {
        // A repeated map "properties" element merges into the same set, with later names replacing
        // earlier ones; unknown elements are skipped.
        if (named(child, "properties"))
            readPropertySet(child, _map._properties);
        else if (named(child, "tileset"))
            readTileset(child);
        else if (named(child, "layer"))
            readLayer(child, parseOrder++);
        else if (named(child, "imagelayer"))
            readImageLayer(child, parseOrder++);
        else if (named(child, "objectgroup"))
            readObjectGroup(child, parseOrder++);
    }
}

void TmxMapReader::readMapAttributes(const TiXmlElement* element)
{
    readNumber(TmxNumber::scanDouble(element->Attribute("version"), _map._version));
    readInt(element, "width", _map._width);
    readInt(element, "height", _map._height);
    readInt(element, "tilewidth", _map._tileWidth);
    readInt(element, "tileheight", _map._tileHeight);
    // A missing or unknown orientation keeps the current value, which is orthogonal by default.
    const char* orientation = element->Attribute("orientation");
    if (!orientation)
        return;
    if (std::strcmp(orientation, "orthogonal") == 0)
        _map._orientation = TmxMap::ORIENTATION_ORTHOGONAL;
    else if (std::strcmp(orientation, "isometric") == 0)
        _map._orientation = TmxMap::ORIENTATION_ISOMETRIC;
    else if (std::strcmp(orientation, "staggered") == 0)
        _map._orientation = TmxMap::ORIENTATION_STAGGERED;
}

void TmxMapReader::readTileset(const TiXmlElement* element)
{
    TmxTileset tileset;
    readInt(element, "firstgid", tileset.firstGid);
    readInt(element, "tilewidth", tileset.tileWidth);
    readInt(element, "tileheight", tileset.tileHeight);
    readInt(element, "margin", tileset.margin);
    readInt(element, "spacing", tileset.spacing);
    readString(element, "name", tileset.name);
    if (const TiXmlElement* image = element->FirstChildElement("image"))
        tileset.image = readImage(image);
    // Stops before cutting tiles if an attribute was out of range, so that no tile count is added
    // to the map total for a tile set that is dropped.
    if (failed())
        return;
    addTilesCutFromImage(tileset);
    for (const TiXmlElement* tile = element->FirstChildElement("tile"); tile && !failed();
         tile = tile->NextSiblingElement("tile"))
    {
        // Tiles the image does not hold (or an external tile set's tiles) have nowhere to go.
        int id = -1;
        readInt(tile, "id", id);
        if (id >= 0 && static_cast<size_t>(id) < tileset.tiles.size())
            readProperties(tile, tileset.tiles[static_cast<size_t>(id)].properties);
    }
    readProperties(element, tileset.properties);
    if (!failed())
        _map._tilesets.push_back(std::move(tileset));
}

// A tile set without an image, or with a tile size of 0 (an external tile set, which is not
// read, looks like that), is cut into no tiles.
void TmxMapReader::addTilesCutFromImage(TmxTileset& tileset)
{
    if (!tileset.image || tileset.tileWidth <= 0 || tileset.tileHeight <= 0)
        return;
    // Integer division drops partial tiles. A 100x70 image with 32x32 tiles gives 2 rows and 3
    // columns, so 6 tiles. Margin and spacing are not used here, and a negative image size yields
    // no tiles.
    long long rows = tileset.image->height / tileset.tileHeight;
    long long columns = tileset.image->width / tileset.tileWidth;
    if (rows <= 0 || columns <= 0)
        return;
    // Both factors are at most INT_MAX, so the product fits in long long.
    size_t count = static_cast<size_t>(rows * columns);
    // Written as a subtraction so that it cannot overflow, since _tilesInMap never exceeds
    // MAX_MAP_TILES.
    if (count > TmxMap::MAX_MAP_TILES - _tilesInMap)
    {
        _map.setError(TmxMap::ERROR_INVALID_TILE_COUNT);
        return;
    }
    _tilesInMap += count;
    tileset.tiles.resize(count);
    for (size_t id = 0; id < count; ++id)
        tileset.tiles[id].id = static_cast<int>(id);
}

void TmxMapReader::readLayer(const TiXmlElement* element, int parseOrder)
{
    TmxLayer layer;
    readLayerBase(element, parseOrder, layer);
    // Cells are sized before the data is read, so a layer without a data element keeps all its
    // cells empty (tile set -1, gid 0).
    if (failed() || !allocateCells(layer))
        return;
    if (const TiXmlElement* data = element->FirstChildElement("data"))
        readCells(data, layer);
    if (!failed())
        _map._layers.push_back(std::move(layer));
}

void TmxMapReader::readLayerBase(const TiXmlElement* element, int parseOrder, TmxLayerBase& layer)
{
    layer.map = &_map;
    layer.parseOrder = parseOrder;
    readString(element, "name", layer.name);
    readInt(element, "width", layer.width);
    readInt(element, "height", layer.height);
    readFloat(element, "opacity", layer.opacity);
    readVisible(element, layer.visible);
    readProperties(element, layer.properties);
}

bool TmxMapReader::allocateCells(TmxLayer& layer)
{
    if (layer.width < 0 || layer.height < 0)
    {
        _map.setError(TmxMap::ERROR_INVALID_LAYER_SIZE);
        return false;
    }
    // Both factors fit in 31 bits, so the product cannot overflow.
    size_t count = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
    // The subtraction form cannot overflow because _cellsInMap stays within MAX_MAP_CELLS. Four
    // layers of 1<<20 cells exactly fill the map's 1<<22; a fifth layer of any nonzero size is
    // refused.
    if (count > TmxMap::MAX_LAYER_CELLS || count > TmxMap::MAX_MAP_CELLS - _cellsInMap)
    {
        _map.setError(TmxMap::ERROR_INVALID_LAYER_SIZE);
        return false;
    }
    _cellsInMap += count;
    layer.cells.assign(count, TmxMapTile());
    return true;
}

// Data beyond the layer's cells is ignored; cells the data does not reach stay empty.
void TmxMapReader::readCells(const TiXmlElement* data, TmxLayer& layer)
{
    layer.encoding = encodingOf(data->Attribute("encoding"));
    layer.compression = compressionOf(data->Attribute("compression"));
    // Only tile sets that appear earlier in the file take part in the lookup.
    TmxGidLookup lookup(_map._tilesets);
    switch (layer.encoding)
    {
    case TmxLayer::ENCODING_XML:
        readXmlCells(data, layer, lookup);
        break;
    case TmxLayer::ENCODING_CSV:
        readCsvCells(data->GetText(), layer, lookup);
        break;
    case TmxLayer::ENCODING_BASE64:
        readBase64Cells(data->GetText(), layer, lookup);
        break;
    }
}

void TmxMapReader::readXmlCells(const TiXmlElement* data, TmxLayer& layer, const TmxGidLookup& lookup)
{
    size_t index = 0;
    // The index advances for every tile element, even one without a readable gid, so that cell
    // stays empty and later tiles keep their positions.
    for (const TiXmlElement* tile = data->FirstChildElement("tile"); tile && index < layer.cells.size() && !failed();
         tile = tile->NextSiblingElement("tile"), ++index)
    {
        uint32_t gid = 0;
        if (readUnsigned(tile->Attribute("gid"), gid))
            layer.cells[index] = lookup.cellFor(gid);
    }
}

void TmxMapReader::readCsvCells(const char* text, TmxLayer& layer, const TmxGidLookup& lookup)
{
    size_t index = 0;
    forEachTmxPiece(text, ',',
                    [&](const char* piece)
                    {
                        // Returning false stops the walk once every cell is filled, or after an
                        // out-of-range number has failed the reading.
                        if (index >= layer.cells.size())
                            return false;
                        uint32_t gid = 0;
                        if (readUnsigned(piece, gid))
                            layer.cells[index] = lookup.cellFor(gid);
                        ++index;
                        return !failed();
                    });
}

void TmxMapReader::readBase64Cells(const char* text, TmxLayer& layer, const TmxGidLookup& lookup)
{
    std::vector<uint8_t> bytes = TmxLayerData::decodeBase64(text);
    if (layer.compression != TmxLayer::COMPRESSION_NONE)
    {
        // The output buffer holds exactly four bytes per cell; it is then shrunk to the length
        // inflateInto returns.
        std::vector<uint8_t> inflated(layer.cells.size() * 4);
        bool gzip = layer.compression == TmxLayer::COMPRESSION_GZIP;
        inflated.resize(TmxLayerData::inflateInto(bytes, gzip, inflated));
        bytes.swap(inflated);
    }
    // Short data fills only the leading cells: 10 bytes for a 4-cell layer give 2 values, and the
    // leftover 2 bytes are ignored.
    size_t count = std::min(bytes.size() / 4, layer.cells.size());
    for (size_t i = 0; i < count; ++i)
        layer.cells[i] = lookup.cellFor(TmxLayerData::valueAt(bytes.data(), i));
}

void TmxMapReader::readImageLayer(const TiXmlElement* element, int parseOrder)
{
    TmxImageLayer layer;
    // Image layers get no cells, so their width and height are only recorded and are not counted
    // toward the map cell total.
    readLayerBase(element, parseOrder, layer);
    if (const TiXmlElement* image = element->FirstChildElement("image"))
        layer.image = readImage(image);
    if (!failed())
        _map._imageLayers.push_back(std::move(layer));
}

void TmxMapReader::readObjectGroup(const TiXmlElement* element, int parseOrder)
{
    TmxObjectGroup group;
    group.parseOrder = parseOrder;
    readString(element, "name", group.name);
    readInt(element, "width", group.width);
    readInt(element, "height", group.height);
    // Kept as the raw integer, unlike a layer's visible flag, which is folded to a bool.
    readInt(element, "visible", group.visible);
    readProperties(element, group.properties);
    for (const TiXmlElement* object = element->FirstChildElement("object"); object && !failed();
         object = object->NextSiblingElement("object"))
        readObject(object, group);
    if (!failed())
        _map._objectGroups.push_back(std::move(group));
}

void TmxMapReader::readObject(const TiXmlElement* element, TmxObjectGroup& group)
{
    TmxObject object;
    readString(element, "name", object.name);
    readString(element, "type", object.type);
    readInt(element, "x", object.x);
    readInt(element, "y", object.y);
    readInt(element, "width", object.width);
    readInt(element, "height", object.height);
    // Tile objects keep the flip flags in the top bits, past the signed range.
    uint32_t gid = 0;
    // Scanned as unsigned so that a gid carrying the flip flags, such as 0x80000005, is not
    // refused as out of int range.
    if (readUnsigned(element->Attribute("gid"), gid))
        object.gid = static_cast<int32_t>(gid);
    // Must follow the position and size reads, because the ellipse is derived from them.
    if (element->FirstChildElement("ellipse"))
        object.ellipse = ellipseOf(object);
    if (const TiXmlElement* polygon = element->FirstChildElement("polygon"))
        object.polygon = readPoints(polygon);
    if (const TiXmlElement* polyline = element->FirstChildElement("polyline"))
        object.polyline = readPoints(polyline);
    readProperties(element, object.properties);
    group.objects.push_back(std::move(object));
}

// Each point is "x,y"; a number that cannot be read keeps the previous point's value.
std::unique_ptr<std::vector<TmxPoint>> TmxMapReader::readPoints(const TiXmlElement* element)
{
    auto points = std::make_unique<std::vector<TmxPoint>>();
    TmxPoint point;
    forEachTmxPiece(element->Attribute("points"), ' ',
                    [&](const char* piece)
                    {
                        // Consecutive spaces yield empty pieces, which are skipped rather than
                        // pushed as a repeat of the previous point.
                        if (*piece == '\0')
                            return true;
                        const char* end = piece;
                        // "5" without a comma keeps the previous y. An out-of-range x fails the
                        // reading, y is then skipped, and the point is still pushed before the
                        // walk stops.
                        if (readNumber(TmxNumber::scanInt(piece, point.x, &end)) && *end == ',')
                            readNumber(TmxNumber::scanInt(end + 1, point.y));
                        points->push_back(point);
                        return !failed();
                    });
    return points;
}

std::unique_ptr<TmxImage> TmxMapReader::readImage(const TiXmlElement* element)
{
    auto image = std::make_unique<TmxImage>();
    readString(element, "source", image->source);
    readInt(element, "width", image->width);
    readInt(element, "height", image->height);
    readString(element, "trans", image->trans);
    return image;
}

void TmxMapReader::readProperties(const TiXmlElement* owner, TmxPropertySet& properties)
{
    // Only the first "properties" child is read.
    if (const TiXmlElement* set = owner->FirstChildElement("properties"))
        readPropertySet(set, properties);
}

void TmxMapReader::readPropertySet(const TiXmlElement* set, TmxPropertySet& properties)
{
    for (const TiXmlElement* property = set->FirstChildElement("property"); property;
         property = property->NextSiblingElement("property"))
    {
        const char* name = property->Attribute("name");
        const char* value = property->Attribute("value");
        // A property without a name is stored under the empty key, and a repeated name keeps the
        // last value.
        properties[name ? name : ""] = value ? value : "";
    }
}

bool TmxMapReader::readNumber(TmxNumber::Result result)
{
    // Only the first out-of-range number sets the error, so the stored code stays that of the
    // first failure; NONE returns false without any error.
    if (result == TmxNumber::OUT_OF_RANGE && !failed())
        _map.setError(TmxMap::ERROR_NUMBER_OUT_OF_RANGE);
    return result == TmxNumber::OK;
}

bool TmxMapReader::readInt(const TiXmlElement* element, const char* name, int& target)
{
    return readNumber(TmxNumber::scanInt(element->Attribute(name), target));
}

bool TmxMapReader::readUnsigned(const char* text, uint32_t& target)
{
    return readNumber(TmxNumber::scanUnsigned(text, target));
}

bool TmxMapReader::readFloat(const TiXmlElement* element, const char* name, float& target)
{
    return readNumber(TmxNumber::scanFloat(element->Attribute(name), target));
}

void TmxMapReader::readVisible(const TiXmlElement* element, bool& target)
{
    // Any nonzero value, such as "2", counts as visible; an absent or unreadable value keeps the
    // current flag, which is true by default.
    int visible = 0;
    if (readInt(element, "visible", visible))
        target = visible != 0;
}

void TmxMapReader::readString(const TiXmlElement* element, const char* name, std::string& target)
{
    // An absent attribute keeps the target, while an empty one replaces it with the empty string.
    if (const char* text = element->Attribute(name))
        target = text;
}

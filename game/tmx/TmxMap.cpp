/*
 * Loads a Tiled map. parseFile reads a bounded file and passes its text to parseText, which checks
 * markup limits, parses the XML with TinyXML and hands the map element to TmxMapReader. Each parse
 * first clears the previous content. Each failure before the reader runs stops with an error code
 * and text set and the content left cleared. TmxGidLookup turns a global tile id into a tile set
 * index and local id, with the flip bits split off.
 */
#include "tmx/TmxMap.h"

#include "tmx/TmxFile.h"
#include "tmx/TmxMapReader.h"
#include "tmx/TmxMarkupCheck.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <tinyxml.h>

namespace
{

// The XML parser steps over a UTF-8 character by the length its lead byte announces, so a
// lead byte among the last few bytes of the text carries it past the terminating NUL. Enough
// NULs after the text keep every such step inside the buffer, where it then stops.
std::string withEndPadding(const char* text)
{
    const size_t padding = 8;
    // The NULs come after strlen's count, so the text still ends at its first NUL as before.
    std::string padded(text, std::strlen(text));
    padded.append(padding, '\0');
    return padded;
}

} // namespace

// Entry i holds the smallest firstGid among tile sets i to the last. This suffix minimum never
// decreases along the vector, which is what lets cellFor search it with upper_bound.
TmxGidLookup::TmxGidLookup(const std::vector<TmxTileset>& tilesets) : _smallestFirstGidFrom(tilesets.size())
{
    long long smallest = LLONG_MAX;
    for (size_t i = tilesets.size(); i-- > 0;)
    {
        smallest = std::min<long long>(smallest, tilesets[i].firstGid);
        _smallestFirstGidFrom[i] = smallest;
    }
}

TmxMapTile TmxGidLookup::cellFor(uint32_t gid) const
{
    const uint32_t flags = TmxMapTile::FLIPPED_HORIZONTALLY_FLAG | TmxMapTile::FLIPPED_VERTICALLY_FLAG |
                           TmxMapTile::FLIPPED_DIAGONALLY_FLAG;
    TmxMapTile cell;
    cell.gid = gid;
    cell.flippedHorizontally = (gid & TmxMapTile::FLIPPED_HORIZONTALLY_FLAG) != 0;
    cell.flippedVertically = (gid & TmxMapTile::FLIPPED_VERTICALLY_FLAG) != 0;
    cell.flippedDiagonally = (gid & TmxMapTile::FLIPPED_DIAGONALLY_FLAG) != 0;
    // Example: firstGids 1, 50, 20 give suffix minima 1, 20, 20. The stripped gid 25 finds index 2
    // with id 5, and gid 10 finds index 0 with id 9.
    const long long n = gid & ~flags;
    cell.id = static_cast<uint32_t>(n);
    // The last tile set whose first gid is at most n is the last i whose suffix minimum is:
    // there the minimum is that tile set's own first gid.
    auto past = std::upper_bound(_smallestFirstGidFrom.begin(), _smallestFirstGidFrom.end(), n);
    // No tile set starts at or below n, which includes an empty list: the cell keeps its default
    // tile set index, and id holds the stripped gid.
    if (past == _smallestFirstGidFrom.begin())
        return cell;
    auto found = past - 1;
    cell.tilesetIndex = static_cast<int>(found - _smallestFirstGidFrom.begin());
    cell.id = static_cast<uint32_t>(n - *found);
    return cell;
}

TmxMapTile TmxMapTile::fromGid(uint32_t gid, const std::vector<TmxTileset>& tilesets)
{
    // Builds the table anew on each call; one TmxGidLookup kept for many gids builds it only once.
    return TmxGidLookup(tilesets).cellFor(gid);
}

const TmxMapTile* TmxLayer::getCell(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return nullptr;
    size_t index = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width);
    // cells may be shorter than width * height, so an in-range coordinate past the stored cells
    // also yields null.
    return index < cells.size() ? &cells[index] : nullptr;
}

void TmxMap::parseFile(const std::string& fileName)
{
    clearContent();
    // Name and folder are set before reading, so they stay even when the read fails.
    _filename = fileName;
    _filepath = TmxFile::folderOf(fileName);
    std::string text;
    Error error = TmxFile::read(fileName, MAX_FILE_SIZE, text);
    if (error != ERROR_NONE)
    {
        setError(error);
        return;
    }
    parseText(text.c_str());
}

void TmxMap::parseText(const char* text)
{
    clearContent();
    if (!text)
        text = "";
    // Checked on the raw text before TinyXML sees it; over the limits, nothing is parsed at all.
    if (!TmxMarkupCheck::withinLimits(text, MAX_ELEMENT_DEPTH, MAX_ELEMENT_ATTRIBUTES))
    {
        setError(ERROR_MARKUP_LIMITS);
        return;
    }
    TiXmlDocument document;
    document.Parse(withEndPadding(text).c_str());
    if (document.Error())
    {
        const char* description = document.ErrorDesc();
        // Keeps TinyXML's own description instead of the generic text for ERROR_PARSING.
        setError(ERROR_PARSING, description ? description : "");
        return;
    }
    const TiXmlElement* mapElement = document.FirstChildElement("map");
    if (!mapElement)
    {
        setError(ERROR_NO_MAP_ELEMENT);
        return;
    }
    TmxMapReader(*this).read(mapElement);
}

const char* TmxMap::errorText(Error code)
{
    switch (code)
    {
    case ERROR_NONE:
        return "";
    case ERROR_COULD_NOT_OPEN:
        return "Could not open the file.";
    case ERROR_COULD_NOT_READ:
        return "Could not read the whole file.";
    case ERROR_PARSING:
        return "The text is not well-formed XML.";
    case ERROR_MARKUP_LIMITS:
        return "The markup nests too deeply or has too many attributes.";
    case ERROR_NO_MAP_ELEMENT:
        return "The document has no map element.";
    case ERROR_NUMBER_OUT_OF_RANGE:
        return "A number is out of range.";
    case ERROR_INVALID_FILE_SIZE:
        return "The size of the file is invalid.";
    case ERROR_INVALID_LAYER_SIZE:
        return "The size of a layer is invalid.";
    case ERROR_INVALID_TILE_COUNT:
        return "The tile count of the tile sets is invalid.";
    }
    // Reached only for a value outside the enumeration.
    return "";
}

void TmxMap::clearContent()
{
    _version = 0.0;
    _orientation = ORIENTATION_ORTHOGONAL;
    _width = _height = _tileWidth = _tileHeight = 0;
    _layers.clear();
    _imageLayers.clear();
    _objectGroups.clear();
    _tilesets.clear();
    _properties.clear();
    // Resetting the error means a successful parse after a failed one reports ERROR_NONE.
    _errorCode = ERROR_NONE;
    _errorText.clear();
}

void TmxMap::setError(Error code)
{
    setError(code, errorText(code));
}

void TmxMap::setError(Error code, const std::string& text)
{
    _errorCode = code;
    _errorText = text;
}

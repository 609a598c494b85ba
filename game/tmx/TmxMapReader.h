#pragma once

#include "tmx/TmxMap.h"
#include "tmx/TmxNumber.h"

class TiXmlElement;

/**
 * Fills a map from its parsed "map" element. The first failure is stored in the map and
 * ends the reading; what was read before it stays.
 */
class TmxMapReader
{
public:
    explicit TmxMapReader(TmxMap& map) : _map(map) {}

    void read(const TiXmlElement* mapElement);

private:
    bool failed() const { return _map.hasError(); }

    void readMapAttributes(const TiXmlElement* element);
    void readTileset(const TiXmlElement* element);
    void addTilesCutFromImage(TmxTileset& tileset);
    void readLayer(const TiXmlElement* element, int parseOrder);
    void readLayerBase(const TiXmlElement* element, int parseOrder, TmxLayerBase& layer);
    bool allocateCells(TmxLayer& layer);
    void readCells(const TiXmlElement* data, TmxLayer& layer);
    void readXmlCells(const TiXmlElement* data, TmxLayer& layer, const TmxGidLookup& lookup);
    void readCsvCells(const char* text, TmxLayer& layer, const TmxGidLookup& lookup);
    void readBase64Cells(const char* text, TmxLayer& layer, const TmxGidLookup& lookup);
    void readImageLayer(const TiXmlElement* element, int parseOrder);
    void readObjectGroup(const TiXmlElement* element, int parseOrder);
    void readObject(const TiXmlElement* element, TmxObjectGroup& group);
    std::unique_ptr<std::vector<TmxPoint>> readPoints(const TiXmlElement* element);
    std::unique_ptr<TmxImage> readImage(const TiXmlElement* element);
    void readProperties(const TiXmlElement* owner, TmxPropertySet& properties);
    void readPropertySet(const TiXmlElement* set, TmxPropertySet& properties);

    // Number reads return true when a value was stored. An absent or unreadable number
    // leaves the target as it was; one that does not fit its type fails the reading.
    bool readNumber(TmxNumber::Result result);
    bool readInt(const TiXmlElement* element, const char* name, int& target);
    bool readUnsigned(const char* text, uint32_t& target);
    bool readFloat(const TiXmlElement* element, const char* name, float& target);
    void readVisible(const TiXmlElement* element, bool& target);
    static void readString(const TiXmlElement* element, const char* name, std::string& target);

    TmxMap& _map;
    size_t _cellsInMap = 0;
    size_t _tilesInMap = 0;
};

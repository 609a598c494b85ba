#pragma once

#include "foundation/EnumTable.h"

#include <vector>

namespace tessera
{

/** The layout of one interleaved vertex: an ordered list of float elements. */
class VertexFormat
{
public:
    /** Values are fixed: scripts and bundles store them. */
    enum Usage : unsigned int
    {
        POSITION = 1,
        NORMAL = 2,
        COLOR = 3,
        TANGENT = 4,
        BINORMAL = 5,
        BLENDWEIGHTS = 6,
        BLENDINDICES = 7,
        TEXCOORD0 = 8,
        TEXCOORD1 = 9,
        TEXCOORD2 = 10,
        TEXCOORD3 = 11,
        TEXCOORD4 = 12,
        TEXCOORD5 = 13,
        TEXCOORD6 = 14,
        TEXCOORD7 = 15
    };

    class Element
    {
    public:
        unsigned int usage = 0;
        /** Number of float components, 1 to 4. */
        unsigned int size = 0;

        Element() = default;
        Element(Usage usage, unsigned int size) : usage(usage), size(size) {}
        bool operator==(const Element& e) const { return usage == e.usage && size == e.size; }
        bool operator!=(const Element& e) const { return !(*this == e); }
    };

    VertexFormat(const Element* elements, unsigned int elementCount);

    const Element& getElement(unsigned int index) const;
    unsigned int getElementCount() const;
    /** Bytes per vertex: every component is a 32-bit float. */
    unsigned int getVertexSize() const;

    bool operator==(const VertexFormat& f) const;
    bool operator!=(const VertexFormat& f) const;

    /** "POSITION" ... "TEXCOORD7", or "UNKNOWN". */
    static const char* toString(Usage usage);

private:
    std::vector<Element> _elements;
    unsigned int _vertexSize = 0;
};

template <>
const EnumTable& enumTable<VertexFormat::Usage>();

} // namespace tessera

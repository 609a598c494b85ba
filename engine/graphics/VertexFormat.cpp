/*
 * Describes one interleaved vertex as an ordered list of float elements and derives its byte size
 * from them. It also maps each usage to its name, both through toString and through an EnumTable
 * registered for VertexFormat::Usage.
 */
#include "graphics/VertexFormat.h"

namespace tessera
{

// The elements are copied, so the caller's array need not outlive the format; the size sums four
// bytes per component, e.g. 3+3+2 components give 32.
VertexFormat::VertexFormat(const Element* elements, unsigned int elementCount)
    : _elements(elements, elements + elementCount)
{
    for (const Element& element : _elements)
        _vertexSize += element.size * sizeof(float);
}

const VertexFormat::Element& VertexFormat::getElement(unsigned int index) const
{
    // index must be below getElementCount().
    return _elements[index];
}

unsigned int VertexFormat::getElementCount() const
{
    return static_cast<unsigned int>(_elements.size());
}

unsigned int VertexFormat::getVertexSize() const
{
    return _vertexSize;
}

bool VertexFormat::operator==(const VertexFormat& f) const
{
    // Order matters, and the vertex size need not be compared because it follows from the
    // elements.
    return _elements == f._elements;
}

bool VertexFormat::operator!=(const VertexFormat& f) const
{
    return !(*this == f);
}

const char* VertexFormat::toString(Usage usage)
{
    static const char* const names[] = {"POSITION",     "NORMAL",       "COLOR",     "TANGENT",   "BINORMAL",
                                        "BLENDWEIGHTS", "BLENDINDICES", "TEXCOORD0", "TEXCOORD1", "TEXCOORD2",
                                        "TEXCOORD3",    "TEXCOORD4",    "TEXCOORD5", "TEXCOORD6", "TEXCOORD7"};
    // Usages start at 1, so a valid usage is shifted down by POSITION to index the names.
    if (usage < POSITION || usage > TEXCOORD7)
        return "UNKNOWN";
    return names[usage - POSITION];
}

namespace
{

const EnumName usageNames[] = {{"POSITION", VertexFormat::POSITION},
                               {"NORMAL", VertexFormat::NORMAL},
                               {"COLOR", VertexFormat::COLOR},
                               {"TANGENT", VertexFormat::TANGENT},
                               {"BINORMAL", VertexFormat::BINORMAL},
                               {"BLENDWEIGHTS", VertexFormat::BLENDWEIGHTS},
                               {"BLENDINDICES", VertexFormat::BLENDINDICES},
                               {"TEXCOORD0", VertexFormat::TEXCOORD0},
                               {"TEXCOORD1", VertexFormat::TEXCOORD1},
                               {"TEXCOORD2", VertexFormat::TEXCOORD2},
                               {"TEXCOORD3", VertexFormat::TEXCOORD3},
                               {"TEXCOORD4", VertexFormat::TEXCOORD4},
                               {"TEXCOORD5", VertexFormat::TEXCOORD5},
                               {"TEXCOORD6", VertexFormat::TEXCOORD6},
                               {"TEXCOORD7", VertexFormat::TEXCOORD7}};

} // namespace

template <>
const EnumTable& enumTable<VertexFormat::Usage>()
{
    // Built on the first call and kept for later ones.
    static const EnumTable table = makeEnumTable("VertexFormat::Usage", usageNames);
    return table;
}

} // namespace tessera

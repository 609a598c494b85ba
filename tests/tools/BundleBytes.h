/*
 * Decodes a bundle's byte vector into plain records so the tests can check the writer's output
 * against a second reading of the layout. ByteReader walks the shared vector from a cursor,
 * reading little-endian numbers and u32-length-prefixed strings. readHeader yields the version
 * bytes, the reference table and the offset where the table ends. A caller then seats a ByteReader
 * at a reference's offset and calls readMesh, readNode or readFont in the order the records were
 * written, since each one leaves the cursor where the next begins. readNode also needs the Header:
 * a node record stores no id, so the id comes from the reference whose offset matches the record's
 * start.
 */
#pragma once

// A small reader of bundle bytes, written for the tests apart from the writer, that follows the
// file layout field by field and fails loudly (std::runtime_error) on anything out of place.

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace bundle_test
{

// Holds a reference to the vector, not a copy, so the vector must outlive the reader; each read
// advances the cursor by exactly the bytes it consumes.
class ByteReader
{
public:
    // The start position lets a reader begin at a record's offset instead of byte 0.
    explicit ByteReader(const std::vector<std::uint8_t>& bytes, std::size_t position = 0)
        : _bytes(bytes), _position(position)
    {
    }

    std::size_t position() const { return _position; }
    // True only when every byte has been consumed; the tests use it to show that a record used all
    // the bytes the writer produced for it.
    bool atEnd() const { return _position == _bytes.size(); }

    std::uint8_t u8()
    {
        need(1);
        return _bytes[_position++];
    }
    // Little-endian: byte i fills bits 8*i upward, so the bytes 01 00 00 00 read as 1.
    std::uint32_t u32()
    {
        need(4);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t(_bytes[_position++]) << (8 * i);
        return v;
    }
    float f32()
    {
        // The four bytes are copied into a float rather than cast, so the stored IEEE bit pattern
        // comes back unchanged; 0x3F800000 reads as 1.0f.
        const std::uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    std::string string()
    {
        // A u32 length, then that many bytes with no terminator; a zero length gives an empty
        // string and consumes only the four-byte prefix.
        const std::uint32_t length = u32();
        need(length);
        std::string s(_bytes.begin() + _position, _bytes.begin() + _position + length);
        _position += length;
        return s;
    }
    std::vector<std::uint8_t> raw(std::size_t count)
    {
        need(count);
        std::vector<std::uint8_t> out(_bytes.begin() + _position, _bytes.begin() + _position + count);
        _position += count;
        return out;
    }
    std::array<float, 16> matrix()
    {
        // Sixteen consecutive floats, 64 bytes, kept in stored order.
        std::array<float, 16> m;
        for (float& v : m)
            v = f32();
        return m;
    }
    std::vector<float> floats()
    {
        // A u32 count followed by that many floats; a count of 0 gives an empty vector after four
        // bytes.
        std::vector<float> v(u32());
        for (float& x : v)
            x = f32();
        return v;
    }
    std::vector<std::uint32_t> uints()
    {
        std::vector<std::uint32_t> v(u32());
        for (std::uint32_t& x : v)
            x = u32();
        return v;
    }

private:
    void need(std::size_t count) const
    {
        // Compares against the bytes that remain rather than position plus count, so a very large
        // count cannot wrap the sum; every read checks here first, so the cursor never passes the
        // end.
        if (count > _bytes.size() - _position)
            throw std::runtime_error("read past the end at byte " + std::to_string(_position));
    }

    const std::vector<std::uint8_t>& _bytes;
    std::size_t _position;
};

// One reference table entry: the record's id, a numeric type, and the absolute byte offset where
// the record starts.
struct Reference
{
    std::string id;
    std::uint32_t type = 0;
    std::uint32_t offset = 0;
};

struct Header
{
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    std::vector<Reference> references;
    // Offset just past the last table entry, where the tests expect the first record to begin.
    std::size_t tableEnd = 0;

    const Reference& find(const std::string& id) const
    {
        // Returns the first entry with that id, so of duplicate ids only the earliest is found;
        // throws when none matches.
        for (const Reference& r : references)
            if (r.id == id)
                return r;
        throw std::runtime_error("no reference '" + id + "'");
    }
    const Reference& at(std::size_t offset) const
    {
        // Maps a record's start offset back to its entry, which is how readNode recovers ids.
        for (const Reference& r : references)
            if (r.offset == offset)
                return r;
        throw std::runtime_error("no reference at offset " + std::to_string(offset));
    }
};

inline Header readHeader(const std::vector<std::uint8_t>& bytes)
{
    static const std::uint8_t identifier[9] = {0xAB, 'Q', 'M', 'F', 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
    // Layout: nine identifier bytes, a major and a minor byte, a u32 entry count, then for each
    // entry an id string, a u32 type and a u32 offset.
    ByteReader in(bytes);
    const std::vector<std::uint8_t> magic = in.raw(9);
    if (std::memcmp(magic.data(), identifier, 9) != 0)
        throw std::runtime_error("not a bundle identifier");
    Header h;
    h.major = in.u8();
    h.minor = in.u8();
    const std::uint32_t count = in.u32();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        Reference r;
        r.id = in.string();
        r.type = in.u32();
        r.offset = in.u32();
        h.references.push_back(r);
    }
    h.tableEnd = in.position();
    return h;
}

struct NodeRecord
{
    std::string id;
    std::uint32_t type = 0;
    std::array<float, 16> transform{};
    std::string parentId;
    std::vector<NodeRecord> children;
    std::uint8_t cameraType = 0;
    std::vector<float> cameraValues;
    std::uint8_t lightType = 0;
    std::vector<float> lightValues;
    std::string mesh;
    bool hasSkin = false;
    std::array<float, 16> bindShape{};
    std::vector<std::string> joints;
    std::vector<std::array<float, 16>> bindPoses;
    std::vector<std::string> materials;
};

// Recursive: the children are read in full between the parent's child count and its camera byte,
// so a parent's camera, light and model come after all of its descendants.
inline NodeRecord readNode(ByteReader& in, const Header& header)
{
    NodeRecord n;
    // Looked up before anything is read, while the cursor still sits at the record's start; throws
    // if no reference has that offset.
    n.id = header.at(in.position()).id;
    n.type = in.u32();
    n.transform = in.matrix();
    n.parentId = in.string();
    const std::uint32_t children = in.u32();
    for (std::uint32_t i = 0; i < children; ++i)
        n.children.push_back(readNode(in, header));
    n.cameraType = in.u8();
    if (n.cameraType != 0)
    {
        // Camera type 1 reads four floats and type 2 five, any other nonzero type three; for
        // example type 2 reads 3 + 2 = 5.
        const int count = 3 + (n.cameraType == 1 ? 1 : n.cameraType == 2 ? 2 : 0);
        for (int i = 0; i < count; ++i)
            n.cameraValues.push_back(in.f32());
    }
    n.lightType = in.u8();
    if (n.lightType != 0)
    {
        // Light type 2 reads four floats, type 3 reads six, and any other nonzero type reads
        // three.
        const int count = 3 + (n.lightType == 2 ? 1 : n.lightType == 3 ? 3 : 0);
        for (int i = 0; i < count; ++i)
            n.lightValues.push_back(in.f32());
    }
    n.mesh = in.string();
    // A model follows only when the mesh string is a '#' plus at least one character; otherwise
    // the record ends after the mesh string, with no skin byte and no material list.
    if (n.mesh.size() < 2 || n.mesh[0] != '#')
        return n;
    n.hasSkin = in.u8() != 0;
    if (n.hasSkin)
    {
        n.bindShape = in.matrix();
        const std::uint32_t joints = in.u32();
        for (std::uint32_t i = 0; i < joints; ++i)
            n.joints.push_back(in.string());
        // A nonzero u32 flag means one bind-pose matrix per joint follows; zero means none.
        if (in.u32() != 0)
            for (std::uint32_t i = 0; i < joints; ++i)
                n.bindPoses.push_back(in.matrix());
    }
    const std::uint32_t materials = in.u32();
    for (std::uint32_t i = 0; i < materials; ++i)
        n.materials.push_back(in.string());
    return n;
}

struct PartRecord
{
    std::uint32_t primitiveType = 0;
    std::uint32_t indexFormat = 0;
    std::vector<std::uint32_t> indices;
};

struct MeshRecord
{
    // Pairs of (usage, float count) per vertex element, in stored order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> elements;
    std::uint32_t vertexByteCount = 0;
    std::vector<float> vertices;
    std::array<float, 6> box{};
    std::array<float, 4> sphere{};
    std::vector<PartRecord> parts;

    // The sum of element sizes; position 3 plus texcoord 2 gives 5.
    std::uint32_t floatsPerVertex() const
    {
        std::uint32_t n = 0;
        for (const auto& e : elements)
            n += e.second;
        return n;
    }
};

inline MeshRecord readMesh(ByteReader& in)
{
    MeshRecord m;
    const std::uint32_t elements = in.u32();
    for (std::uint32_t i = 0; i < elements; ++i)
    {
        const std::uint32_t usage = in.u32();
        m.elements.emplace_back(usage, in.u32());
    }
    m.vertexByteCount = in.u32();
    // Vertex data is stored as a byte count, so it must divide by four into floats.
    if (m.vertexByteCount % 4 != 0)
        throw std::runtime_error("vertex bytes are not whole floats");
    for (std::uint32_t i = 0; i < m.vertexByteCount / 4; ++i)
        m.vertices.push_back(in.f32());
    for (float& v : m.box)
        v = in.f32();
    for (float& v : m.sphere)
        v = in.f32();
    const std::uint32_t parts = in.u32();
    for (std::uint32_t p = 0; p < parts; ++p)
    {
        PartRecord part;
        part.primitiveType = in.u32();
        part.indexFormat = in.u32();
        // Format 5121 gives one-byte indices, 5123 two-byte, anything else four; six indices in
        // format 5123 therefore take 12 bytes.
        const std::uint32_t size = part.indexFormat == 5121 ? 1 : part.indexFormat == 5123 ? 2 : 4;
        const std::uint32_t bytes = in.u32();
        if (bytes % size != 0)
            throw std::runtime_error("index bytes are not whole indices");
        for (std::uint32_t i = 0; i < bytes / size; ++i)
        {
            std::uint32_t index = 0;
            for (std::uint32_t b = 0; b < size; ++b)
                index |= std::uint32_t(in.u8()) << (8 * b);
            part.indices.push_back(index);
        }
        m.parts.push_back(part);
    }
    return m;
}

struct GlyphRecord
{
    std::uint32_t code = 0;
    std::uint32_t width = 0;
    float s1 = 0, t1 = 0, s2 = 0, t2 = 0;
};

struct FontSizeRecord
{
    std::uint32_t size = 0;
    std::string characterSet;
    std::vector<GlyphRecord> glyphs;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> texture;
    std::uint32_t format = 0;
};

struct FontRecord
{
    std::string family;
    std::uint32_t style = 0;
    std::vector<FontSizeRecord> sizes;
};

// The minor version changes the layout: from 4 on, a u32 size count comes before the sizes, and
// below 4 exactly one size is read; from 3 on, each size ends with a u32 format, and below 3 the
// format stays 0.
inline FontRecord readFont(ByteReader& in, std::uint8_t minor)
{
    FontRecord f;
    f.family = in.string();
    f.style = in.u32();
    const std::uint32_t sizes = minor >= 4 ? in.u32() : 1;
    for (std::uint32_t s = 0; s < sizes; ++s)
    {
        FontSizeRecord size;
        size.size = in.u32();
        size.characterSet = in.string();
        const std::uint32_t glyphs = in.u32();
        for (std::uint32_t g = 0; g < glyphs; ++g)
        {
            GlyphRecord glyph;
            glyph.code = in.u32();
            glyph.width = in.u32();
            glyph.s1 = in.f32();
            glyph.t1 = in.f32();
            glyph.s2 = in.f32();
            glyph.t2 = in.f32();
            size.glyphs.push_back(glyph);
        }
        size.width = in.u32();
        size.height = in.u32();
        const std::uint32_t bytes = in.u32();
        // A u32 byte count, then the raw texture bytes; the tests' 4 by 2 texture stores 8 and
        // then eight bytes.
        size.texture = in.raw(bytes);
        size.format = minor >= 3 ? in.u32() : 0;
        f.sizes.push_back(size);
    }
    return f;
}

} // namespace bundle_test

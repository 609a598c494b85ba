#pragma once

// Bundles for the reader's tests: well-formed ones come from the bundle writer, broken ones
// from RawBundle, which lays out whatever bytes it is given under a reference table whose
// offsets it computes.

#include "bundle/BundleWriter.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace tessera
{
namespace test
{

namespace b = tessera::bundle;

class RawBundle
{
public:
    /** A reference to the next byte of the body. */
    RawBundle& ref(const std::string& id, std::uint32_t type)
    {
        _refs.push_back({id, type, _body.size()});
        return *this;
    }
    /** A reference with an offset of its own choosing (counted from the start of the file). */
    RawBundle& refAt(const std::string& id, std::uint32_t type, std::uint32_t offset)
    {
        _refs.push_back({id, type, SIZE_MAX});
        _fixed.push_back({_refs.size() - 1, offset});
        return *this;
    }
    RawBundle& u8(std::uint8_t v)
    {
        _body.push_back(v);
        return *this;
    }
    RawBundle& u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            _body.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    RawBundle& f32(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    RawBundle& str(const std::string& s)
    {
        u32(static_cast<std::uint32_t>(s.size()));
        _body.insert(_body.end(), s.begin(), s.end());
        return *this;
    }
    RawBundle& identity()
    {
        for (int i = 0; i < 16; ++i)
            f32(i % 5 == 0 ? 1.0f : 0.0f);
        return *this;
    }
    /** A plain node with no children and no attachments, after its reference. */
    RawBundle& leafNode(const std::string& id, const std::string& parent = "")
    {
        ref(id, b::OBJECT_NODE).u32(1).identity().str(parent).u32(0);
        return u8(0).u8(0).str("");
    }

    std::vector<std::uint8_t> bytes(std::uint8_t major = 1, std::uint8_t minor = 4) const
    {
        std::vector<std::uint8_t> out = {0xAB, 'Q', 'M', 'F', 0xBB, 0x0D, 0x0A, 0x1A, 0x0A, major, minor};
        std::size_t header = out.size() + 4;
        for (const Ref& r : _refs)
            header += 4 + r.id.size() + 8;
        auto put = [&out](std::uint32_t v)
        {
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        put(static_cast<std::uint32_t>(_refs.size()));
        for (std::size_t i = 0; i < _refs.size(); ++i)
        {
            const Ref& r = _refs[i];
            put(static_cast<std::uint32_t>(r.id.size()));
            out.insert(out.end(), r.id.begin(), r.id.end());
            put(r.type);
            std::uint32_t offset = static_cast<std::uint32_t>(header + r.bodyOffset);
            for (const auto& f : _fixed)
                if (f.first == i)
                    offset = f.second;
            put(offset);
        }
        out.insert(out.end(), _body.begin(), _body.end());
        return out;
    }

private:
    struct Ref
    {
        std::string id;
        std::uint32_t type;
        std::size_t bodyOffset;
    };
    std::vector<Ref> _refs;
    std::vector<std::pair<std::size_t, std::uint32_t>> _fixed;
    std::vector<std::uint8_t> _body;
};

/** Vertices of a unit quad, {POSITION 3}, with two triangles over four vertices. */
inline b::Mesh quadMesh()
{
    b::Mesh mesh;
    mesh.format = {{b::POSITION, 3}};
    mesh.vertices = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    mesh.computeBounds();
    b::MeshPart part;
    part.indices = {0, 1, 2, 0, 2, 3};
    mesh.parts.push_back(part);
    return mesh;
}

inline b::Matrix translation(float x, float y, float z)
{
    return b::translationMatrix(x, y, z);
}

} // namespace test
} // namespace tessera

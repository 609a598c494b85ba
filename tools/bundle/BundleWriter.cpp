/*
 * Builds a binary bundle of scenes, nodes, animations, meshes and fonts in memory. Each add call
 * first checks its input and throws invalid_argument before writing anything. It then records a
 * reference holding the id, the type and the current body offset, and appends the object's fields
 * to _body in little-endian order. bytes() puts the identifier, the version bytes and the
 * reference table in front and turns each body offset into an absolute file offset, and writeFile
 * stores that result. The order of add calls fixes the order of objects in both the table and the
 * body.
 */
#include "bundle/BundleWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace tessera
{
namespace bundle
{

namespace
{

// Written first by bytes(); its nine bytes are counted into the offset where the body starts.
const std::uint8_t IDENTIFIER[9] = {0xAB, 'Q', 'M', 'F', 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};

// Every count and length in the format is 32 bits, so larger sizes throw instead of being
// truncated.
std::uint32_t checkedCount(std::size_t count)
{
    if (count > std::numeric_limits<std::uint32_t>::max())
        throw std::invalid_argument("a bundle count or length does not fit in 32 bits");
    return static_cast<std::uint32_t>(count);
}

// Bytes per index for a part's format. 0 marks an unknown format, which addMesh refuses.
std::uint32_t indexSize(std::uint32_t indexFormat)
{
    switch (indexFormat)
    {
    case INDEX8:
        return 1;
    case INDEX16:
        return 2;
    case INDEX32:
        return 4;
    default:
        return 0;
    }
}

} // namespace

// Least significant byte first: 0x01020304 is written as 04 03 02 01.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

Matrix identityMatrix()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// The translation sits in elements 12, 13 and 14 of the 16 floats.
Matrix translationMatrix(float x, float y, float z)
{
    Matrix m = identityMatrix();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// Size in bytes of one vertex: each element counts its floats times 4, so POSITION 3 plus TEXCOORD
// 2 makes 20.
std::uint32_t Mesh::vertexSize() const
{
    std::uint32_t size = 0;
    for (const VertexElement& e : format)
        size += e.size * 4;
    return size;
}

// Fills the axis-aligned box and a sphere around its centre from the first POSITION element. If no
// POSITION element exists or there is not even one whole vertex, all four values stay zero.
void Mesh::computeBounds()
{
    // Stride in floats. With NORMAL 3 before POSITION 3 the stride is 6 and the position offset is
    // 3.
    const std::uint32_t stride = vertexSize() / 4;
    std::uint32_t offset = 0;
    std::uint32_t components = 0;
    for (const VertexElement& e : format)
    {
        if (e.usage == POSITION)
        {
            // Only the first three components count, so a fourth component such as w is ignored.
            components = std::min<std::uint32_t>(e.size, 3);
            break;
        }
        offset += e.size;
    }
    boxMin = boxMax = sphereCentre = {0, 0, 0};
    sphereRadius = 0;
    if (components == 0 || vertices.size() < stride)
        return;
    // A two-component position lies in the plane z = 0.
    auto position = [&](std::size_t vertex, std::uint32_t c)
    { return c < components ? vertices[vertex + offset + c] : 0.0f; };
    boxMin = boxMax = {position(0, 0), position(0, 1), position(0, 2)};
    // Steps a whole vertex at a time, and a trailing partial vertex is skipped.
    for (std::size_t v = 0; v + stride <= vertices.size(); v += stride)
        for (std::uint32_t c = 0; c < 3; ++c)
        {
            boxMin[c] = std::min(boxMin[c], position(v, c));
            boxMax[c] = std::max(boxMax[c], position(v, c));
        }
    // The sphere is centred on the box, not on the mean of the vertices.
    for (std::uint32_t c = 0; c < 3; ++c)
        sphereCentre[c] = (boxMin[c] + boxMax[c]) * 0.5f;
    // Distances are summed in double, and the largest squared distance becomes the radius after
    // one square root.
    double radiusSquared = 0;
    for (std::size_t v = 0; v + stride <= vertices.size(); v += stride)
    {
        double d = 0;
        for (std::uint32_t c = 0; c < 3; ++c)
            d += (double(position(v, c)) - sphereCentre[c]) * (double(position(v, c)) - sphereCentre[c]);
        radiusSquared = std::max(radiusSquared, d);
    }
    sphereRadius = static_cast<float>(std::sqrt(radiusSquared));
}

BundleWriter::BundleWriter(std::uint8_t major, std::uint8_t minor) : _major(major), _minor(minor)
{
}

// Checking every node before the reference is written means a refused node throws with nothing
// appended.
void BundleWriter::addScene(const std::string& id, const Scene& scene)
{
    for (const Node& node : scene.nodes)
        checkNode(node);
    reference(id, OBJECT_SCENE);
    u32(checkedCount(scene.nodes.size()));
    for (const Node& node : scene.nodes)
        writeNode(node, "");
    // The active camera is written as "#" plus the node id, or as an empty string when there is
    // none.
    string(scene.activeCamera.empty() ? std::string() : "#" + scene.activeCamera);
    for (float c : scene.ambientColor)
        f32(c);
}

// A node added this way gets its own reference and an empty parent id, like a top-level scene
// node.
void BundleWriter::addNode(const Node& node)
{
    checkNode(node);
    writeNode(node, "");
}

// Channel arrays are written with their lengths as given; nothing here checks that they agree with
// each other.
void BundleWriter::addAnimations(const std::string& id, const std::vector<Animation>& animations)
{
    reference(id, OBJECT_ANIMATIONS);
    u32(checkedCount(animations.size()));
    for (const Animation& animation : animations)
    {
        string(animation.id);
        u32(checkedCount(animation.channels.size()));
        for (const AnimationChannel& channel : animation.channels)
        {
            string(channel.target);
            u32(channel.targetProperty);
            uintArray(channel.keyTimes);
            floatArray(channel.keyValues);
            floatArray(channel.inTangents);
            floatArray(channel.outTangents);
            uintArray(channel.interpolations);
        }
    }
}

void BundleWriter::addMesh(const std::string& id, const Mesh& mesh)
{
    for (const MeshPart& part : mesh.parts)
    {
        const std::uint32_t size = indexSize(part.indexFormat);
        if (size == 0)
            throw std::invalid_argument("mesh '" + id + "' has a part with an unknown index format");
        // The largest index each format can hold: 255 for one byte, 65535 for two, and 0xFFFFFFFF
        // for four, where the shift would need 32 bits.
        const std::uint64_t limit = size == 4 ? 0xFFFFFFFFull : (1ull << (8 * size)) - 1;
        for (std::uint32_t index : part.indices)
            if (index > limit)
                throw std::invalid_argument("mesh '" + id + "' has an index too large for its part's format");
    }
    // Every part was validated above, so no part can throw after this reference is recorded.
    reference(id, OBJECT_MESH);
    u32(checkedCount(mesh.format.size()));
    for (const VertexElement& e : mesh.format)
    {
        u32(e.usage);
        u32(e.size);
    }
    // The vertex data length is written in bytes, four per float.
    u32(checkedCount(mesh.vertices.size() * 4));
    for (float v : mesh.vertices)
        f32(v);
    // The bounds are written as stored, so computeBounds must be called beforehand for them to
    // match the vertices.
    for (float v : mesh.boxMin)
        f32(v);
    for (float v : mesh.boxMax)
        f32(v);
    for (float v : mesh.sphereCentre)
        f32(v);
    f32(mesh.sphereRadius);
    u32(checkedCount(mesh.parts.size()));
    for (const MeshPart& part : mesh.parts)
    {
        const std::uint32_t size = indexSize(part.indexFormat);
        u32(part.primitiveType);
        u32(part.indexFormat);
        // The index data length is in bytes. 10 INDEX16 indices make 20 bytes, each index written
        // low byte first.
        u32(checkedCount(part.indices.size() * size));
        for (std::uint32_t index : part.indices)
            for (std::uint32_t b = 0; b < size; ++b)
                u8(static_cast<std::uint8_t>(index >> (8 * b)));
    }
}

// The format depends on _minor alone. Below 4 there is no size count and exactly one size is
// required, and below 3 every size must be a bitmap.
void BundleWriter::addFont(const std::string& id, const Font& font)
{
    if (_minor < 4 && font.sizes.size() != 1)
        throw std::invalid_argument("font '" + id + "': before version 1.4 a font has exactly one size");
    if (_minor < 3)
        for (const FontSize& size : font.sizes)
            if (size.format != FONT_BITMAP)
                throw std::invalid_argument("font '" + id + "': before version 1.3 every font is a bitmap font");
    reference(id, OBJECT_FONT);
    string(font.family);
    u32(font.style);
    if (_minor >= 4)
        u32(checkedCount(font.sizes.size()));
    for (const FontSize& size : font.sizes)
        writeFontSize(size);
}

// The texture bytes are copied unchanged after their length, and the format field follows only
// when _minor is at least 3.
void BundleWriter::writeFontSize(const FontSize& size)
{
    u32(size.size);
    string(size.characterSet);
    u32(checkedCount(size.glyphs.size()));
    for (const Glyph& glyph : size.glyphs)
    {
        u32(glyph.code);
        u32(glyph.width);
        f32(glyph.s1);
        f32(glyph.t1);
        f32(glyph.s2);
        f32(glyph.t2);
    }
    u32(size.textureWidth);
    u32(size.textureHeight);
    u32(checkedCount(size.texture.size()));
    _body.insert(_body.end(), size.texture.begin(), size.texture.end());
    if (_minor >= 3)
        u32(size.format);
}

// Children are written depth-first right after their parent's child count, each naming its
// parent's id. Every node, nested or not, gets its own reference to its start.
void BundleWriter::writeNode(const Node& node, const std::string& parentId)
{
    reference(node.id, OBJECT_NODE);
    u32(node.type);
    matrix(node.transform);
    string(parentId);
    u32(checkedCount(node.children.size()));
    for (const Node& child : node.children)
        writeNode(child, node.id);
    writeCamera(node.camera);
    writeLight(node.light);
    writeModel(node.model);
}

void BundleWriter::checkNode(const Node& node)
{
    // Checked before anything is written, so a refused node leaves the bundle as it was.
    const MeshSkin& skin = node.model.skin;
    // Only a skinned model with a mesh is checked. Having no inverse bind poses is accepted, and
    // otherwise there must be exactly one per joint.
    if (!node.model.mesh.empty() && node.model.hasSkin && !skin.inverseBindPoses.empty() &&
        skin.inverseBindPoses.size() != skin.joints.size())
        throw std::invalid_argument("node '" + node.id + "': a skin has no inverse bind poses or one per joint");
    for (const Node& child : node.children)
        checkNode(child);
}

// A type byte comes first and CAMERA_NONE ends the camera there. Types other than perspective and
// orthographic write only the three shared floats.
void BundleWriter::writeCamera(const Camera& camera)
{
    u8(camera.type);
    if (camera.type == CAMERA_NONE)
        return;
    f32(camera.aspectRatio);
    f32(camera.nearPlane);
    f32(camera.farPlane);
    if (camera.type == CAMERA_PERSPECTIVE)
    {
        f32(camera.fieldOfView);
    }
    else if (camera.type == CAMERA_ORTHOGRAPHIC)
    {
        f32(camera.zoomX);
        f32(camera.zoomY);
    }
}

// LIGHT_NONE writes only the type byte. Other types write the colour, then point lights add a
// range and spot lights add a range and two angles.
void BundleWriter::writeLight(const Light& light)
{
    u8(light.type);
    if (light.type == LIGHT_NONE)
        return;
    for (float c : light.color)
        f32(c);
    if (light.type == LIGHT_POINT)
    {
        f32(light.range);
    }
    else if (light.type == LIGHT_SPOT)
    {
        f32(light.range);
        f32(light.innerAngle);
        f32(light.outerAngle);
    }
}

void BundleWriter::writeModel(const Model& model)
{
    // With no mesh only an empty string is written, without a skin flag or materials.
    if (model.mesh.empty())
    {
        string("");
        return;
    }
    string("#" + model.mesh);
    u8(model.hasSkin ? 1 : 0);
    // The skin flag byte tells a reader whether the bind shape, joints and inverse bind poses
    // follow.
    if (model.hasSkin)
    {
        const MeshSkin& skin = model.skin;
        matrix(skin.bindShape);
        u32(checkedCount(skin.joints.size()));
        for (const std::string& joint : skin.joints)
            string("#" + joint);
        u32(checkedCount(skin.inverseBindPoses.size()));
        for (const Matrix& m : skin.inverseBindPoses)
            matrix(m);
    }
    u32(checkedCount(model.materials.size()));
    for (const std::string& material : model.materials)
        string(material);
}

std::vector<std::uint8_t> BundleWriter::bytes() const
{
    // Each table entry costs 4 bytes for the id length, the id itself, and 8 bytes for type and
    // offset. One id "cube" makes 4 + 4 + 4 + 8 = 20, so the body starts at 9 + 2 + 20 = 31.
    std::size_t tableSize = 4;
    for (const Reference& r : _references)
        tableSize += 4 + r.id.size() + 8;
    const std::size_t bodyStart = sizeof(IDENTIFIER) + 2 + tableSize;
    // Offsets are stored in 32 bits, so the whole output must stay below 4 GiB.
    if (bodyStart + _body.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::invalid_argument("a bundle's objects must lie within the first 4 GiB");

    std::vector<std::uint8_t> out(IDENTIFIER, IDENTIFIER + sizeof(IDENTIFIER));
    out.reserve(bodyStart + _body.size());
    out.push_back(_major);
    out.push_back(_minor);
    putU32(out, checkedCount(_references.size()));
    for (const Reference& r : _references)
    {
        putU32(out, checkedCount(r.id.size()));
        out.insert(out.end(), r.id.begin(), r.id.end());
        putU32(out, r.type);
        // An offset recorded while writing counts from the start of the body, and bodyStart turns
        // it into a position in the file.
        putU32(out, static_cast<std::uint32_t>(bodyStart + r.bodyOffset));
    }
    out.insert(out.end(), _body.begin(), _body.end());
    return out;
}

bool BundleWriter::writeFile(const std::string& path) const
{
    // bytes() may throw, and it runs before the file is opened, so a refused bundle never
    // truncates an existing file.
    const std::vector<std::uint8_t> data = bytes();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Returns false if the write or flush failed, as well as when the file could not be opened.
    return static_cast<bool>(file.flush());
}

// Records the body offset at which this object's bytes begin.
void BundleWriter::reference(const std::string& id, std::uint32_t type)
{
    _references.push_back({id, type, _body.size()});
}

void BundleWriter::u8(std::uint8_t value)
{
    _body.push_back(value);
}

void BundleWriter::u32(std::uint32_t value)
{
    putU32(_body, value);
}

// The float's IEEE bits are copied unchanged and written little-endian, like any other 32-bit
// value.
void BundleWriter::f32(float value)
{
    static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559, "floats are IEEE singles");
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    u32(bits);
}

// Strings carry a 32-bit byte length and no terminator, so an empty string is just four zero
// bytes.
void BundleWriter::string(const std::string& text)
{
    u32(checkedCount(text.size()));
    _body.insert(_body.end(), text.begin(), text.end());
}

// All 16 floats, written in element order.
void BundleWriter::matrix(const Matrix& m)
{
    for (float v : m)
        f32(v);
}

void BundleWriter::floatArray(const std::vector<float>& values)
{
    u32(checkedCount(values.size()));
    for (float v : values)
        f32(v);
}

void BundleWriter::uintArray(const std::vector<std::uint32_t>& values)
{
    u32(checkedCount(values.size()));
    for (std::uint32_t v : values)
        u32(v);
}

} // namespace bundle
} // namespace tessera

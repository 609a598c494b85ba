/*
 * Builds meshes: every factory goes through createMesh, which reserves a vertex array and
 * allocates a vertex buffer of vertex size times vertex count bytes, and createFilled then sets
 * the primitive type and uploads every vertex in one call. Parts are added later, each with its
 * own index buffer; adding one, or changing the mesh's primitive type, invalidates all draw
 * records because models gather their draws from these. The destructor drops the parts before
 * deleting the GL objects, and a vertex array a binding already took is 0 and is not deleted here.
 */
#include "graphics/Mesh.h"

#include "graphics/DrawRecord.h"
#include "graphics/GLBuffer.h"
#include "graphics/MeshPart.h"
#include "graphics/VertexAttributeBinding.h"
#include "math/Vector3.h"

#include <GL/glew.h>

namespace tessera
{

namespace
{

// Eight floats per vertex (position 3, normal 3, texcoord 2), the layout the createQuad vertex
// arrays are written in.
const VertexFormat::Element QUAD_ELEMENTS[] = {
    {VertexFormat::POSITION, 3}, {VertexFormat::NORMAL, 3}, {VertexFormat::TEXCOORD0, 2}};
const VertexFormat QUAD_FORMAT(QUAD_ELEMENTS, 3);

const VertexFormat::Element POSITION_ELEMENT[] = {{VertexFormat::POSITION, 3}};
const VertexFormat POSITION_FORMAT(POSITION_ELEMENT, 1);

} // namespace

Mesh::Mesh(const VertexFormat& vertexFormat) : _vertexFormat(vertexFormat)
{
}

Mesh::~Mesh()
{
    // Parts go first, before the vertex buffer and vertex array they are drawn with are deleted.
    _parts.clear();
    if (_vertexBuffer)
        glDeleteBuffers(1, &_vertexBuffer);
    if (_vertexArray)
        glDeleteVertexArrays(1, &_vertexArray);
}

Mesh* Mesh::createMesh(const VertexFormat& vertexFormat, unsigned int vertexCount, bool dynamic)
{
    Mesh* mesh = new Mesh(vertexFormat);
    mesh->_vertexCount = vertexCount;
    mesh->_dynamic = dynamic;
    mesh->_vertexArray = VertexAttributeBinding::reserveVertexArray();
    mesh->_vertexBuffer =
        createBuffer(GL_ARRAY_BUFFER, static_cast<unsigned long>(vertexFormat.getVertexSize()) * vertexCount, dynamic);
    return mesh;
}

Mesh* Mesh::createFilled(const VertexFormat& format, unsigned int vertexCount, PrimitiveType type,
                         const float* vertices)
{
    Mesh* mesh = createMesh(format, vertexCount, false);
    mesh->_primitiveType = type;
    // Start 0 with the mesh's full count fills the whole buffer from vertex 0.
    mesh->setVertexData(vertices, 0, vertexCount);
    return mesh;
}

Mesh* Mesh::createQuad(float x, float y, float width, float height, float s1, float t1, float s2, float t2)
{
    const float x2 = x + width;
    const float y2 = y + height;
    // Vertices run top-left, bottom-left, top-right, bottom-right, so the strip's two triangles
    // share the top-left to bottom-right diagonal; each faces +z, with (s1, t2) at the top-left
    // corner.
    const float vertices[] = {
        x, y2, 0, 0, 0, 1, s1, t2, x, y, 0, 0, 0, 1, s1, t1, x2, y2, 0, 0, 0, 1, s2, t2, x2, y, 0, 0, 0, 1, s2, t1,
    };
    return createFilled(QUAD_FORMAT, 4, TRIANGLE_STRIP, vertices);
}

Mesh* Mesh::createQuad(const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& p4)
{
    Vector3 normal;
    // The normal comes from the first triangle only: p4 plays no part, so a non-planar quad is
    // shaded as if flat. Texture coordinates are always the 0..1 corners.
    Vector3::cross(p2 - p1, p3 - p2, &normal);
    normal.normalize();
    const float vertices[] = {
        p1.x, p1.y, p1.z, normal.x, normal.y, normal.z, 0, 1, p2.x, p2.y, p2.z, normal.x, normal.y, normal.z, 0, 0,
        p3.x, p3.y, p3.z, normal.x, normal.y, normal.z, 1, 1, p4.x, p4.y, p4.z, normal.x, normal.y, normal.z, 1, 0,
    };
    return createFilled(QUAD_FORMAT, 4, TRIANGLE_STRIP, vertices);
}

Mesh* Mesh::createQuadFullscreen()
{
    static const VertexFormat::Element elements[] = {{VertexFormat::POSITION, 2}, {VertexFormat::TEXCOORD0, 2}};
    // Four floats per vertex; the clip corner (-1, 1) maps to texcoord (0, 1) and (1, -1) to (1,
    // 0).
    static const float vertices[] = {-1, 1, 0, 1, -1, -1, 0, 0, 1, 1, 1, 1, 1, -1, 1, 0};
    // The temporary format is copied into the mesh's own const member, so it may end with this
    // call.
    return createFilled(VertexFormat(elements, 2), 4, TRIANGLE_STRIP, vertices);
}

Mesh* Mesh::createLines(Vector3* points, unsigned int pointCount)
{
    std::vector<float> vertices;
    vertices.reserve(static_cast<size_t>(pointCount) * 3);
    // Flattened to three floats per point in the order POSITION_FORMAT reads them.
    for (unsigned int i = 0; i < pointCount; ++i)
        vertices.insert(vertices.end(), {points[i].x, points[i].y, points[i].z});
    Mesh* mesh = createMesh(POSITION_FORMAT, pointCount, false);
    mesh->_primitiveType = LINE_STRIP;
    mesh->setVertexData(vertices.data(), 0, pointCount);
    return mesh;
}

Mesh* Mesh::createBoundingBox(const BoundingBox& box)
{
    const Vector3& lo = box.min;
    const Vector3& hi = box.max;
    const Vector3 corners[] = {
        {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z},
        {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z},
    };
    // One strip walks all twelve edges, retracing a few.
    static const int path[] = {7, 6, 1, 0, 7, 4, 3, 0, 0, 1, 2, 3, 4, 5, 2, 1, 6, 5};
    // One position per path entry; entries 7 then 6 draw the edge from (lo.x, hi.y, lo.z) down to
    // (lo.x, lo.y, lo.z).
    float vertices[18 * 3];
    for (int i = 0; i < 18; ++i)
    {
        const Vector3& corner = corners[path[i]];
        vertices[i * 3] = corner.x;
        vertices[i * 3 + 1] = corner.y;
        vertices[i * 3 + 2] = corner.z;
    }
    return createFilled(POSITION_FORMAT, 18, LINE_STRIP, vertices);
}

const char* Mesh::getUrl() const
{
    return _url.c_str();
}

const VertexFormat& Mesh::getVertexFormat() const
{
    return _vertexFormat;
}

unsigned int Mesh::getVertexCount() const
{
    return _vertexCount;
}

unsigned int Mesh::getVertexSize() const
{
    return _vertexFormat.getVertexSize();
}

unsigned int Mesh::getVertexBuffer() const
{
    return _vertexBuffer;
}

bool Mesh::isDynamic() const
{
    return _dynamic;
}

Mesh::PrimitiveType Mesh::getPrimitiveType() const
{
    return _primitiveType;
}

void Mesh::setPrimitiveType(PrimitiveType type)
{
    // Skipping an unchanged type avoids invalidating every draw record for nothing.
    if (type == _primitiveType)
        return;
    _primitiveType = type;
    // Models gather the draw of a mesh without parts with its primitive.
    DrawRecord::invalidateAll();
}

void Mesh::setVertexData(const void* vertexData, unsigned int vertexStart, unsigned int vertexCount)
{
    // The mesh's whole vertex count and size let fillBuffer resolve the start and count rules and
    // the byte offsets.
    fillBuffer(GL_ARRAY_BUFFER, _vertexBuffer, vertexData, vertexStart, vertexCount, _vertexCount, getVertexSize(),
               _dynamic);
}

MeshPart* Mesh::addPart(PrimitiveType primitiveType, IndexFormat indexFormat, unsigned int indexCount, bool dynamic)
{
    // The current part count becomes the new part's index, which is its position in _parts once
    // appended; a refused part is neither stored nor invalidates records.
    MeshPart* part = MeshPart::create(this, getPartCount(), primitiveType, indexFormat, indexCount, dynamic);
    if (part)
    {
        _parts.emplace_back(part);
        // Models gather their parts for drawing.
        DrawRecord::invalidateAll();
    }
    return part;
}

MeshPart* Mesh::getPart(unsigned int index)
{
    // The index is not checked; callers keep it below getPartCount().
    return _parts[index].get();
}

const BoundingBox& Mesh::getBoundingBox() const
{
    return _boundingBox;
}

void Mesh::setBoundingBox(const BoundingBox& box)
{
    _boundingBox = box;
}

const BoundingSphere& Mesh::getBoundingSphere() const
{
    return _boundingSphere;
}

void Mesh::setBoundingSphere(const BoundingSphere& sphere)
{
    _boundingSphere = sphere;
}

namespace
{

// The first name is what an unknown name means.
const EnumName primitiveTypeNames[] = {{"TRIANGLES", Mesh::TRIANGLES},
                                       {"TRIANGLE_STRIP", Mesh::TRIANGLE_STRIP},
                                       {"LINES", Mesh::LINES},
                                       {"LINE_STRIP", Mesh::LINE_STRIP},
                                       {"POINTS", Mesh::POINTS}};
const EnumName indexFormatNames[] = {{"INDEX8", Mesh::INDEX8}, {"INDEX16", Mesh::INDEX16}, {"INDEX32", Mesh::INDEX32}};

} // namespace

template <>
const EnumTable& enumTable<Mesh::PrimitiveType>()
{
    // Built once, on the first call, and shared by every later call.
    static const EnumTable table = makeEnumTable("Mesh::PrimitiveType", primitiveTypeNames);
    return table;
}

template <>
const EnumTable& enumTable<Mesh::IndexFormat>()
{
    static const EnumTable table = makeEnumTable("Mesh::IndexFormat", indexFormatNames);
    return table;
}

} // namespace tessera

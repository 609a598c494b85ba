#pragma once

#include "foundation/EnumTable.h"
#include "foundation/Ref.h"
#include "graphics/VertexFormat.h"
#include "math/BoundingBox.h"
#include "math/BoundingSphere.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tessera
{

class MeshPart;
class Vector3;

/**
 * Geometry in GPU memory: one array buffer of interleaved vertices in a `VertexFormat`, and any
 * number of parts, each an index buffer drawn with its own primitive type.
 */
class Mesh : public Ref
{
    friend class Bundle;

public:
    /** GL values. */
    enum PrimitiveType
    {
        TRIANGLES = 4,
        TRIANGLE_STRIP = 5,
        LINES = 1,
        LINE_STRIP = 3,
        POINTS = 0
    };

    /** GL values. */
    enum IndexFormat
    {
        INDEX8 = 5121,
        INDEX16 = 5123,
        INDEX32 = 5125
    };

    /** A buffer for `vertexCount` vertices with no data yet; fill it with setVertexData. */
    static Mesh* createMesh(const VertexFormat& vertexFormat, unsigned int vertexCount, bool dynamic = false);

    /** A strip of two triangles in the z = 0 plane, {POSITION 3, NORMAL 3, TEXCOORD0 2}. */
    static Mesh* createQuad(float x, float y, float width, float height, float s1 = 0.0f, float t1 = 0.0f,
                            float s2 = 1.0f, float t2 = 1.0f);

    /** A strip through four corners, all with the normal of the first triangle. */
    static Mesh* createQuad(const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& p4);

    /** The whole clip space, {POSITION 2, TEXCOORD0 2}. */
    static Mesh* createQuadFullscreen();

    /** A line strip through the points, {POSITION 3}. */
    static Mesh* createLines(Vector3* points, unsigned int pointCount);

    /** An 18-vertex line strip tracing the box's twelve edges, {POSITION 3}. */
    static Mesh* createBoundingBox(const BoundingBox& box);

    const char* getUrl() const;
    const VertexFormat& getVertexFormat() const;
    unsigned int getVertexCount() const;
    unsigned int getVertexSize() const;
    unsigned int getVertexBuffer() const;
    bool isDynamic() const;
    PrimitiveType getPrimitiveType() const;
    void setPrimitiveType(PrimitiveType type);

    /**
     * Both start and count 0 re-specify the whole buffer from `vertexData`; otherwise a count of
     * 0 means every vertex from `vertexStart` on. The caller keeps the range inside the mesh.
     */
    void setVertexData(const void* vertexData, unsigned int vertexStart = 0, unsigned int vertexCount = 0);

    /** A new part with its own index buffer; null when the index format is refused. */
    MeshPart* addPart(PrimitiveType primitiveType, IndexFormat indexFormat, unsigned int indexCount,
                      bool dynamic = false);

    // Inline: every draw asks for it.
    unsigned int getPartCount() const { return static_cast<unsigned int>(_parts.size()); }
    MeshPart* getPart(unsigned int index);

    const BoundingBox& getBoundingBox() const;
    void setBoundingBox(const BoundingBox& box);
    const BoundingSphere& getBoundingSphere() const;
    void setBoundingSphere(const BoundingSphere& sphere);

private:
    Mesh(const VertexFormat& vertexFormat);
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    ~Mesh() override;

    static Mesh* createFilled(const VertexFormat& format, unsigned int vertexCount, PrimitiveType type,
                              const float* vertices);

    friend class VertexAttributeBinding;
    /** The vertex array made with the vertex buffer, handed over once; 0 when there is none left. */
    unsigned int takeVertexArray() { return std::exchange(_vertexArray, 0u); }

    // What a draw reads, first.
    unsigned int _vertexCount = 0;
    unsigned int _vertexBuffer = 0;
    PrimitiveType _primitiveType = TRIANGLES;
    // Parts are allocated one by one, so a pointer handed out stays valid as the list grows.
    std::vector<std::unique_ptr<MeshPart>> _parts;
    bool _dynamic = false;
    // Made with the vertex buffer for the first binding to take (see takeVertexArray).
    unsigned int _vertexArray = 0;
    const VertexFormat _vertexFormat;
    std::string _url;
    BoundingBox _boundingBox;
    BoundingSphere _boundingSphere;
};

template <>
const EnumTable& enumTable<Mesh::PrimitiveType>();
template <>
const EnumTable& enumTable<Mesh::IndexFormat>();

/** Bytes per index of an index format; 0 for a value that is none of them. */
inline unsigned int indexSize(unsigned int format)
{
    switch (format)
    {
    case Mesh::INDEX8:
        return 1;
    case Mesh::INDEX16:
        return 2;
    case Mesh::INDEX32:
        return 4;
    default:
        return 0;
    }
}

} // namespace tessera

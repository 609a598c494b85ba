#pragma once

#include "graphics/Mesh.h"

namespace tessera
{

/** One index buffer of a mesh, drawn with its own primitive type. Owned by its mesh. */
class MeshPart
{
    friend class Mesh;

public:
    ~MeshPart();

    /** The mesh whose vertices the indices address. */
    Mesh* getMesh() const;
    unsigned int getMeshIndex() const;
    Mesh::PrimitiveType getPrimitiveType() const;
    Mesh::IndexFormat getIndexFormat() const;
    unsigned int getIndexCount() const;
    unsigned int getIndexBuffer() const;
    bool isDynamic() const;

    /** The same range rule as Mesh::setVertexData, in indices. */
    void setIndexData(const void* indexData, unsigned int indexStart, unsigned int indexCount);

private:
    MeshPart() = default;
    MeshPart(const MeshPart&) = delete;
    MeshPart& operator=(const MeshPart&) = delete;

    /** An unsupported index format is fatal. */
    static MeshPart* create(Mesh* mesh, unsigned int meshIndex, Mesh::PrimitiveType primitiveType,
                            Mesh::IndexFormat indexFormat, unsigned int indexCount, bool dynamic = false);

    Mesh* _mesh = nullptr;
    unsigned int _meshIndex = 0;
    Mesh::PrimitiveType _primitiveType = Mesh::TRIANGLES;
    Mesh::IndexFormat _indexFormat = Mesh::INDEX16;
    unsigned int _indexCount = 0;
    unsigned int _indexBuffer = 0;
    bool _dynamic = false;
};

} // namespace tessera

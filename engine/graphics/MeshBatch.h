#pragma once

#include "graphics/Mesh.h"
#include "graphics/VertexFormat.h"

namespace tessera
{

class Material;

/**
 * Immediate-mode geometry: vertices (and optionally 16-bit indices) collected in client memory
 * between start and finish and drawn with one material, one draw call per pass. Not shared:
 * whoever creates one deletes it.
 */
class MeshBatch
{
public:
    /** Over the material of a material file; a file that gives no material is fatal. */
    static MeshBatch* create(const VertexFormat& vertexFormat, Mesh::PrimitiveType primitiveType,
                             const char* materialPath, bool indexed, unsigned int initialCapacity = 1024,
                             unsigned int growSize = 1024);

    /** The batch adds a reference to `material`. */
    static MeshBatch* create(const VertexFormat& vertexFormat, Mesh::PrimitiveType primitiveType, Material* material,
                             bool indexed, unsigned int initialCapacity = 1024, unsigned int growSize = 1024);

    ~MeshBatch();

    /** In primitives. */
    unsigned int getCapacity() const;
    /** Shrinking below what the batch holds drops the vertices and indices past the new end. */
    void setCapacity(unsigned int capacity);

    Material* getMaterial() const;

    bool isStarted() const;

    /** Empties the batch. */
    void start();

    /**
     * Appends vertices (of the batch's format) and, for an indexed batch, indices relative to
     * the first of them. A batch that cannot grow far enough drops the whole add. An indexed
     * batch at the 16-bit index limit draws what it holds and continues empty.
     */
    void add(const void* vertices, unsigned int vertexCount, const unsigned short* indices = nullptr,
             unsigned int indexCount = 0);

    /** Ends filling; draws nothing. */
    void finish();

    /** Draws what the batch holds; the contents stay until the next start. */
    void draw();

    /** True when the batch has the capacity afterwards. */
    bool resize(unsigned int capacity);

    // What the batch holds, for tools and tests that inspect it.
    unsigned int getVertexCount() const { return _vertexCount; }
    unsigned int getIndexCount() const { return _indexCount; }
    unsigned int getVertexCapacity() const { return _vertexCapacity; }
    unsigned int getIndexCapacity() const { return _indexCapacity; }
    const unsigned char* getVertices() const { return _vertices; }
    const unsigned short* getIndices() const { return _indices; }
    const VertexFormat& getVertexFormat() const { return _vertexFormat; }
    Mesh::PrimitiveType getPrimitiveType() const { return _primitiveType; }
    bool isIndexed() const { return _indexed; }

private:
    MeshBatch(const VertexFormat& vertexFormat, Mesh::PrimitiveType primitiveType, Material* material, bool indexed,
              unsigned int initialCapacity, unsigned int growSize);
    MeshBatch(const MeshBatch&) = delete;
    MeshBatch& operator=(const MeshBatch&) = delete;

    void updateVertexAttributeBinding();

    VertexFormat _vertexFormat;
    Mesh::PrimitiveType _primitiveType;
    Material* _material;
    bool _indexed;
    unsigned int _capacity = 0;
    unsigned int _growSize;
    unsigned int _vertexCapacity = 0;
    unsigned int _indexCapacity = 0;
    unsigned int _vertexCount = 0;
    unsigned int _indexCount = 0;
    unsigned char* _vertices = nullptr;
    unsigned char* _verticesPtr = nullptr;
    unsigned short* _indices = nullptr;
    unsigned short* _indicesPtr = nullptr;
    bool _started = false;
};

} // namespace tessera

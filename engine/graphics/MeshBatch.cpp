/*
 * Collects vertices, and optionally 16-bit indices, in arrays in client memory, then draws them
 * with every pass of the material's current technique. Capacity is counted in primitives: resize
 * turns it into a vertex count, reallocates both arrays with that length and points every pass of
 * every technique at the new vertex array. add grows the arrays in growSize steps until the data
 * fits. When an indexed batch reaches the 16-bit limit, add draws what it holds and refills from
 * empty. Added indices are shifted by the vertices already held, and triangle strips are joined
 * with two repeated indices.
 */
#include "graphics/MeshBatch.h"

#include "foundation/Logger.h"
#include "graphics/Material.h"
#include "graphics/Pass.h"
#include "graphics/Technique.h"
#include "graphics/VertexAttributeBinding.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tessera
{

namespace
{

// The largest unsigned short; an indexed batch keeps its vertex capacity at or below it so every
// vertex stays reachable.
const unsigned int MAX_INDEX_VALUE = 65535;

/** Vertices (and indices) a capacity of primitives needs; 0 for a primitive type batches refuse. */
uint64_t vertexCapacityFor(Mesh::PrimitiveType type, unsigned int capacity)
{
    // Widened first so that c * 3 cannot wrap: 4294967295 triangles gives 12884901885 vertices,
    // which resize then reports instead of allocating a wrapped size.
    const uint64_t c = capacity;
    switch (type)
    {
    case Mesh::POINTS:
        return c;
    case Mesh::LINES:
        return c * 2;
    case Mesh::LINE_STRIP:
        return c + 1;
    case Mesh::TRIANGLES:
        return c * 3;
    case Mesh::TRIANGLE_STRIP:
        return c + 2;
    }
    // Any type not listed ends here, and resize reports the 0.
    return 0;
}

/** The largest capacity whose vertices 16-bit indices can all reach. */
unsigned int maxIndexedCapacity(Mesh::PrimitiveType type)
{
    // The inverse of vertexCapacityFor under the 16-bit limit: 65535 / 3 = 21845 triangles need
    // 65535 vertices, and a strip of 65533 triangles needs 65535 vertices.
    switch (type)
    {
    case Mesh::LINES:
        return MAX_INDEX_VALUE / 2;
    case Mesh::LINE_STRIP:
        return MAX_INDEX_VALUE - 1;
    case Mesh::TRIANGLES:
        return MAX_INDEX_VALUE / 3;
    case Mesh::TRIANGLE_STRIP:
        return MAX_INDEX_VALUE - 2;
    default:
        return MAX_INDEX_VALUE;
    }
}

} // namespace

MeshBatch::MeshBatch(const VertexFormat& vertexFormat, Mesh::PrimitiveType primitiveType, Material* material,
                     bool indexed, unsigned int initialCapacity, unsigned int growSize)
    : _vertexFormat(vertexFormat), _primitiveType(primitiveType), _material(material), _indexed(indexed),
      _growSize(growSize)
{
    // The members start at zero and null, so this first resize allocates the arrays and binds the
    // passes.
    resize(initialCapacity);
}

MeshBatch::~MeshBatch()
{
    // Balances the reference taken by Material::create or by addRef in the create overloads.
    if (_material)
        _material->release();
    delete[] _vertices;
    delete[] _indices;
}

MeshBatch* MeshBatch::create(const VertexFormat& vertexFormat, Mesh::PrimitiveType primitiveType,
                             const char* materialPath, bool indexed, unsigned int initialCapacity,
                             unsigned int growSize)
{
    Material* material = Material::create(materialPath);
    if (!material)
        TESSERA_ERROR("Failed to create material for mesh batch from file '%s'.", materialPath ? materialPath : "");
    // The batch keeps the creation reference.
    return new MeshBatch(vertexFormat, primitiveType, material, indexed, initialCapacity, growSize);
}

MeshBatch* MeshBatch::create(const VertexFormat& vertexFormat, Mesh::PrimitiveType primitiveType, Material* material,
                             bool indexed, unsigned int initialCapacity, unsigned int growSize)
{
    // The caller keeps its own reference; the destructor releases only this one.
    if (material)
        material->addRef();
    return new MeshBatch(vertexFormat, primitiveType, material, indexed, initialCapacity, growSize);
}

unsigned int MeshBatch::getCapacity() const
{
    return _capacity;
}

void MeshBatch::setCapacity(unsigned int capacity)
{
    resize(capacity);
}

Material* MeshBatch::getMaterial() const
{
    return _material;
}

bool MeshBatch::isStarted() const
{
    return _started;
}

void MeshBatch::start()
{
    // Only the counts and write pointers reset; the arrays and capacity stay and are overwritten
    // by later adds.
    _verticesPtr = _vertices;
    _indicesPtr = _indices;
    _vertexCount = 0;
    _indexCount = 0;
    _started = true;
}

void MeshBatch::add(const void* vertices, unsigned int vertexCount, const unsigned short* indices,
                    unsigned int indexCount)
{
    // A null pointer with a nonzero count drops the whole add.
    if ((!vertices && vertexCount) || (!indices && indexCount))
        return;

    const bool strip = _primitiveType == Mesh::TRIANGLE_STRIP;
    // A non-indexed batch ignores any indices it is given.
    const uint64_t addedIndices = _indexed ? indexCount : 0;
    // Each round either finds room, grows once, or draws and empties the batch, then checks again.
    for (;;)
    {
        // A strip continues from what is held through two repeated indices (a degenerate join);
        // there is nothing to repeat before the first index is written.
        const bool join = _indexed && strip && _vertexCount > 0 && _indexCount > 0;
        // For an indexed strip holding 10 vertices and 12 indices, adding 4 vertices and 4 indices
        // needs 14 vertices and 12 + 4 + 2 = 18 indices.
        const uint64_t neededIndices = _indexCount + addedIndices + (join ? 2 : 0);
        const uint64_t neededVertices = static_cast<uint64_t>(_vertexCount) + vertexCount;
        if (_vertexCapacity >= neededVertices && (!_indexed || _indexCapacity >= neededIndices))
            break;
        // A growSize of 0 fixes the capacity, and an add that does not fit is dropped without a
        // message.
        if (_growSize == 0)
            return;

        // Clamped so that _capacity + _growSize cannot wrap to a small capacity.
        unsigned int capacity = static_cast<unsigned int>(
            std::min<uint64_t>(static_cast<uint64_t>(_capacity) + _growSize, std::numeric_limits<unsigned int>::max()));
        // For example, an indexed TRIANGLES batch at 21000 growing by 1024 would need 22024 * 3 =
        // 66072 vertices, so it grows only to 21845.
        if (_indexed && vertexCapacityFor(_primitiveType, capacity) > MAX_INDEX_VALUE)
        {
            // 16-bit indices reach no further: grow to the limit, then draw what the batch holds
            // and go on with an empty batch.
            const unsigned int limit = maxIndexedCapacity(_primitiveType);
            if (_capacity < limit)
            {
                capacity = limit;
            }
            else if (_vertexCount > 0)
            {
                // Empties the batch as start does but leaves _started alone; the next round sees
                // zero counts, so no strip join is counted.
                draw();
                _vertexCount = 0;
                _indexCount = 0;
                _verticesPtr = _vertices;
                _indicesPtr = _indices;
                continue;
            }
            else
            {
                // Reached only when the batch is already empty at the limit, so this add alone
                // needs more than one batch can address.
                TESSERA_WARN("Dropped %u vertices and %u indices: more than one batch can index.", vertexCount,
                             indexCount);
                return;
            }
        }
        if (!resize(capacity))
            return;
    }

    const unsigned int vertexSize = _vertexFormat.getVertexSize();
    if (vertexCount)
        std::memcpy(_verticesPtr, vertices, static_cast<size_t>(vertexCount) * vertexSize);

    if (_indexed)
    {
        // Into an empty batch the indices already count from vertex 0, so they are copied
        // unshifted and no strip join is written.
        if (_vertexCount == 0)
        {
            if (indexCount)
                std::memcpy(_indicesPtr, indices, indexCount * sizeof(unsigned short));
            _indicesPtr += indexCount;
            _indexCount += indexCount;
        }
        else
        {
            if (strip && _indexCount > 0)
            {
                // With index 7 last held and 8 vertices held, this writes 7 and then 8 ahead of
                // the shifted new indices.
                const unsigned short last = _indicesPtr[-1];
                *_indicesPtr++ = last;
                *_indicesPtr++ = static_cast<unsigned short>(_vertexCount);
                _indexCount += 2;
            }
            for (unsigned int i = 0; i < indexCount; ++i)
                *_indicesPtr++ = static_cast<unsigned short>(indices[i] + _vertexCount);
            _indexCount += indexCount;
        }
    }

    // Advanced only now, because the index branch above needs the vertex count from before this
    // add.
    _verticesPtr += static_cast<size_t>(vertexCount) * vertexSize;
    _vertexCount += vertexCount;
}

void MeshBatch::finish()
{
    _started = false;
}

void MeshBatch::draw()
{
    // An empty batch, an indexed batch with no indices, or a batch with no material draws nothing.
    if (_vertexCount == 0 || (_indexed && _indexCount == 0) || !_material)
        return;

    Technique* technique = _material->getTechnique();
    if (!technique)
        return;
    const unsigned int passCount = technique->getPassCount();
    for (unsigned int i = 0; i < passCount; ++i)
    {
        Pass* pass = technique->getPassByIndex(i);
        pass->bind();
        // Indices come from client memory, not from whatever element buffer is bound; set after
        // the pass's binding, which may bind the vertex array of a model sharing the material.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        if (_indexed)
            glDrawElements(_primitiveType, static_cast<GLsizei>(_indexCount), GL_UNSIGNED_SHORT, _indices);
        else
            glDrawArrays(_primitiveType, 0, static_cast<GLsizei>(_vertexCount));
        pass->unbind();
    }
}

bool MeshBatch::resize(unsigned int capacity)
{
    // Reported with TESSERA_ERROR.
    if (capacity == 0)
        TESSERA_ERROR("Invalid resize capacity (0).");
    // An unchanged capacity keeps the arrays and the pass bindings as they are.
    if (capacity == _capacity)
        return true;

    const uint64_t wanted = vertexCapacityFor(_primitiveType, capacity);
    if (wanted == 0)
        TESSERA_ERROR("Unsupported primitive type for mesh batch (%d).", static_cast<int>(_primitiveType));
    // For example, 30000 indexed triangles need 90000 vertices, which is past 65535.
    if (_indexed && wanted > MAX_INDEX_VALUE)
        TESSERA_ERROR("Index capacity is greater than the maximum unsigned short value (%llu > %u).",
                      static_cast<unsigned long long>(wanted), MAX_INDEX_VALUE);
    if (wanted > std::numeric_limits<unsigned int>::max())
        TESSERA_ERROR("Vertex capacity is greater than the maximum unsigned int value (%llu).",
                      static_cast<unsigned long long>(wanted));
    const unsigned int vertexCapacity = static_cast<unsigned int>(wanted);
    const size_t vertexSize = _vertexFormat.getVertexSize();

    // A smaller batch keeps only what fits: the vertices up to the new end, and the indices up
    // to the first one that would point past them, so a draw never reads outside the arrays.
    _vertexCount = std::min(_vertexCount, vertexCapacity);
    // The new array is allocated before the old one is freed, so the kept vertices can be copied
    // across; the write pointer is then recomputed from the kept count.
    unsigned char* vertices = new unsigned char[vertexCapacity * vertexSize];
    if (_vertices && _vertexCount)
        std::memcpy(vertices, _vertices, _vertexCount * vertexSize);
    delete[] _vertices;
    _vertices = vertices;
    _verticesPtr = _vertices + _vertexCount * vertexSize;

    if (_indexed)
    {
        // Capped at the new array length; the scan stops at the first index past the kept
        // vertices, so shrinking to 4 vertices with indices 0, 1, 2, 3, 4, 1 keeps four indices.
        unsigned int kept = std::min(_indexCount, vertexCapacity);
        for (unsigned int i = 0; i < kept; ++i)
        {
            if (_indices[i] >= _vertexCount)
            {
                kept = i;
                break;
            }
        }
        _indexCount = kept;
        // The index array has the same length as the vertex array, which is why _indexCapacity
        // equals _vertexCapacity.
        unsigned short* indices = new unsigned short[vertexCapacity];
        if (_indices && _indexCount)
            std::memcpy(indices, _indices, _indexCount * sizeof(unsigned short));
        delete[] _indices;
        _indices = indices;
        _indicesPtr = _indices + _indexCount;
    }

    _capacity = capacity;
    _vertexCapacity = vertexCapacity;
    _indexCapacity = vertexCapacity;

    updateVertexAttributeBinding();
    return true;
}

void MeshBatch::updateVertexAttributeBinding()
{
    // The vertex array moved: every pass reads its vertices from the new one.
    if (!_material)
        return;
    // Every technique is rebound, not only the current one, so each keeps a binding to the current
    // vertex array.
    for (unsigned int t = 0; t < _material->getTechniqueCount(); ++t)
    {
        Technique* technique = _material->getTechniqueByIndex(t);
        for (unsigned int p = 0; p < technique->getPassCount(); ++p)
        {
            Pass* pass = technique->getPassByIndex(p);
            VertexAttributeBinding* binding =
                VertexAttributeBinding::create(_vertexFormat, _vertices, pass->getEffect());
            // The creation reference is released right after the hand-off; a null result from
            // create is still passed to the pass.
            pass->setVertexAttributeBinding(binding);
            if (binding)
                binding->release();
        }
    }
}

} // namespace tessera

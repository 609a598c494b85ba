/*
 * Wraps one GL element buffer of a mesh, together with its primitive type, index format and index
 * count. create sizes the buffer from the count and the index size, and setIndexData writes ranges
 * into it.
 */
#include "graphics/MeshPart.h"

#include "foundation/Logger.h"
#include "graphics/GLBuffer.h"
#include "script/ScriptValues.h"

#include <GL/glew.h>

namespace tessera
{

MeshPart::~MeshPart()
{
    // Scripts may have been lent it: their values empty rather than dangle.
    scriptValues::forget(this);
    // An id of 0 means there is no buffer to delete.
    if (_indexBuffer)
    {
        glDeleteBuffers(1, &_indexBuffer);
    }
}

MeshPart* MeshPart::create(Mesh* mesh, unsigned int meshIndex, Mesh::PrimitiveType primitiveType,
                           Mesh::IndexFormat indexFormat, unsigned int indexCount, bool dynamic)
{
    // A size of 0 marks an unsupported format, which is reported before the part is allocated.
    const unsigned int size = indexSize(indexFormat);
    if (size == 0)
        TESSERA_ERROR("Unsupported index format (%d).", static_cast<int>(indexFormat));

    MeshPart* part = new MeshPart();
    part->_mesh = mesh;
    part->_meshIndex = meshIndex;
    part->_primitiveType = primitiveType;
    part->_indexFormat = indexFormat;
    part->_indexCount = indexCount;
    part->_dynamic = dynamic;
    // The byte size is the count times the index size, widened first: 1000 INDEX16 indices take
    // 2000 bytes.
    part->_indexBuffer = createBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<unsigned long>(indexCount) * size, dynamic);
    return part;
}

Mesh* MeshPart::getMesh() const
{
    return _mesh;
}

unsigned int MeshPart::getMeshIndex() const
{
    return _meshIndex;
}

Mesh::PrimitiveType MeshPart::getPrimitiveType() const
{
    return _primitiveType;
}

Mesh::IndexFormat MeshPart::getIndexFormat() const
{
    return _indexFormat;
}

unsigned int MeshPart::getIndexCount() const
{
    return _indexCount;
}

unsigned int MeshPart::getIndexBuffer() const
{
    return _indexBuffer;
}

bool MeshPart::isDynamic() const
{
    return _dynamic;
}

void MeshPart::setIndexData(const void* indexData, unsigned int indexStart, unsigned int indexCount)
{
    const unsigned int size = indexSize(_indexFormat);
    if (size == 0)
        TESSERA_ERROR("Unsupported index format (%d).", static_cast<int>(_indexFormat));
    // _indexCount is passed as the bound that the written range is checked against.
    fillBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer, indexData, indexStart, indexCount, _indexCount, size, _dynamic);
}

} // namespace tessera

#include "graphics/MeshBatch.h"

#include "graphics/Material.h"

namespace tessera
{

MeshBatch::MeshBatch(const VertexFormat& vertexFormat, Mesh::PrimitiveType primitiveType, Material* material,
                     bool indexed, unsigned int, unsigned int growSize)
    : _vertexFormat(vertexFormat), _primitiveType(primitiveType), _material(material), _indexed(indexed),
      _growSize(growSize)
{
}

MeshBatch::~MeshBatch() = default;

MeshBatch* MeshBatch::create(const VertexFormat&, Mesh::PrimitiveType, const char*, bool, unsigned int, unsigned int)
{
    return nullptr;
}

MeshBatch* MeshBatch::create(const VertexFormat&, Mesh::PrimitiveType, Material*, bool, unsigned int, unsigned int)
{
    return nullptr;
}

unsigned int MeshBatch::getCapacity() const
{
    return _capacity;
}

void MeshBatch::setCapacity(unsigned int)
{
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
}

void MeshBatch::add(const void*, unsigned int, const unsigned short*, unsigned int)
{
}

void MeshBatch::finish()
{
}

void MeshBatch::draw()
{
}

bool MeshBatch::resize(unsigned int)
{
    return false;
}

void MeshBatch::updateVertexAttributeBinding()
{
}

} // namespace tessera

#include "assets/Bundle.h"

#include "core/Stream.h"

namespace tessera
{

struct Bundle::MeshSkinData
{
};

Bundle::Bundle(const char* path, unsigned char major, unsigned char minor, std::vector<Reference> references,
               Stream* stream)
    : _path(path), _major(major), _minor(minor), _references(std::move(references)), _stream(stream)
{
}

Bundle::~Bundle() = default;

Bundle* Bundle::create(const char*)
{
    return nullptr;
}

Scene* Bundle::loadScene(const char*)
{
    return nullptr;
}

Node* Bundle::loadNode(const char*, Scene*)
{
    return nullptr;
}

Mesh* Bundle::loadMesh(const char*)
{
    return nullptr;
}

Font* Bundle::loadFont(const char*)
{
    return nullptr;
}

Bundle::MeshData* Bundle::readMeshData(const char*)
{
    return nullptr;
}

bool Bundle::contains(const char*) const
{
    return false;
}

unsigned int Bundle::getObjectCount() const
{
    return static_cast<unsigned int>(_references.size());
}

const char* Bundle::getObjectId(unsigned int index) const
{
    return index < _references.size() ? _references[index].id.c_str() : nullptr;
}

unsigned int Bundle::getVersionMajor() const
{
    return _major;
}

unsigned int Bundle::getVersionMinor() const
{
    return _minor;
}

} // namespace tessera

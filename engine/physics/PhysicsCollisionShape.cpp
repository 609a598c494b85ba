#include "physics/PhysicsCollisionShape.h"

#include "core/FileSystem.h"
#include "core/GameServices.h"
#include "core/Properties.h"
#include "foundation/Logger.h"
#include "graphics/HeightField.h"
#include "graphics/Mesh.h"
#include "graphics/Model.h"
#include "physics/PhysicsController.h"
#include "scene/Node.h"

#include <btBulletCollisionCommon.h>

#include <cstring>
#include <string>

namespace tessera
{
namespace
{

const EnumName shapeNames[] = {
    {"SHAPE_NONE", PhysicsCollisionShape::SHAPE_NONE},
    {"SHAPE_BOX", PhysicsCollisionShape::SHAPE_BOX},
    {"SHAPE_SPHERE", PhysicsCollisionShape::SHAPE_SPHERE},
    {"SHAPE_CAPSULE", PhysicsCollisionShape::SHAPE_CAPSULE},
    {"SHAPE_MESH", PhysicsCollisionShape::SHAPE_MESH},
    {"SHAPE_HEIGHTFIELD", PhysicsCollisionShape::SHAPE_HEIGHTFIELD},
};

void setVector(float* dst, const Vector3& v)
{
    dst[0] = v.x;
    dst[1] = v.y;
    dst[2] = v.z;
}

} // namespace

template <>
const EnumTable& enumTable<PhysicsCollisionShape::Type>()
{
    static const EnumTable table = makeEnumTable("PhysicsCollisionShape::Type", shapeNames);
    return table;
}

// --- definitions -------------------------------------------------------------------------------

PhysicsCollisionShape::Definition::Definition()
{
    std::memset(&data, 0, sizeof(data));
}

PhysicsCollisionShape::Definition::Definition(const Definition& definition)
    : type(definition.type), data(definition.data), explicitSize(definition.explicitSize),
      centerAbsolute(definition.centerAbsolute)
{
    if (type == SHAPE_MESH && data.mesh)
        data.mesh->addRef();
    else if (type == SHAPE_HEIGHTFIELD && data.heightfield)
        data.heightfield->addRef();
}

PhysicsCollisionShape::Definition& PhysicsCollisionShape::Definition::operator=(const Definition& definition)
{
    if (this != &definition)
    {
        Definition copy(definition);
        this->~Definition();
        type = copy.type;
        data = copy.data;
        explicitSize = copy.explicitSize;
        centerAbsolute = copy.centerAbsolute;
        // The copy's references now belong to this definition.
        copy.type = SHAPE_NONE;
    }
    return *this;
}

PhysicsCollisionShape::Definition::~Definition()
{
    if (type == SHAPE_MESH && data.mesh)
        data.mesh->release();
    else if (type == SHAPE_HEIGHTFIELD && data.heightfield)
        data.heightfield->release();
    type = SHAPE_NONE;
}

PhysicsCollisionShape::Definition PhysicsCollisionShape::box()
{
    Definition definition;
    definition.type = SHAPE_BOX;
    return definition;
}

PhysicsCollisionShape::Definition PhysicsCollisionShape::box(const Vector3& extents, const Vector3& center,
                                                             bool absolute)
{
    Definition definition;
    definition.type = SHAPE_BOX;
    setVector(definition.data.box.center, center);
    setVector(definition.data.box.extents, extents);
    definition.explicitSize = true;
    definition.centerAbsolute = absolute;
    return definition;
}

PhysicsCollisionShape::Definition PhysicsCollisionShape::sphere()
{
    Definition definition;
    definition.type = SHAPE_SPHERE;
    return definition;
}

PhysicsCollisionShape::Definition PhysicsCollisionShape::sphere(float radius, const Vector3& center, bool absolute)
{
    Definition definition;
    definition.type = SHAPE_SPHERE;
    setVector(definition.data.sphere.center, center);
    definition.data.sphere.radius = radius;
    definition.explicitSize = true;
    definition.centerAbsolute = absolute;
    return definition;
}

PhysicsCollisionShape::Definition PhysicsCollisionShape::capsule()
{
    Definition definition;
    definition.type = SHAPE_CAPSULE;
    return definition;
}

PhysicsCollisionShape::Definition PhysicsCollisionShape::capsule(float radius, float height, const Vector3& center,
                                                                 bool absolute)
{
    Definition definition;
    definition.type = SHAPE_CAPSULE;
    setVector(definition.data.capsule.center, center);
    definition.data.capsule.radius = radius;
    definition.data.capsule.height = height;
    definition.explicitSize = true;
    definition.centerAbsolute = absolute;
    return definition;
}

PhysicsCollisionShape::Definition PhysicsCollisionShape::heightfield()
{
    Definition definition;
    definition.type = SHAPE_HEIGHTFIELD;
    return definition;
}

PhysicsCollisionShape::Definition PhysicsCollisionShape::heightfield(HeightField* heightfield)
{
    Definition definition;
    definition.type = SHAPE_HEIGHTFIELD;
    definition.data.heightfield = heightfield;
    if (heightfield)
        heightfield->addRef();
    definition.explicitSize = true;
    return definition;
}

PhysicsCollisionShape::Definition PhysicsCollisionShape::mesh(Mesh* mesh)
{
    Definition definition;
    definition.type = SHAPE_MESH;
    definition.data.mesh = mesh;
    if (mesh)
        mesh->addRef();
    definition.explicitSize = true;
    return definition;
}

PhysicsCollisionShape::Definition PhysicsCollisionShape::Definition::create(Node* node, Properties* properties)
{
    if (!properties || std::strcmp(properties->getNamespace(), "collisionObject") != 0)
        TESSERA_ERROR("Failed to load physics collision shape from properties object: must be non-null object and "
                      "have namespace equal to 'collisionObject'.");

    float radius = -1.0f;
    float height = -1.0f;
    float width = -1.0f;
    float minHeight = 0.0f;
    float maxHeight = 0.0f;
    std::string image;
    bool hasImage = false;
    Vector3 extents;
    Vector3 center;
    bool hasExtents = false;
    bool hasCenter = false;
    bool absolute = false;
    bool hasType = false;
    Type type = SHAPE_NONE;

    properties->rewind();
    while (const char* name = properties->getNextProperty())
    {
        if (std::strcmp(name, "shape") == 0)
        {
            const char* value = properties->getString();
            hasType = true;
            if (std::strcmp(value, "BOX") == 0)
                type = SHAPE_BOX;
            else if (std::strcmp(value, "SPHERE") == 0)
                type = SHAPE_SPHERE;
            else if (std::strcmp(value, "MESH") == 0)
                type = SHAPE_MESH;
            else if (std::strcmp(value, "HEIGHTFIELD") == 0)
                type = SHAPE_HEIGHTFIELD;
            else if (std::strcmp(value, "CAPSULE") == 0)
                type = SHAPE_CAPSULE;
            else
                TESSERA_ERROR("Could not create physics collision shape; unsupported value for collision shape type: "
                              "'%s'.",
                              value);
        }
        else if (std::strcmp(name, "image") == 0)
        {
            image = properties->getString();
            hasImage = true;
        }
        else if (std::strcmp(name, "maxHeight") == 0)
            maxHeight = properties->getFloat();
        else if (std::strcmp(name, "minHeight") == 0)
            minHeight = properties->getFloat();
        else if (std::strcmp(name, "radius") == 0)
            radius = properties->getFloat();
        else if (std::strcmp(name, "width") == 0)
            width = properties->getFloat();
        else if (std::strcmp(name, "height") == 0)
            height = properties->getFloat();
        else if (std::strcmp(name, "extents") == 0)
        {
            Properties::parseVector3(properties->getString(), &extents);
            hasExtents = true;
        }
        else if (std::strcmp(name, "center") == 0)
        {
            Properties::parseVector3(properties->getString(), &center);
            hasCenter = true;
        }
        else if (std::strcmp(name, "centerAbsolute") == 0)
            absolute = properties->getBool();
    }

    if (!hasType)
        TESSERA_ERROR("Missing 'shape' specifier for collision shape definition.");

    switch (type)
    {
    case SHAPE_BOX:
        if (!hasExtents)
            return PhysicsCollisionShape::box();
        return hasCenter ? PhysicsCollisionShape::box(extents, center, absolute) : PhysicsCollisionShape::box(extents);
    case SHAPE_SPHERE:
        if (radius == -1.0f)
            return PhysicsCollisionShape::sphere();
        return hasCenter ? PhysicsCollisionShape::sphere(radius, center, absolute)
                         : PhysicsCollisionShape::sphere(radius);
    case SHAPE_CAPSULE:
        if (radius == -1.0f || height == -1.0f)
            return PhysicsCollisionShape::capsule();
        return hasCenter ? PhysicsCollisionShape::capsule(radius, height, center, absolute)
                         : PhysicsCollisionShape::capsule(radius, height);
    case SHAPE_MESH:
    {
        Model* model = node ? node->getModel() : nullptr;
        Mesh* mesh = model ? model->getMesh() : nullptr;
        if (!mesh)
            TESSERA_ERROR("Cannot create mesh collision object for node without model/mesh.");
        switch (mesh->getPrimitiveType())
        {
        case Mesh::TRIANGLES:
            return PhysicsCollisionShape::mesh(mesh);
        case Mesh::POINTS:
        case Mesh::LINES:
        case Mesh::LINE_STRIP:
        case Mesh::TRIANGLE_STRIP:
            TESSERA_ERROR("Mesh collision objects are currently only supported on meshes with primitive type equal "
                          "to TRIANGLES.");
        }
        return Definition();
    }
    case SHAPE_HEIGHTFIELD:
    {
        if (!hasImage)
        {
            if (!node || !node->getTerrain())
                TESSERA_ERROR("Heightfield collision objects can only be specified on nodes that have a valid "
                              "terrain, or that specify an image path.");
            return PhysicsCollisionShape::heightfield();
        }
        const std::string ext = FileSystem::getExtension(image.c_str());
        HeightField* field = nullptr;
        if (ext == ".PNG")
            field = HeightField::createFromImage(image.c_str(), minHeight, maxHeight);
        else if (ext == ".RAW" || ext == ".R16")
        {
            // Negative and out-of-range sizes become 0, which the loader refuses.
            auto toSize = [](float value) -> unsigned int
            { return value >= 0.0f && value < 4294967296.0f ? static_cast<unsigned int>(value) : 0u; };
            field = HeightField::createFromRAW(image.c_str(), toSize(width), toSize(height), minHeight, maxHeight);
        }
        if (!field)
            return Definition();
        // Bullet needs at least one cell of heights.
        if (field->getColumnCount() < 2 || field->getRowCount() < 2)
        {
            TESSERA_WARN("Heightfield image '%s' has fewer than 2 x 2 heights.", image.c_str());
            field->release();
            return Definition();
        }
        Definition definition = PhysicsCollisionShape::heightfield(field);
        field->release();
        return definition;
    }
    default:
        return Definition();
    }
}

// --- shapes ------------------------------------------------------------------------------------

PhysicsCollisionShape::PhysicsCollisionShape(Type type, btCollisionShape* shape,
                                             btTriangleIndexVertexArray* meshInterface)
    : _type(type), _shape(shape), _meshInterface(meshInterface)
{
}

PhysicsCollisionShape::~PhysicsCollisionShape()
{
    // Whoever releases the last reference, the cache must not keep a pointer to a freed shape.
    if (PhysicsController* controller = gameServices::physicsController())
        controller->removeShape(this);
    // The Bullet shape points into the mesh data and height array: it goes first.
    delete _shape;
    delete _meshInterface;
    delete _meshData;
    if (_heightfieldData)
    {
        safeRelease(_heightfieldData->heightField);
        delete _heightfieldData;
    }
}

} // namespace tessera

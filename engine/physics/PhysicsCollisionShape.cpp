/*
 * Turns a collisionObject property section, or direct factory calls, into shape definitions, and
 * frees built shapes. A Definition holds a type, a data block and size flags; for the mesh and
 * heightfield types the block holds a counted reference, which each copy takes and each
 * destruction releases. Definition::parse reads every property into ShapeKeys, requires a known
 * shape type, then picks a factory per type. Under its own refusal scope, a refusal leaves the
 * definition empty. A shape's destructor removes it from the controller's cache before deleting
 * the Bullet shape and then the data that shape points into.
 */
#include "physics/PhysicsCollisionShape.h"

#include "core/FileSystem.h"
#include "core/GameServices.h"
#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "foundation/RefPtr.h"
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

// The names enumTable gives each shape type, SHAPE_NONE included.
const EnumName shapeNames[] = {
    {"SHAPE_NONE", PhysicsCollisionShape::SHAPE_NONE},
    {"SHAPE_BOX", PhysicsCollisionShape::SHAPE_BOX},
    {"SHAPE_SPHERE", PhysicsCollisionShape::SHAPE_SPHERE},
    {"SHAPE_CAPSULE", PhysicsCollisionShape::SHAPE_CAPSULE},
    {"SHAPE_MESH", PhysicsCollisionShape::SHAPE_MESH},
    {"SHAPE_HEIGHTFIELD", PhysicsCollisionShape::SHAPE_HEIGHTFIELD},
};

// The reading of a collisionObject section reports under one name, whichever part finds the fault.
const char* const DEFINITION_CREATE_REPORTER = "tessera::PhysicsCollisionShape::Definition::create";

// The definition's data keeps vectors as plain three-float arrays; this copies x, y, z into one.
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
    // Built once, on the first call; later calls return the same table.
    static const EnumTable table = makeEnumTable("PhysicsCollisionShape::Type", shapeNames);
    return table;
}

// --- definitions -------------------------------------------------------------------------------

PhysicsCollisionShape::Definition::Definition()
{
    // Zeroing the data leaves the mesh and heightfield pointers null, so a default definition has
    // nothing to release.
    std::memset(&data, 0, sizeof(data));
}

// The data is copied as it stands; for the two counted types the copy takes a reference of its
// own, so each definition releases exactly once.
PhysicsCollisionShape::Definition::Definition(const Definition& definition)
    : type(definition.type), data(definition.data), explicitSize(definition.explicitSize),
      centerAbsolute(definition.centerAbsolute)
{
    // The type is checked first because the data block is read as a mesh or a height field only
    // when the type says so.
    if (type == SHAPE_MESH && data.mesh)
        data.mesh->addRef();
    else if (type == SHAPE_HEIGHTFIELD && data.heightfield)
        data.heightfield->addRef();
}

PhysicsCollisionShape::Definition& PhysicsCollisionShape::Definition::operator=(const Definition& definition)
{
    if (this != &definition)
    {
        // Copying first takes the source's references before this definition gives up its own.
        Definition copy(definition);
        // Destroying in place releases the old reference and sets the type to SHAPE_NONE; the
        // fields are then filled from the copy.
        this->~Definition();
        type = copy.type;
        data = copy.data;
        explicitSize = copy.explicitSize;
        centerAbsolute = copy.centerAbsolute;
        // The copy's references now belong to this definition.
        copy.type = SHAPE_NONE;
    }
    // Assigning a definition to itself changes nothing.
    return *this;
}

PhysicsCollisionShape::Definition::~Definition()
{
    if (type == SHAPE_MESH && data.mesh)
        data.mesh->release();
    else if (type == SHAPE_HEIGHTFIELD && data.heightfield)
        data.heightfield->release();
    // A destroyed definition is left as SHAPE_NONE, so it holds nothing to release. operator=
    // relies on this when it refills the object after destroying it in place.
    type = SHAPE_NONE;
}

// Sets no size: explicitSize stays as the constructor leaves it.
PhysicsCollisionShape::Definition PhysicsCollisionShape::box()
{
    Definition definition;
    definition.type = SHAPE_BOX;
    return definition;
}

PhysicsCollisionShape::Definition PhysicsCollisionShape::box(const Vector3& extents, const Vector3& center,
                                                             bool absolute)
{
    // Center and extents are stored together with the absolute flag, and explicitSize marks the
    // size as given.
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
    // A radius of 2 with the default center gives a sphere definition with explicitSize true.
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

// Both radius and height are stored; reading uses this overload only when both keys were given.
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

// The form reading picks for a node with a terrain and no image.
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
    // The definition takes its own reference; a null field still gives a heightfield definition
    // marked explicitSize.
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
    // As with heightfield(Mesh excepted), the definition keeps its own reference, released by its
    // destructor.
    if (mesh)
        mesh->addRef();
    definition.explicitSize = true;
    return definition;
}

namespace
{

// The keys of a collisionObject section that describe its shape; -1 marks a size not given.
struct ShapeKeys
{
    // Stays SHAPE_NONE until a shape key names a type.
    PhysicsCollisionShape::Type type = PhysicsCollisionShape::SHAPE_NONE;
    bool hasType = false;
    float radius = -1.0f;
    float height = -1.0f;
    float width = -1.0f;
    // Heights that are not given default to 0 for both bounds.
    float minHeight = 0.0f;
    float maxHeight = 0.0f;
    std::string image;
    bool hasImage = false;
    Vector3 extents;
    bool hasExtents = false;
    Vector3 center;
    bool hasCenter = false;
    bool absolute = false;
};

// Matches the exact upper-case names; SHAPE_NONE has no name here, so it cannot be asked for.
bool shapeTypeNamed(const char* value, PhysicsCollisionShape::Type* type, LoadError* error)
{
    static const struct
    {
        const char* name;
        PhysicsCollisionShape::Type type;
    } types[] = {
        {"BOX", PhysicsCollisionShape::SHAPE_BOX},         {"SPHERE", PhysicsCollisionShape::SHAPE_SPHERE},
        {"MESH", PhysicsCollisionShape::SHAPE_MESH},       {"HEIGHTFIELD", PhysicsCollisionShape::SHAPE_HEIGHTFIELD},
        {"CAPSULE", PhysicsCollisionShape::SHAPE_CAPSULE},
    };
    for (const auto& entry : types)
    {
        if (std::strcmp(value, entry.name) == 0)
        {
            *type = entry.type;
            return true;
        }
    }
    // Any other value is a load failure, and readShapeKey passes on this result.
    return LoadError::fail(error, DEFINITION_CREATE_REPORTER,
                           "Could not create physics collision shape; unsupported value for collision shape type: "
                           "'%s'.",
                           value);
}

// Reads the value of the property just named into the keys; other properties are left alone.
bool readShapeKey(Properties* properties, const char* name, ShapeKeys* keys, LoadError* error)
{
    // hasType is set even when the name is unknown, but the failure ends the reading anyway.
    if (std::strcmp(name, "shape") == 0)
    {
        const char* value = properties->getString();
        keys->hasType = true;
        return shapeTypeNamed(value, &keys->type, error);
    }
    else if (std::strcmp(name, "image") == 0)
    {
        keys->image = properties->getString();
        keys->hasImage = true;
    }
    else if (std::strcmp(name, "maxHeight") == 0)
        keys->maxHeight = properties->getFloat();
    else if (std::strcmp(name, "minHeight") == 0)
        keys->minHeight = properties->getFloat();
    else if (std::strcmp(name, "radius") == 0)
        keys->radius = properties->getFloat();
    else if (std::strcmp(name, "width") == 0)
        keys->width = properties->getFloat();
    else if (std::strcmp(name, "height") == 0)
        keys->height = properties->getFloat();
    else if (std::strcmp(name, "extents") == 0)
    {
        // hasExtents is set whatever the string parses to.
        Properties::parseVector3(properties->getString(), &keys->extents);
        keys->hasExtents = true;
    }
    else if (std::strcmp(name, "center") == 0)
    {
        Properties::parseVector3(properties->getString(), &keys->center);
        keys->hasCenter = true;
    }
    else if (std::strcmp(name, "centerAbsolute") == 0)
        keys->absolute = properties->getBool();
    // Any name not listed above is accepted and changes no key.
    return true;
}

bool meshDefinition(Node* node, PhysicsCollisionShape::Definition* definition, LoadError* error)
{
    // A null node, or a node without a model or mesh, gives a null mesh and so the failure below.
    Model* model = node ? node->getModel() : nullptr;
    Mesh* mesh = model ? model->getMesh() : nullptr;
    if (!mesh)
        return LoadError::fail(error, DEFINITION_CREATE_REPORTER,
                               "Cannot create mesh collision object for node without model/mesh.");
    // Only triangle meshes become mesh definitions.
    switch (mesh->getPrimitiveType())
    {
    case Mesh::TRIANGLES:
        *definition = PhysicsCollisionShape::mesh(mesh);
        return true;
    case Mesh::POINTS:
    case Mesh::LINES:
    case Mesh::LINE_STRIP:
    case Mesh::TRIANGLE_STRIP:
        return LoadError::fail(error, DEFINITION_CREATE_REPORTER,
                               "Mesh collision objects are currently only supported on meshes with primitive type "
                               "equal to TRIANGLES.");
    }
    // A primitive type outside the listed cases succeeds and leaves the definition as it was.
    return true;
}

// The field of a PNG picture or of raw 8- or 16-bit samples, by the image's extension; null for
// any other kind or a file that does not load.
HeightField* heightFieldOfImage(const ShapeKeys& keys)
{
    // The extension is matched only against these upper-case forms.
    const std::string ext = FileSystem::getExtension(keys.image.c_str());
    if (ext == ".PNG")
        return HeightField::createFromImage(keys.image.c_str(), keys.minHeight, keys.maxHeight);
    if (ext == ".RAW" || ext == ".R16")
    {
        // Negative and out-of-range sizes become 0, which the loader refuses.
        auto toSize = [](float value) -> unsigned int
        { return value >= 0.0f && value < 4294967296.0f ? static_cast<unsigned int>(value) : 0u; };
        // Width 257.9 becomes 257; a width that was not given (-1) becomes 0.
        return HeightField::createFromRAW(keys.image.c_str(), toSize(keys.width), toSize(keys.height), keys.minHeight,
                                          keys.maxHeight);
    }
    // Any other extension gives no field, and heightfieldDefinition then succeeds with an empty
    // definition.
    return nullptr;
}

bool heightfieldDefinition(Node* node, const ShapeKeys& keys, PhysicsCollisionShape::Definition* definition,
                           LoadError* error)
{
    // Without an image, the node's terrain must supply the heights.
    if (!keys.hasImage)
    {
        if (!node || !node->getTerrain())
            return LoadError::fail(error, DEFINITION_CREATE_REPORTER,
                                   "Heightfield collision objects can only be specified on nodes that have a valid "
                                   "terrain, or that specify an image path.");
        *definition = PhysicsCollisionShape::heightfield();
        return true;
    }
    // adoptRef takes the reference the loader returned, so the field goes on return unless the
    // definition took a reference of its own.
    const RefPtr<HeightField> field = adoptRef(heightFieldOfImage(keys));
    // A field that does not load is no failure: the definition stays empty.
    if (!field)
        return true;
    // Bullet needs at least one cell of heights.
    if (field->getColumnCount() < 2 || field->getRowCount() < 2)
    {
        // With a 1 x N field, for example, this warns and succeeds with an empty definition.
        Logger::report(Logger::LEVEL_WARN, DEFINITION_CREATE_REPORTER,
                       "Heightfield image '%s' has fewer than 2 x 2 heights.", keys.image.c_str());
        return true;
    }
    *definition = PhysicsCollisionShape::heightfield(field);
    return true;
}

} // namespace

PhysicsCollisionShape::Definition PhysicsCollisionShape::Definition::create(Node* node, Properties* properties)
{
    Definition definition;
    LoadError error;
    // A failure is reported here; the caller still gets a definition, which is empty after a
    // refusal.
    if (!parse(node, properties, &definition, &error))
        error.report();
    return definition;
}

bool PhysicsCollisionShape::Definition::parse(Node* node, Properties* properties, Definition* definition,
                                              LoadError* error)
{
    *definition = Definition();
    // Success needs readDefinition to succeed with nothing refused inside the scope.
    if (parseRefusing(error, [&](LoadError* e) { return readDefinition(node, properties, definition, e); }))
        return true;
    // What was read before the refusal is no definition (a height field it named goes with it).
    *definition = Definition();
    return false;
}

bool PhysicsCollisionShape::Definition::readDefinition(Node* node, Properties* properties, Definition* definition,
                                                       LoadError* error)
{
    // Only a section named collisionObject is read.
    if (!properties || std::strcmp(properties->getNamespace(), "collisionObject") != 0)
        return LoadError::fail(error, DEFINITION_CREATE_REPORTER,
                               "Failed to load physics collision shape from properties object: must be non-null "
                               "object and have namespace equal to 'collisionObject'.");
    ShapeKeys keys;
    // Rewinding makes the reading start at the first property, whatever was read before.
    properties->rewind();
    while (const char* name = properties->getNextProperty())
    {
        // The first key that fails stops the reading.
        if (!readShapeKey(properties, name, &keys, error))
            return false;
    }
    // Sizes alone are not enough; the shape key must be present.
    if (!keys.hasType)
        return LoadError::fail(error, DEFINITION_CREATE_REPORTER,
                               "Missing 'shape' specifier for collision shape definition.");

    switch (keys.type)
    {
    case SHAPE_BOX:
        // Without extents the box has no explicit size, and a given center is not used.
        if (!keys.hasExtents)
            *definition = PhysicsCollisionShape::box();
        else
            *definition = keys.hasCenter ? PhysicsCollisionShape::box(keys.extents, keys.center, keys.absolute)
                                         : PhysicsCollisionShape::box(keys.extents);
        return true;
    case SHAPE_SPHERE:
        // -1 is read as "not given"; any other radius, negative included, is passed on.
        if (keys.radius == -1.0f)
            *definition = PhysicsCollisionShape::sphere();
        else
            *definition = keys.hasCenter ? PhysicsCollisionShape::sphere(keys.radius, keys.center, keys.absolute)
                                         : PhysicsCollisionShape::sphere(keys.radius);
        return true;
    case SHAPE_CAPSULE:
        // If either radius or height is missing, both are dropped.
        if (keys.radius == -1.0f || keys.height == -1.0f)
            *definition = PhysicsCollisionShape::capsule();
        else
            *definition = keys.hasCenter
                              ? PhysicsCollisionShape::capsule(keys.radius, keys.height, keys.center, keys.absolute)
                              : PhysicsCollisionShape::capsule(keys.radius, keys.height);
        return true;
    case SHAPE_MESH:
        return meshDefinition(node, definition, error);
    case SHAPE_HEIGHTFIELD:
        return heightfieldDefinition(node, keys, definition, error);
    // A type with no case here succeeds with an empty definition.
    default:
        return true;
    }
}

// --- shapes ------------------------------------------------------------------------------------

PhysicsCollisionShape::PhysicsCollisionShape(Type type, btCollisionShape* shape,
                                             btTriangleIndexVertexArray* meshInterface)
    : _type(type), _shape(shape), _meshInterface(meshInterface)
{
}

// Deleting in this order matters: the Bullet shape refers to the mesh interface and height data,
// so it goes first.
PhysicsCollisionShape::~PhysicsCollisionShape()
{
    // Whoever releases the last reference, the cache must not keep a pointer to a freed shape.
    if (PhysicsController* controller = gameServices::physicsController())
        controller->removeShape(this);
    // The Bullet shape points into the mesh data and height array: it goes first.
    delete _shape;
    // The interface refers to the mesh data, so it is deleted before that data.
    delete _meshInterface;
    delete _meshData;
    if (_heightfieldData)
    {
        // Releases the height-field reference the shape data held, then deletes the data itself.
        safeRelease(_heightfieldData->heightField);
        delete _heightfieldData;
    }
}

} // namespace tessera

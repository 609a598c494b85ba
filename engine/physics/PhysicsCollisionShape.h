#pragma once

#include "foundation/EnumTable.h"
#include "foundation/Ref.h"
#include "math/Matrix.h"
#include "math/Vector3.h"

#include <vector>

class btCollisionShape;
class btTriangleIndexVertexArray;

namespace tessera
{

struct LoadError;
class HeightField;
class Mesh;
class Node;
class Properties;

/** A Bullet shape with its side data, shared by reference count between collision objects. */
class PhysicsCollisionShape : public Ref
{
    friend class PhysicsController;

public:
    enum Type
    {
        SHAPE_NONE = 0,
        SHAPE_BOX = 1,
        SHAPE_SPHERE = 2,
        SHAPE_CAPSULE = 3,
        SHAPE_MESH = 4,
        SHAPE_HEIGHTFIELD = 5
    };

    /** What shape a node wants: explicit sizes, or sized from the node's model or terrain. */
    struct Definition
    {
        Definition();
        Definition(const Definition& definition);
        Definition& operator=(const Definition& definition);
        ~Definition();

        bool isEmpty() const { return type == SHAPE_NONE; }

        /** Reads a "collisionObject" section; an unusable height map leaves it empty. */
        static Definition create(Node* node, Properties* properties);

        /** As create, into `*definition`; a refusal is false with the report create would make in `error`. */
        static bool parse(Node* node, Properties* properties, Definition* definition, LoadError* error);

        Type type = SHAPE_NONE;
        union
        {
            struct
            {
                float center[3];
                float extents[3];
            } box;
            struct
            {
                float center[3];
                float radius;
            } sphere;
            struct
            {
                float center[3];
                float radius;
                float height;
            } capsule;
            HeightField* heightfield;
            Mesh* mesh;
        } data;
        bool explicitSize = false;
        bool centerAbsolute = false;

    private:
        /** What parse reads, without a refusal scope of its own. */
        static bool readDefinition(Node* node, Properties* properties, Definition* definition, LoadError* error);
    };

    /** The data of a height-field shape. */
    struct HeightfieldData
    {
        HeightField* heightField = nullptr;
        bool inverseIsDirty = true;
        Matrix inverse;
        float minHeight = 0.0f;
        float maxHeight = 0.0f;
    };

    static Definition box();
    static Definition box(const Vector3& extents, const Vector3& center = Vector3::zero(), bool absolute = false);
    static Definition sphere();
    static Definition sphere(float radius, const Vector3& center = Vector3::zero(), bool absolute = false);
    static Definition capsule();
    static Definition capsule(float radius, float height, const Vector3& center = Vector3::zero(),
                              bool absolute = false);
    static Definition heightfield();
    static Definition heightfield(HeightField* heightfield);
    static Definition mesh(Mesh* mesh);

    Type getType() const { return _type; }
    btCollisionShape* getShape() const { return _shape; }
    HeightfieldData* getHeightfieldData() const { return _heightfieldData; }

    /** The scaled positions and index arrays a static mesh shape points Bullet at. */
    struct MeshData
    {
        std::vector<float> positions;
        std::vector<std::vector<unsigned char>> indexArrays;
    };

private:
    PhysicsCollisionShape(Type type, btCollisionShape* shape, btTriangleIndexVertexArray* meshInterface = nullptr);
    ~PhysicsCollisionShape() override;
    PhysicsCollisionShape(const PhysicsCollisionShape&) = delete;
    PhysicsCollisionShape& operator=(const PhysicsCollisionShape&) = delete;

    Type _type;
    btCollisionShape* _shape;
    btTriangleIndexVertexArray* _meshInterface;
    MeshData* _meshData = nullptr;
    HeightfieldData* _heightfieldData = nullptr;
};

template <>
const EnumTable& enumTable<PhysicsCollisionShape::Type>();

} // namespace tessera

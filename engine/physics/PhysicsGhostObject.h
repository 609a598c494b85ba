#pragma once

#include "physics/PhysicsCollisionObject.h"
#include "scene/Transform.h"

class btPairCachingGhostObject;

namespace tessera
{

struct LoadError;
class Properties;

/** A collision volume without contact response that follows its node at once. */
class PhysicsGhostObject : public PhysicsCollisionObject, public Transform::Listener
{
public:
    /** A shape made for a node: the reference its holder takes over, and its centre-of-mass offset. */
    struct MadeShape
    {
        PhysicsCollisionShape* shape = nullptr;
        Vector3 offset;
    };

    PhysicsGhostObject(Node* node, const PhysicsCollisionShape::Definition& shape, int group = 1, int mask = -1);
    PhysicsGhostObject(Node* node, const MadeShape& shape, int group, int mask);
    ~PhysicsGhostObject() override;

    /**
     * The shape of a definition as a ghost (or character) on the node has it; one that cannot be
     * made (a mesh whose data does not read) is false with the report the constructor would make.
     */
    static bool parseShape(Node* node, const PhysicsCollisionShape::Definition& definition, MadeShape* shape,
                           LoadError* error);

    /** Reads a "collisionObject" section whose "type" is "GHOST_OBJECT". */
    static PhysicsGhostObject* create(Node* node, Properties* properties);
    /** As create, into `*ghost`; a refusal is false with the report create would make in `error`. */
    static bool parse(Node* node, Properties* properties, PhysicsGhostObject** ghost, LoadError* error);

    Type getType() const override { return GHOST_OBJECT; }
    btCollisionObject* getCollisionObject() const override;
    btPairCachingGhostObject* getGhostObject() const { return _ghostObject; }

    void transformChanged(Transform* transform, intptr_t cookie) override;

protected:
    void enabling() override { transformChanged(nullptr, 0); }

    btPairCachingGhostObject* _ghostObject = nullptr;
};

} // namespace tessera

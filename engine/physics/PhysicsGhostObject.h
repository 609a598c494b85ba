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
    PhysicsGhostObject(Node* node, const PhysicsCollisionShape::Definition& shape, int group = 1, int mask = -1);
    ~PhysicsGhostObject() override;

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

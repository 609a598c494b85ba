#include "physics/PhysicsGhostObject.h"

#include "core/GameServices.h"
#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "physics/PhysicsController.h"
#include "scene/Node.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <cstring>

namespace tessera
{

namespace
{

// The reports keep the name of the load they are known by.
const char* const GHOST_OBJECT_CREATE_REPORTER = "tessera::PhysicsGhostObject::create";

} // namespace

PhysicsGhostObject::PhysicsGhostObject(Node* node, const PhysicsCollisionShape::Definition& shape, int group, int mask)
    : PhysicsCollisionObject(node, group, mask)
{
    PhysicsController* physics = gameServices::physicsController();
    if (!physics)
        TESSERA_ERROR("Ghost objects need the game's physics controller.");
    Vector3 offset;
    _collisionShape = physics->createShape(node, shape, &offset, false);

    _ghostObject = new btPairCachingGhostObject();
    _ghostObject->setCollisionShape(_collisionShape->getShape());
    _ghostObject->setCollisionFlags(_ghostObject->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);

    _motionState = new PhysicsMotionState(node, this, &offset);
    btTransform transform;
    _motionState->getWorldTransform(transform);
    _ghostObject->setWorldTransform(transform);

    physics->addCollisionObject(this);
    node->addListener(this);
}

PhysicsGhostObject::~PhysicsGhostObject()
{
    _node->removeListener(this);
    if (PhysicsController* physics = gameServices::physicsController())
        physics->removeCollisionObject(this, true);
    delete _ghostObject;
    _ghostObject = nullptr;
}

btCollisionObject* PhysicsGhostObject::getCollisionObject() const
{
    return _ghostObject;
}

PhysicsGhostObject* PhysicsGhostObject::create(Node* node, Properties* properties)
{
    return loadOrReport<PhysicsGhostObject>([&](PhysicsGhostObject** ghost, LoadError* error)
                                            { return parse(node, properties, ghost, error); });
}

bool PhysicsGhostObject::parse(Node* node, Properties* properties, PhysicsGhostObject** result, LoadError* error)
{
    *result = nullptr;
    if (!properties || std::strcmp(properties->getNamespace(), "collisionObject") != 0)
        return LoadError::fail(error, GHOST_OBJECT_CREATE_REPORTER,
                               "Failed to load ghost object from properties object: must be non-null object and have "
                               "namespace equal to 'collisionObject'.");
    const char* type = properties->getString("type");
    if (!type)
        return LoadError::fail(
            error, GHOST_OBJECT_CREATE_REPORTER,
            "Failed to load ghost object from properties object; required attribute 'type' is missing.");
    if (std::strcmp(type, "GHOST_OBJECT") != 0)
        return LoadError::fail(error, GHOST_OBJECT_CREATE_REPORTER,
                               "Failed to load ghost object from properties object; attribute 'type' must be equal to "
                               "'GHOST_OBJECT'.");
    PhysicsCollisionShape::Definition shape;
    if (!PhysicsCollisionShape::Definition::parse(node, properties, &shape, error))
        return false;
    if (shape.isEmpty())
        return LoadError::fail(error, GHOST_OBJECT_CREATE_REPORTER,
                               "Failed to create collision shape during ghost object creation.");
    *result = new PhysicsGhostObject(node, shape, 1, -1);
    return true;
}

void PhysicsGhostObject::transformChanged(Transform* /*transform*/, intptr_t /*cookie*/)
{
    _motionState->refreshFromNode();
    btTransform transform;
    _motionState->getWorldTransform(transform);
    _ghostObject->setWorldTransform(transform);
}

} // namespace tessera

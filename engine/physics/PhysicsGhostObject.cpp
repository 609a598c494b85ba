#include "physics/PhysicsGhostObject.h"

#include "core/GameServices.h"
#include "core/Properties.h"
#include "foundation/Logger.h"
#include "physics/PhysicsController.h"
#include "scene/Node.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <cstring>

namespace tessera
{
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
    if (!properties || std::strcmp(properties->getNamespace(), "collisionObject") != 0)
        TESSERA_ERROR("Failed to load ghost object from properties object: must be non-null object and have "
                      "namespace equal to 'collisionObject'.");
    const char* type = properties->getString("type");
    if (!type)
        TESSERA_ERROR("Failed to load ghost object from properties object; required attribute 'type' is missing.");
    if (std::strcmp(type, "GHOST_OBJECT") != 0)
        TESSERA_ERROR("Failed to load ghost object from properties object; attribute 'type' must be equal to "
                      "'GHOST_OBJECT'.");
    PhysicsCollisionShape::Definition shape = PhysicsCollisionShape::Definition::create(node, properties);
    if (shape.isEmpty())
        TESSERA_ERROR("Failed to create collision shape during ghost object creation.");
    return new PhysicsGhostObject(node, shape, 1, -1);
}

void PhysicsGhostObject::transformChanged(Transform* /*transform*/, intptr_t /*cookie*/)
{
    _motionState->refreshFromNode();
    btTransform transform;
    _motionState->getWorldTransform(transform);
    _ghostObject->setWorldTransform(transform);
}

} // namespace tessera

/*
 * Builds ghost collision objects, which are volumes flagged to take no contact response and whose
 * pose follows their node. A shape comes from the physics controller's parseShape as a MadeShape.
 * The constructor wraps it in a btPairCachingGhostObject, places it through a motion state at the
 * node's world transform, registers the object with the controller, and listens to the node so
 * that transformChanged copies each new pose. Loading from a Properties section checks the
 * namespace and type, parses the shape definition and reports each refusal through LoadError;
 * create reports and returns through loadOrReport.
 */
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
// parseShape's fatal log is filed under the constructor's name.
const char* const GHOST_OBJECT_REPORTER = "tessera::PhysicsGhostObject::PhysicsGhostObject";

} // namespace

// Delegates to the controller, which writes the shape and its centre-of-mass offset into the
// MadeShape. A missing controller is logged as fatal.
bool PhysicsGhostObject::parseShape(Node* node, const PhysicsCollisionShape::Definition& definition, MadeShape* shape,
                                    LoadError* error)
{
    PhysicsController* physics = gameServices::physicsController();
    if (!physics)
        Logger::fatal(GHOST_OBJECT_REPORTER, "Ghost objects need the game's physics controller.");
    return physics->parseShape(node, definition, &shape->offset, false, &shape->shape, error);
}

namespace
{

// On failure the report is made here, and the default MadeShape, with a null shape, is returned.
PhysicsGhostObject::MadeShape shapeOrReport(Node* node, const PhysicsCollisionShape::Definition& definition)
{
    PhysicsGhostObject::MadeShape shape;
    LoadError error;
    if (!PhysicsGhostObject::parseShape(node, definition, &shape, &error))
        error.report();
    return shape;
}

} // namespace

// Makes the shape first and then delegates, so shape errors are reported rather than returned.
PhysicsGhostObject::PhysicsGhostObject(Node* node, const PhysicsCollisionShape::Definition& shape, int group, int mask)
    : PhysicsGhostObject(node, shapeOrReport(node, shape), group, mask)
{
}

PhysicsGhostObject::PhysicsGhostObject(Node* node, const MadeShape& shape, int group, int mask)
    : PhysicsCollisionObject(node, group, mask)
{
    // The ghost takes over the reference held in the MadeShape.
    _collisionShape = shape.shape;
    const Vector3 offset = shape.offset;
    _ghostObject = new btPairCachingGhostObject();
    _ghostObject->setCollisionShape(_collisionShape->getShape());
    // OR-ing the flag keeps any flags already set. Bodies can overlap the ghost but are not pushed
    // by it.
    _ghostObject->setCollisionFlags(_ghostObject->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);

    // The motion state ties the node's pose to the shape's centre-of-mass offset.
    _motionState = new PhysicsMotionState(node, this, &offset);
    btTransform transform;
    // The pose is copied at once, so the ghost is in place before the first transform change.
    _motionState->getWorldTransform(transform);
    _ghostObject->setWorldTransform(transform);

    // Registration comes first; after it, the node's listener keeps the pose current.
    gameServices::physicsController()->addCollisionObject(this);
    node->addListener(this);
}

PhysicsGhostObject::~PhysicsGhostObject()
{
    // The listener is removed first so that no transformChanged reaches an object being torn down.
    _node->removeListener(this);
    // The ghost is removed from the controller only if one still exists at teardown.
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
    // loadOrReport runs parse and reports any refusal.
    return loadOrReport<PhysicsGhostObject>([&](PhysicsGhostObject** ghost, LoadError* error)
                                            { return parse(node, properties, ghost, error); });
}

namespace
{

// The checks run in order: namespace, then type, then shape. A section whose namespace is
// "rigidBody" fails the first check before its type is read.
bool readGhost(Node* node, Properties* properties, PhysicsGhostObject** result, LoadError* error)
{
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
    // A definition that parses but describes no shape is refused.
    if (shape.isEmpty())
        return LoadError::fail(error, GHOST_OBJECT_CREATE_REPORTER,
                               "Failed to create collision shape during ghost object creation.");
    // Group 1 and mask -1 match the header's defaults for the definition constructor.
    PhysicsGhostObject::MadeShape made;
    if (!PhysicsGhostObject::parseShape(node, shape, &made, error))
        return false;
    *result = new PhysicsGhostObject(node, made, 1, -1);
    return true;
}

} // namespace

bool PhysicsGhostObject::parse(Node* node, Properties* properties, PhysicsGhostObject** result, LoadError* error)
{
    *result = nullptr;
    // *result is set to null first, so every refusing path leaves it null.
    return parseObjectRefusing(result, error, [&](LoadError* e) { return readGhost(node, properties, result, e); });
}

void PhysicsGhostObject::transformChanged(Transform* /*transform*/, intptr_t /*cookie*/)
{
    // The motion state is refreshed from the node before its pose is read; otherwise the ghost
    // would take the previous pose.
    _motionState->refreshFromNode();
    btTransform transform;
    _motionState->getWorldTransform(transform);
    _ghostObject->setWorldTransform(transform);
}

} // namespace tessera

#include "physics/PhysicsCollisionObject.h"

#include "core/GameServices.h"
#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "physics/BulletMath.h"
#include "physics/PhysicsCharacter.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsGhostObject.h"
#include "physics/PhysicsRigidBody.h"
#include "physics/PhysicsVehicle.h"
#include "physics/PhysicsVehicleWheel.h"
#include "scene/Node.h"
#include "script/ScriptController.h"
#include "script/ScriptValues.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_set>

namespace tessera
{
namespace
{

// Reports of the loads keep the name they are known by, whichever function finds the fault.
const char* const SET_COLLISION_OBJECT_REPORTER = "tessera::Node::setCollisionObject";

struct CollidesWithCallback : public btCollisionWorld::ContactResultCallback
{
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        result = true;
        return 0.0f;
    }

    bool result = false;
};

/**
 * An upper bound on the distance within which the world keeps a convex shape's contacts, read off
 * the shape's box in the world (`min`, `max`) about its object's origin. The world's own figure
 * is the global threshold factor times the radius of the sphere about the shape's box at rest
 * plus that box's offset from the origin. Each of those two is at most the distance to the rest
 * box's farthest corner, which is at most the square root of three times the distance to the
 * shape's farthest point, which is at most the distance to the world box's farthest corner.
 * Asking the shape for its own figure would walk its box at rest again, which costs more than
 * everything else here together.
 */
btScalar contactReach(const btVector3& origin, const btVector3& min, const btVector3& max)
{
    btScalar farthest = 0;
    for (int axis = 0; axis < 3; ++axis)
    {
        const btScalar along = std::max(btFabs(origin[axis] - min[axis]), btFabs(max[axis] - origin[axis]));
        farthest += along * along;
    }
    return 2 * btSqrt(btScalar(3) * farthest) * gContactBreakingThreshold;
}

/**
 * Whether two objects lie too far apart for the world's pair test to report any point. The pair
 * test runs the narrow phase on any two objects, however far apart, so a game asking each frame
 * about every object near its player would pay for a full shape-against-shape test on each. It
 * reports closest points short of contact too: between convex shapes, as far apart as their
 * margins and contact thresholds reach (a sphere's margin is its radius). So two convex shapes
 * are far apart when their boxes, which hold the margins, stay apart even widened by twice their
 * margins and thresholds together. Other shapes (meshes, height fields, compounds) always go to
 * the pair test: their parts' margins are not the whole shape's.
 */
bool farApart(const btCollisionObject* a, const btCollisionObject* b)
{
    const btCollisionShape* shapeA = a->getCollisionShape();
    const btCollisionShape* shapeB = b->getCollisionShape();
    if (!shapeA || !shapeB || !shapeA->isConvex() || !shapeB->isConvex())
        return false;
    btVector3 minA, maxA, minB, maxB;
    shapeA->getAabb(a->getWorldTransform(), minA, maxA);
    shapeB->getAabb(b->getWorldTransform(), minB, maxB);
    const btScalar reach =
        2 * (shapeA->getMargin() + shapeB->getMargin() + contactReach(a->getWorldTransform().getOrigin(), minA, maxA) +
             contactReach(b->getWorldTransform().getOrigin(), minB, maxB));
    const btVector3 widen(reach, reach, reach);
    return !TestAabbAgainstAabb2(minA - widen, maxA + widen, minB, maxB);
}

const EnumName typeNames[] = {
    {"RIGID_BODY", PhysicsCollisionObject::RIGID_BODY},       {"CHARACTER", PhysicsCollisionObject::CHARACTER},
    {"GHOST_OBJECT", PhysicsCollisionObject::GHOST_OBJECT},   {"VEHICLE", PhysicsCollisionObject::VEHICLE},
    {"VEHICLE_WHEEL", PhysicsCollisionObject::VEHICLE_WHEEL}, {"NONE", PhysicsCollisionObject::NONE},
};

const EnumName eventNames[] = {
    {"COLLIDING", PhysicsCollisionObject::CollisionListener::COLLIDING},
    {"NOT_COLLIDING", PhysicsCollisionObject::CollisionListener::NOT_COLLIDING},
};

} // namespace

template <>
const EnumTable& enumTable<PhysicsCollisionObject::Type>()
{
    static const EnumTable table = makeEnumTable("PhysicsCollisionObject::Type", typeNames);
    return table;
}

template <>
const EnumTable& enumTable<PhysicsCollisionObject::CollisionListener::EventType>()
{
    static const EnumTable table = makeEnumTable("PhysicsCollisionObject::CollisionListener::EventType", eventNames);
    return table;
}

// --- pairs and listeners ---------------------------------------------------------------------

// Pairs compare by their lower and higher pointer, so the order of the two objects does not
// matter and the order stays a strict weak one (which a map needs to find its records). Equal
// pointers are told apart by their serials: a record of an object that went is never taken for
// one of an object made later at its address.
bool PhysicsCollisionObject::CollisionPair::operator<(const CollisionPair& other) const
{
    std::less<PhysicsCollisionObject*> less;
    const bool ordered = !less(objectB, objectA);
    const bool otherOrdered = !less(other.objectB, other.objectA);
    PhysicsCollisionObject* low = ordered ? objectA : objectB;
    PhysicsCollisionObject* otherLow = otherOrdered ? other.objectA : other.objectB;
    if (low != otherLow)
        return less(low, otherLow);
    const std::uint64_t lowSerial = ordered ? serialA : serialB;
    const std::uint64_t otherLowSerial = otherOrdered ? other.serialA : other.serialB;
    if (lowSerial != otherLowSerial)
        return lowSerial < otherLowSerial;
    PhysicsCollisionObject* high = ordered ? objectB : objectA;
    PhysicsCollisionObject* otherHigh = otherOrdered ? other.objectB : other.objectA;
    if (high != otherHigh)
        return less(high, otherHigh);
    return (ordered ? serialB : serialA) < (otherOrdered ? other.serialB : other.serialA);
}

PhysicsCollisionObject* PhysicsCollisionObject::CollisionPair::liveObjectA() const
{
    return PhysicsCollisionObject::isAlive(objectA, serialA) ? objectA : nullptr;
}

PhysicsCollisionObject* PhysicsCollisionObject::CollisionPair::liveObjectB() const
{
    return PhysicsCollisionObject::isAlive(objectB, serialB) ? objectB : nullptr;
}

void PhysicsCollisionObject::CollisionPair::setObjectA(PhysicsCollisionObject* object)
{
    objectA = object;
    serialA = serialOf(object);
}

void PhysicsCollisionObject::CollisionPair::setObjectB(PhysicsCollisionObject* object)
{
    objectB = object;
    serialB = serialOf(object);
}

bool PhysicsCollisionObject::CollisionPair::isAlive() const
{
    return PhysicsCollisionObject::isAlive(objectA, serialA) &&
           (!objectB || PhysicsCollisionObject::isAlive(objectB, serialB));
}

PhysicsCollisionObject::CollisionListener::~CollisionListener()
{
    if (PhysicsController* physics = gameServices::physicsController())
        physics->purgeListener(this);
}

PhysicsCollisionObject::ScriptListener::ScriptListener(const char* url) : url(url ? url : "")
{
    if (ScriptController* scripts = ScriptController::getActive())
        function = scripts->loadUrl(this->url.c_str());
    else
        function = this->url;
}

void PhysicsCollisionObject::ScriptListener::collisionEvent(EventType type, const CollisionPair& collisionPair,
                                                            const Vector3& contactPointA, const Vector3& contactPointB)
{
    ScriptController* scripts = ScriptController::getActive();
    if (!scripts)
        return;
    scripts->executeFunction<void>(
        function.c_str(),
        "[PhysicsCollisionObject::CollisionListener::EventType]<PhysicsCollisionObject::CollisionPair><Vector3><"
        "Vector3>",
        static_cast<int>(type), &collisionPair, &contactPointA, &contactPointB);
}

// --- motion state ------------------------------------------------------------------------------

PhysicsCollisionObject::PhysicsMotionState::PhysicsMotionState(Node* node, PhysicsCollisionObject* collisionObject,
                                                               const Vector3* centerOfMassOffset)
    : _node(node), _collisionObject(collisionObject)
{
    _centerOfMassOffset.setIdentity();
    if (centerOfMassOffset)
        setCenterOfMassOffset(*centerOfMassOffset);
    refreshFromNode();
}

void PhysicsCollisionObject::PhysicsMotionState::setCenterOfMassOffset(const Vector3& offset)
{
    _centerOfMassOffset.setOrigin(toBullet(offset));
    _offset = !offset.isZero();
}

Vector3 PhysicsCollisionObject::PhysicsMotionState::getCenterOfMassOffset() const
{
    const btVector3& origin = _centerOfMassOffset.getOrigin();
    return Vector3(origin.x(), origin.y(), origin.z());
}

// The stored transform is the node's pose; the body sits at node x offset inverse. (The scale of
// the node takes no part: shapes are scaled when they are made.)
void PhysicsCollisionObject::PhysicsMotionState::refreshFromNode() const
{
    _worldTransform = toBulletPose(_node->getWorldMatrix());
}

void PhysicsCollisionObject::PhysicsMotionState::getWorldTransform(btTransform& transform) const
{
    if (_collisionObject->isKinematic())
        refreshFromNode();
    transform = _offset ? _worldTransform * _centerOfMassOffset.inverse() : _worldTransform;
}

// Bullet calls this for every moving body on every step, so it does no more than it must: the
// offset only when there is one, and the node told once of its new pose rather than once for
// the rotation and again for the translation.
//
// The node is held while it is told: a script told of a node below it may let go of it, which
// would end the node in the middle of its notice. With the hold it ends as it is let go here,
// taking the body and this motion state with it; nothing of them is touched afterwards.
void PhysicsCollisionObject::PhysicsMotionState::setWorldTransform(const btTransform& transform)
{
    if (_offset)
        _worldTransform = transform * _centerOfMassOffset;
    else
        _worldTransform = transform;
    const btQuaternion rotation = _worldTransform.getRotation();
    const btVector3& origin = _worldTransform.getOrigin();
    Node* node = _node;
    node->addRef();
    node->set(node->getScale(), Quaternion(rotation.x(), rotation.y(), rotation.z(), rotation.w()),
              Vector3(origin.x(), origin.y(), origin.z()));
    node->release();
}

// --- the object --------------------------------------------------------------------------------

namespace
{
std::unordered_set<const PhysicsCollisionObject*>& liveObjects()
{
    // Never destroyed: an object may outlive static destruction.
    static auto* live = new std::unordered_set<const PhysicsCollisionObject*>();
    return *live;
}
} // namespace

bool PhysicsCollisionObject::isAlive(const PhysicsCollisionObject* object)
{
    return object && liveObjects().count(object) != 0;
}

bool PhysicsCollisionObject::isAlive(const PhysicsCollisionObject* object, std::uint64_t serial)
{
    // Only a live object's serial may be read.
    return isAlive(object) && object->_serial == serial;
}

PhysicsCollisionObject::PhysicsCollisionObject(Node* node, int group, int mask)
    : _node(node), _group(group), _mask(mask)
{
    // 64 bits never wrap in the life of a program.
    static std::uint64_t lastSerial = 0;
    _serial = ++lastSerial;
    liveObjects().insert(this);
}

PhysicsCollisionObject::~PhysicsCollisionObject()
{
    liveObjects().erase(this);
    // Its node owns it and may drop it while a script still keeps it. Every kind has this class
    // as its first base, so the pointer scripts were lent is this one.
    scriptValues::forget(this);
    scriptValues::forget(_motionState);
    delete _motionState;
    if (_scriptListeners)
    {
        for (ScriptListener* listener : *_scriptListeners)
            delete listener;
    }
    // The shape leaves the cache itself when its last user releases it.
    safeRelease(_collisionShape);
}

PhysicsCollisionShape::Type PhysicsCollisionObject::getShapeType() const
{
    return _collisionShape ? _collisionShape->getType() : PhysicsCollisionShape::SHAPE_NONE;
}

bool PhysicsCollisionObject::isKinematic() const
{
    const Type type = getType();
    if (type == CHARACTER || type == GHOST_OBJECT)
        return true;
    const btCollisionObject* object = getCollisionObject();
    return object && object->isKinematicObject();
}

bool PhysicsCollisionObject::isStatic() const
{
    const Type type = getType();
    if (type == CHARACTER || type == GHOST_OBJECT)
        return false;
    const btCollisionObject* object = getCollisionObject();
    return object && object->isStaticObject();
}

bool PhysicsCollisionObject::isDynamic() const
{
    const btCollisionObject* object = getCollisionObject();
    return object && !object->isStaticOrKinematicObject();
}

bool PhysicsCollisionObject::isEnabled() const
{
    if (getType() == VEHICLE)
    {
        const PhysicsRigidBody* chassis = static_cast<const PhysicsVehicle*>(this)->getRigidBody();
        return chassis && chassis->isEnabled();
    }
    return _enabled;
}

void PhysicsCollisionObject::setEnabled(bool enable)
{
    // One state for a vehicle and its chassis, whichever way it is switched (the node's
    // activation comes here): two would put the chassis into the world twice.
    if (PhysicsVehicle* vehicle = asVehicle())
    {
        vehicle->setEnabled(enable);
        return;
    }
    if (enable == _enabled)
        return;
    PhysicsController* physics = gameServices::physicsController();
    if (enable)
    {
        // The Bullet object takes the node's current pose before it joins the world, so nothing
        // sees it where it was when it left.
        if (_motionState)
            _motionState->refreshFromNode();
        enabling();
        if (physics)
            physics->addCollisionObject(this);
        _enabled = true;
    }
    else
    {
        if (physics)
            physics->removeCollisionObject(this, false);
        _enabled = false;
    }
}

bool PhysicsCollisionObject::collidesWith(PhysicsCollisionObject* object) const
{
    PhysicsController* physics = gameServices::physicsController();
    if (!object || !physics || !physics->getWorld() || !getCollisionObject() || !object->getCollisionObject())
        return false;
    if (farApart(getCollisionObject(), object->getCollisionObject()))
        return false;
    static CollidesWithCallback callback;
    callback.result = false;
    physics->getWorld()->contactPairTest(getCollisionObject(), object->getCollisionObject(), callback);
    return callback.result;
}

void PhysicsCollisionObject::addCollisionListener(CollisionListener* listener, PhysicsCollisionObject* object)
{
    if (PhysicsController* physics = gameServices::physicsController())
        physics->addCollisionListener(listener, this, object);
}

void PhysicsCollisionObject::removeCollisionListener(CollisionListener* listener, PhysicsCollisionObject* object)
{
    if (PhysicsController* physics = gameServices::physicsController())
        physics->removeCollisionListener(listener, this, object);
}

void PhysicsCollisionObject::addCollisionListener(const char* function, PhysicsCollisionObject* object)
{
    if (!function)
        return;
    if (!_scriptListeners)
        _scriptListeners = std::make_unique<std::vector<ScriptListener*>>();
    ScriptListener* listener = new ScriptListener(function);
    _scriptListeners->push_back(listener);
    addCollisionListener(listener, object);
}

void PhysicsCollisionObject::removeCollisionListener(const char* function, PhysicsCollisionObject* object)
{
    if (!_scriptListeners || !function)
        return;
    for (auto it = _scriptListeners->begin(); it != _scriptListeners->end(); ++it)
    {
        if ((*it)->url == function)
        {
            if (PhysicsController* physics = gameServices::physicsController())
                physics->removeCollisionListener(*it, this, object);
            // Its destructor takes it out of every record, so no step calls it again.
            delete *it;
            _scriptListeners->erase(it);
            return;
        }
    }
}

PhysicsRigidBody* PhysicsCollisionObject::asRigidBody()
{
    return getType() == RIGID_BODY ? static_cast<PhysicsRigidBody*>(this) : nullptr;
}

PhysicsGhostObject* PhysicsCollisionObject::asGhostObject()
{
    return getType() == GHOST_OBJECT ? static_cast<PhysicsGhostObject*>(this) : nullptr;
}

PhysicsCharacter* PhysicsCollisionObject::asCharacter()
{
    return getType() == CHARACTER ? static_cast<PhysicsCharacter*>(this) : nullptr;
}

PhysicsVehicle* PhysicsCollisionObject::asVehicle()
{
    return getType() == VEHICLE ? static_cast<PhysicsVehicle*>(this) : nullptr;
}

PhysicsVehicleWheel* PhysicsCollisionObject::asVehicleWheel()
{
    return getType() == VEHICLE_WHEEL ? static_cast<PhysicsVehicleWheel*>(this) : nullptr;
}

PhysicsCollisionObject::NodeHold::NodeHold(const PhysicsCollisionObject* object, Node* node)
    : _object(object), _serial(object->_serial), _node(node)
{
    _node->addRef();
}

PhysicsCollisionObject::NodeHold::~NodeHold()
{
    // The last reference, when a script let go of the node meanwhile: the node goes now, and
    // with it the object, which is done with itself by then.
    _node->release();
}

void PhysicsCollisionObject::leaveCollisionRecords()
{
    if (PhysicsController* physics = gameServices::physicsController())
        physics->purgeObject(this);
}

// --- the node's side -----------------------------------------------------------------------------

template <class Object, class Shape, class Body>
PhysicsCollisionObject* Node::setCollisionObject(typename Object::Type type, const typename Shape::Definition& shape,
                                                 typename Body::Parameters* parameters, int group, int mask)
{
    deleteCollisionObject();
    switch (type)
    {
    case PhysicsCollisionObject::RIGID_BODY:
        extras().collisionObject = PhysicsRigidBody::create(
            this, shape, parameters ? *parameters : PhysicsRigidBody::Parameters(), group, mask);
        break;
    case PhysicsCollisionObject::GHOST_OBJECT:
        extras().collisionObject = new PhysicsGhostObject(this, shape, group, mask);
        break;
    case PhysicsCollisionObject::CHARACTER:
        extras().collisionObject = new PhysicsCharacter(this, shape, parameters ? parameters->mass : 1.0f);
        break;
    case PhysicsCollisionObject::VEHICLE:
        extras().collisionObject =
            new PhysicsVehicle(this, shape, parameters ? *parameters : PhysicsRigidBody::Parameters());
        break;
    case PhysicsCollisionObject::VEHICLE_WHEEL:
        extras().collisionObject = new PhysicsVehicleWheel(this);
        break;
    default:
        break;
    }
    collisionObjectChanged();
    return getCollisionObject();
}

template PhysicsCollisionObject* Node::setCollisionObject<>(PhysicsCollisionObject::Type,
                                                            const PhysicsCollisionShape::Definition&,
                                                            PhysicsRigidBody::Parameters*, int, int);

PhysicsCollisionObject* Node::setCollisionObject(const char* url)
{
    std::unique_ptr<Properties> properties(Properties::create(url));
    if (!properties)
        TESSERA_ERROR("Failed to load collision object file: %s", url ? url : "");
    Properties* section = properties.get();
    if (section->getNamespace()[0] == '\0')
    {
        section->rewind();
        section = section->getNextNamespace();
    }
    return setCollisionObject(section);
}

PhysicsCollisionObject* Node::setCollisionObject(Properties* properties)
{
    LoadError error;
    if (!parseCollisionObject(properties, &error))
        error.report();
    return getCollisionObject();
}

bool Node::parseCollisionObject(Properties* properties, LoadError* error)
{
    deleteCollisionObject();
    const bool known = parseRefusing(
        error,
        [&](LoadError* e)
        {
            const char* type = properties ? properties->getString("type") : nullptr;
            bool known = true;
            if (!properties || std::strcmp(properties->getNamespace(), "collisionObject") != 0)
            {
                *e =
                    LoadError::of(SET_COLLISION_OBJECT_REPORTER,
                                  "Failed to load collision object from properties object: must be non-null object and "
                                  "have namespace equal to 'collisionObject'.");
                known = false;
            }
            else if (!type)
            {
                *e = LoadError::of(SET_COLLISION_OBJECT_REPORTER, "Failed to load collision object from properties "
                                                                  "object; required attribute 'type' is missing.");
                known = false;
            }
            else if (std::strcmp(type, "RIGID_BODY") == 0)
            {
                PhysicsRigidBody* body = nullptr;
                known = PhysicsRigidBody::parse(this, properties, "RIGID_BODY", &body, e);
                extras().collisionObject = body;
            }
            else if (std::strcmp(type, "GHOST_OBJECT") == 0)
            {
                PhysicsGhostObject* ghost = nullptr;
                known = PhysicsGhostObject::parse(this, properties, &ghost, e);
                extras().collisionObject = ghost;
            }
            else if (std::strcmp(type, "CHARACTER") == 0)
            {
                PhysicsCharacter* character = nullptr;
                known = PhysicsCharacter::parse(this, properties, &character, e);
                extras().collisionObject = character;
            }
            else if (std::strcmp(type, "VEHICLE") == 0)
            {
                PhysicsVehicle* vehicle = nullptr;
                known = PhysicsVehicle::parse(this, properties, &vehicle, e);
                extras().collisionObject = vehicle;
            }
            else if (std::strcmp(type, "VEHICLE_WHEEL") == 0)
            {
                PhysicsVehicleWheel* wheel = nullptr;
                known = PhysicsVehicleWheel::parse(this, properties, &wheel, e);
                extras().collisionObject = wheel;
            }
            else
            {
                *e = LoadError::of(SET_COLLISION_OBJECT_REPORTER, "Unsupported collision object type '%s'.", type);
                known = false;
            }
            return known;
        });
    // A refusal below an object's own reader after it was made takes the object with it.
    if (!known)
        deleteCollisionObject();
    // The old object is gone either way: the node's matrices must know it.
    collisionObjectChanged();
    return known;
}

void Node::deleteCollisionObject()
{
    if (_extras)
    {
        delete _extras->collisionObject;
        _extras->collisionObject = nullptr;
    }
}

void Node::enableCollisionObject(bool enabled)
{
    if (PhysicsCollisionObject* object = getCollisionObject())
        object->setEnabled(enabled);
}

bool Node::movedByPhysics() const
{
    const PhysicsCollisionObject* object = getCollisionObject();
    return object && !object->isKinematic();
}

bool Node::isStatic() const
{
    const PhysicsCollisionObject* object = getCollisionObject();
    return object && object->getType() != PhysicsCollisionObject::CHARACTER &&
           object->getType() != PhysicsCollisionObject::GHOST_OBJECT && object->isStatic();
}

} // namespace tessera

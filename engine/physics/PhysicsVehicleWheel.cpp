/*
 * Binds a wheel node to the nearest vehicle found beside it or beside one of its ancestors. It
 * exposes that wheel's settings by reading and writing the btWheelInfo at the wheel's index in the
 * host's raycast vehicle. An unbound wheel answers getters from a default wheel and ignores
 * setters, so settings only stick after binding. The host calls update and then transform on each
 * wheel per step. update copies Bullet's wheel orientation and smooths the gap between Bullet's
 * wheel centre and the point fixed on the chassis; transform poses the node from both.
 */
#include "physics/PhysicsVehicleWheel.h"

#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "math/Matrix.h"
#include "physics/BulletMath.h"
#include "physics/PhysicsVehicle.h"
#include "scene/Node.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tessera
{
namespace
{

PhysicsVehicle* vehicleOf(Node* node)
{
    // A node counts as a vehicle only when its collision object reports the VEHICLE type; the
    // static cast rests on that check.
    PhysicsCollisionObject* object = node->getCollisionObject();
    return object && object->getType() == PhysicsCollisionObject::VEHICLE ? static_cast<PhysicsVehicle*>(object)
                                                                          : nullptr;
}

// A sibling is the host, or one of its descendants is (depth first, in child order). A stack,
// not recursion: a deep tree from a file must not run the stack out.
PhysicsVehicle* searchSibling(Node* sibling)
{
    if (PhysicsVehicle* vehicle = vehicleOf(sibling))
        return vehicle;
    std::vector<Node*> pending;
    for (Node* child = sibling->getFirstChild(); child; child = child->getNextSibling())
        pending.push_back(child);
    // Reversing puts the first child on top of the stack, so popping visits children in their
    // order; e.g. children A, B, C are stored as C, B, A and A comes out first.
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty())
    {
        Node* node = pending.back();
        pending.pop_back();
        if (PhysicsVehicle* vehicle = vehicleOf(node))
            return vehicle;
        // Only the newly pushed children are reversed, so a node's whole subtree is visited before
        // its later siblings: A's children come out before B.
        const size_t mark = pending.size();
        for (Node* child = node->getFirstChild(); child; child = child->getNextSibling())
            pending.push_back(child);
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(mark), pending.end());
    }
    return nullptr;
}

// A new wheel's tuning and place on the vehicle, until the wheel's own are set.
const btVector3 WHEEL_DIRECTION(0.0f, -1.0f, 0.0f);
const btVector3 WHEEL_AXLE(-1.0f, 0.0f, 0.0f);
const float WHEEL_REST_LENGTH = 0.6f;
const float WHEEL_RADIUS = 0.5f;

// Suspension and friction values shared by addBulletWheel and defaultWheel, so an unbound wheel's
// getters match what binding would give.
btRaycastVehicle::btVehicleTuning defaultTuning()
{
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = 5.88f;
    tuning.m_suspensionCompression = 0.83f;
    tuning.m_suspensionDamping = 0.88f;
    tuning.m_maxSuspensionTravelCm = 500.0f;
    tuning.m_frictionSlip = 10.5f;
    tuning.m_maxSuspensionForce = 6000.0f;
    return tuning;
}

// What an unbound wheel answers: a wheel as the vehicle would add it.
const btWheelInfo& defaultWheel()
{
    // Built once on first use; being static keeps the returned reference valid.
    static const btWheelInfo wheel = []
    {
        const btRaycastVehicle::btVehicleTuning tuning = defaultTuning();
        btWheelInfoConstructionInfo info;
        info.m_chassisConnectionCS = btVector3(0.0f, 0.0f, 0.0f);
        info.m_wheelDirectionCS = WHEEL_DIRECTION;
        info.m_wheelAxleCS = WHEEL_AXLE;
        info.m_suspensionRestLength = WHEEL_REST_LENGTH;
        info.m_wheelRadius = WHEEL_RADIUS;
        info.m_suspensionStiffness = tuning.m_suspensionStiffness;
        info.m_wheelsDampingCompression = tuning.m_suspensionCompression;
        info.m_wheelsDampingRelaxation = tuning.m_suspensionDamping;
        info.m_maxSuspensionTravelCm = tuning.m_maxSuspensionTravelCm;
        info.m_frictionSlip = tuning.m_frictionSlip;
        info.m_maxSuspensionForce = tuning.m_maxSuspensionForce;
        info.m_bIsFrontWheel = false;
        return btWheelInfo(info);
    }();
    return wheel;
}

} // namespace

PhysicsVehicleWheel::PhysicsVehicleWheel(Node* node) : PhysicsCollisionObject(node)
{
    // Binding happens only here, so a vehicle whose node gets its collision object later is not
    // found and the wheel stays unbound.
    bindToHost();
}

// Shape and parameters are ignored: a wheel has no body of its own.
PhysicsVehicleWheel::PhysicsVehicleWheel(Node* node, const PhysicsCollisionShape::Definition& /*shape*/,
                                         const PhysicsRigidBody::Parameters& /*parameters*/)
    : PhysicsCollisionObject(node)
{
    bindToHost();
}

PhysicsVehicleWheel::~PhysicsVehicleWheel()
{
    // Leaving the host closes the gap in both of its lists and renumbers the later wheels.
    if (_host)
        _host->removeWheel(this);
    leaveCollisionRecords();
}

PhysicsVehicleWheel* PhysicsVehicleWheel::create(Node* node, Properties* properties)
{
    return loadOrReport<PhysicsVehicleWheel>([&](PhysicsVehicleWheel** wheel, LoadError* error)
                                             { return parse(node, properties, wheel, error); });
}

bool PhysicsVehicleWheel::parse(Node* node, Properties* properties, PhysicsVehicleWheel** result, LoadError* error)
{
    *result = nullptr;
    // Parsing never refuses: an unbound wheel is still made, and read only warns about it.
    return parseObjectRefusing(result, error,
                               [&](LoadError*)
                               {
                                   *result = new PhysicsVehicleWheel(node);
                                   (*result)->read(properties);
                                   return true;
                               });
}

void PhysicsVehicleWheel::read(Properties* properties)
{
    if (!properties)
        return;
    // Setters write nothing without a host, so reading settings while unbound would drop them
    // silently; the warning reports that instead.
    if (!_host)
    {
        TESSERA_WARN("Wheel node '%s' has no vehicle near it in the node tree; its settings are not read.",
                     _node->getId());
        return;
    }
    Vector3 v;
    properties->rewind();
    while (const char* name = properties->getNextProperty())
    {
        if (std::strcmp(name, "steerable") == 0)
        {
            const char* value = properties->getString();
            // Only the exact string "true" makes the wheel steerable; any other value, or a
            // missing one, clears it.
            setSteerable(value && std::strcmp(value, "true") == 0);
        }
        else if (std::strcmp(name, "wheelDirection") == 0)
        {
            if (Properties::parseVector3(properties->getString(), &v))
                setWheelDirection(v);
        }
        else if (std::strcmp(name, "wheelAxle") == 0)
        {
            if (Properties::parseVector3(properties->getString(), &v))
                setWheelAxle(v);
        }
        else if (std::strcmp(name, "strutConnectionOffset") == 0)
        {
            // The offset is stored relative to the default connection point, which depends on
            // direction, axle, rest length and radius as set so far. Any of those listed later in
            // the file does not move the stored point.
            if (Properties::parseVector3(properties->getString(), &v))
                setStrutConnectionOffset(v);
        }
        else if (std::strcmp(name, "strutRestLength") == 0)
            setStrutRestLength(properties->getFloat());
        else if (std::strcmp(name, "strutTravelMax") == 0)
            setStrutTravelMax(properties->getFloat());
        else if (std::strcmp(name, "strutStiffness") == 0)
            setStrutStiffness(properties->getFloat());
        else if (std::strcmp(name, "strutDampingCompression") == 0)
            setStrutDampingCompression(properties->getFloat());
        else if (std::strcmp(name, "strutDampingRelaxation") == 0)
            setStrutDampingRelaxation(properties->getFloat());
        else if (std::strcmp(name, "strutForceMax") == 0)
            setStrutForceMax(properties->getFloat());
        else if (std::strcmp(name, "frictionBreakout") == 0)
            setFrictionBreakout(properties->getFloat());
        else if (std::strcmp(name, "wheelRadius") == 0)
            setWheelRadius(properties->getFloat());
        else if (std::strcmp(name, "rollInfluence") == 0)
            setRollInfluence(properties->getFloat());
    }
}

btCollisionObject* PhysicsVehicleWheel::getCollisionObject() const
{
    // A wheel has no collision object of its own; it answers with its host's chassis, or null when
    // unbound.
    return _host ? _host->getCollisionObject() : nullptr;
}

void PhysicsVehicleWheel::setEnabled(bool /*enable*/)
{
    TESSERA_ERROR("Operation not supported (PhysicsVehicleWheel::setEnabled(bool)). Use host vehicle instead.");
}

// --- binding -----------------------------------------------------------------------------------

void PhysicsVehicleWheel::bindToHost()
{
    PhysicsVehicle* host = nullptr;
    // From the wheel's own node upward, each level checks earlier siblings nearest first, then
    // later ones, each together with its subtree. The first vehicle found wins and ends the walk.
    for (Node* p = _node; p && !host; p = p->getParent())
    {
        for (Node* s = p->getPreviousSibling(); s && !host; s = s->getPreviousSibling())
            host = searchSibling(s);
        for (Node* s = p->getNextSibling(); s && !host; s = s->getNextSibling())
            host = searchSibling(s);
    }
    if (!host)
        return;
    host->addWheel(this);
    // The offset is the difference of the two nodes' local translations; e.g. a wheel at (1, 0, 2)
    // and a chassis at (0, 0.5, 0) give (1, -0.5, 2).
    _bindOffset = _node->getTranslation() - host->getNode()->getTranslation();
}

void PhysicsVehicleWheel::addBulletWheel(btRaycastVehicle* vehicle)
{
    // The wheel is appended last, matching the index addWheel gave it. It starts at the chassis
    // origin with default tuning and is not steerable.
    btWheelInfo& wheel = vehicle->addWheel(btVector3(0.0f, 0.0f, 0.0f), WHEEL_DIRECTION, WHEEL_AXLE, WHEEL_REST_LENGTH,
                                           WHEEL_RADIUS, defaultTuning(), false);
    // Bullet leaves the new wheel's ray-cast state and pose unset until the vehicle's first update
    // in a step; the wheel's node reads the pose before that. The wheel starts at rest, its strut
    // at its rest length, as Bullet's own suspension reset puts it.
    btWheelInfo::RaycastInfo& ray = wheel.m_raycastInfo;
    ray.m_suspensionLength = wheel.getSuspensionRestLength();
    ray.m_isInContact = false;
    ray.m_groundObject = nullptr;
    wheel.m_suspensionRelativeVelocity = 0.0f;
    wheel.m_clippedInvContactDotSuspension = 1.0f;
    wheel.m_wheelsSuspensionForce = 0.0f;
    wheel.m_skidInfo = 0.0f;
    // Sets the strut's world point and direction too, which the contact below is made from.
    vehicle->updateWheelTransform(vehicle->getNumWheels() - 1, false);
    ray.m_contactNormalWS = -ray.m_wheelDirectionWS;
    // Contact goes at the end of the strut at rest length, with the normal pointing back along the
    // strut. E.g. hard point (0, 0, 0), direction (0, -1, 0) and length 0.6 give contact (0, -0.6,
    // 0) and normal (0, 1, 0).
    ray.m_contactPointWS = ray.m_hardPointWS + ray.m_wheelDirectionWS * ray.m_suspensionLength;
}

btWheelInfo* PhysicsVehicleWheel::info() const
{
    // An index past Bullet's wheel count means the wheel no longer has an entry. Null then tells
    // getters to use the default wheel and setters to do nothing.
    if (!_host || _wheelIndex >= _host->getVehicle()->getNumWheels())
    {
        TESSERA_WARN("Wheel node '%s' is not bound to a vehicle.", _node->getId());
        return nullptr;
    }
    return &_host->getVehicle()->getWheelInfo(_wheelIndex);
}

Vector3 PhysicsVehicleWheel::getDefaultConnectionPoint() const
{
    const btWheelInfo* wheel = info();
    if (!wheel)
        return Vector3::zero();
    // The default point sits against the strut direction by 0.58 of the rest length from the bind
    // offset, and out along the axle on the side the offset lies. E.g. direction (0, -1, 0), rest
    // 0.6, axle (-1, 0, 0), radius 0.5 and offset (1, 0, 2) give (0, 0.348, 0) + (0.034, 0, 0) +
    // (1, 0, 2) = (1.034, 0.348, 2).
    const Vector3 d = normalized(fromBullet(wheel->m_wheelDirectionCS)) * -(0.58f * wheel->m_suspensionRestLength1);
    const Vector3 axle = fromBullet(wheel->m_wheelAxleCS);
    const Vector3 n = normalized(axle * axle.dot(_bindOffset));
    return d + n * (0.068f * wheel->m_wheelsRadius) + _bindOffset;
}

// --- settings ----------------------------------------------------------------------------------

bool PhysicsVehicleWheel::isSteerable() const
{
    const btWheelInfo* wheel = info();
    // Unbound, the getter reports the default wheel's value instead of failing.
    return (wheel ? *wheel : defaultWheel()).m_bIsFrontWheel;
}

void PhysicsVehicleWheel::setSteerable(bool steerable)
{
    if (btWheelInfo* wheel = info())
        wheel->m_bIsFrontWheel = steerable;
}

Vector3 PhysicsVehicleWheel::getWheelDirection() const
{
    const btWheelInfo* wheel = info();
    return fromBullet((wheel ? *wheel : defaultWheel()).m_wheelDirectionCS);
}

void PhysicsVehicleWheel::setWheelDirection(const Vector3& direction)
{
    if (btWheelInfo* wheel = info())
        wheel->m_wheelDirectionCS = toBullet(direction);
}

Vector3 PhysicsVehicleWheel::getWheelAxle() const
{
    const btWheelInfo* wheel = info();
    return fromBullet((wheel ? *wheel : defaultWheel()).m_wheelAxleCS);
}

void PhysicsVehicleWheel::setWheelAxle(const Vector3& axle)
{
    if (btWheelInfo* wheel = info())
        wheel->m_wheelAxleCS = toBullet(axle);
}

Vector3 PhysicsVehicleWheel::getStrutConnectionOffset() const
{
    const btWheelInfo* wheel = info();
    if (!wheel)
        return Vector3::zero();
    // This is the inverse of the setter: the stored point less the default one. Reading back after
    // a set gives the same offset while the default's inputs stay unchanged.
    return fromBullet(wheel->m_chassisConnectionPointCS) - getDefaultConnectionPoint();
}

void PhysicsVehicleWheel::setStrutConnectionOffset(const Vector3& offset)
{
    if (btWheelInfo* wheel = info())
        wheel->m_chassisConnectionPointCS = toBullet(offset + getDefaultConnectionPoint());
}

float PhysicsVehicleWheel::getStrutRestLength() const
{
    const btWheelInfo* wheel = info();
    return (wheel ? *wheel : defaultWheel()).m_suspensionRestLength1;
}

void PhysicsVehicleWheel::setStrutRestLength(float length)
{
    if (btWheelInfo* wheel = info())
        wheel->m_suspensionRestLength1 = length;
}

float PhysicsVehicleWheel::getStrutTravelMax() const
{
    const btWheelInfo* wheel = info();
    // Bullet keeps maximum travel in centimetres and the setting is a hundredth of that, so the
    // default 500 reads as 5.
    return (wheel ? *wheel : defaultWheel()).m_maxSuspensionTravelCm / 100.0f;
}

void PhysicsVehicleWheel::setStrutTravelMax(float travel)
{
    if (btWheelInfo* wheel = info())
        wheel->m_maxSuspensionTravelCm = travel * 100.0f;
}

float PhysicsVehicleWheel::getStrutStiffness() const
{
    const btWheelInfo* wheel = info();
    return (wheel ? *wheel : defaultWheel()).m_suspensionStiffness;
}

void PhysicsVehicleWheel::setStrutStiffness(float stiffness)
{
    if (btWheelInfo* wheel = info())
        wheel->m_suspensionStiffness = stiffness;
}

float PhysicsVehicleWheel::getStrutDampingCompression() const
{
    const btWheelInfo* wheel = info();
    return (wheel ? *wheel : defaultWheel()).m_wheelsDampingCompression;
}

void PhysicsVehicleWheel::setStrutDampingCompression(float damping)
{
    if (btWheelInfo* wheel = info())
        wheel->m_wheelsDampingCompression = damping;
}

float PhysicsVehicleWheel::getStrutDampingRelaxation() const
{
    const btWheelInfo* wheel = info();
    return (wheel ? *wheel : defaultWheel()).m_wheelsDampingRelaxation;
}

void PhysicsVehicleWheel::setStrutDampingRelaxation(float damping)
{
    if (btWheelInfo* wheel = info())
        wheel->m_wheelsDampingRelaxation = damping;
}

float PhysicsVehicleWheel::getStrutForceMax() const
{
    const btWheelInfo* wheel = info();
    return (wheel ? *wheel : defaultWheel()).m_maxSuspensionForce;
}

void PhysicsVehicleWheel::setStrutForceMax(float force)
{
    if (btWheelInfo* wheel = info())
        wheel->m_maxSuspensionForce = force;
}

float PhysicsVehicleWheel::getFrictionBreakout() const
{
    const btWheelInfo* wheel = info();
    return (wheel ? *wheel : defaultWheel()).m_frictionSlip;
}

void PhysicsVehicleWheel::setFrictionBreakout(float friction)
{
    if (btWheelInfo* wheel = info())
        wheel->m_frictionSlip = friction;
}

float PhysicsVehicleWheel::getWheelRadius() const
{
    const btWheelInfo* wheel = info();
    return (wheel ? *wheel : defaultWheel()).m_wheelsRadius;
}

void PhysicsVehicleWheel::setWheelRadius(float radius)
{
    if (btWheelInfo* wheel = info())
        wheel->m_wheelsRadius = radius;
}

float PhysicsVehicleWheel::getRollInfluence() const
{
    const btWheelInfo* wheel = info();
    return (wheel ? *wheel : defaultWheel()).m_rollInfluence;
}

void PhysicsVehicleWheel::setRollInfluence(float influence)
{
    if (btWheelInfo* wheel = info())
        wheel->m_rollInfluence = influence;
}

// --- posing ------------------------------------------------------------------------------------

Vector3 PhysicsVehicleWheel::wheelPosition() const
{
    Vector3 position;
    // Requires a host, which both callers check first. The offset goes through the host node's
    // full matrix, so it turns and moves with the chassis node.
    _host->getNode()->getMatrix().transformPoint(_bindOffset, &position);
    return position;
}

void PhysicsVehicleWheel::update(float elapsedTime)
{
    const btWheelInfo* wheel = info();
    if (!wheel)
        return;
    // The orientation is copied even with zero elapsed time, so a paused step still poses the
    // wheel's rotation.
    const btQuaternion rotation = wheel->m_worldTransform.getRotation();
    _orientation = Quaternion(rotation.x(), rotation.y(), rotation.z(), rotation.w());
    if (elapsedTime <= 0.0f)
        return;
    const Vector3 commanded = fromBullet(wheel->m_worldTransform.getOrigin());
    // The error is what the correction still lacks to carry the chassis-fixed point to Bullet's
    // wheel centre.
    const Vector3 e = commanded - wheelPosition() - _smoothedCorrection;
    // Large jumps are followed at once, small ones smoothed with a 60 ms time constant.
    const float limit = 2.0f * wheel->m_suspensionRestLength1;
    // E.g. rest length 0.6 gives a limit of 1.2. A larger error is taken whole in one step;
    // otherwise a 16 ms step covers 16/76 of it, about 21 percent.
    const float response = e.lengthSquared() > limit * limit ? 0.0f : 60.0f;
    _smoothedCorrection += e * (elapsedTime / (elapsedTime + response));
}

void PhysicsVehicleWheel::transform(Node* node) const
{
    // Nothing is posed for a null node or an unbound wheel.
    if (!node || !info())
        return;
    // Setting the rotation tells the node's scripts, which may take this wheel or its vehicle
    // away, add wheels (Bullet's wheels move then), or let go of the node: the node is held until
    // both parts are set, and the translation is worked out afterwards only for a wheel that is
    // still on its vehicle.
    const NodeHold hold(this, node);
    node->setRotation(_orientation);
    if (!hold.objectLives() || !_host)
        return;
    // The entry is fetched again because wheels added or removed meanwhile may have moved it.
    const btWheelInfo* wheel = info();
    if (!wheel)
        return;
    Vector3 strut;
    _host->getNode()->getMatrix().transformVector(fromBullet(wheel->m_wheelDirectionCS), &strut);
    const float strutSquared = strut.lengthSquared();
    Vector3 position = wheelPosition();
    // Only the part of the correction along the strut moves the wheel.
    if (strutSquared > 0.0f)
        position += strut * (strut.dot(_smoothedCorrection) / strutSquared);
    node->setTranslation(position);
}

} // namespace tessera

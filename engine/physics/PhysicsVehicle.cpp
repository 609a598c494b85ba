/*
 * Drives a Bullet raycast vehicle whose chassis is a rigid body the vehicle owns, and whose wheels
 * are PhysicsVehicleWheel objects kept in a list whose order matches Bullet's wheel array, index
 * for index. Construction builds a raycaster that skips the chassis, registers the raycast vehicle
 * with the world and keeps the chassis awake. Loading from properties goes create, parse, read.
 * Each update shapes the driver's inputs by speed and applies downforce, then hands steering,
 * drive and brake to Bullet wheel by wheel and lets each wheel pose its node. Adding and removing
 * wheels keeps both lists and each wheel's index in step.
 */
#include "physics/PhysicsVehicle.h"

#include "core/GameServices.h"
#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsVehicleWheel.h"
#include "scene/Node.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tessera
{
namespace
{

/** The closest hit on anything but one object. */
class ClosestNotMeRayResultCallback : public btCollisionWorld::ClosestRayResultCallback
{
public:
    // The callback keeps the object to skip; every other hit goes through the base class's
    // closest-hit bookkeeping.
    ClosestNotMeRayResultCallback(const btVector3& from, const btVector3& to, const btCollisionObject* me)
        : ClosestRayResultCallback(from, to), _me(me)
    {
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& rayResult, bool normalInWorldSpace) override
    {
        // A hit on the skipped object is dropped without reaching the closest-hit bookkeeping, so
        // the chassis never hides the ground under its own wheels.
        if (rayResult.m_collisionObject == _me)
            return 1.0f;
        return ClosestRayResultCallback::addSingleResult(rayResult, normalInWorldSpace);
    }

private:
    const btCollisionObject* _me;
};

} // namespace

// Reports the nearest hit other than the chassis; a hit on a non-rigid object or on one without
// contact response reads as no hit at all.
void* PhysicsVehicle::VehicleNotMeRaycaster::castRay(const btVector3& from, const btVector3& to,
                                                     btVehicleRaycasterResult& result)
{
    ClosestNotMeRayResultCallback callback(from, to, _chassis);
    _world->rayTest(from, to, callback);
    if (!callback.hasHit())
        return nullptr;
    const btRigidBody* body = btRigidBody::upcast(callback.m_collisionObject);
    if (!body || !body->hasContactResponse())
        return nullptr;
    result.m_hitPointInWorld = callback.m_hitPointWorld;
    result.m_hitNormalInWorld = callback.m_hitNormalWorld;
    // A zero-length normal is left as it is, because normalizing it would divide by zero.
    if (result.m_hitNormalInWorld.length2() > 0.0f)
        result.m_hitNormalInWorld.normalize();
    result.m_distFraction = callback.m_closestHitFraction;
    // Bullet's raycaster interface hands the ground body back as a mutable untyped pointer.
    return const_cast<btRigidBody*>(body);
}

// --- life cycle --------------------------------------------------------------------------------

PhysicsVehicle::PhysicsVehicle(Node* node, const PhysicsCollisionShape::Definition& shape,
                               const PhysicsRigidBody::Parameters& parameters)
    : PhysicsCollisionObject(node)
{
    // The vehicle owns this chassis and deletes it in the destructor.
    _rigidBody = PhysicsRigidBody::create(node, shape, parameters);
    initialize();
}

PhysicsVehicle::PhysicsVehicle(Node* node, PhysicsRigidBody* rigidBody) : PhysicsCollisionObject(node)
{
    _rigidBody = rigidBody;
    initialize();
}

void PhysicsVehicle::initialize()
{
    PhysicsController* physics = gameServices::physicsController();
    btDiscreteDynamicsWorld* world = physics ? physics->getWorld() : nullptr;
    if (!world)
        TESSERA_ERROR("Vehicles need the game's physics world.");
    // The raycaster must exist before the raycast vehicle, which keeps a pointer to it.
    _raycaster = new VehicleNotMeRaycaster(world, _rigidBody->getBody());
    _vehicle = new btRaycastVehicle(_vehicleTuning, _rigidBody->getBody(), _raycaster);
    // Disabling deactivation keeps Bullet from putting the chassis to sleep while it rests.
    _rigidBody->getBody()->setActivationState(DISABLE_DEACTIVATION);
    world->addVehicle(_vehicle);
    _vehicleInWorld = true;
    // Right is x, up is y and forward is z; the wheel directions and the sign of the speed are
    // measured in these axes.
    _vehicle->setCoordinateSystem(0, 1, 2);
}

// Tear-down order matters: the wheels let go first, and the raycast vehicle leaves the world
// before it is deleted. It is deleted before the raycaster it points to and the chassis it drives.
PhysicsVehicle::~PhysicsVehicle()
{
    // Wheels outlive their host unbound; none keeps pointing here.
    for (PhysicsVehicleWheel* wheel : _wheels)
        wheel->_host = nullptr;
    _wheels.clear();
    leaveCollisionRecords();
    PhysicsController* physics = gameServices::physicsController();
    if (physics && physics->getWorld())
        physics->getWorld()->removeVehicle(_vehicle);
    delete _vehicle;
    delete _raycaster;
    delete _rigidBody;
}

PhysicsVehicle* PhysicsVehicle::create(Node* node, Properties* properties)
{
    return loadOrReport<PhysicsVehicle>([&](PhysicsVehicle** vehicle, LoadError* error)
                                        { return parse(node, properties, vehicle, error); });
}

bool PhysicsVehicle::parse(Node* node, Properties* properties, PhysicsVehicle** result, LoadError* error)
{
    *result = nullptr;
    // `*result` is cleared first, so a failing read leaves no vehicle behind in it.
    return parseObjectRefusing(result, error, [&](LoadError* e) { return read(node, properties, result, e); });
}

bool PhysicsVehicle::read(Node* node, Properties* properties, PhysicsVehicle** result, LoadError* error)
{
    PhysicsRigidBody* chassis = nullptr;
    // A chassis that fails to parse ends the read before any vehicle is made.
    if (!PhysicsRigidBody::parse(node, properties, "VEHICLE", &chassis, error))
        return false;
    auto* vehicle = new PhysicsVehicle(node, chassis);
    struct Key
    {
        const char* name;
        float PhysicsVehicle::*field;
    };
    // Each recognised property name maps to the float member it sets. Names not in the table are
    // ignored, and a name given twice keeps its last value.
    static const Key keys[] = {
        {"steeringGain", &PhysicsVehicle::_steeringGain},   {"brakingForce", &PhysicsVehicle::_brakingForce},
        {"drivingForce", &PhysicsVehicle::_drivingForce},   {"steerdownSpeed", &PhysicsVehicle::_steerdownSpeed},
        {"steerdownGain", &PhysicsVehicle::_steerdownGain}, {"brakedownStart", &PhysicsVehicle::_brakedownStart},
        {"brakedownFull", &PhysicsVehicle::_brakedownFull}, {"drivedownStart", &PhysicsVehicle::_drivedownStart},
        {"drivedownFull", &PhysicsVehicle::_drivedownFull}, {"boostSpeed", &PhysicsVehicle::_boostSpeed},
        {"boostGain", &PhysicsVehicle::_boostGain},         {"downforce", &PhysicsVehicle::_downforce},
    };
    properties->rewind();
    while (const char* name = properties->getNextProperty())
    {
        for (const Key& key : keys)
        {
            if (std::strcmp(name, key.name) == 0)
            {
                vehicle->*key.field = properties->getFloat();
                break;
            }
        }
    }
    *result = vehicle;
    return true;
}

btCollisionObject* PhysicsVehicle::getCollisionObject() const
{
    return _rigidBody ? _rigidBody->getCollisionObject() : nullptr;
}

void PhysicsVehicle::setEnabled(bool enable)
{
    _rigidBody->setEnabled(enable);
    _enabled = _rigidBody->isEnabled();
    // A disabled chassis is not moved by the world, and its wheels must not go on pushing it:
    // it would come back with all they gave it meanwhile.
    PhysicsController* physics = gameServices::physicsController();
    btDiscreteDynamicsWorld* world = physics ? physics->getWorld() : nullptr;
    // Nothing is added or removed when there is no world or the vehicle is already where it should
    // be, so the world never lists it twice.
    if (!world || enable == _vehicleInWorld)
        return;
    if (enable)
        world->addVehicle(_vehicle);
    else
        world->removeVehicle(_vehicle);
    _vehicleInWorld = enable;
}

// --- wheels ------------------------------------------------------------------------------------

PhysicsVehicleWheel* PhysicsVehicle::getWheel(unsigned int index) const
{
    return index < _wheels.size() ? _wheels[index] : nullptr;
}

void PhysicsVehicle::addWheel(PhysicsVehicleWheel* wheel)
{
    // A null wheel, or one already bound here, is ignored, which keeps a wheel from being listed
    // twice.
    if (!wheel || wheel->_host == this)
        return;
    if (wheel->_host)
        wheel->_host->removeWheel(wheel);
    wheel->_host = this;
    // The new wheel's index is its place at the end of the list, and addBulletWheel appends to
    // Bullet's array, so both stay aligned; e.g. with 3 wheels the new one is index 3 in each.
    wheel->_wheelIndex = static_cast<int>(_wheels.size());
    _wheels.push_back(wheel);
    wheel->addBulletWheel(_vehicle);
}

void PhysicsVehicle::removeWheel(PhysicsVehicleWheel* wheel)
{
    auto it = std::find(_wheels.begin(), _wheels.end(), wheel);
    if (it == _wheels.end())
        return;
    const int index = static_cast<int>(it - _wheels.begin());
    _wheels.erase(it);
    // Bullet's wheels stay in the order of the list: the later ones move up one place.
    // (Bullet's own removal swaps in the last wheel; the order matters here.)
    btAlignedObjectArray<btWheelInfo>& infos = _vehicle->m_wheelInfo;
    // The guard covers a Bullet array shorter than the list. E.g. removing index 1 of 4 copies
    // entry 2 to 1 and entry 3 to 2, then drops the last.
    if (index < infos.size())
    {
        for (int i = index; i + 1 < infos.size(); ++i)
            infos[i] = infos[i + 1];
        infos.pop_back();
    }
    // Wheels after the gap take their new places, so each wheel's index still finds its own Bullet
    // entry.
    for (size_t i = index; i < _wheels.size(); ++i)
        _wheels[i]->_wheelIndex = static_cast<int>(i);
    wheel->_host = nullptr;
}

// --- driving -----------------------------------------------------------------------------------

void PhysicsVehicle::setSteerdown(float speed, float gain)
{
    _steerdownSpeed = speed;
    _steerdownGain = gain;
}

void PhysicsVehicle::setBrakedown(float start, float full)
{
    _brakedownStart = start;
    _brakedownFull = full;
}

void PhysicsVehicle::setDrivedown(float start, float full)
{
    _drivedownStart = start;
    _drivedownFull = full;
}

void PhysicsVehicle::setBoost(float speed, float gain)
{
    _boostSpeed = speed;
    _boostGain = gain;
}

float PhysicsVehicle::getSpeedKph() const
{
    return _vehicle->getCurrentSpeedKmHour();
}

void PhysicsVehicle::reset()
{
    _rigidBody->setLinearVelocity(Vector3::zero());
    _rigidBody->setAngularVelocity(Vector3::zero());
    _smoothedSpeed = 0.0f;
}

void PhysicsVehicle::applyDownforce()
{
    // Converts smoothed km/h to m/s (divide by 3.6); the downward force grows with the square of
    // that speed. E.g. 72 km/h is 20 m/s and gives 20 * 0.6 * 20 = 240 times the downforce
    // setting.
    const float s = _smoothedSpeed * 0.2777778f;
    _rigidBody->applyForce(Vector3(0.0f, -(s * 0.6f * s * _downforce), 0.0f));
}

void PhysicsVehicle::update(float elapsedTime, float steering, float braking, float driving)
{
    // The raw signed speed drives all the shaping below; only the downforce uses the smoothed one.
    const float v = getSpeedKph();
    if (elapsedTime > 0.0f)
    {
        // A rise is followed at once, a fall with a 1200 ms time constant.
        const float delta = v - _smoothedSpeed;
        // With elapsedTime 16, a rise takes the full delta (16/16), while a fall moves 16/1216 of
        // the gap, about 1.3 percent. A zero elapsed time skips this step, since a rise would then
        // divide zero by zero.
        _smoothedSpeed += delta * elapsedTime / (elapsedTime + (delta > 0.0f ? 0.0f : 1200.0f));
        applyDownforce();
    }

    float gain = 1.0f;
    // Steering falls off linearly with speed down to the floor gain; e.g. steerdownSpeed 100, gain
    // 0.4 and 50 km/h give 1 - 50 * 0.6 / 100 = 0.7. A zero speed setting turns this off.
    if (_steerdownSpeed > 1e-37f)
        gain = std::max(_steerdownGain, 1.0f - std::fabs(v) * (1.0f - _steerdownGain) / _steerdownSpeed);
    steering *= gain;

    float driveCut = 0.0f;
    // The cut near top speed applies only with the brake off. With the default start above full,
    // the span is negative and the cut stays off. E.g. start 100 and full 200 at 150 km/h give t =
    // 0.5 and take 0.25 from the drive input.
    if (braking == 0.0f && _drivedownFull - _drivedownStart > 1e-37f)
    {
        const float t = std::max(0.0f, (v - _drivedownStart) / (_drivedownFull - _drivedownStart));
        driveCut = t * t;
    }
    float boost = 1.0f;
    if (_boostSpeed > 1e-37f)
        boost = std::max(1.0f, _boostGain - std::fabs(v) * (_boostGain - 1.0f) / _boostSpeed);
    driving = boost * driving - driveCut;

    float brakeCut = 0.0f;
    // The brake input is cut the same quadratic way, but never below zero.
    if (_brakedownFull - _brakedownStart > 1e-37f)
    {
        const float t = std::max(0.0f, (v - _brakedownStart) / (_brakedownFull - _brakedownStart));
        brakeCut = t * t;
    }
    braking = std::max(0.0f, braking - brakeCut);

    // When both throttle and brake remain, the brake wins.
    if (driving > 0.0f && braking > 0.0f)
        driving = 0.0f;

    // Posing a wheel's node tells its scripts, which may take wheels away, add some, or take
    // this vehicle away: the wheels are counted afresh for each, and the update stops at once
    // when the vehicle has gone. Its node stays until the update returns.
    const NodeHold hold(this, _node);
    // The bound is recomputed on each pass because a wheel's scripts may change either list.
    for (int i = 0; i < std::min(_vehicle->getNumWheels(), static_cast<int>(_wheels.size())); ++i)
    {
        // Steerable wheels only steer, and the others take drive and brake, so a steerable wheel
        // is never driven or braked here.
        if (_vehicle->getWheelInfo(i).m_bIsFrontWheel)
            _vehicle->setSteeringValue(_steeringGain * steering, i);
        else
        {
            _vehicle->applyEngineForce(_drivingForce * driving, i);
            _vehicle->setBrake(_brakingForce * braking, i);
        }
        PhysicsVehicleWheel* wheel = _wheels[i];
        // The wheel refreshes its smoothed pose before it poses its node from it.
        wheel->update(elapsedTime);
        wheel->transform(wheel->getNode());
        if (!hold.objectLives())
            return;
    }
}

} // namespace tessera

/*
 * Owns the Bullet dynamics world and the parts it is built from, and moves engine collision
 * objects into and out of it. initialize builds the configuration, dispatcher, broadphase, solver
 * and world in that order, and finalize deletes the world before the parts it uses. Gravity and
 * the debug drawer are kept outside the world, so they survive these calls and are reapplied.
 * update steps the world, then tells status listeners and script callbacks when the world's
 * wakefulness changes, then reports collisions. Ghost and character objects install the ghost pair
 * callback on first use.
 */
#include "physics/PhysicsController.h"

#include "foundation/Logger.h"
#include "physics/BulletMath.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace tessera
{
namespace
{

// Names the two status values for the enum table, so scripts see them by name.
const EnumName statusNames[] = {
    {"ACTIVATED", PhysicsController::Listener::ACTIVATED},
    {"DEACTIVATED", PhysicsController::Listener::DEACTIVATED},
};

} // namespace

template <>
const EnumTable& enumTable<PhysicsController::Listener::EventType>()
{
    static const EnumTable table = makeEnumTable("PhysicsController::Listener::EventType", statusNames);
    return table;
}

// --- life cycle --------------------------------------------------------------------------------

PhysicsController::PhysicsController() = default;

const ScriptEvents& PhysicsController::scriptEvents() const
{
    // statusEvent is the one event announced; updateStatus fires it with the status passed as an
    // int.
    static constexpr ScriptEvent events[] = {{"statusEvent", "[PhysicsController::Listener::EventType]"}};
    static constexpr ScriptEvents table(events);
    return table;
}

PhysicsController::~PhysicsController()
{
    // finalize deletes the world first, so the drawer it points at is deleted only once no world
    // can use it.
    finalize();
    delete _debugDrawer;
}

void PhysicsController::initialize()
{
    // A second initialize keeps the existing world; after finalize a new one is built.
    if (_world)
        return;
    // Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms, about 4 MiB; a
    // game's world uses far fewer at once, and the dispatcher allocates past a full pool.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    _collisionConfiguration = new btDefaultCollisionConfiguration(pools);
    _dispatcher = new btCollisionDispatcher(_collisionConfiguration);
    _broadphase = new btDbvtBroadphase();
    _solver = new btSequentialImpulseConstraintSolver();
    _world = new btDiscreteDynamicsWorld(_dispatcher, _broadphase, _solver, _collisionConfiguration);
    // Gravity is stored outside the world, so a setGravity made before initialize still applies
    // here.
    _world->setGravity(toBullet(_gravity));
    // Installed with the first ghost object (see addCollisionObject): the pair cache calls it for
    // every pair it adds or removes, a cost a world without ghosts has no reason to pay.
    _ghostPairCallback = new btGhostPairCallback();
    // Reset because a world rebuilt after finalize has a fresh pair cache without the callback.
    _ghostPairCallbackInstalled = false;
    _world->getDispatchInfo().m_allowedCcdPenetration = 0.0001f;
    // A drawer made earlier, or one kept across a finalize, is attached to the new world.
    if (_debugDrawer)
        _world->setDebugDrawer(_debugDrawer);
}

void PhysicsController::finalize()
{
    // The world goes first because it refers to the solver, broadphase, dispatcher and
    // configuration. Each pointer is nulled, so a second finalize, or the destructor's, deletes
    // nothing twice.
    delete _world;
    _world = nullptr;
    delete _ghostPairCallback;
    _ghostPairCallback = nullptr;
    delete _solver;
    _solver = nullptr;
    delete _broadphase;
    _broadphase = nullptr;
    delete _dispatcher;
    _dispatcher = nullptr;
    delete _collisionConfiguration;
    _collisionConfiguration = nullptr;
}

void PhysicsController::addStatusListener(Listener* listener)
{
    // The list is made on first use. A listener added twice is told twice, and each removal takes
    // out one entry.
    if (!_statusListeners)
        _statusListeners = std::make_unique<std::vector<Listener*>>();
    _statusListeners->push_back(listener);
}

void PhysicsController::removeStatusListener(Listener* listener)
{
    if (!_statusListeners)
        return;
    auto it = std::find(_statusListeners->begin(), _statusListeners->end(), listener);
    if (it != _statusListeners->end())
        _statusListeners->erase(it);
}

void PhysicsController::addScriptCallback(const char* eventName, const char* function)
{
    ScriptTarget::addScriptCallback(eventName, function);
    // Status callbacks are mirrored in a list of their own so updateStatus can tell cheaply
    // whether any script listens.
    if (eventName && function && std::strcmp(eventName, "statusEvent") == 0)
        _statusScriptCallbacks.push_back(function);
}

void PhysicsController::removeScriptCallback(const char* eventName, const char* function)
{
    ScriptTarget::removeScriptCallback(eventName, function);
    if (!eventName || !function || std::strcmp(eventName, "statusEvent") != 0)
        return;
    auto it = std::find(_statusScriptCallbacks.begin(), _statusScriptCallbacks.end(), function);
    if (it != _statusScriptCallbacks.end())
        _statusScriptCallbacks.erase(it);
}

void PhysicsController::setGravity(const Vector3& gravity)
{
    _gravity = gravity;
    // Without a world the value waits for initialize.
    if (_world)
        _world->setGravity(toBullet(gravity));
}

// --- objects -----------------------------------------------------------------------------------

void PhysicsController::addCollisionObject(PhysicsCollisionObject* object)
{
    btCollisionObject* collisionObject = object->getCollisionObject();
    // A vehicle's Bullet object is its chassis, whose engine object is the chassis body.
    const PhysicsCollisionObject::Type type = object->getType();
    if (collisionObject && type != PhysicsCollisionObject::VEHICLE && type != PhysicsCollisionObject::VEHICLE_WHEEL)
        collisionObject->setUserPointer(object);
    // Bullet filters on short groups and masks, so only the low 16 bits of the object's values
    // count.
    const auto group = static_cast<short>(object->_group);
    const auto mask = static_cast<short>(object->_mask);
    switch (object->getType())
    {
    case PhysicsCollisionObject::RIGID_BODY:
        // Without a world or a Bullet object nothing is added, and no error is logged.
        if (_world && collisionObject)
            _world->addRigidBody(static_cast<btRigidBody*>(collisionObject), group, mask);
        break;
    case PhysicsCollisionObject::CHARACTER:
    case PhysicsCollisionObject::GHOST_OBJECT:
        if (_world && collisionObject)
        {
            // Before the object joins: its pairs are made as it does.
            if (!_ghostPairCallbackInstalled)
            {
                _world->getBroadphase()->getOverlappingPairCache()->setInternalGhostPairCallback(_ghostPairCallback);
                _ghostPairCallbackInstalled = true;
            }
            _world->addCollisionObject(collisionObject, group, mask);
        }
        break;
    // A vehicle is in the world through its chassis, and a wheel through its vehicle: toggling
    // their node's activation moves the chassis alone.
    case PhysicsCollisionObject::VEHICLE:
        if (_world && collisionObject)
            _world->addRigidBody(static_cast<btRigidBody*>(collisionObject), group, mask);
        break;
    case PhysicsCollisionObject::VEHICLE_WHEEL:
        break;
    default:
        TESSERA_ERROR("Unsupported collision object type (%d).", object->getType());
    }
}

void PhysicsController::removeCollisionObject(PhysicsCollisionObject* object, bool removeListeners)
{
    // An object with no Bullet object is still purged from the pair records when removeListeners
    // asks for it.
    if (btCollisionObject* collisionObject = object->getCollisionObject())
    {
        switch (object->getType())
        {
        case PhysicsCollisionObject::RIGID_BODY:
            if (_world)
                _world->removeRigidBody(static_cast<btRigidBody*>(collisionObject));
            break;
        case PhysicsCollisionObject::CHARACTER:
        case PhysicsCollisionObject::GHOST_OBJECT:
            if (_world)
                _world->removeCollisionObject(collisionObject);
            break;
        case PhysicsCollisionObject::VEHICLE:
            if (_world)
                _world->removeRigidBody(static_cast<btRigidBody*>(collisionObject));
            break;
        case PhysicsCollisionObject::VEHICLE_WHEEL:
            break;
        default:
            TESSERA_ERROR("Unsupported collision object type (%d).", object->getType());
        }
    }
    if (removeListeners)
        purgeObject(object);
}

// --- stepping ----------------------------------------------------------------------------------

void PhysicsController::updateStatus()
{
    // With nobody to tell, the walk is skipped and _status is not updated, so the next change is
    // measured against the last status reported.
    if (!_statusListeners && _statusScriptCallbacks.empty())
        return;
    const btCollisionObjectArray& objects = _world->getCollisionObjectArray();
    bool awake = false;
    // Stops at the first object that is neither sleeping nor disabled; an empty world counts as
    // asleep.
    for (int i = 0; i < objects.size() && !awake; ++i)
    {
        const int state = objects[i]->getActivationState();
        awake = state != ISLAND_SLEEPING && state != DISABLE_SIMULATION;
    }
    const Listener::EventType status = awake ? Listener::ACTIVATED : Listener::DEACTIVATED;
    // Only a change is reported. The first awake step after start-up reports ACTIVATED, since
    // _status starts as DEACTIVATED.
    if (status == _status)
        return;
    _status = status;
    if (_statusListeners)
    {
        // A copy: a listener may add or remove listeners.
        const std::vector<Listener*> listeners = *_statusListeners;
        for (Listener* listener : listeners)
            listener->statusEvent(status);
    }
    fireScriptEvent<void>("statusEvent", static_cast<int>(status));
}

void PhysicsController::update(float elapsedTime)
{
    if (!_world)
        return;
    // Converts milliseconds to seconds and runs fixed 1/60 s steps, at most 10 per call. A 33 ms
    // frame is 0.033 s: one step, with the rest carried by Bullet to the next call. A frame past
    // about 167 ms advances the world by only 10/60 s.
    _world->stepSimulation(elapsedTime * 0.001f, 10, 1.0f / 60.0f);
    // Status is worked out before collisions are reported, both after the step they read.
    updateStatus();
    reportCollisions();
}

} // namespace tessera

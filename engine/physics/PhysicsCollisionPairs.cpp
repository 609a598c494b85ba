#include "physics/PhysicsController.h"

#include "physics/BulletMath.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <vector>

namespace tessera
{

// The contacts a pair test finds, handed to the registry.
class PhysicsController::CollisionCallback : public btCollisionWorld::ContactResultCallback
{
public:
    explicit CollisionCallback(PhysicsController* controller) : _controller(controller) {}

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int, int,
                             const btCollisionObjectWrapper* wrapper1, int, int) override
    {
        auto* objectA = static_cast<PhysicsCollisionObject*>(wrapper0->getCollisionObject()->getUserPointer());
        auto* objectB = static_cast<PhysicsCollisionObject*>(wrapper1->getCollisionObject()->getUserPointer());
        // Objects the engine did not put into the world have no engine object to report.
        if (objectA && objectB)
        {
            _controller->contactAdded(PhysicsCollisionObject::CollisionPair(objectA, objectB),
                                      fromBullet(point.getPositionWorldOnA()), fromBullet(point.getPositionWorldOnB()));
        }
        return 0.0f;
    }

private:
    PhysicsController* _controller;
};

PhysicsController::CollisionRecord& PhysicsController::recordOf(const PhysicsCollisionObject::CollisionPair& pair,
                                                                bool* existed)
{
    auto it = _pairRecords.find(pair);
    if (it == _pairRecords.end())
    {
        if (existed)
            *existed = false;
        return _pairRecords.emplace(pair, CollisionRecord()).first->second;
    }
    // A record left by an object that no longer exists belongs to nobody: an object made since
    // at the same address starts afresh.
    if (it->second.status & PAIR_DEAD)
    {
        if (existed)
            *existed = false;
        it->second = CollisionRecord();
        return it->second;
    }
    if (existed)
        *existed = true;
    return it->second;
}

void PhysicsController::addCollisionListener(PhysicsCollisionObject::CollisionListener* listener,
                                             PhysicsCollisionObject* objectA, PhysicsCollisionObject* objectB)
{
    if (!listener || !objectA)
        return;
    CollisionRecord& record = recordOf(PhysicsCollisionObject::CollisionPair(objectA, objectB));
    record.listeners.push_back(listener);
    record.status |= PAIR_LISTENED;
}

void PhysicsController::removeCollisionListener(PhysicsCollisionObject::CollisionListener* /*listener*/,
                                                PhysicsCollisionObject* objectA, PhysicsCollisionObject* objectB)
{
    auto it = _pairRecords.find(PhysicsCollisionObject::CollisionPair(objectA, objectB));
    if (it != _pairRecords.end())
        it->second.status |= PAIR_DROPPED;
}

void PhysicsController::purgeObject(PhysicsCollisionObject* object)
{
    for (auto it = _pairRecords.begin(); it != _pairRecords.end();)
    {
        if (it->first.objectA != object && it->first.objectB != object)
        {
            ++it;
            continue;
        }
        if (_walking)
        {
            it->second.status |= PAIR_DROPPED | PAIR_DEAD;
            ++it;
        }
        else
            it = _pairRecords.erase(it);
    }
}

void PhysicsController::purgeListener(PhysicsCollisionObject::CollisionListener* listener)
{
    // Entries become null rather than going: a walk may be running over these very vectors.
    for (auto& entry : _pairRecords)
        std::replace(entry.second.listeners.begin(), entry.second.listeners.end(), listener,
                     static_cast<PhysicsCollisionObject::CollisionListener*>(nullptr));
}

// The listeners of an event are those the record had when the event began: a listener may add
// listeners (itself included) as it runs, and those hear the next event, not this one; one it
// removes or destroys is not called after that. So the walk goes by index up to the count it
// started with, over a vector that may grow and whose destroyed entries turn null.
void PhysicsController::notifyEnded(const CollisionRecord& record, const PhysicsCollisionObject::CollisionPair& pair)
{
    const int stopping = (record.status & PAIR_DROPPED) ? PAIR_DEAD : PAIR_DROPPED | PAIR_DEAD;
    const size_t count = record.listeners.size();
    for (size_t i = 0; i < count && i < record.listeners.size(); ++i)
    {
        if (record.status & stopping)
            return;
        if (PhysicsCollisionObject::CollisionListener* listener = record.listeners[i])
            listener->collisionEvent(PhysicsCollisionObject::CollisionListener::NOT_COLLIDING, pair, Vector3::zero(),
                                     Vector3::zero());
    }
}

void PhysicsController::contactAdded(const PhysicsCollisionObject::CollisionPair& pair, const Vector3& pointA,
                                     const Vector3& pointB)
{
    bool existed = false;
    CollisionRecord& record = recordOf(pair, &existed);
    if (!existed)
    {
        auto appendFrom = [&](PhysicsCollisionObject* object)
        {
            auto it = _pairRecords.find(PhysicsCollisionObject::CollisionPair(object, nullptr));
            if (it != _pairRecords.end() && !(it->second.status & PAIR_DEAD))
                record.listeners.insert(record.listeners.end(), it->second.listeners.begin(),
                                        it->second.listeners.end());
        };
        appendFrom(pair.objectA);
        appendFrom(pair.objectB);
    }
    if (!(record.status & PAIR_TOUCHING))
    {
        const size_t count = record.listeners.size();
        for (size_t i = 0; i < count && i < record.listeners.size(); ++i)
        {
            if (record.status & (PAIR_DROPPED | PAIR_DEAD))
                break;
            if (PhysicsCollisionObject::CollisionListener* listener = record.listeners[i])
                listener->collisionEvent(PhysicsCollisionObject::CollisionListener::COLLIDING, pair, pointA, pointB);
        }
    }
    record.status = (record.status & ~PAIR_STALE) | PAIR_TOUCHING;
}

// Three walks after each step: dropped records go (ending a touch they had), listened pairs are
// tested, and records no contact refreshed end their touch.
void PhysicsController::reportCollisions()
{
    ++_walking;
    // Drop pass.
    for (auto it = _pairRecords.begin(); it != _pairRecords.end();)
    {
        CollisionRecord& record = it->second;
        if (record.status & PAIR_DROPPED)
        {
            if ((record.status & PAIR_TOUCHING) && !(record.status & PAIR_DEAD) && it->first.objectB)
                notifyEnded(record, PhysicsCollisionObject::CollisionPair(it->first.objectA, nullptr));
            it = _pairRecords.erase(it);
            continue;
        }
        record.status |= PAIR_STALE;
        ++it;
    }
    // Test pass. Contacts may add records as it runs; a map keeps its iterators valid.
    CollisionCallback collisionCallback(this);
    for (auto& entry : _pairRecords)
    {
        const int status = entry.second.status;
        if (!(status & PAIR_LISTENED) || (status & (PAIR_DROPPED | PAIR_DEAD)))
            continue;
        btCollisionObject* objectA = entry.first.objectA->getCollisionObject();
        if (entry.first.objectB)
            _world->contactPairTest(objectA, entry.first.objectB->getCollisionObject(), collisionCallback);
        else
            _world->contactTest(objectA, collisionCallback);
    }
    // Release pass.
    for (auto& entry : _pairRecords)
    {
        CollisionRecord& record = entry.second;
        if (!(record.status & PAIR_STALE) || (record.status & PAIR_DEAD))
            continue;
        if ((record.status & PAIR_TOUCHING) && entry.first.objectB)
            notifyEnded(record, entry.first);
        record.status &= ~PAIR_TOUCHING;
    }
    --_walking;

    // Records of objects destroyed during the walk, and listeners that went with them.
    for (auto it = _pairRecords.begin(); it != _pairRecords.end();)
    {
        if (it->second.status & PAIR_DEAD)
        {
            it = _pairRecords.erase(it);
            continue;
        }
        auto& listeners = it->second.listeners;
        listeners.erase(std::remove(listeners.begin(), listeners.end(), nullptr), listeners.end());
        ++it;
    }
}

} // namespace tessera

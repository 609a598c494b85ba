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

PhysicsController::PairMap::iterator PhysicsController::recordOf(const PhysicsCollisionObject::CollisionPair& pair,
                                                                 bool* existed)
{
    auto it = _pairRecords.find(pair);
    if (it == _pairRecords.end())
    {
        if (existed)
            *existed = false;
        return _pairRecords.emplace(pair, CollisionRecord()).first;
    }
    // A record left by an object that no longer exists belongs to nobody. (Objects made since at
    // the same address have records of their own: pairs tell objects apart by their serials.)
    if (it->second.status & PAIR_DEAD)
    {
        if (existed)
            *existed = false;
        it->second = CollisionRecord();
        return it;
    }
    if (existed)
        *existed = true;
    return it;
}

void PhysicsController::addCollisionListener(PhysicsCollisionObject::CollisionListener* listener,
                                             PhysicsCollisionObject* objectA, PhysicsCollisionObject* objectB)
{
    if (!listener || !objectA)
        return;
    CollisionRecord& record = recordOf(PhysicsCollisionObject::CollisionPair(objectA, objectB))->second;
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
//
// Each listener is handed copies of its own: a script may change the pair (or a point) it is
// lent, which must not reach the next listener, nor ever the records' keys.
void PhysicsController::notifyEnded(const CollisionRecord& record, PhysicsCollisionObject::CollisionPair pair)
{
    const int stopping = (record.status & PAIR_DROPPED) ? PAIR_DEAD : PAIR_DROPPED | PAIR_DEAD;
    const size_t count = record.listeners.size();
    for (size_t i = 0; i < count && i < record.listeners.size(); ++i)
    {
        if (record.status & stopping)
            return;
        if (PhysicsCollisionObject::CollisionListener* listener = record.listeners[i])
        {
            const PhysicsCollisionObject::CollisionPair lent = pair;
            listener->collisionEvent(PhysicsCollisionObject::CollisionListener::NOT_COLLIDING, lent, Vector3::zero(),
                                     Vector3::zero());
        }
    }
}

// Bullet finds contacts while it walks its broad phase and the shapes of the objects it tests;
// a listener that took an object away there would pull them from under it. So a contact only
// books its record here, and the listeners hear of it once the test is over (notifyStarted).
void PhysicsController::contactAdded(const PhysicsCollisionObject::CollisionPair& pair, const Vector3& pointA,
                                     const Vector3& pointB)
{
    bool existed = false;
    const PairMap::iterator it = recordOf(pair, &existed);
    CollisionRecord& record = it->second;
    if (!existed)
    {
        auto appendFrom = [&](PhysicsCollisionObject* object)
        {
            auto from = _pairRecords.find(PhysicsCollisionObject::CollisionPair(object, nullptr));
            if (from != _pairRecords.end() && !(from->second.status & PAIR_DEAD))
                record.listeners.insert(record.listeners.end(), from->second.listeners.begin(),
                                        from->second.listeners.end());
        };
        appendFrom(pair.objectA);
        appendFrom(pair.objectB);
    }
    if (!(record.status & (PAIR_TOUCHING | PAIR_DROPPED | PAIR_DEAD)) && !record.listeners.empty())
        _startedContacts.push_back({it, pair, pointA, pointB});
    record.status = (record.status & ~PAIR_STALE) | PAIR_TOUCHING;
}

// Runs within the registry's walk, so the records the contacts point at are still there (dead
// or dropped perhaps, and then not told).
void PhysicsController::notifyStarted()
{
    while (!_startedContacts.empty())
    {
        std::vector<StartedContact> started;
        started.swap(_startedContacts);
        for (const StartedContact& contact : started)
        {
            const CollisionRecord& record = contact.record->second;
            const size_t count = record.listeners.size();
            for (size_t i = 0; i < count && i < record.listeners.size(); ++i)
            {
                if (record.status & (PAIR_DROPPED | PAIR_DEAD))
                    break;
                if (PhysicsCollisionObject::CollisionListener* listener = record.listeners[i])
                {
                    const PhysicsCollisionObject::CollisionPair lent = contact.pair;
                    const Vector3 pointA = contact.pointA;
                    const Vector3 pointB = contact.pointB;
                    listener->collisionEvent(PhysicsCollisionObject::CollisionListener::COLLIDING, lent, pointA,
                                             pointB);
                }
            }
        }
    }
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
        // A wheel without a vehicle has no Bullet object to test.
        btCollisionObject* objectA = entry.first.objectA->getCollisionObject();
        btCollisionObject* objectB = entry.first.objectB ? entry.first.objectB->getCollisionObject() : nullptr;
        if (!objectA || (entry.first.objectB && !objectB))
            continue;
        if (objectB)
            _world->contactPairTest(objectA, objectB, collisionCallback);
        else
            _world->contactTest(objectA, collisionCallback);
        notifyStarted();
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

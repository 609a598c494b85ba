/*
 * Runs ray and convex-sweep queries over the Bullet world and returns the closest hit as an engine
 * HitResult. Two collectors extend Bullet's closest-hit callbacks. Their needsCollision screens
 * each broadphase proxy by group and mask, by whether it is an engine object, by the swept object
 * itself and by HitFilter::filter. Their addSingleResult drops objects that belong to no engine
 * object and hits that HitFilter::hit turns down, then hands the rest to the base class to keep
 * the nearest. A result is filled only when the caller passes one.
 */
#include "physics/PhysicsController.h"

#include "math/Matrix.h"
#include "math/Ray.h"
#include "physics/BulletMath.h"
#include "scene/Node.h"

#include <btBulletDynamicsCommon.h>

namespace tessera
{

// Returning false keeps every object in the query.
bool PhysicsController::HitFilter::filter(PhysicsCollisionObject* /*object*/)
{
    return false;
}

// Returning true accepts every hit.
bool PhysicsController::HitFilter::hit(const HitResult& /*result*/)
{
    return true;
}

namespace
{

// The engine object is found through the Bullet object's user pointer; a null object gives null.
PhysicsCollisionObject* engineObject(const btCollisionObject* object)
{
    return object ? static_cast<PhysicsCollisionObject*>(object->getUserPointer()) : nullptr;
}

/**
 * Whether a query of `group` and `mask` looks at the proxy's object: the groups meet, the object is
 * one of the engine's, it is not `me` (the object swept) and the filter does not leave it out.
 */
bool queryMeets(const btBroadphaseProxy* proxy, int group, int mask, PhysicsController::HitFilter* filter,
                const PhysicsCollisionObject* me = nullptr)
{
    // Both directions must meet: with group 1 and mask -1, a proxy passes when its group is
    // non-zero and its mask includes bit 1.
    if ((proxy->m_collisionFilterGroup & mask) == 0 || (group & proxy->m_collisionFilterMask) == 0)
        return false;
    PhysicsCollisionObject* object = engineObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    // The swept object is excluded both by its engine pointer and by its Bullet object.
    if (!object || (me && (object == me || proxy->m_clientObject == me->getCollisionObject())))
        return false;
    return !(filter && filter->filter(object));
}

/** Offers a hit to the filter (when there is one); false when the filter turns it down. */
bool filterTakesHit(PhysicsController::HitFilter* filter, PhysicsController::HitResult* scratch,
                    PhysicsCollisionObject* object, const btVector3& point, btScalar fraction, const btVector3& normal,
                    bool normalInWorldSpace, const btCollisionObject* hitObject)
{
    if (!filter)
        return true;
    scratch->object = object;
    scratch->point = fromBullet(point);
    scratch->fraction = fraction;
    // A local normal is turned into world space by the hit object's rotation alone.
    scratch->normal = fromBullet(normalInWorldSpace ? normal : hitObject->getWorldTransform().getBasis() * normal);
    return filter->hit(*scratch);
}

/** Fills a query's result (when asked for) from its closest hit. */
void fillResult(PhysicsController::HitResult* result, const btCollisionObject* hitObject, const btVector3& point,
                btScalar fraction, const btVector3& normal)
{
    if (!result)
        return;
    result->object = engineObject(hitObject);
    result->point = fromBullet(point);
    result->fraction = fraction;
    result->normal = fromBullet(normal);
}

class RayHitCollector : public btCollisionWorld::ClosestRayResultCallback
{
public:
    RayHitCollector(const btVector3& from, const btVector3& to, PhysicsController::HitFilter* filter)
        : ClosestRayResultCallback(from, to), _filter(filter)
    {
        // Queries always use group 1 and mask -1.
        m_collisionFilterGroup = 1;
        m_collisionFilterMask = -1;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return queryMeets(proxy, m_collisionFilterGroup, m_collisionFilterMask, _filter);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& rayResult, bool normalInWorldSpace) override
    {
        PhysicsCollisionObject* object = engineObject(rayResult.m_collisionObject);
        // Returning 1 without calling the base class leaves the recorded closest hit as it was.
        if (!object)
            return 1.0f;
        btVector3 point;
        // The hit point lies along the ray at the hit fraction: 0.25 of the way from (0, 0, 0) to
        // (0, 0, 8) is (0, 0, 2).
        point.setInterpolate3(m_rayFromWorld, m_rayToWorld, rayResult.m_hitFraction);
        if (!filterTakesHit(_filter, &_scratch, object, point, rayResult.m_hitFraction, rayResult.m_hitNormalLocal,
                            normalInWorldSpace, rayResult.m_collisionObject))
            return 1.0f;
        // The base callback records the hit as the closest one so far.
        return ClosestRayResultCallback::addSingleResult(rayResult, normalInWorldSpace);
    }

private:
    PhysicsController::HitFilter* _filter;
    PhysicsController::HitResult _scratch;
};

class SweepHitCollector : public btCollisionWorld::ClosestConvexResultCallback
{
public:
    SweepHitCollector(PhysicsCollisionObject* me, PhysicsController::HitFilter* filter)
        : ClosestConvexResultCallback(btVector3(0.0f, 0.0f, 0.0f), btVector3(0.0f, 0.0f, 0.0f)), _me(me),
          _filter(filter)
    {
        // Sweeps use the same group and mask as rays.
        m_collisionFilterGroup = 1;
        m_collisionFilterMask = -1;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return queryMeets(proxy, m_collisionFilterGroup, m_collisionFilterMask, _filter, _me);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& convexResult, bool normalInWorldSpace) override
    {
        PhysicsCollisionObject* object = engineObject(convexResult.m_hitCollisionObject);
        if (!object)
            return 1.0f;
        // A declined hit leaves the recorded closest hit as it was.
        if (!filterTakesHit(_filter, &_scratch, object, convexResult.m_hitPointLocal, convexResult.m_hitFraction,
                            convexResult.m_hitNormalLocal, normalInWorldSpace, convexResult.m_hitCollisionObject))
            return 1.0f;
        return ClosestConvexResultCallback::addSingleResult(convexResult, normalInWorldSpace);
    }

private:
    PhysicsCollisionObject* _me;
    PhysicsController::HitFilter* _filter;
    PhysicsController::HitResult _scratch;
};

} // namespace

bool PhysicsController::rayTest(const Ray& ray, float distance, HitResult* result, HitFilter* filter)
{
    // A ray of no length finds nothing; Bullet would divide by its zero direction.
    if (!_world || distance == 0.0f || ray.getDirection().isZero())
        return false;
    const btVector3 from = toBullet(ray.getOrigin());
    // The segment ends at the origin plus the direction times the distance: the origin (0, 0, 0),
    // the direction (0, 0, -1) and a distance of 10 give (0, 0, -10); the hit fraction is measured
    // along this segment.
    const btVector3 to = toBullet(ray.getOrigin() + ray.getDirection() * distance);
    RayHitCollector collector(from, to, filter);
    _world->rayTest(from, to, collector);
    // With no hit, *result is left untouched.
    if (!collector.hasHit())
        return false;
    fillResult(result, collector.m_collisionObject, collector.m_hitPointWorld, collector.m_closestHitFraction,
               collector.m_hitNormalWorld);
    return true;
}

bool PhysicsController::sweepTest(PhysicsCollisionObject* object, const Vector3& endPosition, HitResult* result,
                                  HitFilter* filter)
{
    // A sweep needs a world, an object, its shape and its Bullet object.
    if (!_world || !object || !object->getCollisionShape() || !object->getCollisionObject())
        return false;
    const PhysicsCollisionShape::Type type = object->getShapeType();
    // Only boxes, spheres and capsules are swept; the cast to btConvexShape below relies on this
    // check.
    if (type != PhysicsCollisionShape::SHAPE_BOX && type != PhysicsCollisionShape::SHAPE_SPHERE &&
        type != PhysicsCollisionShape::SHAPE_CAPSULE)
        return false;

    // Starts at the node's world pose, or at the identity when there is no node. The end keeps the
    // start rotation, so the sweep is a pure translation.
    btTransform start = btTransform::getIdentity();
    if (Node* node = object->getNode())
        start = toBulletPose(node->getWorldMatrix());
    btTransform end(start.getRotation(), toBullet(endPosition));

    SweepHitCollector collector(object, filter);
    // The world's allowed CCD penetration is passed on, so the sweep uses the same tolerance as
    // the world.
    _world->convexSweepTest(static_cast<btConvexShape*>(object->getCollisionShape()->getShape()), start, end, collector,
                            _world->getDispatchInfo().m_allowedCcdPenetration);
    // A hit fraction of 1 or more, at or past the end position, counts as no hit.
    if (!collector.hasHit() || collector.m_closestHitFraction >= 1.0f)
        return false;
    fillResult(result, collector.m_hitCollisionObject, collector.m_hitPointWorld, collector.m_closestHitFraction,
               collector.m_hitNormalWorld);
    return true;
}

} // namespace tessera

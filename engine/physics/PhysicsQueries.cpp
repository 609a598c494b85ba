#include "physics/PhysicsController.h"

#include "math/Matrix.h"
#include "math/Ray.h"
#include "physics/BulletMath.h"
#include "scene/Node.h"

#include <btBulletDynamicsCommon.h>

namespace tessera
{

bool PhysicsController::HitFilter::filter(PhysicsCollisionObject* /*object*/)
{
    return false;
}

bool PhysicsController::HitFilter::hit(const HitResult& /*result*/)
{
    return true;
}

namespace
{

PhysicsCollisionObject* engineObject(const btCollisionObject* object)
{
    return object ? static_cast<PhysicsCollisionObject*>(object->getUserPointer()) : nullptr;
}

bool groupsMeet(const btBroadphaseProxy* proxy, int group, int mask)
{
    return (proxy->m_collisionFilterGroup & mask) != 0 && (group & proxy->m_collisionFilterMask) != 0;
}

class RayHitCollector : public btCollisionWorld::ClosestRayResultCallback
{
public:
    RayHitCollector(const btVector3& from, const btVector3& to, PhysicsController::HitFilter* filter)
        : ClosestRayResultCallback(from, to), _filter(filter)
    {
        m_collisionFilterGroup = 1;
        m_collisionFilterMask = -1;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        if (!groupsMeet(proxy, m_collisionFilterGroup, m_collisionFilterMask))
            return false;
        PhysicsCollisionObject* object = engineObject(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!object)
            return false;
        return !(_filter && _filter->filter(object));
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& rayResult, bool normalInWorldSpace) override
    {
        PhysicsCollisionObject* object = engineObject(rayResult.m_collisionObject);
        if (!object)
            return 1.0f;
        if (_filter)
        {
            _scratch.object = object;
            btVector3 point;
            point.setInterpolate3(m_rayFromWorld, m_rayToWorld, rayResult.m_hitFraction);
            _scratch.point = fromBullet(point);
            _scratch.fraction = rayResult.m_hitFraction;
            _scratch.normal =
                fromBullet(normalInWorldSpace ? rayResult.m_hitNormalLocal
                                              : rayResult.m_collisionObject->getWorldTransform().getBasis() *
                                                    rayResult.m_hitNormalLocal);
            if (!_filter->hit(_scratch))
                return 1.0f;
        }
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
        m_collisionFilterGroup = 1;
        m_collisionFilterMask = -1;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        if (!groupsMeet(proxy, m_collisionFilterGroup, m_collisionFilterMask))
            return false;
        PhysicsCollisionObject* object = engineObject(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!object || object == _me || proxy->m_clientObject == _me->getCollisionObject())
            return false;
        return !(_filter && _filter->filter(object));
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& convexResult, bool normalInWorldSpace) override
    {
        PhysicsCollisionObject* object = engineObject(convexResult.m_hitCollisionObject);
        if (!object)
            return 1.0f;
        if (_filter)
        {
            _scratch.object = object;
            _scratch.point = fromBullet(convexResult.m_hitPointLocal);
            _scratch.fraction = convexResult.m_hitFraction;
            _scratch.normal =
                fromBullet(normalInWorldSpace ? convexResult.m_hitNormalLocal
                                              : convexResult.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                    convexResult.m_hitNormalLocal);
            if (!_filter->hit(_scratch))
                return 1.0f;
        }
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
    const btVector3 to = toBullet(ray.getOrigin() + ray.getDirection() * distance);
    RayHitCollector collector(from, to, filter);
    _world->rayTest(from, to, collector);
    if (!collector.hasHit())
        return false;
    if (result)
    {
        result->object = engineObject(collector.m_collisionObject);
        result->point = fromBullet(collector.m_hitPointWorld);
        result->fraction = collector.m_closestHitFraction;
        result->normal = fromBullet(collector.m_hitNormalWorld);
    }
    return true;
}

bool PhysicsController::sweepTest(PhysicsCollisionObject* object, const Vector3& endPosition, HitResult* result,
                                  HitFilter* filter)
{
    if (!_world || !object || !object->getCollisionShape() || !object->getCollisionObject())
        return false;
    const PhysicsCollisionShape::Type type = object->getShapeType();
    if (type != PhysicsCollisionShape::SHAPE_BOX && type != PhysicsCollisionShape::SHAPE_SPHERE &&
        type != PhysicsCollisionShape::SHAPE_CAPSULE)
        return false;

    btTransform start;
    start.setIdentity();
    if (Node* node = object->getNode())
    {
        const Matrix& world = node->getWorldMatrix();
        Quaternion rotation;
        world.getRotation(&rotation);
        Vector3 translation;
        world.getTranslation(&translation);
        start.setRotation(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w));
        start.setOrigin(toBullet(translation));
    }
    btTransform end(start.getRotation(), toBullet(endPosition));

    SweepHitCollector collector(object, filter);
    _world->convexSweepTest(static_cast<btConvexShape*>(object->getCollisionShape()->getShape()), start, end, collector,
                            _world->getDispatchInfo().m_allowedCcdPenetration);
    if (!collector.hasHit() || collector.m_closestHitFraction >= 1.0f)
        return false;
    if (result)
    {
        result->object = engineObject(collector.m_hitCollisionObject);
        result->point = fromBullet(collector.m_hitPointWorld);
        result->fraction = collector.m_closestHitFraction;
        result->normal = fromBullet(collector.m_hitNormalWorld);
    }
    return true;
}

} // namespace tessera

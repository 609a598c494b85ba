/*
 * Implements a kinematic character on a Bullet ghost object. The character is built from
 * properties or a shape definition and registers an action, so the world calls step each tick and
 * the character moves its node itself. A step pushes the node out of overlaps for up to five
 * passes. It then sweeps the convex shape along the walk velocity, sliding off hits and pushing
 * dynamic bodies. Finally it sweeps down under gravity, landing on surfaces within the slope
 * limit. _stepPosition, the walk inputs and _fallVelocity are state shared across these stages.
 * Node moves run under a NodeHold because scripts may remove the character.
 */
#include "physics/PhysicsCharacter.h"

#include "core/GameServices.h"
#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "math/MathUtil.h"
#include "physics/BulletMath.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsRigidBody.h"
#include "scene/Node.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstring>

namespace tessera
{

namespace
{

// The reports keep the name of the load they are known by.
const char* const CHARACTER_CREATE_REPORTER = "tessera::PhysicsCharacter::create";
const char* const CHARACTER_REPORTER = "tessera::PhysicsCharacter::PhysicsCharacter";

// The sweeps cast the shape itself; only a convex shape can be cast.
bool convexShape(Node* node, const PhysicsGhostObject::MadeShape& shape, LoadError* error)
{
    // Sweep tests take a btConvexShape, so any other shape is refused here, with its type named in
    // the message.
    if (shape.shape->getShape()->isConvex())
        return true;
    return LoadError::fail(
        error, CHARACTER_REPORTER,
        "A character's collision shape must be convex (a box, sphere or capsule); node '%s' has a %s shape.",
        node->getId(), enumTable<PhysicsCollisionShape::Type>().nameOf(shape.shape->getType()));
}

/** A character's shape, made and checked: false, with nothing kept, for one it cannot take. */
bool characterShape(Node* node, const PhysicsCollisionShape::Definition& definition,
                    PhysicsGhostObject::MadeShape* shape, LoadError* error)
{
    if (!PhysicsGhostObject::parseShape(node, definition, shape, error))
        return false;
    if (convexShape(node, *shape, error))
        return true;
    shape->shape->release();
    shape->shape = nullptr;
    return false;
}

PhysicsGhostObject::MadeShape characterShapeOrReport(Node* node, const PhysicsCollisionShape::Definition& definition)
{
    // On failure the error is reported and the shape is returned as it stands, which after a
    // failed convex check holds a null shape. The delegating constructor still goes on with it.
    PhysicsGhostObject::MadeShape shape;
    LoadError error;
    if (!characterShape(node, definition, &shape, &error))
        error.report();
    return shape;
}

} // namespace
namespace
{

// Move lengths at or below this count as no movement in sweepForward and slideAlongNormal.
const float EPSILON = 1.1920929e-7f;

// A root that keeps the sign: a jump against gravity pointing up is a jump down.
float signedRoot(float value)
{
    // signedRoot(-4) is -2 and signedRoot(9) is 3, so each component keeps its direction.
    return value < 0.0f ? -std::sqrt(-value) : std::sqrt(value);
}

} // namespace

// --- the sweep callback ----------------------------------------------------------------------

PhysicsCharacter::ClosestNotMeConvexResultCallback::ClosestNotMeConvexResultCallback(PhysicsCharacter* me,
                                                                                     const btVector3& from,
                                                                                     const btVector3& to)
    : ClosestConvexResultCallback(from, to), _me(me)
{
}

btScalar
PhysicsCharacter::ClosestNotMeConvexResultCallback::addSingleResult(btCollisionWorld::LocalConvexResult& result,
                                                                    bool normalInWorldSpace)
{
    // Hits with no user pointer, on this character, or on any ghost object return 1. That leaves
    // the closest hit fraction unchanged, so such a hit does not stop the sweep.
    auto* object = static_cast<PhysicsCollisionObject*>(result.m_hitCollisionObject->getUserPointer());
    if (!object || object == _me || object->getType() == GHOST_OBJECT)
        return 1.0f;
    return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
}

// --- life cycle --------------------------------------------------------------------------------

PhysicsCharacter::PhysicsCharacter(Node* node, const PhysicsCollisionShape::Definition& shape, float mass)
    : PhysicsCharacter(node, characterShapeOrReport(node, shape), mass)
{
}

PhysicsCharacter::PhysicsCharacter(Node* node, const MadeShape& shape, float mass)
    : PhysicsGhostObject(node, shape, 1, -1), _maxSlopeCosine(std::cos(degreesToRadians(45.0f))), _mass(mass)
{
    // With CF_NO_CONTACT_RESPONSE, Bullet makes no contact response for the ghost. Contacts are
    // handled by resolvePenetration and the sweeps instead.
    _ghostObject->setCollisionFlags(_ghostObject->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                    btCollisionObject::CF_CHARACTER_OBJECT);
    // The action is how Bullet reaches step. If there is no world at construction, the action is
    // created but not added here.
    _action = new ActionInterface(this);
    PhysicsController* physics = gameServices::physicsController();
    if (physics && physics->getWorld())
        physics->getWorld()->addAction(_action);
}

PhysicsCharacter::~PhysicsCharacter()
{
    PhysicsController* physics = gameServices::physicsController();
    if (physics && physics->getWorld())
        physics->getWorld()->removeAction(_action);
    delete _action;
    _manifolds.clear();
}

PhysicsCharacter* PhysicsCharacter::create(Node* node, Properties* properties)
{
    return loadOrReport<PhysicsCharacter>([&](PhysicsCharacter** character, LoadError* error)
                                          { return parse(node, properties, character, error); });
}

namespace
{

bool readCharacter(Node* node, Properties* properties, PhysicsCharacter** result, LoadError* error)
{
    // The checks run in order (namespace, then a present type, then type CHARACTER, then the
    // shape), and the first failure returns with its own message.
    if (!properties || std::strcmp(properties->getNamespace(), "collisionObject") != 0)
        return LoadError::fail(
            error, CHARACTER_CREATE_REPORTER,
            "Failed to load physics character from properties object: must be non-null object and have "
            "namespace equal to 'collisionObject'.");
    const char* type = properties->getString("type");
    if (!type)
        return LoadError::fail(error, CHARACTER_CREATE_REPORTER,
                               "Failed to load physics character from properties object; required attribute 'type' is "
                               "missing.");
    if (std::strcmp(type, "CHARACTER") != 0)
        return LoadError::fail(
            error, CHARACTER_CREATE_REPORTER,
            "Failed to load physics character from properties object; attribute 'type' must be equal to "
            "'CHARACTER'.");
    PhysicsCollisionShape::Definition shape;
    if (!PhysicsCollisionShape::Definition::parse(node, properties, &shape, error))
        return false;
    if (shape.isEmpty())
        return LoadError::fail(error, CHARACTER_CREATE_REPORTER,
                               "Failed to create collision shape during physics character creation.");

    // These are the defaults when the properties omit a value. A slope angle of 0 has a cosine of
    // 1, so only normals within about 0.08 degrees of straight up count as landing.
    float mass = 1.0f;
    float maxStepHeight = 0.1f;
    float maxSlopeAngle = 0.0f;
    properties->rewind();
    // Every property is walked after the rewind, so a name given twice takes its last value and
    // unknown names are ignored.
    while (const char* name = properties->getNextProperty())
    {
        if (std::strcmp(name, "mass") == 0)
            mass = properties->getFloat();
        else if (std::strcmp(name, "maxStepHeight") == 0)
            maxStepHeight = properties->getFloat();
        else if (std::strcmp(name, "maxSlopeAngle") == 0)
            maxSlopeAngle = properties->getFloat();
    }
    PhysicsGhostObject::MadeShape made;
    if (!characterShape(node, shape, &made, error))
        return false;
    auto* character = new PhysicsCharacter(node, made, mass);
    character->setMaxStepHeight(maxStepHeight);
    character->setMaxSlopeAngle(maxSlopeAngle);
    *result = character;
    return true;
}

} // namespace

bool PhysicsCharacter::parse(Node* node, Properties* properties, PhysicsCharacter** result, LoadError* error)
{
    *result = nullptr;
    return parseObjectRefusing(result, error, [&](LoadError* e) { return readCharacter(node, properties, result, e); });
}

// --- settings ----------------------------------------------------------------------------------

void PhysicsCharacter::setMaxSlopeAngle(float degrees)
{
    _maxSlopeAngle = degrees;
    // For 30 degrees the cosine is about 0.866, so in sweepDown a surface lands the character when
    // its unit normal's y exceeds that.
    _maxSlopeCosine = std::cos(degreesToRadians(degrees));
}

Vector3 PhysicsCharacter::getCurrentVelocity() const
{
    return _stepVelocity + _fallVelocity;
}

void PhysicsCharacter::jump(float height)
{
    // Only from the ground; a negative height is no jump.
    if (!_fallVelocity.isZero() || height <= 0.0f)
        return;
    PhysicsController* physics = gameServices::physicsController();
    const Vector3 gravity = physics ? physics->getGravity() : Vector3(0.0f, -9.8f, 0.0f);
    // Each component solves v squared = 2 g h. With gravity (0, -9.8, 0) and height 1, v.y is 19.6
    // and its root is about 4.43, the speed that rises 1 unit before gravity stops it.
    const Vector3 v = -gravity * (height * 2.0f);
    _fallVelocity += Vector3(v.x != 0.0f ? signedRoot(v.x) : 0.0f, v.y != 0.0f ? signedRoot(v.y) : 0.0f,
                             v.z != 0.0f ? signedRoot(v.z) : 0.0f);
}

// Turning the node tells its scripts, which may let go of it (and with it of this character):
// the node is held until the turn is over.

void PhysicsCharacter::rotate(const Quaternion& rotation)
{
    const NodeHold hold(this, _node);
    _node->rotate(rotation);
}

void PhysicsCharacter::rotate(const Vector3& axis, float angle)
{
    const NodeHold hold(this, _node);
    _node->rotate(axis, angle);
}

void PhysicsCharacter::setRotation(const Quaternion& rotation)
{
    const NodeHold hold(this, _node);
    _node->setRotation(rotation);
}

void PhysicsCharacter::setRotation(const Vector3& axis, float angle)
{
    const NodeHold hold(this, _node);
    _node->setRotation(axis, angle);
}

// --- the step ----------------------------------------------------------------------------------

void PhysicsCharacter::ActionInterface::updateAction(btCollisionWorld* world, btScalar deltaTime)
{
    _character->step(world, deltaTime);
}

bool PhysicsCharacter::inWorld() const
{
    // A ghost out of the world (disabled, or its node inactive) has no broad-phase handle for
    // the sweeps to read: the character waits until it is back.
    return _enabled && _ghostObject->getBroadphaseHandle();
}

void PhysicsCharacter::step(btCollisionWorld* world, float dt)
{
    if (!inWorld())
        return;

    // Moving the node tells its scripts, which may take this character away or out of the
    // world: after a move the step goes on only if it is still there.
    const NodeHold hold(this, _node);
    if (_physicsEnabled)
    {
        _penetrated = false;
        // Each pass moves the node by a fifth of every contact's depth, so a deep overlap clears
        // over several passes. _penetrated records whether any pass found an overlap.
        for (int pass = 0; pass < 5; ++pass)
        {
            const bool found = resolvePenetration(world);
            // A pass that translated the node may have run scripts that destroyed the character or
            // took it out of the world, so nothing more is read in that case.
            if (!hold.objectLives() || !inWorld())
                return;
            if (!found)
                break;
            _penetrated = true;
        }
    }

    const Vector3 start = fromBullet(_ghostObject->getWorldTransform().getOrigin());
    _stepPosition = start;
    // Only a character on the ground steps up, and only such a step is taken back on the way
    // down: taken from every step in the air it would cost a jump or a fall 0.1 units a step.
    const float stepUp = _physicsEnabled && _fallVelocity.isZero() ? _maxStepHeight : 0.0f;
    _stepPosition.y += stepUp;

    sweepForward(world, dt);
    if (_physicsEnabled)
        sweepDown(world, dt, stepUp);

    // The forward, step-up and downward moves reach the node as a single translation.
    const Vector3 translation = _stepPosition - start;
    if (!translation.isZero())
        _node->translate(translation);
}

void PhysicsCharacter::computeWalkVelocity()
{
    // The direction sums the free walk velocity and the node's axes scaled by the forward and
    // right speeds, but the speed is the largest single input. Forward 3 and right 4 move at 4,
    // not 5, along the normalised sum.
    _walkDirection = Vector3::zero();
    float speedSquared = 0.0f;
    if (!_walkVelocity.isZero())
    {
        _walkDirection = _walkVelocity;
        speedSquared = _walkVelocity.lengthSquared();
    }
    const Matrix& world = _node->getWorldMatrix();
    if (_forwardVelocity != 0.0f)
    {
        // The third column is negated and then multiplied by -_forwardVelocity, so a positive
        // forward speed moves along the column itself.
        const Vector3 forward = normalized(Vector3(-world.m[8], -world.m[9], -world.m[10]));
        _walkDirection += forward * -_forwardVelocity;
        speedSquared = std::max(std::fabs(speedSquared), std::fabs(_forwardVelocity * _forwardVelocity));
    }
    if (_rightVelocity != 0.0f)
    {
        const Vector3 right = normalized(Vector3(world.m[0], world.m[1], world.m[2]));
        _walkDirection += right * _rightVelocity;
        speedSquared = std::max(std::fabs(speedSquared), std::fabs(_rightVelocity * _rightVelocity));
    }
    if (_walkDirection.isZero())
    {
        _stepVelocity = Vector3::zero();
        return;
    }
    _walkDirection = normalized(_walkDirection);
    _stepVelocity = _walkDirection * std::sqrt(speedSquared);
}

bool PhysicsCharacter::sweep(btCollisionWorld* world, const Vector3& target, float* fraction, Vector3* normal,
                             const btCollisionObject** hit)
{
    const btVector3 from = toBullet(_stepPosition);
    const btVector3 to = toBullet(target);
    // A cast of no length finds nothing and would normalise a zero direction.
    if ((to - from).length2() == 0.0f)
        return false;
    ClosestNotMeConvexResultCallback callback(this, from, to);
    btBroadphaseProxy* proxy = _ghostObject->getBroadphaseHandle();
    // The sweep uses the ghost's own filter group and mask, so it meets only what the ghost is set
    // to collide with.
    callback.m_collisionFilterGroup = proxy->m_collisionFilterGroup;
    callback.m_collisionFilterMask = proxy->m_collisionFilterMask;
    btTransform start;
    // Both transforms have an identity rotation, so the shape is cast unrotated whatever the
    // node's orientation.
    start.setIdentity();
    start.setOrigin(from);
    btTransform end;
    end.setIdentity();
    end.setOrigin(to);
    _ghostObject->convexSweepTest(static_cast<btConvexShape*>(_collisionShape->getShape()), start, end, callback,
                                  world->getDispatchInfo().m_allowedCcdPenetration);
    if (!callback.hasHit())
        return false;
    *fraction = callback.m_closestHitFraction;
    *normal = fromBullet(callback.m_hitNormalWorld);
    *hit = callback.m_hitCollisionObject;
    return true;
}

void PhysicsCharacter::push(const btCollisionObject* hit, const Vector3& impulse)
{
    auto* object = static_cast<PhysicsCollisionObject*>(hit->getUserPointer());
    // Only dynamic rigid bodies are pushed. Static and kinematic bodies, ghosts and hits without
    // an engine object are left alone.
    if (!object || object->getType() != RIGID_BODY || hit->isStaticOrKinematicObject())
        return;
    // Below the threshold nothing happens; above it the body wakes and takes the impulse.
    static_cast<PhysicsRigidBody*>(object)->applyImpulse(impulse);
}

void PhysicsCharacter::sweepForward(btCollisionWorld* world, float dt)
{
    computeWalkVelocity();
    const Vector3 d = _stepVelocity * dt;
    if (d.isZero())
        return;
    Vector3 target = _stepPosition + d;
    // Without physics, the character goes straight to the target, through anything in the way.
    if (_physicsEnabled)
    {
        // After a penetration push, a walk with a positive component along the deepest contact's
        // signed normal is first turned along that surface.
        if (_penetrated && _walkDirection.dot(_pushNormal) > 0.0f)
            slideAlongNormal(target, _pushNormal);
        float fraction = 1.0f;
        // Up to ten sweeps run, and each hit subtracts its fraction, so the loop ends once the
        // summed fractions pass 0.99.
        for (int i = 0; i < 10 && fraction > 0.01f; ++i)
        {
            float hitFraction = 1.0f;
            Vector3 hitNormal;
            const btCollisionObject* hit = nullptr;
            if (!sweep(world, target, &hitFraction, &hitNormal, &hit))
                break;
            fraction -= hitFraction;
            // The hit body gets an impulse against the hit normal equal to mass times this step's
            // walk distance: mass 2 moving 0.05 gives 0.1.
            push(hit, normalized(hitNormal) * -(_mass * d.length()));
            slideAlongNormal(target, hitNormal);
            const Vector3 move = target - _stepPosition;
            // Once sliding has turned the move so it no longer points along the walk direction,
            // the loop ends and the slid target is kept.
            if (move.length() > EPSILON && normalized(move).dot(_walkDirection) <= 0.0f)
                break;
        }
    }
    _stepPosition = target;
}

void PhysicsCharacter::sweepDown(btCollisionWorld* world, float dt, float stepUp)
{
    // Bullet runs actions only in dynamics worlds.
    const Vector3 gravity = fromBullet(static_cast<btDynamicsWorld*>(world)->getGravity());
    // Gravity accumulates each step. With g -9.8 and dt 0.02, a character starting from rest falls
    // at 0.196 after one step and 0.392 after two.
    _fallVelocity += gravity * dt;
    // The step-up made in step is taken back here, so on flat ground the character rises and comes
    // down by the same height.
    Vector3 target = _stepPosition + _fallVelocity * dt - Vector3(0.0f, stepUp, 0.0f);

    float fraction = 1.0f;
    for (int i = 0; i < 10 && fraction > 0.01f; ++i)
    {
        float hitFraction = 1.0f;
        Vector3 hitNormal;
        const btCollisionObject* hit = nullptr;
        if (!sweep(world, target, &hitFraction, &hitNormal, &hit))
            break;
        fraction -= hitFraction;
        const Vector3 n = normalized(hitNormal);
        // At 45 degrees the threshold is about 0.707, so flat ground (y 1) lands the character and
        // a 60-degree slope (y 0.5) makes it slide.
        if (n.dot(Vector3::unitY()) > _maxSlopeCosine - 1e-6f)
        {
            // Landing cuts the move at the hit fraction, so the character stops where the shape
            // first touched.
            target = _stepPosition + (target - _stepPosition) * hitFraction;
            _fallVelocity = Vector3::zero();
            break;
        }
        const float along = _fallVelocity.dot(n);
        if (along >= 0.0f)
            push(hit, n * -(_mass * std::sqrt(along)));
        slideAlongNormal(target, n);
    }

    // While still falling, the velocity is rebuilt from the move actually made, with the step-up
    // added back so it does not count. For dt 0.02, a fall of -0.196, a step of 0.1 and no hit,
    // this gives (-0.00392 - 0.1 + 0.1) / 0.02 = -0.196 again. A slide lowers the fall speed to
    // match the move.
    if (!_fallVelocity.isZero() && dt > 0.0f)
        _fallVelocity = (target + Vector3(0.0f, stepUp, 0.0f) - _stepPosition) * (1.0f / dt);
    _stepPosition = target;
}

void PhysicsCharacter::slideAlongNormal(Vector3& target, const Vector3& normal) const
{
    // For a unit normal, the reflection flips the move's normal part and the projection removes
    // it, so the tangential part is kept, scaled by the original length. For a move of (1, -1, 0)
    // onto the normal (0, 1, 0), u is (0.707, -0.707, 0), the reflection is (0.707, 0.707, 0),
    // along is (0.707, 0, 0), and the target lands 1 unit along x. A move straight into the normal
    // leaves the target at _stepPosition.
    const Vector3 move = target - _stepPosition;
    const float length = move.length();
    if (length <= EPSILON)
        return;
    const Vector3 u = move * (1.0f / length);
    const Vector3 reflection = normalized(u - normal * (2.0f * u.dot(normal)));
    const Vector3 along = reflection - normal * reflection.dot(normal);
    target = _stepPosition + along * length;
}

bool PhysicsCharacter::resolvePenetration(btCollisionWorld* world)
{
    // Running the narrow phase on the ghost's overlapping pairs refreshes their contact manifolds
    // before they are read.
    world->getDispatcher()->dispatchAllCollisionPairs(_ghostObject->getOverlappingPairCache(), world->getDispatchInfo(),
                                                      world->getDispatcher());
    Vector3 start;
    _node->getWorldMatrix().getTranslation(&start);
    Vector3 position = start;
    float deepest = 0.0f;
    bool found = false;

    btBroadphasePairArray& pairs = _ghostObject->getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i)
    {
        // The member array is reused for each pair and emptied first, so the previous pair's
        // manifolds are not read again.
        _manifolds.resize(0);
        if (pairs[i].m_algorithm)
            pairs[i].m_algorithm->getAllContactManifolds(_manifolds);
        for (int j = 0; j < _manifolds.size(); ++j)
        {
            btPersistentManifold* manifold = _manifolds[j];
            const bool first = manifold->getBody0() == _ghostObject;
            // The sign orients each contact normal the same way relative to the character,
            // whichever body of the manifold the ghost is.
            const float sign = first ? -1.0f : 1.0f;
            const btCollisionObject* other = first ? manifold->getBody1() : manifold->getBody0();
            auto* object = static_cast<PhysicsCollisionObject*>(other->getUserPointer());
            if (!object || object->getType() == GHOST_OBJECT)
                continue;
            for (int p = 0; p < manifold->getNumContacts(); ++p)
            {
                const btManifoldPoint& point = manifold->getContactPoint(p);
                const float distance = point.getDistance();
                if (distance >= 0.0f)
                    continue;
                const Vector3 normal = fromBullet(point.m_normalWorldOnB) * sign;
                if (distance < deepest)
                {
                    deepest = distance;
                    _pushNormal = normal;
                }
                // Each overlapping contact moves the position by a fifth of its depth against the
                // signed normal, so a depth of -0.05 moves it 0.01, and several contacts add up.
                position += normal * (distance * 0.2f);
                found = true;
            }
        }
    }
    const Vector3 translation = position - start;
    // The node is moved once for all contacts, and the returned flag tells step whether another
    // pass is worth running.
    if (!translation.isZero())
        _node->translate(translation);
    return found;
}

} // namespace tessera

/*
 * Builds Bullet joints between one or two rigid bodies and exposes their limits, frames and spring
 * settings. The shared base takes apart each joint in one place: breakJoint detaches it from its
 * bodies and the world and deletes it. Each subclass constructor sets `_constraint` once, and the
 * base's accessors all treat a null `_constraint` as an unjoined constraint. When no explicit
 * offsets are given, the pivot frames come from the world-space midpoint of the two nodes' centres
 * of mass. That point is brought into each node's frame, scaled by world scale and shifted by the
 * motion state's centre-of-mass offset.
 */
#include "physics/PhysicsConstraint.h"

#include "core/GameServices.h"
#include "foundation/Logger.h"
#include "math/BoundingSphere.h"
#include "math/Matrix.h"
#include "physics/BulletMath.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsGenericConstraint.h"
#include "physics/PhysicsHingeConstraint.h"
#include "physics/PhysicsRigidBody.h"
#include "physics/PhysicsSocketConstraint.h"
#include "scene/Node.h"

#include <btBulletDynamicsCommon.h>

namespace tessera
{
namespace
{

Vector3 worldScale(const Node* node)
{
    // getScale fills this from the world matrix, so the result is the node's accumulated scale,
    // not its local scale.
    Vector3 scale;
    node->getWorldMatrix().getScale(&scale);
    return scale;
}

btTransform frame(const Quaternion& rotation, const Vector3& translation)
{
    return btTransform(toBullet(rotation), toBullet(translation));
}

} // namespace

// --- the shared part ---------------------------------------------------------------------------

PhysicsConstraint::PhysicsConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b) : _a(a), _b(b)
{
}

PhysicsConstraint::~PhysicsConstraint()
{
    breakJoint();
}

void PhysicsConstraint::breakJoint()
{
    // Both pointers are copied and cleared before the bodies are told. The getters then report no
    // bodies, and a second call, such as the one from the destructor after an earlier break, finds
    // nothing to detach.
    PhysicsRigidBody* a = _a;
    PhysicsRigidBody* b = _b;
    _a = nullptr;
    _b = nullptr;
    if (a)
        a->removeConstraint(this);
    // A constraint made with the same body at both ends was added to it once, so it is removed
    // once.
    if (b && b != a)
        b->removeConstraint(this);
    PhysicsController* physics = gameServices::physicsController();
    if (_constraint && physics && physics->getWorld())
    {
        btDiscreteDynamicsWorld* world = physics->getWorld();
        // The joint is removed only if the world still lists it, so a joint that was never added,
        // or was added to a world that has since gone, is not removed twice.
        for (int i = world->getNumConstraints() - 1; i >= 0; --i)
        {
            if (world->getConstraint(i) == _constraint)
            {
                world->removeConstraint(_constraint);
                break;
            }
        }
    }
    // Deleting after the world removal matters, because the world would otherwise keep a dangling
    // pointer; `_constraint` is then nulled so isJoined turns false.
    delete _constraint;
    _constraint = nullptr;
}

float PhysicsConstraint::getBreakingImpulse() const
{
    // A broken joint reports 0 rather than a threshold.
    return _constraint ? _constraint->getBreakingImpulseThreshold() : 0.0f;
}

void PhysicsConstraint::setBreakingImpulse(float impulse)
{
    if (_constraint)
        _constraint->setBreakingImpulseThreshold(impulse);
}

bool PhysicsConstraint::isEnabled() const
{
    // A broken joint counts as disabled.
    return _constraint && _constraint->isEnabled();
}

void PhysicsConstraint::setEnabled(bool enabled)
{
    if (_constraint)
        _constraint->setEnabled(enabled);
}

Vector3 PhysicsConstraint::centerOfMassMidpoint(const Node* a, const Node* b)
{
    const Vector3 ca = getWorldCenterOfMass(a);
    const Vector3 cb = getWorldCenterOfMass(b);
    // For example, centres (0,0,0) and (2,4,0) give (1,2,0).
    return ca + (cb - ca) * 0.5f;
}

Vector3 PhysicsConstraint::getWorldCenterOfMass(const Node* node)
{
    const BoundingSphere& sphere = node->getBoundingSphere();
    // A bounding sphere with zero centre and zero radius is taken to mean the node has no volume;
    // any other sphere's centre is used as the centre of mass.
    if (!(sphere.center.isZero() && sphere.radius == 0.0f))
        return sphere.center;
    TESSERA_WARN("Node %s' has no bounding volume - center of mass is defaulting to local coordinate origin.",
                 node->getId());
    Vector3 center;
    // The fallback is the node's world-space origin, the translation of its world matrix.
    node->getWorldMatrix().transformPoint(Vector3::zero(), &center);
    return center;
}

Quaternion PhysicsConstraint::getRotationOffset(const Node* node, const Vector3& point)
{
    Matrix inverse;
    node->getWorldMatrix().invert(&inverse);
    Matrix translation;
    Matrix::createTranslation(point, &translation);
    Matrix m;
    // Multiplying the inverse world matrix by a translation to the point expresses that point in
    // the node's local frame; only the rotation of the product is kept here.
    Matrix::multiply(inverse, translation, &m);
    Quaternion rotation;
    m.getRotation(&rotation);
    return rotation;
}

Vector3 PhysicsConstraint::getTranslationOffset(const Node* node, const Vector3& point)
{
    Matrix inverse;
    node->getWorldMatrix().invert(&inverse);
    Matrix translation;
    Matrix::createTranslation(point, &translation);
    Matrix m;
    Matrix::multiply(inverse, translation, &m);
    Vector3 t;
    m.getTranslation(&t);
    const Vector3 scale = worldScale(node);
    // The local translation is multiplied per axis by the world scale, because Bullet bodies are
    // unscaled. For example, a node scaled by 2 at the origin maps the point (4,0,0) to local
    // (2,0,0), then back to (4,0,0), before the centre-of-mass shift.
    return offsetByCenterOfMass(node, Vector3(t.x * scale.x, t.y * scale.y, t.z * scale.z));
}

btTransform PhysicsConstraint::getTransformOffset(const Node* node, const Vector3& origin)
{
    return frame(getRotationOffset(node, origin), getTranslationOffset(node, origin));
}

Vector3 PhysicsConstraint::offsetByCenterOfMass(const Node* node, const Vector3& v)
{
    PhysicsCollisionObject* object = node->getCollisionObject();
    // Without a collision object or motion state there is no centre-of-mass offset, and the vector
    // is returned unchanged.
    if (!object || !object->getMotionState())
        return v;
    return v + object->getMotionState()->getCenterOfMassOffset();
}

Vector3 PhysicsConstraint::scaledOffset(const Node* node, const Vector3& translation)
{
    const Vector3 scale = worldScale(node);
    return Vector3(translation.x * scale.x, translation.y * scale.y, translation.z * scale.z);
}

// --- generic, fixed and spring -------------------------------------------------------------------

PhysicsGenericConstraint::PhysicsGenericConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b, std::nullptr_t)
    : PhysicsConstraint(a, b)
{
}

PhysicsGenericConstraint::PhysicsGenericConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b) : PhysicsConstraint(a, b)
{
    if (b)
    {
        // With two bodies, both frames meet at the midpoint of their centres of mass. With one
        // body, the joint is anchored at the identity frame.
        const Vector3 origin = centerOfMassMidpoint(a->getNode(), b->getNode());
        // The last argument, true, makes Bullet use body A's frame as the linear reference frame.
        _constraint =
            new btGeneric6DofConstraint(*a->getBody(), *b->getBody(), getTransformOffset(a->getNode(), origin),
                                        getTransformOffset(b->getNode(), origin), true);
    }
    else
        _constraint = new btGeneric6DofConstraint(*a->getBody(), btTransform::getIdentity(), true);
}

PhysicsGenericConstraint::PhysicsGenericConstraint(PhysicsRigidBody* a, const Quaternion& rotationOffsetA,
                                                   const Vector3& translationOffsetA, PhysicsRigidBody* b,
                                                   const Quaternion& rotationOffsetB, const Vector3& translationOffsetB)
    : PhysicsConstraint(a, b)
{
    // Explicit offsets are taken in the node's unscaled units and scaled here, but they are not
    // shifted by the centre of mass the way getTranslationOffset shifts them.
    const btTransform frameA = frame(rotationOffsetA, scaledOffset(a->getNode(), translationOffsetA));
    if (b)
    {
        const btTransform frameB = frame(rotationOffsetB, scaledOffset(b->getNode(), translationOffsetB));
        _constraint = new btGeneric6DofConstraint(*a->getBody(), *b->getBody(), frameA, frameB, true);
    }
    else
        _constraint = new btGeneric6DofConstraint(*a->getBody(), frameA, true);
}

PhysicsGenericConstraint::~PhysicsGenericConstraint() = default;

btGeneric6DofConstraint* PhysicsGenericConstraint::generic() const
{
    return static_cast<btGeneric6DofConstraint*>(_constraint);
}

const Quaternion& PhysicsGenericConstraint::getRotationOffsetA() const
{
    // The cache is allocated on first use and refreshed from Bullet on every call. The returned
    // reference stays valid but is overwritten by the next call.
    if (!_rotationACache)
        _rotationACache = std::make_unique<Quaternion>();
    const btQuaternion r = generic()->getFrameOffsetA().getRotation();
    *_rotationACache = Quaternion(r.x(), r.y(), r.z(), r.w());
    return *_rotationACache;
}

const Quaternion& PhysicsGenericConstraint::getRotationOffsetB() const
{
    if (!_rotationBCache)
        _rotationBCache = std::make_unique<Quaternion>();
    const btQuaternion r = generic()->getFrameOffsetB().getRotation();
    *_rotationBCache = Quaternion(r.x(), r.y(), r.z(), r.w());
    return *_rotationBCache;
}

const Vector3& PhysicsGenericConstraint::getTranslationOffsetA() const
{
    if (!_translationACache)
        _translationACache = std::make_unique<Vector3>();
    *_translationACache = fromBullet(generic()->getFrameOffsetA().getOrigin());
    return *_translationACache;
}

const Vector3& PhysicsGenericConstraint::getTranslationOffsetB() const
{
    if (!_translationBCache)
        _translationBCache = std::make_unique<Vector3>();
    *_translationBCache = fromBullet(generic()->getFrameOffsetB().getOrigin());
    return *_translationBCache;
}

void PhysicsGenericConstraint::setRotationOffsetA(const Quaternion& rotation)
{
    // getFrameOffsetA returns Bullet's frame by reference, so this edits the live joint frame in
    // place.
    generic()->getFrameOffsetA().setRotation(toBullet(rotation));
}

void PhysicsGenericConstraint::setRotationOffsetB(const Quaternion& rotation)
{
    generic()->getFrameOffsetB().setRotation(toBullet(rotation));
}

void PhysicsGenericConstraint::setTranslationOffsetA(const Vector3& translation)
{
    generic()->getFrameOffsetA().setOrigin(toBullet(translation));
}

void PhysicsGenericConstraint::setTranslationOffsetB(const Vector3& translation)
{
    generic()->getFrameOffsetB().setOrigin(toBullet(translation));
}

void PhysicsGenericConstraint::setAngularLowerLimit(const Vector3& limit)
{
    generic()->setAngularLowerLimit(toBullet(limit));
}

void PhysicsGenericConstraint::setAngularUpperLimit(const Vector3& limit)
{
    generic()->setAngularUpperLimit(toBullet(limit));
}

void PhysicsGenericConstraint::setLinearLowerLimit(const Vector3& limit)
{
    generic()->setLinearLowerLimit(toBullet(limit));
}

void PhysicsGenericConstraint::setLinearUpperLimit(const Vector3& limit)
{
    generic()->setLinearUpperLimit(toBullet(limit));
}

PhysicsFixedConstraint::PhysicsFixedConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b)
    : PhysicsGenericConstraint(a, b)
{
    // Equal lower and upper limits lock an axis in Bullet, so zero on all six axes welds the two
    // bodies together in their current relative pose.
    setAngularLowerLimit(Vector3::zero());
    setAngularUpperLimit(Vector3::zero());
    setLinearLowerLimit(Vector3::zero());
    setLinearUpperLimit(Vector3::zero());
}

PhysicsSpringConstraint::PhysicsSpringConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b)
    : PhysicsGenericConstraint(a, b, nullptr)
{
    const Vector3 origin = centerOfMassMidpoint(a->getNode(), b->getNode());
    _constraint =
        new btGeneric6DofSpringConstraint(*a->getBody(), *b->getBody(), getTransformOffset(a->getNode(), origin),
                                          getTransformOffset(b->getNode(), origin), true);
}

PhysicsSpringConstraint::PhysicsSpringConstraint(PhysicsRigidBody* a, const Quaternion& rotationOffsetA,
                                                 const Vector3& translationOffsetA, PhysicsRigidBody* b,
                                                 const Quaternion& rotationOffsetB, const Vector3& translationOffsetB)
    : PhysicsGenericConstraint(a, b, nullptr)
{
    _constraint = new btGeneric6DofSpringConstraint(
        *a->getBody(), *b->getBody(), frame(rotationOffsetA, scaledOffset(a->getNode(), translationOffsetA)),
        frame(rotationOffsetB, scaledOffset(b->getNode(), translationOffsetB)), true);
}

void PhysicsSpringConstraint::setDamping(Axis axis, float damping)
{
    auto* spring = static_cast<btGeneric6DofSpringConstraint*>(_constraint);
    spring->setDamping(axis, damping);
    // The rest position of the axis is reset to where it is now, so the damping change does not
    // make the bodies jump toward an old rest point.
    spring->setEquilibriumPoint(axis);
}

void PhysicsSpringConstraint::setStrength(Axis axis, float strength)
{
    auto* spring = static_cast<btGeneric6DofSpringConstraint*>(_constraint);
    // Strengths below 0.000001 are treated as zero and switch the spring off on that axis, without
    // changing its stiffness.
    if (strength < 0.000001f)
    {
        spring->enableSpring(axis, false);
        return;
    }
    spring->enableSpring(axis, true);
    spring->setStiffness(axis, strength);
    // As in setDamping, the current position becomes the rest position, so stiffening the spring
    // pulls toward the pose at the moment of the call.
    spring->setEquilibriumPoint(axis);
}

// --- hinge and socket ----------------------------------------------------------------------------

PhysicsHingeConstraint::PhysicsHingeConstraint(PhysicsRigidBody* a, const Quaternion& rotationOffsetA,
                                               const Vector3& translationOffsetA, PhysicsRigidBody* b,
                                               const Quaternion& rotationOffsetB, const Vector3& translationOffsetB)
    : PhysicsConstraint(a, b)
{
    const btTransform frameA = frame(rotationOffsetA, scaledOffset(a->getNode(), translationOffsetA));
    if (b)
    {
        const btTransform frameB = frame(rotationOffsetB, scaledOffset(b->getNode(), translationOffsetB));
        // The false argument makes Bullet use frame B, not frame A, as the hinge's reference
        // frame.
        _constraint = new btHingeConstraint(*a->getBody(), *b->getBody(), frameA, frameB, false);
    }
    else
        _constraint = new btHingeConstraint(*a->getBody(), frameA, false);
}

void PhysicsHingeConstraint::setLimits(float minAngle, float maxAngle, float bounciness)
{
    // In Bullet's setLimit, 0.9 is the softness, 0.3 is the bias factor and bounciness is the
    // relaxation factor.
    static_cast<btHingeConstraint*>(_constraint)->setLimit(minAngle, maxAngle, 0.9f, 0.3f, bounciness);
}

PhysicsSocketConstraint::PhysicsSocketConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b) : PhysicsConstraint(a, b)
{
    if (b)
    {
        const Vector3 origin = centerOfMassMidpoint(a->getNode(), b->getNode());
        const btTransform frameA = getTransformOffset(a->getNode(), origin);
        const btTransform frameB = getTransformOffset(b->getNode(), origin);
        // Only the origins of the two frames are used, because a point-to-point joint has pivots
        // but no orientation.
        _constraint = new btPoint2PointConstraint(*a->getBody(), *b->getBody(), frameA.getOrigin(), frameB.getOrigin());
    }
    else
        _constraint = new btPoint2PointConstraint(*a->getBody(), btVector3(0.0f, 0.0f, 0.0f));
}

PhysicsSocketConstraint::PhysicsSocketConstraint(PhysicsRigidBody* a, const Vector3& translationOffsetA,
                                                 PhysicsRigidBody* b, const Vector3& translationOffsetB)
    : PhysicsConstraint(a, b)
{
    // The pivots are scaled by world scale like the other explicit offsets, with no centre-of-mass
    // shift.
    const btVector3 pivotA = toBullet(scaledOffset(a->getNode(), translationOffsetA));
    if (b)
        _constraint = new btPoint2PointConstraint(*a->getBody(), *b->getBody(), pivotA,
                                                  toBullet(scaledOffset(b->getNode(), translationOffsetB)));
    else
        _constraint = new btPoint2PointConstraint(*a->getBody(), pivotA);
}

} // namespace tessera

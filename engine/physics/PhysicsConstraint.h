#pragma once

#include "math/Quaternion.h"
#include "math/Vector3.h"

class btTypedConstraint;
class btTransform;

namespace tessera
{

class Node;
class PhysicsRigidBody;

/**
 * A joint between a rigid body and the world, or between two rigid bodies. Made only by the
 * physics controller's factories; the bodies it joins own it, and destroying either body
 * destroys it.
 */
class PhysicsConstraint
{
    friend class PhysicsController;
    friend class PhysicsRigidBody;

public:
    /** Leaves both bodies and the world. Bodies delete their constraints, so no one else has to. */
    virtual ~PhysicsConstraint();

    float getBreakingImpulse() const;
    void setBreakingImpulse(float impulse);
    bool isEnabled() const;
    void setEnabled(bool enabled);

    /** The world-space midpoint between the centres of mass of two nodes. */
    static Vector3 centerOfMassMidpoint(const Node* a, const Node* b);
    /** The rotation that takes a world-space point into the node's frame. */
    static Quaternion getRotationOffset(const Node* node, const Vector3& point);
    /** A world-space point in the frame of the node's body (scaled, shifted by its centre of mass). */
    static Vector3 getTranslationOffset(const Node* node, const Vector3& point);

    PhysicsRigidBody* getRigidBodyA() const { return _a; }
    PhysicsRigidBody* getRigidBodyB() const { return _b; }
    btTypedConstraint* getConstraint() const { return _constraint; }

protected:
    PhysicsConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b);

    static btTransform getTransformOffset(const Node* node, const Vector3& origin);
    static Vector3 getWorldCenterOfMass(const Node* node);
    static Vector3 offsetByCenterOfMass(const Node* node, const Vector3& v);
    /** The offset's translation scaled by the node's world scale, as offset frames take it. */
    static Vector3 scaledOffset(const Node* node, const Vector3& translation);

    PhysicsRigidBody* _a;
    PhysicsRigidBody* _b;
    btTypedConstraint* _constraint = nullptr;

private:
    PhysicsConstraint(const PhysicsConstraint&) = delete;
    PhysicsConstraint& operator=(const PhysicsConstraint&) = delete;
};

} // namespace tessera

#pragma once

#include "foundation/Ref.h"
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
 * physics controller's factories; the bodies it joins hold it, and destroying either body
 * breaks it: the joint leaves the world and both bodies and is destroyed, and the bodies let go
 * of their reference. Whoever took a reference of its own (a script) keeps a broken constraint,
 * whose getConstraint() and bodies are null, until it lets go.
 */
class PhysicsConstraint : public Ref
{
    friend class PhysicsController;
    friend class PhysicsRigidBody;

public:
    /** Whether the joint still exists: false once either of its bodies has gone. */
    bool isJoined() const { return _constraint != nullptr; }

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
    /** Only the last release ends a constraint: the bodies and any script may still hold it. */
    ~PhysicsConstraint() override;

    /** Leaves both bodies and the world and destroys the joint; the bodies' reference is then let go. */
    void breakJoint();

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

/*
 * Declares the six-degrees-of-freedom constraint wrapper and its fixed and spring kinds, which
 * only PhysicsController can build, through friend access and protected constructors. The base
 * describes each body's frame as a rotation and translation offset, sets per-axis lower and upper
 * linear and angular limits, and exposes the underlying Bullet constraint to subclasses through
 * generic(). Its getters return references, and the mutable unique_ptr caches give the const
 * getters somewhere to keep the values they hand out. The spring kind maps its twelve per-axis
 * setters onto setDamping and setStrength, indexed by the private Axis enum.
 */
#pragma once

#include "physics/PhysicsConstraint.h"

#include <memory>

// A forward declaration keeps Bullet's headers out of code that includes this one.
class btGeneric6DofConstraint;

namespace tessera
{

/** Six degrees of freedom, each with its own limits. */
class PhysicsGenericConstraint : public PhysicsConstraint
{
    // Together with the protected constructors, friend access leaves the controller as the only
    // maker of these constraints.
    friend class PhysicsController;

public:
    // The offsets of each body's constraint frame, A for the first body and B for the second,
    // returned by reference.
    const Quaternion& getRotationOffsetA() const;
    const Quaternion& getRotationOffsetB() const;
    const Vector3& getTranslationOffsetA() const;
    const Vector3& getTranslationOffsetB() const;
    void setRotationOffsetA(const Quaternion& rotation);
    void setRotationOffsetB(const Quaternion& rotation);
    void setTranslationOffsetA(const Vector3& translation);
    void setTranslationOffsetB(const Vector3& translation);

    // Each Vector3 holds one limit per axis, in x, y, z order; the angular limits are about the
    // three rotation axes.
    void setAngularLowerLimit(const Vector3& limit);
    void setAngularUpperLimit(const Vector3& limit);
    void setLinearLowerLimit(const Vector3& limit);
    void setLinearUpperLimit(const Vector3& limit);

protected:
    /** The frames meet at the midpoint of the two centres of mass (or the identity for one body). */
    PhysicsGenericConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b);
    // Places each body's frame explicitly, by a rotation and a translation relative to that body.
    PhysicsGenericConstraint(PhysicsRigidBody* a, const Quaternion& rotationOffsetA, const Vector3& translationOffsetA,
                             PhysicsRigidBody* b, const Quaternion& rotationOffsetB, const Vector3& translationOffsetB);
    /** For kinds that make their own Bullet constraint. */
    explicit PhysicsGenericConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b, std::nullptr_t);
    ~PhysicsGenericConstraint() override;

    // Protected so that subclasses can reach the Bullet constraint directly.
    btGeneric6DofConstraint* generic() const;

private:
    // One cache per getter; mutable so that the const getters can fill them.
    mutable std::unique_ptr<Quaternion> _rotationACache;
    mutable std::unique_ptr<Quaternion> _rotationBCache;
    mutable std::unique_ptr<Vector3> _translationACache;
    mutable std::unique_ptr<Vector3> _translationBCache;
};

/** A generic constraint with every limit closed: the bodies keep their relative pose. */
class PhysicsFixedConstraint : public PhysicsGenericConstraint
{
    friend class PhysicsController;

protected:
    // Takes only the two bodies; the frames come from the constructor of the base class.
    PhysicsFixedConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b);
};

/** A generic constraint between two bodies with a spring on each axis (linear 0-2, angular 3-5). */
class PhysicsSpringConstraint : public PhysicsGenericConstraint
{
    friend class PhysicsController;

public:
    // Each public setter forwards to one axis of the shared setDamping or setStrength.
    void setAngularDampingX(float damping) { setDamping(ANGULAR_X, damping); }
    void setAngularDampingY(float damping) { setDamping(ANGULAR_Y, damping); }
    void setAngularDampingZ(float damping) { setDamping(ANGULAR_Z, damping); }
    void setAngularStrengthX(float strength) { setStrength(ANGULAR_X, strength); }
    void setAngularStrengthY(float strength) { setStrength(ANGULAR_Y, strength); }
    void setAngularStrengthZ(float strength) { setStrength(ANGULAR_Z, strength); }
    void setLinearDampingX(float damping) { setDamping(LINEAR_X, damping); }
    void setLinearDampingY(float damping) { setDamping(LINEAR_Y, damping); }
    void setLinearDampingZ(float damping) { setDamping(LINEAR_Z, damping); }
    void setLinearStrengthX(float strength) { setStrength(LINEAR_X, strength); }
    void setLinearStrengthY(float strength) { setStrength(LINEAR_Y, strength); }
    void setLinearStrengthZ(float strength) { setStrength(LINEAR_Z, strength); }

protected:
    PhysicsSpringConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b);
    PhysicsSpringConstraint(PhysicsRigidBody* a, const Quaternion& rotationOffsetA, const Vector3& translationOffsetA,
                            PhysicsRigidBody* b, const Quaternion& rotationOffsetB, const Vector3& translationOffsetB);

private:
    // The values 0 to 5 follow the index order in the class comment: linear x, y, z, then angular
    // x, y, z.
    enum Axis
    {
        LINEAR_X = 0,
        LINEAR_Y,
        LINEAR_Z,
        ANGULAR_X,
        ANGULAR_Y,
        ANGULAR_Z
    };

    // The axis picks which of the six springs the value applies to.
    void setDamping(Axis axis, float damping);
    void setStrength(Axis axis, float strength);
};

} // namespace tessera

#pragma once

#include "physics/PhysicsConstraint.h"

namespace tessera
{

/** One axis of rotation (the frames' z axes), with angle limits. */
class PhysicsHingeConstraint : public PhysicsConstraint
{
    friend class PhysicsController;

public:
    /** Angles in radians; a bounciness of 1 keeps the full rebound at the limits. */
    void setLimits(float minAngle, float maxAngle, float bounciness = 1.0f);

protected:
    PhysicsHingeConstraint(PhysicsRigidBody* a, const Quaternion& rotationOffsetA, const Vector3& translationOffsetA,
                           PhysicsRigidBody* b, const Quaternion& rotationOffsetB, const Vector3& translationOffsetB);
};

} // namespace tessera

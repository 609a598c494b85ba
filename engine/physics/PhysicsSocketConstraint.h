#pragma once

#include "physics/PhysicsConstraint.h"

namespace tessera
{

/** A ball joint: the bodies share one point and turn freely about it. */
class PhysicsSocketConstraint : public PhysicsConstraint
{
    friend class PhysicsController;

protected:
    PhysicsSocketConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b);
    PhysicsSocketConstraint(PhysicsRigidBody* a, const Vector3& translationOffsetA, PhysicsRigidBody* b,
                            const Vector3& translationOffsetB);
};

} // namespace tessera

/*
 * Holds the PhysicsController factories that make joints, all through one path in
 * createConstraint. The path checks that the needed bodies exist, warns about any body that does
 * not support constraints, and builds the joint. It then registers the joint with both bodies and,
 * if there is one, with the dynamics world. A missing body A, or a missing body B for a spring,
 * makes the factory return null without allocating anything.
 */
#include "physics/PhysicsController.h"

#include "foundation/LoadError.h"
#include "foundation/Logger.h"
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

// The report keeps the name it is known by, whichever function finds the fault.
const char* const CHECK_BODIES_REPORTER = "tessera::PhysicsController::checkConstraintRigidBodies";

} // namespace

bool PhysicsController::checkConstraintBodies(PhysicsRigidBody* a, PhysicsRigidBody* b, LoadError* error)
{
    // The first body that fails is reported, and the loop stops there. A null body is skipped, not
    // counted as a failure.
    for (PhysicsRigidBody* body : {a, b})
    {
        if (body && !body->supportsConstraints())
        {
            *error = LoadError::of(CHECK_BODIES_REPORTER,
                                   "Rigid body '%s' does not support constraints; unexpected behavior may occur.",
                                   body->getNode()->getId());
            return false;
        }
    }
    return true;
}

bool PhysicsController::checkConstraintRigidBodies(PhysicsRigidBody* a, PhysicsRigidBody* b)
{
    LoadError error;
    // The failure is only reported: the function still returns true, and createConstraint ignores
    // the result, so creation goes on.
    if (!checkConstraintBodies(a, b, &error))
        error.report();
    return true;
}

void PhysicsController::addConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b, PhysicsConstraint* constraint)
{
    // Each body holds the constraint, which is how destroying either body later breaks it.
    a->addConstraint(constraint);
    // One body at both ends owns the constraint once.
    if (b && b != a)
        b->addConstraint(constraint);
    if (_world)
        _world->addConstraint(constraint->getConstraint(), false);
}

namespace
{

// The bodies every factory needs: a always, b where the kind cannot do without it.
bool haveBodies(PhysicsRigidBody* a, PhysicsRigidBody* b, bool needB, const char* kind)
{
    // For example, a null A with any kind logs "A socket constraint needs a rigid body A." and the
    // factory returns null.
    if (!a)
    {
        TESSERA_WARN("A %s constraint needs a rigid body A.", kind);
        return false;
    }
    if (needB && !b)
    {
        TESSERA_WARN("A %s constraint needs two rigid bodies.", kind);
        return false;
    }
    return true;
}

} // namespace

template <class Make>
auto PhysicsController::createConstraint(const char* kind, bool needB, PhysicsRigidBody* a, PhysicsRigidBody* b,
                                         Make make) -> decltype(make())
{
    // The checks come before make(), so the lambda runs, and memory is allocated, only once the
    // needed bodies are present.
    if (!haveBodies(a, b, needB, kind))
        return nullptr;
    checkConstraintRigidBodies(a, b);
    // The constructor receives the raw pointers, and the joint is added to the world only after
    // the constructor has set `_constraint`.
    auto* constraint = make();
    addConstraint(a, b, constraint);
    return constraint;
}

PhysicsFixedConstraint* PhysicsController::createFixedConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b)
{
    // A fixed constraint is allowed with only body A, which then locks A to the world.
    return createConstraint("fixed", false, a, b, [&] { return new PhysicsFixedConstraint(a, b); });
}

PhysicsGenericConstraint* PhysicsController::createGenericConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b)
{
    return createConstraint("generic", false, a, b, [&] { return new PhysicsGenericConstraint(a, b); });
}

PhysicsGenericConstraint*
PhysicsController::createGenericConstraint(PhysicsRigidBody* a, const Quaternion& rotationOffsetA,
                                           const Vector3& translationOffsetA, PhysicsRigidBody* b,
                                           const Quaternion& rotationOffsetB, const Vector3& translationOffsetB)
{
    return createConstraint("generic", false, a, b,
                            [&]
                            {
                                return new PhysicsGenericConstraint(a, rotationOffsetA, translationOffsetA, b,
                                                                    rotationOffsetB, translationOffsetB);
                            });
}

PhysicsHingeConstraint* PhysicsController::createHingeConstraint(PhysicsRigidBody* a, const Quaternion& rotationOffsetA,
                                                                 const Vector3& translationOffsetA, PhysicsRigidBody* b,
                                                                 const Quaternion& rotationOffsetB,
                                                                 const Vector3& translationOffsetB)
{
    return createConstraint("hinge", false, a, b,
                            [&] {
                                return new PhysicsHingeConstraint(a, rotationOffsetA, translationOffsetA, b,
                                                                  rotationOffsetB, translationOffsetB);
                            });
}

PhysicsSocketConstraint* PhysicsController::createSocketConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b)
{
    return createConstraint("socket", false, a, b, [&] { return new PhysicsSocketConstraint(a, b); });
}

PhysicsSocketConstraint* PhysicsController::createSocketConstraint(PhysicsRigidBody* a,
                                                                   const Vector3& translationOffsetA,
                                                                   PhysicsRigidBody* b,
                                                                   const Vector3& translationOffsetB)
{
    return createConstraint("socket", false, a, b,
                            [&] { return new PhysicsSocketConstraint(a, translationOffsetA, b, translationOffsetB); });
}

PhysicsSpringConstraint* PhysicsController::createSpringConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b)
{
    // needB is true here because the spring constructor dereferences body B.
    return createConstraint("spring", true, a, b, [&] { return new PhysicsSpringConstraint(a, b); });
}

PhysicsSpringConstraint*
PhysicsController::createSpringConstraint(PhysicsRigidBody* a, const Quaternion& rotationOffsetA,
                                          const Vector3& translationOffsetA, PhysicsRigidBody* b,
                                          const Quaternion& rotationOffsetB, const Vector3& translationOffsetB)
{
    return createConstraint("spring", true, a, b,
                            [&]
                            {
                                return new PhysicsSpringConstraint(a, rotationOffsetA, translationOffsetA, b,
                                                                   rotationOffsetB, translationOffsetB);
                            });
}

} // namespace tessera

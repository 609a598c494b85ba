/*
 * Turns a scene file's constraint namespace into a physics constraint of one of four kinds. Each
 * public reader runs its kind's reader under readRefusing, which clears the result when the reader
 * refuses. A kind's reader first has the controller check the bodies. It then reads the optional
 * rotation and translation offsets to choose between the controller's plain and offset factory
 * overloads. Last, it applies whatever limits the namespace holds, and for springs the damping and
 * strength values. Refusals come from the body check, a spring without body B, unparsable hinge
 * limits, or a value refused inside readRefusing's scope.
 */
#include "physics/PhysicsConstraintReader.h"

#include "core/GameServices.h"
#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "math/MathUtil.h"
#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsGenericConstraint.h"
#include "physics/PhysicsHingeConstraint.h"
#include "physics/PhysicsSocketConstraint.h"

#include <cstdio>

namespace tessera
{

namespace
{

// The reports keep the names of the scene loader's readers they are known by.
const char* const HINGE_REPORTER = "tessera::SceneLoader::loadHingeConstraint";
const char* const SPRING_REPORTER = "tessera::SceneLoader::loadSpringConstraint";

// An offset that is absent or does not parse stays the identity or zero.
bool readRotation(Properties* constraint, const char* name, Quaternion* rotation)
{
    *rotation = Quaternion::identity();
    // Reset again after a failed parse so the caller sees identity whatever the parser wrote to
    // rotation; the return value tells whether the attribute was read.
    if (Properties::parseAxisAngle(constraint->getString(name), rotation))
        return true;
    *rotation = Quaternion::identity();
    return false;
}

bool readTranslation(Properties* constraint, const char* name, Vector3* translation)
{
    *translation = Vector3::zero();
    // As with rotations, a failed parse is answered with zero and false, not with whatever was
    // written.
    if (Properties::parseVector3(constraint->getString(name), translation))
        return true;
    *translation = Vector3::zero();
    return false;
}

/** The second body's offsets, read only when there is a second body; untouched otherwise. */
void readOffsetsB(Properties* constraint, PhysicsRigidBody* b, Quaternion* rotation, Vector3* translation)
{
    // Without body B, rotation and translation keep the values the caller constructed them with,
    // and the offset factories take those values for B.
    if (!b)
        return;
    readRotation(constraint, "rotationOffsetB", rotation);
    readTranslation(constraint, "translationOffsetB", translation);
}

void readLimits(Properties* constraint, PhysicsGenericConstraint* generic)
{
    // One scratch vector serves all four limits; each setter runs only when its attribute parses,
    // so an absent limit leaves the constraint's limit as created.
    Vector3 limit;
    if (Properties::parseVector3(constraint->getString("angularLowerLimit"), &limit))
        generic->setAngularLowerLimit(limit);
    if (Properties::parseVector3(constraint->getString("angularUpperLimit"), &limit))
        generic->setAngularUpperLimit(limit);
    if (Properties::parseVector3(constraint->getString("linearLowerLimit"), &limit))
        generic->setLinearLowerLimit(limit);
    if (Properties::parseVector3(constraint->getString("linearUpperLimit"), &limit))
        generic->setLinearUpperLimit(limit);
}

bool genericConstraint(Properties* constraint, PhysicsRigidBody* a, PhysicsRigidBody* b, PhysicsConstraint** created,
                       LoadError* error)
{
    *created = nullptr;
    if (!PhysicsController::checkConstraintBodies(a, b, error))
        return false;
    PhysicsController* controller = gameServices::physicsController();
    Quaternion rotationA;
    Vector3 translationA;
    const bool hasRotationA = readRotation(constraint, "rotationOffsetA", &rotationA);
    const bool hasTranslationA = readTranslation(constraint, "translationOffsetA", &translationA);
    PhysicsGenericConstraint* generic;
    // Either A offset selects the offset overload. B's offsets alone are ignored: with only
    // translationOffsetB set, the call is createGenericConstraint(a, b).
    if (hasRotationA || hasTranslationA)
    {
        Quaternion rotationB;
        Vector3 translationB;
        readOffsetsB(constraint, b, &rotationB, &translationB);
        generic = controller->createGenericConstraint(a, rotationA, translationA, b, rotationB, translationB);
    }
    else
        generic = controller->createGenericConstraint(a, b);
    // A null from the controller is not a refusal: the reader answers true with created null.
    if (generic)
        readLimits(constraint, generic);
    *created = generic;
    return true;
}

bool hingeConstraint(Properties* constraint, PhysicsRigidBody* a, PhysicsRigidBody* b, PhysicsConstraint** created,
                     LoadError* error)
{
    *created = nullptr;
    if (!PhysicsController::checkConstraintBodies(a, b, error))
        return false;
    PhysicsController* controller = gameServices::physicsController();
    Quaternion rotationA;
    Vector3 translationA;
    // Hinges always use the offset overload, so absent offsets go in as identity and zero.
    readRotation(constraint, "rotationOffsetA", &rotationA);
    readTranslation(constraint, "translationOffsetA", &translationA);
    Quaternion rotationB;
    Vector3 translationB;
    readOffsetsB(constraint, b, &rotationB, &translationB);
    PhysicsHingeConstraint* hinge =
        controller->createHingeConstraint(a, rotationA, translationA, b, rotationB, translationB);
    // No hinge from the controller gives true with created null, and limits are not parsed.
    if (!hinge)
        return true;
    if (const char* limits = constraint->getString("limits"))
    {
        // Three values first: two would match the start of three and drop the bounciness.
        float lower = 0.0f;
        float upper = 0.0f;
        float bounciness = 1.0f;
        // "-45,45,0.5" matches three values. "-45,45" makes this sscanf return 2, so the two-value
        // parse runs with bounciness put back to 1.0.
        if (std::sscanf(limits, "%f,%f,%f", &lower, &upper, &bounciness) != 3)
        {
            bounciness = 1.0f;
            // Fewer than two leading numbers refuses, e.g. "30" or "low,high"; the hinge already
            // made stays with its bodies while created stays null.
            if (std::sscanf(limits, "%f,%f", &lower, &upper) != 2)
            {
                *error = LoadError::of(HINGE_REPORTER, "Failed to parse 'limits' attribute for hinge constraint '%s'.",
                                       constraint->getId());
                return false;
            }
        }
        // Limits are written in degrees: -45 and 45 become about -0.785 and 0.785 radians.
        hinge->setLimits(degreesToRadians(lower), degreesToRadians(upper), bounciness);
    }
    *created = hinge;
    return true;
}

bool socketConstraint(Properties* constraint, PhysicsRigidBody* a, PhysicsRigidBody* b, PhysicsConstraint** created,
                      LoadError* error)
{
    *created = nullptr;
    if (!PhysicsController::checkConstraintBodies(a, b, error))
        return false;
    PhysicsController* controller = gameServices::physicsController();
    Vector3 translationA;
    // Without a parsed A translation the plain overload is used and translationOffsetB is not read
    // at all.
    if (!readTranslation(constraint, "translationOffsetA", &translationA))
    {
        *created = controller->createSocketConstraint(a, b);
        return true;
    }
    Vector3 translationB;
    // With no body B, translationB stays default-constructed, the same value the factory's default
    // argument gives.
    if (b)
        readTranslation(constraint, "translationOffsetB", &translationB);
    *created = controller->createSocketConstraint(a, translationA, b, translationB);
    return true;
}

bool springConstraint(Properties* constraint, PhysicsRigidBody* a, PhysicsRigidBody* b, PhysicsConstraint** created,
                      LoadError* error)
{
    *created = nullptr;
    // Checked before the shared body check, so a missing B refuses with the spring reporter's own
    // message.
    if (!b)
    {
        *error = LoadError::of(SPRING_REPORTER, "Spring constraints require two rigid bodies.");
        return false;
    }
    if (!PhysicsController::checkConstraintBodies(a, b, error))
        return false;
    PhysicsController* controller = gameServices::physicsController();
    Quaternion rotationA;
    Vector3 translationA;
    Quaternion rotationB;
    Vector3 translationB;
    bool offsets = readRotation(constraint, "rotationOffsetA", &rotationA);
    // The read sits left of || so every offset is read even after one has been found; with offsets
    // first, short-circuiting would skip the rest and leave them identity or zero.
    offsets = readTranslation(constraint, "translationOffsetA", &translationA) || offsets;
    offsets = readRotation(constraint, "rotationOffsetB", &rotationB) || offsets;
    offsets = readTranslation(constraint, "translationOffsetB", &translationB) || offsets;
    // Any one of the four offsets selects the offset overload; the others go in as identity or
    // zero.
    PhysicsSpringConstraint* spring =
        offsets ? controller->createSpringConstraint(a, rotationA, translationA, b, rotationB, translationB)
                : controller->createSpringConstraint(a, b);
    if (!spring)
        return true;
    // The spring is passed where a generic constraint is taken, so it reads the same four limit
    // attributes.
    readLimits(constraint, spring);

    using Setter = void (PhysicsSpringConstraint::*)(float);
    // Maps each attribute key to its setter through a member-function pointer; being static, the
    // table is built once.
    static const struct
    {
        const char* key;
        Setter setter;
    } springs[] = {
        {"angularDampingX", &PhysicsSpringConstraint::setAngularDampingX},
        {"angularDampingY", &PhysicsSpringConstraint::setAngularDampingY},
        {"angularDampingZ", &PhysicsSpringConstraint::setAngularDampingZ},
        {"angularStrengthX", &PhysicsSpringConstraint::setAngularStrengthX},
        {"angularStrengthY", &PhysicsSpringConstraint::setAngularStrengthY},
        {"angularStrengthZ", &PhysicsSpringConstraint::setAngularStrengthZ},
        {"linearDampingX", &PhysicsSpringConstraint::setLinearDampingX},
        {"linearDampingY", &PhysicsSpringConstraint::setLinearDampingY},
        {"linearDampingZ", &PhysicsSpringConstraint::setLinearDampingZ},
        {"linearStrengthX", &PhysicsSpringConstraint::setLinearStrengthX},
        {"linearStrengthY", &PhysicsSpringConstraint::setLinearStrengthY},
        {"linearStrengthZ", &PhysicsSpringConstraint::setLinearStrengthZ},
    };
    for (const auto& entry : springs)
    {
        // Only keys present in the namespace are set; the others leave the spring's values as
        // created.
        if (constraint->exists(entry.key))
            (spring->*entry.setter)(constraint->getFloat(entry.key));
    }
    *created = spring;
    return true;
}

/**
 * A constraint reader under a refusal scope of its own: a value refused below it is its refusal.
 * A constraint made before the refusal stays with its bodies, as one with unreadable limits does.
 */
template <class Read>
bool readRefusing(Read read, Properties* constraint, PhysicsRigidBody* a, PhysicsRigidBody* b,
                  PhysicsConstraint** created, LoadError* error)
{
    // The reader is called with the scope's own LoadError; on any false the result pointer is
    // cleared, so created is null whenever the answer is false.
    if (parseRefusing(error, [&](LoadError* e) { return read(constraint, a, b, created, e); }))
        return true;
    *created = nullptr;
    return false;
}

} // namespace

// The four public readers differ only in the kind's reader they hand to readRefusing.
bool readGenericConstraint(Properties* constraint, PhysicsRigidBody* a, PhysicsRigidBody* b,
                           PhysicsConstraint** created, LoadError* error)
{
    return readRefusing(genericConstraint, constraint, a, b, created, error);
}

bool readHingeConstraint(Properties* constraint, PhysicsRigidBody* a, PhysicsRigidBody* b, PhysicsConstraint** created,
                         LoadError* error)
{
    return readRefusing(hingeConstraint, constraint, a, b, created, error);
}

bool readSocketConstraint(Properties* constraint, PhysicsRigidBody* a, PhysicsRigidBody* b, PhysicsConstraint** created,
                          LoadError* error)
{
    return readRefusing(socketConstraint, constraint, a, b, created, error);
}

bool readSpringConstraint(Properties* constraint, PhysicsRigidBody* a, PhysicsRigidBody* b, PhysicsConstraint** created,
                          LoadError* error)
{
    return readRefusing(springConstraint, constraint, a, b, created, error);
}

} // namespace tessera

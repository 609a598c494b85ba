#pragma once

namespace tessera
{

struct LoadError;
class PhysicsConstraint;
class PhysicsRigidBody;
class Properties;

/**
 * The readers of a scene file's "constraint" namespaces, one per kind: each makes its constraint
 * between `a` and `b` (b null where the kind allows) through the physics controller and sets it
 * up from the namespace. False with `error` for what a load must refuse (a body that takes no
 * constraint, a value that does not parse); true with `constraint` null when the controller
 * made none.
 */
bool readGenericConstraint(Properties* properties, PhysicsRigidBody* a, PhysicsRigidBody* b,
                           PhysicsConstraint** constraint, LoadError* error);
bool readHingeConstraint(Properties* properties, PhysicsRigidBody* a, PhysicsRigidBody* b,
                         PhysicsConstraint** constraint, LoadError* error);
bool readSocketConstraint(Properties* properties, PhysicsRigidBody* a, PhysicsRigidBody* b,
                          PhysicsConstraint** constraint, LoadError* error);
bool readSpringConstraint(Properties* properties, PhysicsRigidBody* a, PhysicsRigidBody* b,
                          PhysicsConstraint** constraint, LoadError* error);

} // namespace tessera

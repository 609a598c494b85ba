/*
 * Registers the physics classes with a Lua state so that scripts can drive the controller,
 * collision shapes, collision objects and constraints. bindPhysicsClasses is the one entry point.
 * It binds the controller, shapes, objects and constraints in that order, then the controller's
 * query and constraint-making members, whose types the earlier steps bound, and last marks the
 * engine-destroyed kinds as tracked. Members common to several kinds are written once as shared
 * sets and applied to each kind. retypeMember hooks make any member that returns a base collision
 * object hand the script the object's own kind. Constraints leave through held and are checked by
 * joined on most calls, so a script keeps its own reference and gets an error instead of using a
 * constraint whose bodies have gone.
 */
#include "bindings/BindingHelpers.h"
#include "bindings/Bindings.h"
#include "bindings/PhysicsUIBindingSupport.h"
#include "bindings/TargetMembers.h"
#include "graphics/HeightField.h"
#include "graphics/Joint.h"
#include "graphics/Mesh.h"
#include "graphics/MeshBatch.h"
#include "math/Matrix.h"
#include "math/Ray.h"
#include "physics/PhysicsCharacter.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsGenericConstraint.h"
#include "physics/PhysicsGhostObject.h"
#include "physics/PhysicsHingeConstraint.h"
#include "physics/PhysicsRigidBody.h"
#include "physics/PhysicsSocketConstraint.h"
#include "physics/PhysicsVehicle.h"
#include "physics/PhysicsVehicleWheel.h"
#include "scene/Node.h"
#include "script/ScriptValues.h"

#include <cstring>

namespace tessera
{
namespace
{

using Pair = PhysicsCollisionObject::CollisionPair;
using Definition = PhysicsCollisionShape::Definition;
using Parameters = PhysicsRigidBody::Parameters;
using MotionState = PhysicsCollisionObject::PhysicsMotionState;

// A collision object handed out as its base class reaches the script as its own kind.
using RetypeObject = binding::Retype<PhysicsCollisionObject, PhysicsCharacter, PhysicsGhostObject, PhysicsRigidBody,
                                     PhysicsVehicle, PhysicsVehicleWheel>;
using RetypeGhost = binding::Retype<PhysicsGhostObject, PhysicsCharacter>;

// What every kind of collision object shares, compiled once for all kinds.
void sharedCollisionObjectMembers(SharedMembers<PhysicsCollisionObject>& c)
{
    using Listener = PhysicsCollisionObject::CollisionListener;
    // Every member here only forwards to the object, so one compiled set serves each kind bound in
    // bindObjects. setEnabled is left out so each kind can bind its own. getMotionState hands out
    // a motion state whose metatable is tracked at the end of bindPhysicsClasses, so a script
    // value held past it empties.
    c.method("getType", [](PhysicsCollisionObject* self) { return self->getType(); })
        .method("getNode", [](PhysicsCollisionObject* self) { return self->getNode(); })
        .method("getCollisionShape", [](PhysicsCollisionObject* self) { return self->getCollisionShape(); })
        .method("getShapeType", [](PhysicsCollisionObject* self) { return self->getShapeType(); })
        .method("isEnabled", [](PhysicsCollisionObject* self) { return self->isEnabled(); })
        .method("isKinematic", [](PhysicsCollisionObject* self) { return self->isKinematic(); })
        .method("isStatic", [](PhysicsCollisionObject* self) { return self->isStatic(); })
        .method("isDynamic", [](PhysicsCollisionObject* self) { return self->isDynamic(); })
        .method("collidesWith",
                [](PhysicsCollisionObject* self, PhysicsCollisionObject* other) { return self->collidesWith(other); })
        // The listener overloads come first, so that nil is refused as a missing listener
        // rather than taken as a null function name.
        .method(
            "addCollisionListener",
            [](PhysicsCollisionObject* self, Listener& listener) { self->addCollisionListener(&listener); },
            [](PhysicsCollisionObject* self, Listener& listener, PhysicsCollisionObject* other)
            { self->addCollisionListener(&listener, other); },
            [](PhysicsCollisionObject* self, const char* function) { self->addCollisionListener(function); },
            [](PhysicsCollisionObject* self, const char* function, PhysicsCollisionObject* other)
            { self->addCollisionListener(function, other); })
        .method(
            "removeCollisionListener",
            [](PhysicsCollisionObject* self, const char* function) { self->removeCollisionListener(function); },
            [](PhysicsCollisionObject* self, const char* function, PhysicsCollisionObject* other)
            { self->removeCollisionListener(function, other); },
            [](PhysicsCollisionObject* self, Listener* listener) { self->removeCollisionListener(listener); },
            [](PhysicsCollisionObject* self, Listener* listener, PhysicsCollisionObject* other)
            { self->removeCollisionListener(listener, other); })
        .method("asRigidBody", [](PhysicsCollisionObject* self) { return self->asRigidBody(); })
        .method("asGhostObject", [](PhysicsCollisionObject* self) { return self->asGhostObject(); })
        .method("asCharacter", [](PhysicsCollisionObject* self) { return self->asCharacter(); })
        .method("asVehicle", [](PhysicsCollisionObject* self) { return self->asVehicle(); })
        .method("asVehicleWheel", [](PhysicsCollisionObject* self) { return self->asVehicleWheel(); })
        .method("getMotionState", [](PhysicsCollisionObject* self) { return self->getMotionState(); });
}

// setEnabled is bound per kind: vehicles and wheels hide the object's with their own.
template <class T>
void collisionObjectMembers(ClassBinding<T>& c)
{
    // T is the class being bound, so self->setEnabled resolves against T itself. With T =
    // PhysicsVehicle the vehicle's own setEnabled is called, not the one on
    // PhysicsCollisionObject.
    c.members(sharedCollisionObjectMembers)
        .method("setEnabled", [](T* self, bool enable) { self->setEnabled(enable); });
}

// Binds the status listener, the debug drawer and the controller's plain accessors. The
// controller's query and constraint-making members are added later, under the same class name, by
// bindControllerQueries.
void bindController(lua_State* L)
{
    using Listener = PhysicsController::Listener;
    // statusEvent lets a script raise a status event on any listener it holds; the EventType
    // enumeration it takes is registered on the same class.
    ClassBinding<Listener>(L, "PhysicsController::Listener")
        .method("statusEvent", [](Listener* self, Listener::EventType type) { self->statusEvent(type); })
        .enumeration<Listener::EventType>();
    // Drawn with a GL context only: the controller makes its drawer at the first request.
    using Drawer = PhysicsController::DebugDrawer;
    // begin and end are bound as separate calls, so the script brackets the drawing itself,
    // passing its own view-projection matrix to begin.
    ClassBinding<Drawer>(L, "PhysicsController::DebugDrawer")
        .method("begin", [](Drawer* self, const Matrix& viewProjection) { self->begin(viewProjection); })
        .method("end", [](Drawer* self) { self->end(); })
        .method("getMeshBatch", [](Drawer* self) { return self->getMeshBatch(); })
        .method("getDrawCount", [](Drawer* self) { return self->getDrawCount(); })
        .method("getDebugMode", [](Drawer* self) { return self->getDebugMode(); })
        .method("setDebugMode", [](Drawer* self, int mode) { self->setDebugMode(mode); });
    // The listener is taken by reference, so nil is refused before addStatusListener runs.
    // removeStatusListener is bound straight from the member pointer. getGravity's explicit
    // Vector3 return type hands the script a copy, whatever form the controller returns it in.
    ClassBinding<PhysicsController>(L, "PhysicsController")
        .base<ScriptTarget>()
        .members(scriptTargetMembers<PhysicsController>)
        .method("addStatusListener", [](PhysicsController* self, PhysicsController::Listener& listener)
                { self->addStatusListener(&listener); })
        .method("removeStatusListener", &PhysicsController::removeStatusListener)
        .method("getGravity", [](PhysicsController* self) -> Vector3 { return self->getGravity(); })
        .method("setGravity", [](PhysicsController* self, const Vector3& gravity) { self->setGravity(gravity); })
        .method("getShapeCount", [](PhysicsController* self) { return self->getShapeCount(); })
        .method("getDebugDrawer", [](PhysicsController* self) { return self->getDebugDrawer(); });
}

// A constraint handed to a script carries a reference of the script's: the bodies that hold it
// may go first, and break it.
template <class T>
Owned<T> held(T* constraint)
{
    // A null constraint from the controller takes no reference and goes on to owned unchanged.
    if (constraint)
        constraint->addRef();
    // The reference taken above is the one the returned value carries for the script.
    return owned(constraint);
}

// The members of a broken constraint (one of its bodies has gone) are the script's error.
template <class T>
T* joined(T* constraint)
{
    // Each bound constraint member checks this first, except getRigidBodyA, getRigidBodyB and the
    // static helpers. The failure reaches the script as an argument error, and the forwarded call
    // is never made.
    if (!constraint->isJoined())
        throw binding::ArgumentError{"The constraint is broken: one of its rigid bodies has gone."};
    // Returning the same pointer lets callers write joined(self)->member(...) as one expression.
    return constraint;
}

// The controller's members that hand out constraints and answer queries; bound after the
// classes they return.
void bindControllerQueries(lua_State* L)
{
    using Hit = PhysicsController::HitResult;
    using Filter = PhysicsController::HitFilter;
    // The default constructor lets a script make its own hit result to pass as the result argument
    // of rayTest or sweepTest.
    ClassBinding<Hit> hit(L, "PhysicsController::HitResult");
    hit.constructor<>();
    // object, point, fraction and normal are bound as fields directly on the struct.
    binding::field<&Hit::object>(hit, "object");
    // Installed after the object field exists. Reading hit.object then gives the script a
    // PhysicsRigidBody, PhysicsCharacter or other listed kind rather than a bare
    // PhysicsCollisionObject.
    binding::retypeMember<RetypeObject>(L, binding::ClassInfo<Hit>::metatable(), "object");
    binding::field<&Hit::point>(hit, "point");
    binding::field<&Hit::fraction>(hit, "fraction");
    binding::field<&Hit::normal>(hit, "normal");
    // A filter the script can create with no arguments and pass as the last argument of rayTest or
    // sweepTest. filter and hit forward to the filter's own versions.
    ClassBinding<Filter>(L, "PhysicsController::HitFilter")
        .constructor<>()
        .method("filter", [](Filter* self, PhysicsCollisionObject* object) { return self->filter(object); })
        .method("hit", [](Filter* self, const Hit& result) { return self->hit(result); });

    using Body = PhysicsRigidBody;
    using C = PhysicsController;
    // Uses the PhysicsController name already bound in bindController and adds members whose
    // argument and return types are bound by this point. The result argument of rayTest and
    // sweepTest is Nullable, so nil can be passed for it while a filter is still given. The
    // controller's listener pair takes the first object by reference, so it must be present, while
    // the second may be nil. Every create overload passes the controller's result through held.
    ClassBinding<C>(L, "PhysicsController")
        .method(
            "rayTest", [](C* self, const Ray& ray, float distance) { return self->rayTest(ray, distance); },
            [](C* self, const Ray& ray, float distance, Nullable<Hit> result)
            { return self->rayTest(ray, distance, result); },
            [](C* self, const Ray& ray, float distance, Nullable<Hit> result, Filter* filter)
            { return self->rayTest(ray, distance, result, filter); })
        .method(
            "sweepTest",
            [](C* self, PhysicsCollisionObject* object, const Vector3& end) { return self->sweepTest(object, end); },
            [](C* self, PhysicsCollisionObject* object, const Vector3& end, Nullable<Hit> result)
            { return self->sweepTest(object, end, result); },
            [](C* self, PhysicsCollisionObject* object, const Vector3& end, Nullable<Hit> result, Filter* filter)
            { return self->sweepTest(object, end, result, filter); })
        .method("drawDebug", [](C* self, const Matrix& viewProjection) { self->drawDebug(viewProjection); })
        .method("addCollisionListener",
                [](C* self, PhysicsCollisionObject::CollisionListener& listener, PhysicsCollisionObject& a,
                   PhysicsCollisionObject* b) { self->addCollisionListener(&listener, &a, b); })
        .method("removeCollisionListener",
                [](C* self, PhysicsCollisionObject::CollisionListener* listener, PhysicsCollisionObject& a,
                   PhysicsCollisionObject* b) { self->removeCollisionListener(listener, &a, b); })
        .method(
            "createFixedConstraint", [](C* self, Body* a) { return held(self->createFixedConstraint(a)); },
            [](C* self, Body* a, Body* b) { return held(self->createFixedConstraint(a, b)); })
        .method(
            "createGenericConstraint", [](C* self, Body* a) { return held(self->createGenericConstraint(a)); },
            [](C* self, Body* a, Body* b) { return held(self->createGenericConstraint(a, b)); },
            [](C* self, Body* a, const Quaternion& ra, const Vector3& ta)
            { return held(self->createGenericConstraint(a, ra, ta)); },
            [](C* self, Body* a, const Quaternion& ra, const Vector3& ta, Body* b)
            { return held(self->createGenericConstraint(a, ra, ta, b)); },
            [](C* self, Body* a, const Quaternion& ra, const Vector3& ta, Body* b, const Quaternion& rb,
               const Vector3& tb) { return held(self->createGenericConstraint(a, ra, ta, b, rb, tb)); })
        .method(
            "createHingeConstraint",
            [](C* self, Body* a, const Quaternion& ra, const Vector3& ta)
            { return held(self->createHingeConstraint(a, ra, ta)); },
            [](C* self, Body* a, const Quaternion& ra, const Vector3& ta, Body* b)
            { return held(self->createHingeConstraint(a, ra, ta, b)); },
            [](C* self, Body* a, const Quaternion& ra, const Vector3& ta, Body* b, const Quaternion& rb,
               const Vector3& tb) { return held(self->createHingeConstraint(a, ra, ta, b, rb, tb)); })
        .method(
            "createSocketConstraint", [](C* self, Body* a) { return held(self->createSocketConstraint(a)); },
            [](C* self, Body* a, Body* b) { return held(self->createSocketConstraint(a, b)); },
            [](C* self, Body* a, const Vector3& ta) { return held(self->createSocketConstraint(a, ta)); },
            [](C* self, Body* a, const Vector3& ta, Body* b) { return held(self->createSocketConstraint(a, ta, b)); },
            [](C* self, Body* a, const Vector3& ta, Body* b, const Vector3& tb)
            { return held(self->createSocketConstraint(a, ta, b, tb)); })
        .method(
            "createSpringConstraint",
            [](C* self, Body* a, Body* b) { return held(self->createSpringConstraint(a, b)); },
            [](C* self, Body* a, const Quaternion& ra, const Vector3& ta, Body* b, const Quaternion& rb,
               const Vector3& tb) { return held(self->createSpringConstraint(a, ra, ta, b, rb, tb)); });
}

// What every constraint shares, compiled once for all kinds (none hides a constraint's member).
void sharedConstraintMembers(SharedMembers<PhysicsConstraint>& c)
{
    using T = PhysicsConstraint;
    // The three static helpers take only nodes and points, so they work without any constraint.
    // Every instance member except getRigidBodyA and getRigidBodyB goes through joined. The bodies
    // can therefore still be asked for on a broken constraint, but its impulse and enabled state
    // cannot.
    c.staticMethod("centerOfMassMidpoint",
                   [](Node* a, Node* b) { return PhysicsConstraint::centerOfMassMidpoint(a, b); })
        .staticMethod("getRotationOffset", [](Node* node, const Vector3& point)
                      { return PhysicsConstraint::getRotationOffset(node, point); })
        .staticMethod("getTranslationOffset", [](Node* node, const Vector3& point)
                      { return PhysicsConstraint::getTranslationOffset(node, point); })
        .method("getBreakingImpulse", [](T* self) { return joined(self)->getBreakingImpulse(); })
        .method("setBreakingImpulse", [](T* self, float impulse) { joined(self)->setBreakingImpulse(impulse); })
        .method("isEnabled", [](T* self) { return joined(self)->isEnabled(); })
        .method("setEnabled", [](T* self, bool enabled) { joined(self)->setEnabled(enabled); })
        .method("getRigidBodyA", [](T* self) { return self->getRigidBodyA(); })
        .method("getRigidBodyB", [](T* self) { return self->getRigidBodyB(); });
}

// What generic constraints and those derived from them share, compiled once.
void sharedGenericMembers(SharedMembers<PhysicsGenericConstraint>& c)
{
    using T = PhysicsGenericConstraint;
    // The getters' explicit return types make the script receive copies of the offsets. All twelve
    // members pass through joined before forwarding.
    c.method("getRotationOffsetA", [](T* self) -> Quaternion { return joined(self)->getRotationOffsetA(); })
        .method("getRotationOffsetB", [](T* self) -> Quaternion { return joined(self)->getRotationOffsetB(); })
        .method("getTranslationOffsetA", [](T* self) -> Vector3 { return joined(self)->getTranslationOffsetA(); })
        .method("getTranslationOffsetB", [](T* self) -> Vector3 { return joined(self)->getTranslationOffsetB(); })
        .method("setRotationOffsetA", [](T* self, const Quaternion& r) { joined(self)->setRotationOffsetA(r); })
        .method("setRotationOffsetB", [](T* self, const Quaternion& r) { joined(self)->setRotationOffsetB(r); })
        .method("setTranslationOffsetA", [](T* self, const Vector3& t) { joined(self)->setTranslationOffsetA(t); })
        .method("setTranslationOffsetB", [](T* self, const Vector3& t) { joined(self)->setTranslationOffsetB(t); })
        .method("setAngularLowerLimit",
                [](T* self, const Vector3& limit) { joined(self)->setAngularLowerLimit(limit); })
        .method("setAngularUpperLimit",
                [](T* self, const Vector3& limit) { joined(self)->setAngularUpperLimit(limit); })
        .method("setLinearLowerLimit", [](T* self, const Vector3& limit) { joined(self)->setLinearLowerLimit(limit); })
        .method("setLinearUpperLimit", [](T* self, const Vector3& limit) { joined(self)->setLinearUpperLimit(limit); });
}

// Each kind lists its whole chain of bases and applies every shared set that covers it, so the
// members are registered on the kind's own class as well.
void bindConstraints(lua_State* L)
{
    // The base constraint class carries only the shared constraint members.
    ClassBinding<PhysicsConstraint>(L, "PhysicsConstraint").members(sharedConstraintMembers);
    // Generic constraints get the shared constraint members plus the offset and limit members.
    ClassBinding<PhysicsGenericConstraint>(L, "PhysicsGenericConstraint")
        .base<PhysicsConstraint>()
        .members(sharedConstraintMembers)
        .members(sharedGenericMembers);
    // Fixed constraints name both ancestors as bases and add nothing beyond the generic members.
    ClassBinding<PhysicsFixedConstraint>(L, "PhysicsFixedConstraint")
        .base<PhysicsConstraint, PhysicsGenericConstraint>()
        .members(sharedConstraintMembers)
        .members(sharedGenericMembers);
    using Spring = PhysicsSpringConstraint;
    // Springs add per-axis damping and strength setters on top of the generic members. Each setter
    // checks joined first, and none of these values has a getter here.
    ClassBinding<Spring>(L, "PhysicsSpringConstraint")
        .base<PhysicsConstraint, PhysicsGenericConstraint>()
        .members(sharedConstraintMembers)
        .members(sharedGenericMembers)
        .method("setAngularDampingX", [](Spring* self, float value) { joined(self)->setAngularDampingX(value); })
        .method("setAngularDampingY", [](Spring* self, float value) { joined(self)->setAngularDampingY(value); })
        .method("setAngularDampingZ", [](Spring* self, float value) { joined(self)->setAngularDampingZ(value); })
        .method("setAngularStrengthX", [](Spring* self, float value) { joined(self)->setAngularStrengthX(value); })
        .method("setAngularStrengthY", [](Spring* self, float value) { joined(self)->setAngularStrengthY(value); })
        .method("setAngularStrengthZ", [](Spring* self, float value) { joined(self)->setAngularStrengthZ(value); })
        .method("setLinearDampingX", [](Spring* self, float value) { joined(self)->setLinearDampingX(value); })
        .method("setLinearDampingY", [](Spring* self, float value) { joined(self)->setLinearDampingY(value); })
        .method("setLinearDampingZ", [](Spring* self, float value) { joined(self)->setLinearDampingZ(value); })
        .method("setLinearStrengthX", [](Spring* self, float value) { joined(self)->setLinearStrengthX(value); })
        .method("setLinearStrengthY", [](Spring* self, float value) { joined(self)->setLinearStrengthY(value); })
        .method("setLinearStrengthZ", [](Spring* self, float value) { joined(self)->setLinearStrengthZ(value); });
    // Hinges are not generic constraints, so they get only the shared constraint members and
    // setLimits. Its two-argument form calls setLimits without a bounciness.
    ClassBinding<PhysicsHingeConstraint>(L, "PhysicsHingeConstraint")
        .base<PhysicsConstraint>()
        .members(sharedConstraintMembers)
        .method(
            "setLimits",
            [](PhysicsHingeConstraint* self, float low, float high) { joined(self)->setLimits(low, high); },
            [](PhysicsHingeConstraint* self, float low, float high, float bounciness)
            { joined(self)->setLimits(low, high, bounciness); });
    // Sockets add nothing beyond the shared constraint members. Their offsets are given through
    // createSocketConstraint's arguments, since no setter is bound here.
    ClassBinding<PhysicsSocketConstraint>(L, "PhysicsSocketConstraint")
        .base<PhysicsConstraint>()
        .members(sharedConstraintMembers);
}

// The part of a definition's data its kind uses; reading or writing another kind's part is the
// script's error (a mesh or height field read from a box's numbers would be a wild pointer).
Definition& dataOf(Definition& definition, PhysicsCollisionShape::Type type, const char* part)
{
    // Compares the stored kind with the kind the requested part belongs to. On a match the
    // definition comes back as is, and the caller reads or writes data.<part>.
    if (definition.type != type)
    {
        // For example, a sphere definition asked for its box center fails here. The message names
        // the sphere kind as the enum table spells it, followed by the part "box center".
        const EnumTable& types = enumTable<PhysicsCollisionShape::Type>();
        throw binding::ArgumentError{std::string("The definition is of type '") + types.nameOf(definition.type) +
                                     "', which has no " + part + "."};
    }
    // Returning the same reference lets each accessor chain .data.<kind>.<field> onto the check in
    // one expression.
    return definition;
}

// Copies x, y and z into the first three floats of part; the getters build a Vector3 back from the
// same array. Each call in this file passes a center or extents array reached through dataOf.
void writePart(float* part, const Vector3& value)
{
    part[0] = value.x;
    part[1] = value.y;
    part[2] = value.z;
}

// Each part is one method with two overloads: with no value it returns the part, and with one
// value it writes the part and returns nothing. For example, d:sphereRadius(2) on a sphere
// definition stores 2, while d:capsuleRadius() on the same definition throws from dataOf before
// any data is touched.
void shapeDataMembers(ClassBinding<Definition>& c)
{
    using S = PhysicsCollisionShape;
    c.method(
         "boxCenter",
         [](Definition* self) { return Vector3(dataOf(*self, S::SHAPE_BOX, "box center").data.box.center); },
         [](Definition* self, const Vector3& value)
         { writePart(dataOf(*self, S::SHAPE_BOX, "box center").data.box.center, value); })
        .method(
            "boxExtents",
            [](Definition* self) { return Vector3(dataOf(*self, S::SHAPE_BOX, "box extents").data.box.extents); },
            [](Definition* self, const Vector3& value)
            { writePart(dataOf(*self, S::SHAPE_BOX, "box extents").data.box.extents, value); })
        .method(
            "sphereCenter",
            [](Definition* self)
            { return Vector3(dataOf(*self, S::SHAPE_SPHERE, "sphere center").data.sphere.center); },
            [](Definition* self, const Vector3& value)
            { writePart(dataOf(*self, S::SHAPE_SPHERE, "sphere center").data.sphere.center, value); })
        .method(
            "sphereRadius",
            [](Definition* self) { return dataOf(*self, S::SHAPE_SPHERE, "sphere radius").data.sphere.radius; },
            [](Definition* self, float value)
            { dataOf(*self, S::SHAPE_SPHERE, "sphere radius").data.sphere.radius = value; })
        .method(
            "capsuleCenter",
            [](Definition* self)
            { return Vector3(dataOf(*self, S::SHAPE_CAPSULE, "capsule center").data.capsule.center); },
            [](Definition* self, const Vector3& value)
            { writePart(dataOf(*self, S::SHAPE_CAPSULE, "capsule center").data.capsule.center, value); })
        .method(
            "capsuleRadius",
            [](Definition* self) { return dataOf(*self, S::SHAPE_CAPSULE, "capsule radius").data.capsule.radius; },
            [](Definition* self, float value)
            { dataOf(*self, S::SHAPE_CAPSULE, "capsule radius").data.capsule.radius = value; })
        .method(
            "capsuleHeight",
            [](Definition* self) { return dataOf(*self, S::SHAPE_CAPSULE, "capsule height").data.capsule.height; },
            [](Definition* self, float value)
            { dataOf(*self, S::SHAPE_CAPSULE, "capsule height").data.capsule.height = value; })
        // The definition holds a reference to its mesh or height field: read only.
        .method("heightfield",
                [](Definition* self) { return dataOf(*self, S::SHAPE_HEIGHTFIELD, "height field").data.heightfield; })
        .method("mesh", [](Definition* self) { return dataOf(*self, S::SHAPE_MESH, "mesh").data.mesh; });
}

// Binds the shape definition, its height-field data and the collision shape with its factory
// functions. The shape kind enumeration is registered on PhysicsCollisionShape.
void bindShapes(lua_State* L)
{
    // A script can make an empty definition or a copy of one. isEmpty and the two flags work on
    // any kind, while the kind-specific parts come from shapeDataMembers. explicitSize and
    // centerAbsolute use the same style: no argument reads, one argument writes.
    ClassBinding<Definition>(L, "PhysicsCollisionShape::Definition")
        .constructor<>()
        .constructor<const Definition&>()
        .method("isEmpty", [](Definition* self) { return self->isEmpty(); })
        // The kind is read only: it says which part of the data is live (and which reference
        // a mesh or height-field definition holds).
        .method("type", [](Definition* self) { return self->type; })
        .method(
            "explicitSize", [](Definition* self) { return self->explicitSize; },
            [](Definition* self, bool value) { self->explicitSize = value; })
        .method(
            "centerAbsolute", [](Definition* self) { return self->centerAbsolute; },
            [](Definition* self, bool value) { self->centerAbsolute = value; })
        .members(shapeDataMembers);

    using HeightfieldData = PhysicsCollisionShape::HeightfieldData;
    // heightField is bound as a method with no setter, so the script can read it but not replace
    // it. The four values after it are bound as plain fields.
    ClassBinding<HeightfieldData> heightfieldData(L, "PhysicsCollisionShape::HeightfieldData");
    heightfieldData.method("heightField", [](HeightfieldData* self) { return self->heightField; });
    binding::field<&HeightfieldData::inverseIsDirty>(heightfieldData, "inverseIsDirty");
    binding::field<&HeightfieldData::inverse>(heightfieldData, "inverse");
    binding::field<&HeightfieldData::minHeight>(heightfieldData, "minHeight");
    binding::field<&HeightfieldData::maxHeight>(heightfieldData, "maxHeight");

    // Shapes are reference counted through Ref, whose members refMembers adds. Each factory is
    // bound with overloads from no arguments up to the full list, so a script passes only the
    // leading arguments it needs, for example box(extents, center) without the absolute flag. mesh
    // has a single one-argument form.
    ClassBinding<PhysicsCollisionShape>(L, "PhysicsCollisionShape")
        .base<Ref>()
        .members(refMembers<PhysicsCollisionShape>)
        .method("getType", &PhysicsCollisionShape::getType)
        .method("getHeightfieldData", &PhysicsCollisionShape::getHeightfieldData)
        .staticMethod(
            "box", []() { return PhysicsCollisionShape::box(); },
            [](const Vector3& extents) { return PhysicsCollisionShape::box(extents); },
            [](const Vector3& extents, const Vector3& center) { return PhysicsCollisionShape::box(extents, center); },
            [](const Vector3& extents, const Vector3& center, bool absolute)
            { return PhysicsCollisionShape::box(extents, center, absolute); })
        .staticMethod(
            "sphere", []() { return PhysicsCollisionShape::sphere(); },
            [](float radius) { return PhysicsCollisionShape::sphere(radius); },
            [](float radius, const Vector3& center) { return PhysicsCollisionShape::sphere(radius, center); },
            [](float radius, const Vector3& center, bool absolute)
            { return PhysicsCollisionShape::sphere(radius, center, absolute); })
        .staticMethod(
            "capsule", []() { return PhysicsCollisionShape::capsule(); },
            [](float radius, float height) { return PhysicsCollisionShape::capsule(radius, height); },
            [](float radius, float height, const Vector3& center)
            { return PhysicsCollisionShape::capsule(radius, height, center); },
            [](float radius, float height, const Vector3& center, bool absolute)
            { return PhysicsCollisionShape::capsule(radius, height, center, absolute); })
        .staticMethod(
            "heightfield", []() { return PhysicsCollisionShape::heightfield(); },
            [](HeightField* field) { return PhysicsCollisionShape::heightfield(field); })
        .staticMethod("mesh", [](Mesh* mesh) { return PhysicsCollisionShape::mesh(mesh); })
        .enumeration<PhysicsCollisionShape::Type>();
}

// The collision-object members of nodes (and joints, which are nodes) live with physics, which
// makes the objects; written once for both.
void nodeCollisionMembers(SharedMembers<Node>& c)
{
    using T = Node;
    // getCollisionObject takes a const node. Both members here have their returned object retyped
    // per kind at the end of bindObjects.
    c.method("getCollisionObject", [](const T* self) { return self->getCollisionObject(); })
        .method(
            "setCollisionObject",
            [](T* self, const char* url)
            {
                // A type name alone ("NONE", "RIGID_BODY" ...) is the typed form with its defaults.
                const EnumTable& types = enumTable<PhysicsCollisionObject::Type>();
                // A string counts as a type only when it survives a round trip through the enum
                // table: the name found for it must be non-empty and equal to it character for
                // character. "RIGID_BODY" passes and calls the typed form. A URL such as
                // "scene.physics#body" fails the comparison and falls through to the URL form. A
                // null url skips the lookup and goes there too.
                if (url && *types.nameOf(types.valueOf(url)) && std::strcmp(types.nameOf(types.valueOf(url)), url) == 0)
                    return self->setCollisionObject(static_cast<PhysicsCollisionObject::Type>(types.valueOf(url)));
                // Here url is either null or a string that did not match a type name exactly.
                return self->setCollisionObject(url);
            },
            [](T* self, Properties* properties) { return self->setCollisionObject(properties); },
            [](T* self, PhysicsCollisionObject::Type type) { return self->setCollisionObject(type); },
            [](T* self, PhysicsCollisionObject::Type type, const Definition& shape)
            { return self->setCollisionObject(type, shape); },
            // No parameters (nil) are the defaults.
            [](T* self, PhysicsCollisionObject::Type type, const Definition& shape, Nullable<Parameters> parameters)
            { return self->setCollisionObject(type, shape, parameters); },
            [](T* self, PhysicsCollisionObject::Type type, const Definition& shape, Nullable<Parameters> parameters,
               int group, int mask) { return self->setCollisionObject(type, shape, parameters, group, mask); });
}

// Binds collision pairs, listeners, motion states, rigid-body parameters and each collision object
// kind. It then adds the node and joint collision members and the retyping hooks, which need those
// names bound first.
void bindObjects(lua_State* L)
{
    // A pair can be made with no object, one or both, so a script can build its own pair, for
    // example to pass to collisionEvent.
    ClassBinding<Pair> pair(L, "PhysicsCollisionObject::CollisionPair");
    pair.constructor<>()
        .constructor<PhysicsCollisionObject*>()
        .constructor<PhysicsCollisionObject*, PhysicsCollisionObject*>();
    // A pair may be kept past the end of its objects: one that is gone reads as nil, even when a
    // later object has taken its place in memory.
    pair.method(
            "objectA", [](const Pair* self) { return self->liveObjectA(); },
            [](Pair* self, PhysicsCollisionObject* object) { self->setObjectA(object); })
        .method(
            "objectB", [](const Pair* self) { return self->liveObjectB(); },
            [](Pair* self, PhysicsCollisionObject* object) { self->setObjectB(object); });
    // Reading objectA or objectB hands the script the object as its own kind rather than as
    // PhysicsCollisionObject.
    binding::retypeMember<RetypeObject>(L, binding::ClassInfo<Pair>::metatable(), "objectA");
    binding::retypeMember<RetypeObject>(L, binding::ClassInfo<Pair>::metatable(), "objectB");

    using Listener = PhysicsCollisionObject::CollisionListener;
    // collisionEvent lets a script deliver an event to any listener; the event type, the pair and
    // the two vectors pass straight through.
    ClassBinding<Listener>(L, "PhysicsCollisionObject::CollisionListener")
        .method("collisionEvent", [](Listener* self, Listener::EventType type, const Pair& pair, const Vector3& a,
                                     const Vector3& b) { self->collisionEvent(type, pair, a, b); })
        .enumeration<Listener::EventType>();
    // A listener that calls a script function (a URL "file.lua#function" or a global's name).
    // One the script made leaves every record of it when it is collected.
    using ScriptListener = PhysicsCollisionObject::ScriptListener;
    // With Listener as its base, a script listener can be passed wherever a listener is taken, for
    // example to addCollisionListener. It is built from a single string.
    ClassBinding<ScriptListener> scriptListener(L, "PhysicsCollisionObject::ScriptListener");
    scriptListener.base<Listener>().constructor<const char*>().method(
        "collisionEvent", [](ScriptListener* self, Listener::EventType type, const Pair& pair, const Vector3& a,
                             const Vector3& b) { self->collisionEvent(type, pair, a, b); });
    // url and function are exposed as fields on the listener.
    binding::field<&ScriptListener::url>(scriptListener, "url");
    binding::field<&ScriptListener::function>(scriptListener, "function");

    // Motion states are handed out by getMotionState and tracked at the end of bindPhysicsClasses.
    // refreshFromNode and the center-of-mass offset pair forward directly.
    ClassBinding<MotionState>(L, "PhysicsCollisionObject::PhysicsMotionState")
        .method("refreshFromNode", [](MotionState* self) { self->refreshFromNode(); })
        .method("getCenterOfMassOffset", [](MotionState* self) { return self->getCenterOfMassOffset(); })
        .method("setCenterOfMassOffset",
                [](MotionState* self, const Vector3& offset) { self->setCenterOfMassOffset(offset); });

    // The base class gets its own setEnabled through the template, and the collision object Type
    // enumeration is registered here.
    ClassBinding<PhysicsCollisionObject>(L, "PhysicsCollisionObject")
        .members(collisionObjectMembers<PhysicsCollisionObject>)
        .enumeration<PhysicsCollisionObject::Type>();

    // The nine-argument constructor takes five floats, a flag and three vectors in the Parameters
    // constructor's own order. Every value is also a field, so a script can start from the
    // defaults and set only some before passing them to setCollisionObject.
    ClassBinding<Parameters> parameters(L, "PhysicsRigidBody::Parameters");
    parameters.constructor<>()
        .constructor<float, float, float, float, float, bool, const Vector3&, const Vector3&, const Vector3&>();
    binding::field<&Parameters::mass>(parameters, "mass");
    binding::field<&Parameters::friction>(parameters, "friction");
    binding::field<&Parameters::restitution>(parameters, "restitution");
    binding::field<&Parameters::linearDamping>(parameters, "linearDamping");
    binding::field<&Parameters::angularDamping>(parameters, "angularDamping");
    binding::field<&Parameters::kinematic>(parameters, "kinematic");
    binding::field<&Parameters::anisotropicFriction>(parameters, "anisotropicFriction");
    binding::field<&Parameters::linearFactor>(parameters, "linearFactor");
    binding::field<&Parameters::angularFactor>(parameters, "angularFactor");

    using Body = PhysicsRigidBody;
    // A rigid body is bound as both a collision object and a transform listener, so it can be
    // passed where either is expected. applyForce and applyImpulse pass a position, by address,
    // only in their two-argument forms; the one-argument forms call without one. Most other
    // members are bound straight from member pointers.
    ClassBinding<Body>(L, "PhysicsRigidBody")
        .base<PhysicsCollisionObject>()
        .base<Transform::Listener>()
        .members(collisionObjectMembers<Body>)
        .method(
            "applyForce", [](Body* self, const Vector3& force) { self->applyForce(force); },
            [](Body* self, const Vector3& force, const Vector3& position) { self->applyForce(force, &position); })
        .method(
            "applyImpulse", [](Body* self, const Vector3& impulse) { self->applyImpulse(impulse); },
            [](Body* self, const Vector3& impulse, const Vector3& position) { self->applyImpulse(impulse, &position); })
        .method("applyTorque", &Body::applyTorque)
        .method("applyTorqueImpulse", &Body::applyTorqueImpulse)
        .method("setKinematic", &Body::setKinematic)
        .method("getMass", &Body::getMass)
        .method("getFriction", &Body::getFriction)
        .method("setFriction", &Body::setFriction)
        .method("getRestitution", &Body::getRestitution)
        .method("setRestitution", &Body::setRestitution)
        .method("getLinearDamping", &Body::getLinearDamping)
        .method("getAngularDamping", &Body::getAngularDamping)
        .method("setDamping", &Body::setDamping)
        .method("getLinearVelocity", &Body::getLinearVelocity)
        .method("setLinearVelocity", &Body::setLinearVelocity)
        .method("getAngularVelocity", &Body::getAngularVelocity)
        .method("setAngularVelocity", &Body::setAngularVelocity)
        .method("getAnisotropicFriction", &Body::getAnisotropicFriction)
        .method("setAnisotropicFriction", &Body::setAnisotropicFriction)
        .method("getGravity", &Body::getGravity)
        .method("setGravity", &Body::setGravity)
        .method("getLinearFactor", &Body::getLinearFactor)
        .method("setLinearFactor", &Body::setLinearFactor)
        .method("getAngularFactor", &Body::getAngularFactor)
        .method("setAngularFactor", &Body::setAngularFactor)
        .method("getHeight", &Body::getHeight)
        .method("transformChanged",
                [](Body* self, Transform* transform, long cookie) { self->transformChanged(transform, cookie); })
        .method("getConstraintCount", &Body::getConstraintCount)
        .method("supportsConstraints", &Body::supportsConstraints);

    using Ghost = PhysicsGhostObject;
    // Ghost objects add only transformChanged to the shared members. Their asGhostObject is
    // retyped in the loop at the end of this function.
    ClassBinding<Ghost>(L, "PhysicsGhostObject")
        .base<PhysicsCollisionObject>()
        .base<Transform::Listener>()
        .members(collisionObjectMembers<Ghost>)
        .method("transformChanged",
                [](Ghost* self, Transform* transform, long cookie) { self->transformChanged(transform, cookie); });

    using Character = PhysicsCharacter;
    // A character lists both ancestors as bases, so it can be passed where a ghost object is
    // expected. rotate and setRotation take either a quaternion or an axis and angle, told apart
    // by argument types. setForwardVelocity and setRightVelocity also have no-argument forms.
    ClassBinding<Character>(L, "PhysicsCharacter")
        .base<PhysicsCollisionObject, PhysicsGhostObject>()
        .base<Transform::Listener>()
        .members(collisionObjectMembers<Character>)
        .method("transformChanged",
                [](Character* self, Transform* transform, long cookie) { self->transformChanged(transform, cookie); })
        .method("getCurrentVelocity", &Character::getCurrentVelocity)
        .method("getMass", &Character::getMass)
        .method("getMaxSlopeAngle", &Character::getMaxSlopeAngle)
        .method("setMaxSlopeAngle", &Character::setMaxSlopeAngle)
        .method("getMaxStepHeight", &Character::getMaxStepHeight)
        .method("setMaxStepHeight", &Character::setMaxStepHeight)
        .method("isPhysicsEnabled", &Character::isPhysicsEnabled)
        .method("setPhysicsEnabled", &Character::setPhysicsEnabled)
        .method("jump", &Character::jump)
        .method(
            "rotate", [](Character* self, const Quaternion& rotation) { self->rotate(rotation); },
            [](Character* self, const Vector3& axis, float angle) { self->rotate(axis, angle); })
        .method(
            "setRotation", [](Character* self, const Quaternion& rotation) { self->setRotation(rotation); },
            [](Character* self, const Vector3& axis, float angle) { self->setRotation(axis, angle); })
        .method(
            "setVelocity", [](Character* self, const Vector3& velocity) { self->setVelocity(velocity); },
            [](Character* self, float x, float y, float z) { self->setVelocity(x, y, z); })
        .method(
            "setForwardVelocity", [](Character* self) { self->setForwardVelocity(); },
            [](Character* self, float velocity) { self->setForwardVelocity(velocity); })
        .method(
            "setRightVelocity", [](Character* self) { self->setRightVelocity(); },
            [](Character* self, float velocity) { self->setRightVelocity(velocity); });

    using Vehicle = PhysicsVehicle;
    using Wheel = PhysicsVehicleWheel;
    // addWheel takes the wheel by reference, so nil is refused. getWheel receives checkedIndex's
    // result, checked against getNumWheels, rather than the script's index as given. The
    // steerdown, brakedown, drivedown and boost values are each read with two getters but written
    // through one setter.
    ClassBinding<Vehicle>(L, "PhysicsVehicle")
        .base<PhysicsCollisionObject>()
        .members(collisionObjectMembers<Vehicle>)
        .method("addWheel", [](Vehicle* self, Wheel& wheel) { self->addWheel(&wheel); })
        .method("getNumWheels", &Vehicle::getNumWheels)
        .method("getWheel", [](Vehicle* self, unsigned int index)
                { return self->getWheel(binding::checkedIndex(index, self->getNumWheels(), 1, "wheels")); })
        .method("getRigidBody", &Vehicle::getRigidBody)
        .method("getSpeedKph", &Vehicle::getSpeedKph)
        .method("getSpeedSmoothKph", &Vehicle::getSpeedSmoothKph)
        .method("reset", &Vehicle::reset)
        .method("update", &Vehicle::update)
        .method("getSteeringGain", &Vehicle::getSteeringGain)
        .method("setSteeringGain", &Vehicle::setSteeringGain)
        .method("getBrakingForce", &Vehicle::getBrakingForce)
        .method("setBrakingForce", &Vehicle::setBrakingForce)
        .method("getDrivingForce", &Vehicle::getDrivingForce)
        .method("setDrivingForce", &Vehicle::setDrivingForce)
        .method("getSteerdownSpeed", &Vehicle::getSteerdownSpeed)
        .method("getSteerdownGain", &Vehicle::getSteerdownGain)
        .method("setSteerdown", &Vehicle::setSteerdown)
        .method("getBrakedownStart", &Vehicle::getBrakedownStart)
        .method("getBrakedownFull", &Vehicle::getBrakedownFull)
        .method("setBrakedown", &Vehicle::setBrakedown)
        .method("getDrivedownStart", &Vehicle::getDrivedownStart)
        .method("getDrivedownFull", &Vehicle::getDrivedownFull)
        .method("setDrivedown", &Vehicle::setDrivedown)
        .method("getBoostSpeed", &Vehicle::getBoostSpeed)
        .method("getBoostGain", &Vehicle::getBoostGain)
        .method("setBoost", &Vehicle::setBoost)
        .method("getDownforce", &Vehicle::getDownforce)
        .method("setDownforce", &Vehicle::setDownforce);

    // Wheels bind their own setEnabled through the template. transform takes the node by reference
    // and passes its address, and update forwards the elapsed time. The strut, friction, radius
    // and roll values are getter/setter pairs bound from member pointers.
    ClassBinding<Wheel>(L, "PhysicsVehicleWheel")
        .base<PhysicsCollisionObject>()
        .members(collisionObjectMembers<Wheel>)
        .method("transform", [](Wheel* self, Node& node) { self->transform(&node); })
        .method("getHost", &Wheel::getHost)
        .method("getWheelIndex", &Wheel::getWheelIndex)
        .method("update", [](Wheel* self, float elapsedTime) { self->update(elapsedTime); })
        .method("isSteerable", &Wheel::isSteerable)
        .method("setSteerable", &Wheel::setSteerable)
        .method("getWheelDirection", &Wheel::getWheelDirection)
        .method("setWheelDirection", &Wheel::setWheelDirection)
        .method("getWheelAxle", &Wheel::getWheelAxle)
        .method("setWheelAxle", &Wheel::setWheelAxle)
        .method("getStrutConnectionOffset", &Wheel::getStrutConnectionOffset)
        .method("setStrutConnectionOffset", &Wheel::setStrutConnectionOffset)
        .method("getStrutRestLength", &Wheel::getStrutRestLength)
        .method("setStrutRestLength", &Wheel::setStrutRestLength)
        .method("getStrutTravelMax", &Wheel::getStrutTravelMax)
        .method("setStrutTravelMax", &Wheel::setStrutTravelMax)
        .method("getStrutStiffness", &Wheel::getStrutStiffness)
        .method("setStrutStiffness", &Wheel::setStrutStiffness)
        .method("getStrutDampingCompression", &Wheel::getStrutDampingCompression)
        .method("setStrutDampingCompression", &Wheel::setStrutDampingCompression)
        .method("getStrutDampingRelaxation", &Wheel::getStrutDampingRelaxation)
        .method("setStrutDampingRelaxation", &Wheel::setStrutDampingRelaxation)
        .method("getStrutForceMax", &Wheel::getStrutForceMax)
        .method("setStrutForceMax", &Wheel::setStrutForceMax)
        .method("getFrictionBreakout", &Wheel::getFrictionBreakout)
        .method("setFrictionBreakout", &Wheel::setFrictionBreakout)
        .method("getWheelRadius", &Wheel::getWheelRadius)
        .method("setWheelRadius", &Wheel::setWheelRadius)
        .method("getRollInfluence", &Wheel::getRollInfluence)
        .method("setRollInfluence", &Wheel::setRollInfluence);

    // The same member set is applied to Node and to Joint by name, so both classes answer
    // getCollisionObject and setCollisionObject directly.
    ClassBinding<Node>(L, "Node").members(nodeCollisionMembers);
    ClassBinding<Joint>(L, "Joint").members(nodeCollisionMembers);

    // What hands a collision object out as the base class gives it as its own kind.
    for (const char* joined : {"Node", "Joint"})
    {
        // Both members return a collision object as the base class. Retyping by class name makes a
        // node's rigid body reach the script as a PhysicsRigidBody; the loop variable is only a
        // class name.
        binding::retypeMember<RetypeObject>(L, joined, "getCollisionObject");
        binding::retypeMember<RetypeObject>(L, joined, "setCollisionObject");
    }
    // asGhostObject returns a ghost object pointer, which for a character is retyped to
    // PhysicsCharacter. The hook is installed on every collision object class, because each one
    // carries its own copy of the member from the shared set.
    for (const char* joined : {"PhysicsCollisionObject", "PhysicsRigidBody", "PhysicsGhostObject", "PhysicsCharacter",
                               "PhysicsVehicle", "PhysicsVehicleWheel"})
        binding::retypeMember<RetypeGhost>(L, joined, "asGhostObject");
}

} // namespace

// bindControllerQueries runs last because its members take and return hit results, filters, rigid
// bodies and constraints, which the earlier calls bind. Tracking runs after all binding, on the
// metatables of the six collision object kinds, motion states and pairs. Constraints are not in
// that list, since held gives the script its own reference to each.
void bindPhysicsClasses(lua_State* state)
{
    bindController(state);
    bindShapes(state);
    bindObjects(state);
    bindConstraints(state);
    bindControllerQueries(state);
    // A node destroys its collision object (and the object its motion state) whenever it is
    // told to, and an event's pair lives for the event (lent for the call, as a tracked class):
    // the values a script was lent of them empty as they go.
    for (const char* metatable :
         {binding::ClassInfo<PhysicsCollisionObject>::metatable(), binding::ClassInfo<PhysicsRigidBody>::metatable(),
          binding::ClassInfo<PhysicsGhostObject>::metatable(), binding::ClassInfo<PhysicsCharacter>::metatable(),
          binding::ClassInfo<PhysicsVehicle>::metatable(), binding::ClassInfo<PhysicsVehicleWheel>::metatable(),
          binding::ClassInfo<MotionState>::metatable(), binding::ClassInfo<Pair>::metatable()})
        scriptValues::track(state, metatable);
}

} // namespace tessera

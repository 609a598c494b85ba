#include "bindings/Bindings.h"

#include "bindings/TargetMembers.h"
#include "graphics/HeightField.h"
#include "graphics/Mesh.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsGhostObject.h"
#include "physics/PhysicsRigidBody.h"
#include "scene/Node.h"

#include <cstring>

namespace tessera
{
namespace
{

using Pair = PhysicsCollisionObject::CollisionPair;
using Definition = PhysicsCollisionShape::Definition;
using Parameters = PhysicsRigidBody::Parameters;

// A public field as a member: obj:name() reads it, obj:name(value) writes it.
template <class T, class F, F T::*Field>
void field(ClassBinding<T>& c, const char* name)
{
    c.method(
        name, [](T* self) -> F { return self->*Field; }, [](T* self, F value) { self->*Field = value; });
}

// What every kind of collision object shares, bound again for each kind.
template <class T>
void collisionObjectMembers(ClassBinding<T>& c)
{
    using Listener = PhysicsCollisionObject::CollisionListener;
    c.method("getType", [](T* self) { return self->getType(); })
        .method("getNode", [](T* self) { return self->getNode(); })
        .method("getCollisionShape", [](T* self) { return self->getCollisionShape(); })
        .method("getShapeType", [](T* self) { return self->getShapeType(); })
        .method("isEnabled", [](T* self) { return self->isEnabled(); })
        .method("setEnabled", [](T* self, bool enable) { self->setEnabled(enable); })
        .method("isKinematic", [](T* self) { return self->isKinematic(); })
        .method("isStatic", [](T* self) { return self->isStatic(); })
        .method("isDynamic", [](T* self) { return self->isDynamic(); })
        .method("collidesWith", [](T* self, PhysicsCollisionObject* other) { return self->collidesWith(other); })
        // The listener overloads come first, so that nil is refused as a missing listener
        // rather than taken as a null function name.
        .method(
            "addCollisionListener", [](T* self, Listener& listener) { self->addCollisionListener(&listener); },
            [](T* self, Listener& listener, PhysicsCollisionObject* other)
            { self->addCollisionListener(&listener, other); },
            [](T* self, const char* function) { self->addCollisionListener(function); },
            [](T* self, const char* function, PhysicsCollisionObject* other)
            { self->addCollisionListener(function, other); })
        .method(
            "removeCollisionListener", [](T* self, const char* function) { self->removeCollisionListener(function); },
            [](T* self, const char* function, PhysicsCollisionObject* other)
            { self->removeCollisionListener(function, other); },
            [](T* self, Listener* listener) { self->removeCollisionListener(listener); },
            [](T* self, Listener* listener, PhysicsCollisionObject* other)
            { self->removeCollisionListener(listener, other); })
        .method("asRigidBody", [](T* self) { return self->asRigidBody(); })
        .method("asGhostObject", [](T* self) { return self->asGhostObject(); })
        // Characters and vehicles are kinds of their own that are not made yet: no object is one.
        .method("asCharacter", [](T*) -> PhysicsCollisionObject* { return nullptr; })
        .method("asVehicle", [](T*) -> PhysicsCollisionObject* { return nullptr; })
        .method("asVehicleWheel", [](T*) -> PhysicsCollisionObject* { return nullptr; });
}

void bindController(lua_State* L)
{
    ClassBinding<PhysicsController::Listener>(L, "PhysicsController::Listener")
        .enumeration<PhysicsController::Listener::EventType>();
    ClassBinding<PhysicsController>(L, "PhysicsController")
        .base<ScriptTarget>()
        .members(scriptTargetMembers<PhysicsController>)
        .method("addStatusListener", [](PhysicsController* self, PhysicsController::Listener& listener)
                { self->addStatusListener(&listener); })
        .method("removeStatusListener", &PhysicsController::removeStatusListener)
        .method("getGravity", [](PhysicsController* self) -> Vector3 { return self->getGravity(); })
        .method("setGravity", [](PhysicsController* self, const Vector3& gravity) { self->setGravity(gravity); });
    // Constraint factories, ray and sweep tests and debug drawing join with their classes.
}

void bindShapes(lua_State* L)
{
    ClassBinding<Definition>(L, "PhysicsCollisionShape::Definition")
        .constructor<>()
        .constructor<const Definition&>()
        .method("isEmpty", [](Definition* self) { return self->isEmpty(); });

    ClassBinding<PhysicsCollisionShape>(L, "PhysicsCollisionShape")
        .base<Ref>()
        .members(refMembers<PhysicsCollisionShape>)
        .method("getType", &PhysicsCollisionShape::getType)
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

void bindObjects(lua_State* L)
{
    ClassBinding<Pair>(L, "PhysicsCollisionObject::CollisionPair")
        .constructor<PhysicsCollisionObject*, PhysicsCollisionObject*>()
        .method("objectA", [](Pair* self) { return self->objectA; })
        .method("objectB", [](Pair* self) { return self->objectB; });
    ClassBinding<PhysicsCollisionObject::CollisionListener>(L, "PhysicsCollisionObject::CollisionListener")
        .enumeration<PhysicsCollisionObject::CollisionListener::EventType>();

    ClassBinding<PhysicsCollisionObject>(L, "PhysicsCollisionObject")
        .members(collisionObjectMembers<PhysicsCollisionObject>)
        .enumeration<PhysicsCollisionObject::Type>();

    ClassBinding<Parameters> parameters(L, "PhysicsRigidBody::Parameters");
    parameters.constructor<>()
        .constructor<float, float, float, float, float, bool, const Vector3&, const Vector3&, const Vector3&>();
    field<Parameters, float, &Parameters::mass>(parameters, "mass");
    field<Parameters, float, &Parameters::friction>(parameters, "friction");
    field<Parameters, float, &Parameters::restitution>(parameters, "restitution");
    field<Parameters, float, &Parameters::linearDamping>(parameters, "linearDamping");
    field<Parameters, float, &Parameters::angularDamping>(parameters, "angularDamping");
    field<Parameters, bool, &Parameters::kinematic>(parameters, "kinematic");
    field<Parameters, Vector3, &Parameters::anisotropicFriction>(parameters, "anisotropicFriction");
    field<Parameters, Vector3, &Parameters::linearFactor>(parameters, "linearFactor");
    field<Parameters, Vector3, &Parameters::angularFactor>(parameters, "angularFactor");

    using Body = PhysicsRigidBody;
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
        .method("getHeight", &Body::getHeight);

    using Ghost = PhysicsGhostObject;
    ClassBinding<Ghost>(L, "PhysicsGhostObject")
        .base<PhysicsCollisionObject>()
        .base<Transform::Listener>()
        .members(collisionObjectMembers<Ghost>)
        .method("transformChanged",
                [](Ghost* self, Transform* transform, long cookie) { self->transformChanged(transform, cookie); });

    // The node's collision-object members live with physics, which makes the objects.
    ClassBinding<Node>(L, "Node")
        .method("getCollisionObject", &Node::getCollisionObject)
        .method(
            "setCollisionObject",
            [](Node* self, const char* url)
            {
                // A type name alone ("NONE", "RIGID_BODY" ...) is the typed form with its defaults.
                const EnumTable& types = enumTable<PhysicsCollisionObject::Type>();
                if (url && *types.nameOf(types.valueOf(url)) && std::strcmp(types.nameOf(types.valueOf(url)), url) == 0)
                    return self->setCollisionObject(static_cast<PhysicsCollisionObject::Type>(types.valueOf(url)));
                return self->setCollisionObject(url);
            },
            [](Node* self, Properties* properties) { return self->setCollisionObject(properties); },
            [](Node* self, PhysicsCollisionObject::Type type) { return self->setCollisionObject(type); },
            [](Node* self, PhysicsCollisionObject::Type type, const Definition& shape)
            { return self->setCollisionObject(type, shape); },
            // No parameters (nil) are the defaults.
            [](Node* self, PhysicsCollisionObject::Type type, const Definition& shape, Nullable<Parameters> parameters)
            { return self->setCollisionObject(type, shape, parameters); },
            [](Node* self, PhysicsCollisionObject::Type type, const Definition& shape, Nullable<Parameters> parameters,
               int group, int mask) { return self->setCollisionObject(type, shape, parameters, group, mask); });
}

} // namespace

void bindPhysicsClasses(lua_State* state)
{
    bindController(state);
    bindShapes(state);
    bindObjects(state);
}

} // namespace tessera

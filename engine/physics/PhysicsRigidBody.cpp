#include "physics/PhysicsRigidBody.h"

#include "core/GameServices.h"
#include "core/Properties.h"
#include "foundation/BlockPool.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "graphics/HeightField.h"
#include "graphics/Terrain.h"
#include "physics/BulletMath.h"
#include "physics/PhysicsConstraint.h"
#include "physics/PhysicsController.h"
#include "scene/Node.h"
#include "script/ScriptValues.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace tessera
{

namespace
{

// The reports keep the name of the load they are known by.
const char* const RIGID_BODY_CREATE_REPORTER = "tessera::PhysicsRigidBody::create";
const char* const RIGID_BODY_REPORTER = "tessera::PhysicsRigidBody::PhysicsRigidBody";

using MotionState = PhysicsCollisionObject::PhysicsMotionState;

// Bullet walks every body of the world in order several times a step. Bodies made one by one
// sit scattered among whatever else was allocated between them (their nodes, above all), and
// those walks then miss the cache far more often than they do over bodies that lie side by
// side. So bodies live in blocks of their own, one after another in the order they are made.
// A slot holds the engine's rigid body, then its Bullet body, then its motion state: for every
// moving body the step goes from the Bullet body to the motion state, and from there through
// the node's static check to the engine's body, and finds each on the neighbouring lines.
constexpr size_t OBJECT = BlockPool::slotFor(sizeof(PhysicsRigidBody));
constexpr size_t BODY = BlockPool::slotFor(sizeof(btRigidBody));
constexpr size_t SLOTS_PER_BLOCK = 256;

BlockPool& bodyPool()
{
    // Never destroyed: a body may outlive any static at exit.
    static constexpr size_t SLOT = OBJECT + BODY + BlockPool::slotFor(sizeof(MotionState));
    static BlockPool* pool =
        new BlockPool(SLOT, SLOTS_PER_BLOCK, SLOTS_PER_BLOCK * SLOT, BlockPool::RETURN_EMPTY_BLOCKS);
    return *pool;
}

/** Where the Bullet body and the motion state of the engine body at `slot` live. */
void* bodyOf(void* slot)
{
    return static_cast<unsigned char*>(slot) + OBJECT;
}

void* motionStateOf(void* slot)
{
    return static_cast<unsigned char*>(slot) + OBJECT + BODY;
}

} // namespace

PhysicsRigidBody::PhysicsRigidBody(Node* node, PhysicsCollisionShape* shape, const Vector3& offset,
                                   const Parameters& parameters, int group, int mask)
    : PhysicsCollisionObject(node, group, mask), _mass(parameters.mass)
{
    PhysicsController* physics = gameServices::physicsController();
    _collisionShape = shape;
    void* slot = this;
    _motionState =
        new (motionStateOf(slot)) PhysicsMotionState(node, this, offset.lengthSquared() > 1e-6f ? &offset : nullptr);

    btVector3 inertia(0.0f, 0.0f, 0.0f);
    if (parameters.mass != 0.0f)
        _collisionShape->getShape()->calculateLocalInertia(parameters.mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(parameters.mass, nullptr, _collisionShape->getShape(), inertia);
    info.m_friction = parameters.friction;
    info.m_restitution = parameters.restitution;
    info.m_linearDamping = parameters.linearDamping;
    info.m_angularDamping = parameters.angularDamping;
    _body = new (bodyOf(slot)) btRigidBody(info);
    _body->setMotionState(_motionState);
    syncInterpolation();

    setKinematic(parameters.kinematic);
    setAnisotropicFriction(parameters.anisotropicFriction);
    setAngularFactor(parameters.angularFactor);
    setLinearFactor(parameters.linearFactor);

    physics->addCollisionObject(this);

    if (_collisionShape->getType() == PhysicsCollisionShape::SHAPE_HEIGHTFIELD)
        node->addListener(this);
}

PhysicsRigidBody::~PhysicsRigidBody()
{
    // Constraints break first: Bullet's constraints point at the body. A constraint someone else
    // still holds outlives the body, broken.
    if (_constraints)
    {
        _destroying = true;
        for (PhysicsConstraint* constraint : *_constraints)
        {
            constraint->breakJoint();
            constraint->release();
        }
        _constraints.reset();
    }
    if (PhysicsController* physics = gameServices::physicsController())
        physics->removeCollisionObject(this, true);
    _body->~btRigidBody();
    _body = nullptr;
    // The motion state lives in this body's slot: it goes here, not with the base class, and
    // the values of it a script was lent go empty with it.
    scriptValues::forget(_motionState);
    _motionState->~PhysicsMotionState();
    _motionState = nullptr;
    if (_collisionShape && _collisionShape->getType() == PhysicsCollisionShape::SHAPE_HEIGHTFIELD)
        _node->removeListener(this);
}

void* PhysicsRigidBody::operator new(size_t)
{
    // The class is final: every instance fits the slot's room for it.
    return bodyPool().take();
}

void PhysicsRigidBody::operator delete(void* memory)
{
    if (memory)
        bodyPool().give(memory);
}

PhysicsRigidBody* PhysicsRigidBody::create(Node* node, const PhysicsCollisionShape::Definition& shape,
                                           const Parameters& parameters, int group, int mask)
{
    return loadOrReport<PhysicsRigidBody>([&](PhysicsRigidBody** body, LoadError* error)
                                          { return parse(node, shape, parameters, group, mask, body, error); });
}

bool PhysicsRigidBody::parse(Node* node, const PhysicsCollisionShape::Definition& definition,
                             const Parameters& parameters, int group, int mask, PhysicsRigidBody** body,
                             LoadError* error)
{
    *body = nullptr;
    PhysicsController* physics = gameServices::physicsController();
    if (!physics)
        Logger::fatal(RIGID_BODY_REPORTER, "Rigid bodies need the game's physics controller.");
    // The shape is made first: a mesh whose data does not read refuses the body before any of
    // it is built.
    Vector3 offset;
    PhysicsCollisionShape* shape = nullptr;
    if (!physics->parseShape(node, definition, &offset, parameters.mass != 0.0f, &shape, error))
        return false;
    *body = new PhysicsRigidBody(node, shape, offset, parameters, group, mask);
    return true;
}

btCollisionObject* PhysicsRigidBody::getCollisionObject() const
{
    return _body;
}

void PhysicsRigidBody::syncInterpolation()
{
    _body->setInterpolationWorldTransform(_body->getWorldTransform());
    _body->setInterpolationLinearVelocity(_body->getLinearVelocity());
    _body->setInterpolationAngularVelocity(_body->getAngularVelocity());
}

PhysicsRigidBody* PhysicsRigidBody::create(Node* node, Properties* properties, const char* nspace)
{
    return loadOrReport<PhysicsRigidBody>([&](PhysicsRigidBody** body, LoadError* error)
                                          { return parse(node, properties, nspace, body, error); });
}

namespace
{

bool readRigidBody(Node* node, Properties* properties, const char* nspace, PhysicsRigidBody** result, LoadError* error)
{
    using Parameters = PhysicsRigidBody::Parameters;
    if (!properties || std::strcmp(properties->getNamespace(), "collisionObject") != 0)
        return LoadError::fail(
            error, RIGID_BODY_CREATE_REPORTER,
            "Failed to load rigid body from properties object: must be non-null object and have namespace "
            "equal to 'collisionObject'.");
    const char* type = properties->getString("type");
    if (!type)
        return LoadError::fail(error, RIGID_BODY_CREATE_REPORTER,
                               "Failed to load physics rigid body from properties object; required attribute 'type' is "
                               "missing.");
    if (!nspace || std::strcmp(type, nspace) != 0)
        return LoadError::fail(
            error, RIGID_BODY_CREATE_REPORTER,
            "Failed to load physics rigid body from properties object; attribute 'type' must be equal to "
            "'%s'.",
            nspace ? nspace : "");

    PhysicsCollisionShape::Definition shape;
    if (!PhysicsCollisionShape::Definition::parse(node, properties, &shape, error))
        return false;
    if (shape.isEmpty())
        return LoadError::fail(error, RIGID_BODY_CREATE_REPORTER,
                               "Failed to create collision shape during rigid body creation.");

    Parameters parameters;
    Vector3 gravity;
    bool hasGravity = false;
    properties->rewind();
    while (const char* name = properties->getNextProperty())
    {
        if (std::strcmp(name, "mass") == 0)
            parameters.mass = properties->getFloat();
        else if (std::strcmp(name, "friction") == 0)
            parameters.friction = properties->getFloat();
        else if (std::strcmp(name, "restitution") == 0)
            parameters.restitution = properties->getFloat();
        else if (std::strcmp(name, "linearDamping") == 0)
            parameters.linearDamping = properties->getFloat();
        else if (std::strcmp(name, "angularDamping") == 0)
            parameters.angularDamping = properties->getFloat();
        else if (std::strcmp(name, "kinematic") == 0)
            parameters.kinematic = properties->getBool();
        else if (std::strcmp(name, "anisotropicFriction") == 0)
            properties->getVector3(nullptr, &parameters.anisotropicFriction);
        else if (std::strcmp(name, "gravity") == 0)
        {
            Properties::parseVector3(properties->getString(), &gravity);
            hasGravity = true;
        }
        else if (std::strcmp(name, "angularFactor") == 0)
            properties->getVector3(nullptr, &parameters.angularFactor);
        else if (std::strcmp(name, "linearFactor") == 0)
            properties->getVector3(nullptr, &parameters.linearFactor);
    }

    if (!PhysicsRigidBody::parse(node, shape, parameters, 1, -1, result, error))
        return false;
    if (hasGravity)
        (*result)->setGravity(gravity);
    return true;
}

} // namespace

bool PhysicsRigidBody::parse(Node* node, Properties* properties, const char* nspace, PhysicsRigidBody** result,
                             LoadError* error)
{
    *result = nullptr;
    return parseObjectRefusing(result, error,
                               [&](LoadError* e) { return readRigidBody(node, properties, nspace, result, e); });
}

void PhysicsRigidBody::addConstraint(PhysicsConstraint* constraint)
{
    if (!_constraints)
        _constraints = std::make_unique<std::vector<PhysicsConstraint*>>();
    _constraints->push_back(constraint);
}

void PhysicsRigidBody::removeConstraint(PhysicsConstraint* constraint)
{
    if (_destroying || !_constraints)
        return;
    auto it = std::find(_constraints->begin(), _constraints->end(), constraint);
    if (it != _constraints->end())
        _constraints->erase(it);
}

bool PhysicsRigidBody::supportsConstraints() const
{
    const PhysicsCollisionShape::Type type = getShapeType();
    return type != PhysicsCollisionShape::SHAPE_MESH && type != PhysicsCollisionShape::SHAPE_HEIGHTFIELD;
}

void PhysicsRigidBody::applyForce(const Vector3& force, const Vector3* relativePosition)
{
    if (force.lengthSquared() <= 1e-6f)
        return;
    _body->activate();
    if (relativePosition)
        _body->applyForce(toBullet(force), toBullet(*relativePosition));
    else
        _body->applyCentralForce(toBullet(force));
}

void PhysicsRigidBody::applyImpulse(const Vector3& impulse, const Vector3* relativePosition)
{
    if (impulse.lengthSquared() <= 1e-6f)
        return;
    _body->activate();
    if (relativePosition)
        _body->applyImpulse(toBullet(impulse), toBullet(*relativePosition));
    else
        _body->applyCentralImpulse(toBullet(impulse));
}

void PhysicsRigidBody::applyTorque(const Vector3& torque)
{
    if (torque.lengthSquared() <= 1e-6f)
        return;
    _body->activate();
    _body->applyTorque(toBullet(torque));
}

void PhysicsRigidBody::applyTorqueImpulse(const Vector3& impulse)
{
    if (impulse.lengthSquared() <= 1e-6f)
        return;
    _body->activate();
    _body->applyTorqueImpulse(toBullet(impulse));
}

void PhysicsRigidBody::setKinematic(bool kinematic)
{
    // Bullet marks a body of mass 0 static, and a static node drops every change to its
    // transform: a kinematic body, which follows its node, is not static whatever its mass.
    // It takes the static flag back when it stops being kinematic.
    int flags = _body->getCollisionFlags();
    if (kinematic)
    {
        flags = (flags | btCollisionObject::CF_KINEMATIC_OBJECT) & ~btCollisionObject::CF_STATIC_OBJECT;
        _body->setCollisionFlags(flags);
        _body->setActivationState(DISABLE_DEACTIVATION);
    }
    else
    {
        flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (_mass == 0.0f)
            flags |= btCollisionObject::CF_STATIC_OBJECT;
        _body->setCollisionFlags(flags);
        // Forced: Bullet keeps a body in DISABLE_DEACTIVATION against a plain state change, and a
        // body that was once kinematic would then never sleep.
        _body->forceActivationState(ACTIVE_TAG);
    }
}

void PhysicsRigidBody::enabling()
{
    _body->setMotionState(_motionState);
    syncInterpolation();
}

float PhysicsRigidBody::getFriction() const
{
    return _body->getFriction();
}

void PhysicsRigidBody::setFriction(float friction)
{
    _body->setFriction(friction);
}

float PhysicsRigidBody::getRestitution() const
{
    return _body->getRestitution();
}

void PhysicsRigidBody::setRestitution(float restitution)
{
    _body->setRestitution(restitution);
}

float PhysicsRigidBody::getLinearDamping() const
{
    return _body->getLinearDamping();
}

float PhysicsRigidBody::getAngularDamping() const
{
    return _body->getAngularDamping();
}

void PhysicsRigidBody::setDamping(float linearDamping, float angularDamping)
{
    _body->setDamping(linearDamping, angularDamping);
}

Vector3 PhysicsRigidBody::getLinearVelocity() const
{
    return fromBullet(_body->getLinearVelocity());
}

void PhysicsRigidBody::setLinearVelocity(const Vector3& velocity)
{
    _body->setLinearVelocity(toBullet(velocity));
}

Vector3 PhysicsRigidBody::getAngularVelocity() const
{
    return fromBullet(_body->getAngularVelocity());
}

void PhysicsRigidBody::setAngularVelocity(const Vector3& velocity)
{
    _body->setAngularVelocity(toBullet(velocity));
}

Vector3 PhysicsRigidBody::getAnisotropicFriction() const
{
    return fromBullet(_body->getAnisotropicFriction());
}

void PhysicsRigidBody::setAnisotropicFriction(const Vector3& friction)
{
    const bool isotropic = friction.x == 1.0f && friction.y == 1.0f && friction.z == 1.0f;
    _body->setAnisotropicFriction(toBullet(friction), isotropic ? btCollisionObject::CF_ANISOTROPIC_FRICTION_DISABLED
                                                                : btCollisionObject::CF_ANISOTROPIC_FRICTION);
}

Vector3 PhysicsRigidBody::getGravity() const
{
    return fromBullet(_body->getGravity());
}

void PhysicsRigidBody::setGravity(const Vector3& gravity)
{
    _body->setGravity(toBullet(gravity));
}

Vector3 PhysicsRigidBody::getLinearFactor() const
{
    return fromBullet(_body->getLinearFactor());
}

void PhysicsRigidBody::setLinearFactor(const Vector3& factor)
{
    _body->setLinearFactor(toBullet(factor));
}

Vector3 PhysicsRigidBody::getAngularFactor() const
{
    return fromBullet(_body->getAngularFactor());
}

void PhysicsRigidBody::setAngularFactor(const Vector3& factor)
{
    _body->setAngularFactor(toBullet(factor));
}

float PhysicsRigidBody::getHeight(float x, float z) const
{
    if (const Terrain* terrain = _node ? _node->getTerrain() : nullptr)
        return terrain->getHeight(x, z);
    PhysicsCollisionShape::HeightfieldData* data = _collisionShape ? _collisionShape->getHeightfieldData() : nullptr;
    if (!data)
    {
        TESSERA_WARN("Attempting to get the height of a non-heightfield rigid body.");
        return 0.0f;
    }
    if (data->inverseIsDirty)
    {
        _node->getWorldMatrix().invert(&data->inverse);
        data->inverseIsDirty = false;
    }
    Vector3 v;
    data->inverse.transformPoint(Vector3(x, 0.0f, z), &v);
    const HeightField* field = data->heightField;
    const float column = v.x + (field->getColumnCount() - 1) * 0.5f;
    const float row = v.z + (field->getRowCount() - 1) * 0.5f;
    Vector3 scale;
    _node->getWorldMatrix().getScale(&scale);
    return field->getHeight(column, row) * scale.y;
}

void PhysicsRigidBody::transformChanged(Transform* /*transform*/, intptr_t /*cookie*/)
{
    PhysicsCollisionShape::HeightfieldData* data = _collisionShape ? _collisionShape->getHeightfieldData() : nullptr;
    if (!data)
        return;
    data->inverseIsDirty = true;
    Vector3 scale;
    _node->getWorldMatrix().getScale(&scale);
    if (const Terrain* terrain = _node->getTerrain())
    {
        const Vector3& local = terrain->getLocalScale();
        scale.set(scale.x * local.x, scale.y * local.y, scale.z * local.z);
    }
    _collisionShape->getShape()->setLocalScaling(toBullet(scale));
    _motionState->setCenterOfMassOffset(
        Vector3(0.0f, -(data->minHeight + (data->maxHeight - data->minHeight) * 0.5f) * scale.y, 0.0f));
}

} // namespace tessera

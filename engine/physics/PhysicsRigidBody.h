#pragma once

#include "physics/PhysicsCollisionObject.h"
#include "scene/Transform.h"

#include <memory>
#include <vector>

class btRigidBody;

namespace tessera
{

struct LoadError;
class PhysicsConstraint;
class Properties;

/**
 * A simulated solid: static (mass 0), dynamic (moved by Bullet) or kinematic (moved by its node).
 * Its Bullet body and motion state lie in the memory right after it, in a slot of its pool (see
 * the .cpp): so one is made by create alone, never on the stack, as a member or as a base.
 */
class PhysicsRigidBody final : public PhysicsCollisionObject, public Transform::Listener
{
public:
    struct Parameters
    {
        Parameters() = default;
        Parameters(float mass, float friction, float restitution, float linearDamping, float angularDamping,
                   bool kinematic, const Vector3& anisotropicFriction, const Vector3& linearFactor,
                   const Vector3& angularFactor)
            : mass(mass), friction(friction), restitution(restitution), linearDamping(linearDamping),
              angularDamping(angularDamping), kinematic(kinematic), anisotropicFriction(anisotropicFriction),
              linearFactor(linearFactor), angularFactor(angularFactor)
        {
        }

        float mass = 0.0f;
        float friction = 0.5f;
        float restitution = 0.0f;
        float linearDamping = 0.0f;
        float angularDamping = 0.0f;
        bool kinematic = false;
        Vector3 anisotropicFriction{1.0f, 1.0f, 1.0f};
        Vector3 linearFactor{1.0f, 1.0f, 1.0f};
        Vector3 angularFactor{1.0f, 1.0f, 1.0f};
    };

    static PhysicsRigidBody* create(Node* node, const PhysicsCollisionShape::Definition& shape,
                                    const Parameters& parameters, int group = 1, int mask = -1);
    /**
     * As create, into `*body`; a shape that cannot be made (a mesh whose data does not read) is
     * false with the report create would make in `error`, and no body is built.
     */
    static bool parse(Node* node, const PhysicsCollisionShape::Definition& shape, const Parameters& parameters,
                      int group, int mask, PhysicsRigidBody** body, LoadError* error);
    ~PhysicsRigidBody() override;

    /** Reads a "collisionObject" section whose "type" is `nspace`. */
    static PhysicsRigidBody* create(Node* node, Properties* properties, const char* nspace = "RIGID_BODY");
    /** As create, into `*body`; a refusal is false with the report create would make in `error`. */
    static bool parse(Node* node, Properties* properties, const char* nspace, PhysicsRigidBody** body,
                      LoadError* error);

    Type getType() const override { return RIGID_BODY; }
    btCollisionObject* getCollisionObject() const override;
    btRigidBody* getBody() const { return _body; }

    void applyForce(const Vector3& force, const Vector3* relativePosition = nullptr);
    void applyImpulse(const Vector3& impulse, const Vector3* relativePosition = nullptr);
    void applyTorque(const Vector3& torque);
    void applyTorqueImpulse(const Vector3& impulse);

    void setKinematic(bool kinematic);

    float getMass() const { return _mass; }
    float getFriction() const;
    void setFriction(float friction);
    float getRestitution() const;
    void setRestitution(float restitution);
    float getLinearDamping() const;
    float getAngularDamping() const;
    void setDamping(float linearDamping, float angularDamping);
    Vector3 getLinearVelocity() const;
    void setLinearVelocity(const Vector3& velocity);
    Vector3 getAngularVelocity() const;
    void setAngularVelocity(const Vector3& velocity);
    Vector3 getAnisotropicFriction() const;
    void setAnisotropicFriction(const Vector3& friction);
    Vector3 getGravity() const;
    void setGravity(const Vector3& gravity);
    Vector3 getLinearFactor() const;
    void setLinearFactor(const Vector3& factor);
    Vector3 getAngularFactor() const;
    void setAngularFactor(const Vector3& factor);

    /** The height of a height-field body below world (x, z); 0 with a warning for other shapes. */
    float getHeight(float x, float z) const;

    void transformChanged(Transform* transform, intptr_t cookie) override;

    /** The constraints that join this body; it holds them and breaks them as it goes. */
    void addConstraint(PhysicsConstraint* constraint);
    void removeConstraint(PhysicsConstraint* constraint);
    size_t getConstraintCount() const { return _constraints ? _constraints->size() : 0; }
    /** Meshes and height fields cannot carry constraints. */
    bool supportsConstraints() const;

    static void operator delete(void* memory);

protected:
    /** Puts the body back at its node's current pose. */
    void enabling() override;

private:
    /** Takes over the reference to `shape`, made for the node with its centre-of-mass offset. */
    PhysicsRigidBody(Node* node, PhysicsCollisionShape* shape, const Vector3& offset, const Parameters& parameters,
                     int group, int mask);
    static void* operator new(size_t size);

    /** Puts the interpolation pose where the body is, so the first drawn frame does not jump. */
    void syncInterpolation();

    btRigidBody* _body = nullptr;
    float _mass;
    std::unique_ptr<std::vector<PhysicsConstraint*>> _constraints;
    // Set while the body breaks its constraints, which then leave no list of it.
    bool _destroying = false;
};

} // namespace tessera

#pragma once

#include "math/Quaternion.h"
#include "physics/PhysicsGhostObject.h"

#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletDynamics/Dynamics/btActionInterface.h>

namespace tessera
{

struct LoadError;

/**
 * A walking character on a ghost object: each physics step it leaves penetrations, steps up
 * over small obstacles, walks with sliding along what it meets, falls onto walkable ground and
 * pushes dynamic bodies it runs into. Its shape must be convex.
 */
class PhysicsCharacter : public PhysicsGhostObject
{
public:
    /** Runs the character's step once per Bullet sub-step. */
    class ActionInterface : public btActionInterface
    {
    public:
        explicit ActionInterface(PhysicsCharacter* character) : _character(character) {}
        void updateAction(btCollisionWorld* world, btScalar deltaTime) override;
        void debugDraw(btIDebugDraw*) override {}

    private:
        PhysicsCharacter* _character;
    };

    PhysicsCharacter(Node* node, const PhysicsCollisionShape::Definition& shape, float mass);
    /** Takes over the shape's reference; the shape must be convex. */
    PhysicsCharacter(Node* node, const MadeShape& shape, float mass);
    ~PhysicsCharacter() override;

    /** Reads a "collisionObject" section whose "type" is "CHARACTER". */
    static PhysicsCharacter* create(Node* node, Properties* properties);
    /** As create, into `*character`; a refusal is false with the report create would make in `error`. */
    static bool parse(Node* node, Properties* properties, PhysicsCharacter** character, LoadError* error);

    Type getType() const override { return CHARACTER; }

    float getMaxStepHeight() const { return _maxStepHeight; }
    void setMaxStepHeight(float height) { _maxStepHeight = height; }
    /** Degrees. */
    float getMaxSlopeAngle() const { return _maxSlopeAngle; }
    void setMaxSlopeAngle(float degrees);
    bool isPhysicsEnabled() const { return _physicsEnabled; }
    void setPhysicsEnabled(bool enabled) { _physicsEnabled = enabled; }
    float getMass() const { return _mass; }

    /** The free walk velocity, units per second. */
    void setVelocity(const Vector3& velocity) { _walkVelocity = velocity; }
    void setVelocity(float x, float y, float z) { _walkVelocity = Vector3(x, y, z); }
    /** Speed along the node's forward axis. */
    void setForwardVelocity(float velocity = 1.0f) { _forwardVelocity = velocity; }
    /** Speed along the node's right axis. */
    void setRightVelocity(float velocity = 1.0f) { _rightVelocity = velocity; }
    /** The walk velocity of the latest step plus the jump and fall velocity. */
    Vector3 getCurrentVelocity() const;

    /** Leaves the ground to reach the height against gravity; nothing while already in the air. */
    void jump(float height);

    void rotate(const Quaternion& rotation);
    void rotate(const Vector3& axis, float angle);
    void setRotation(const Quaternion& rotation);
    void setRotation(const Vector3& axis, float angle);

    /**
     * One step of dt seconds; Bullet calls it through the action. The step may end the
     * character: it moves the node, whose scripts may take the character away.
     */
    void step(btCollisionWorld* world, float dt);

private:
    /** Ignores hits on the character itself and on ghost objects. */
    class ClosestNotMeConvexResultCallback : public btCollisionWorld::ClosestConvexResultCallback
    {
    public:
        ClosestNotMeConvexResultCallback(PhysicsCharacter* me, const btVector3& from, const btVector3& to);
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override;

    private:
        PhysicsCharacter* _me;
    };

    /** Whether the ghost is in the world, where the sweeps can cast it. */
    bool inWorld() const;
    void computeWalkVelocity();
    void sweepForward(btCollisionWorld* world, float dt);
    /** stepUp: how far this step went up first, taken back here. */
    void sweepDown(btCollisionWorld* world, float dt, float stepUp);
    void slideAlongNormal(Vector3& target, const Vector3& normal) const;
    bool resolvePenetration(btCollisionWorld* world);
    /** The closest hit from stepPosition to target; false without one. */
    bool sweep(btCollisionWorld* world, const Vector3& target, float* fraction, Vector3* normal,
               const btCollisionObject** hit);
    void push(const btCollisionObject* hit, const Vector3& impulse);

    Vector3 _walkVelocity;
    float _forwardVelocity = 0.0f;
    float _rightVelocity = 0.0f;
    Vector3 _fallVelocity;
    Vector3 _stepVelocity;
    Vector3 _walkDirection;
    bool _penetrated = false;
    Vector3 _pushNormal;
    Vector3 _stepPosition;
    btManifoldArray _manifolds;
    float _maxStepHeight = 0.1f;
    float _maxSlopeAngle = 45.0f;
    float _maxSlopeCosine;
    bool _physicsEnabled = true;
    float _mass;
    ActionInterface* _action = nullptr;
};

} // namespace tessera

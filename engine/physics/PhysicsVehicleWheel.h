#pragma once

#include "math/Quaternion.h"
#include "physics/PhysicsCollisionObject.h"
#include "physics/PhysicsRigidBody.h"

struct btWheelInfo;
class btRaycastVehicle;

namespace tessera
{

struct LoadError;
class PhysicsVehicle;
class Properties;

/**
 * One wheel of a vehicle, on a node of its own: it finds its vehicle near it in the node tree,
 * keeps its settings in the vehicle's Bullet wheel and poses its node from Bullet's wheel with
 * some smoothing. A wheel without a vehicle warns and answers the default settings.
 */
class PhysicsVehicleWheel : public PhysicsCollisionObject
{
    friend class PhysicsVehicle;

public:
    explicit PhysicsVehicleWheel(Node* node);
    /** The shape and parameters are not used: the wheel is a ray of its vehicle. */
    PhysicsVehicleWheel(Node* node, const PhysicsCollisionShape::Definition& shape,
                        const PhysicsRigidBody::Parameters& parameters);
    ~PhysicsVehicleWheel() override;

    /** Reads a "collisionObject" section of a wheel (the node has checked its type). */
    static PhysicsVehicleWheel* create(Node* node, Properties* properties);
    /** As create, into `*wheel`; a refusal is false with the report create would make in `error`. */
    static bool parse(Node* node, Properties* properties, PhysicsVehicleWheel** wheel, LoadError* error);

    Type getType() const override { return VEHICLE_WHEEL; }
    /** The host's chassis; null while unbound. */
    btCollisionObject* getCollisionObject() const override;

    PhysicsVehicle* getHost() const { return _host; }
    int getWheelIndex() const { return _wheelIndex; }

    bool isSteerable() const;
    void setSteerable(bool steerable);
    Vector3 getWheelDirection() const;
    void setWheelDirection(const Vector3& direction);
    Vector3 getWheelAxle() const;
    void setWheelAxle(const Vector3& axle);
    /** The chassis connection point relative to the default one. */
    Vector3 getStrutConnectionOffset() const;
    void setStrutConnectionOffset(const Vector3& offset);
    float getStrutRestLength() const;
    void setStrutRestLength(float length);
    /** In units; Bullet keeps centimetres. */
    float getStrutTravelMax() const;
    void setStrutTravelMax(float travel);
    float getStrutStiffness() const;
    void setStrutStiffness(float stiffness);
    float getStrutDampingCompression() const;
    void setStrutDampingCompression(float damping);
    float getStrutDampingRelaxation() const;
    void setStrutDampingRelaxation(float damping);
    float getStrutForceMax() const;
    void setStrutForceMax(float force);
    float getFrictionBreakout() const;
    void setFrictionBreakout(float friction);
    float getWheelRadius() const;
    void setWheelRadius(float radius);
    float getRollInfluence() const;
    void setRollInfluence(float influence);

    /** Not supported: a wheel goes with its vehicle (fatal). */
    void setEnabled(bool enable);

    /** Follows Bullet's wheel (elapsed time in milliseconds); the host calls it every update. */
    void update(float elapsedTime);
    /** Poses the node from the latest update. */
    void transform(Node* node) const;

private:
    /** Takes the section's settings into the host's Bullet wheel. */
    void read(Properties* properties);
    void bindToHost();
    void addBulletWheel(btRaycastVehicle* vehicle);
    Vector3 getDefaultConnectionPoint() const;
    /** The host's Bullet wheel; null with a warning while unbound. */
    btWheelInfo* info() const;
    /** Where the host's pose puts the wheel's rest position. */
    Vector3 wheelPosition() const;

    PhysicsVehicle* _host = nullptr;
    int _wheelIndex = 0;
    Vector3 _bindOffset;
    Vector3 _smoothedCorrection;
    Quaternion _orientation;
};

} // namespace tessera

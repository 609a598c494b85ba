#pragma once

#include "physics/PhysicsCollisionObject.h"
#include "physics/PhysicsRigidBody.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <vector>

namespace tessera
{

struct LoadError;
class PhysicsVehicleWheel;
class Properties;

/**
 * A car on Bullet's raycast vehicle: a chassis rigid body of its own plus wheels that are
 * suspension rays. Driver input (steering -1..1, braking and driving 0..1) is shaped by speed
 * (less steering and braking at speed, less drive near top speed, more when slow) and an
 * aerodynamic downforce holds the car to the ground. The vehicle and its wheels let go of each
 * other when either is destroyed.
 */
class PhysicsVehicle : public PhysicsCollisionObject
{
    friend class PhysicsVehicleWheel;

public:
    PhysicsVehicle(Node* node, const PhysicsCollisionShape::Definition& shape,
                   const PhysicsRigidBody::Parameters& parameters);
    /** Takes over the chassis. */
    PhysicsVehicle(Node* node, PhysicsRigidBody* rigidBody);
    ~PhysicsVehicle() override;

    /** Reads a "collisionObject" section whose "type" is "VEHICLE". */
    static PhysicsVehicle* create(Node* node, Properties* properties);
    /** As create, into `*vehicle`; a refusal is false with the report create would make in `error`. */
    static bool parse(Node* node, Properties* properties, PhysicsVehicle** vehicle, LoadError* error);

    Type getType() const override { return VEHICLE; }
    /** The chassis body. */
    btCollisionObject* getCollisionObject() const override;

    /** Elapsed time in milliseconds; the inputs are shaped and handed to the wheels. */
    void update(float elapsedTime, float steering, float braking, float driving);
    /** Stops the chassis and forgets the smoothed speed. */
    void reset();

    /** Bullet's speed along the chassis's forward axis, negative when rolling backwards. */
    float getSpeedKph() const;
    float getSpeedSmoothKph() const { return _smoothedSpeed; }

    float getSteeringGain() const { return _steeringGain; }
    void setSteeringGain(float gain) { _steeringGain = gain; }
    float getBrakingForce() const { return _brakingForce; }
    void setBrakingForce(float force) { _brakingForce = force; }
    float getDrivingForce() const { return _drivingForce; }
    void setDrivingForce(float force) { _drivingForce = force; }
    float getSteerdownSpeed() const { return _steerdownSpeed; }
    float getSteerdownGain() const { return _steerdownGain; }
    void setSteerdown(float speed, float gain);
    float getBrakedownStart() const { return _brakedownStart; }
    float getBrakedownFull() const { return _brakedownFull; }
    void setBrakedown(float start, float full);
    float getDrivedownStart() const { return _drivedownStart; }
    float getDrivedownFull() const { return _drivedownFull; }
    void setDrivedown(float start, float full);
    float getBoostSpeed() const { return _boostSpeed; }
    float getBoostGain() const { return _boostGain; }
    void setBoost(float speed, float gain);
    float getDownforce() const { return _downforce; }
    void setDownforce(float downforce) { _downforce = downforce; }

    PhysicsRigidBody* getRigidBody() const { return _rigidBody; }
    unsigned int getNumWheels() const { return static_cast<unsigned int>(_wheels.size()); }
    /** Null past the last wheel. */
    PhysicsVehicleWheel* getWheel(unsigned int index) const;
    /** Binds the wheel to this vehicle (away from any host it had) with a default Bullet wheel. */
    void addWheel(PhysicsVehicleWheel* wheel);

    /**
     * Takes the chassis and its wheels' suspension out of the world or puts them back, at the
     * node's pose. The chassis's state is the vehicle's: node activation ends here too.
     */
    void setEnabled(bool enable);

    btRaycastVehicle* getVehicle() const { return _vehicle; }

private:
    /** What parse reads, without a refusal scope of its own. */
    static bool read(Node* node, Properties* properties, PhysicsVehicle** vehicle, LoadError* error);

    /** Casts the suspension rays past the chassis itself. */
    class VehicleNotMeRaycaster : public btVehicleRaycaster
    {
    public:
        VehicleNotMeRaycaster(btDynamicsWorld* world, btCollisionObject* chassis) : _world(world), _chassis(chassis) {}
        void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

    private:
        btDynamicsWorld* _world;
        btCollisionObject* _chassis;
    };

    void initialize();
    /** Takes a destroyed or rehomed wheel out of the list and out of Bullet. */
    void removeWheel(PhysicsVehicleWheel* wheel);
    void applyDownforce();

    float _steeringGain = 0.5f;
    float _brakingForce = 350.0f;
    float _drivingForce = 2000.0f;
    float _steerdownSpeed = 0.0f;
    float _steerdownGain = 1.0f;
    float _brakedownStart = 1000.0f;
    float _brakedownFull = 0.0f;
    float _drivedownStart = 1000.0f;
    float _drivedownFull = 0.0f;
    float _boostSpeed = 0.0f;
    float _boostGain = 1.0f;
    float _downforce = 0.0f;
    float _smoothedSpeed = 0.0f;
    PhysicsRigidBody* _rigidBody = nullptr;
    btRaycastVehicle::btVehicleTuning _vehicleTuning;
    VehicleNotMeRaycaster* _raycaster = nullptr;
    btRaycastVehicle* _vehicle = nullptr;
    // Whether the raycast vehicle is among the world's actions, which hold no duplicates check.
    bool _vehicleInWorld = false;
    std::vector<PhysicsVehicleWheel*> _wheels;
};

} // namespace tessera

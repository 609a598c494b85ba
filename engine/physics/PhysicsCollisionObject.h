#pragma once

#include "foundation/EnumTable.h"
#include "foundation/LoadError.h"
#include "math/Vector3.h"
#include "physics/PhysicsCollisionShape.h"

#include <LinearMath/btMotionState.h>
#include <LinearMath/btTransform.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class btCollisionObject;

namespace tessera
{

class Node;
class PhysicsCharacter;
class PhysicsGhostObject;
class PhysicsRigidBody;
class PhysicsVehicle;
class PhysicsVehicleWheel;

/**
 * What every physical presence of a node shares: enabling, the static/kinematic/dynamic tests,
 * the instant contact test and the collision listeners, and the motion state that keeps the
 * node and the Bullet object in step.
 */
class PhysicsCollisionObject
{
    friend class PhysicsController;

public:
    enum Type
    {
        RIGID_BODY = 0,
        CHARACTER = 1,
        GHOST_OBJECT = 2,
        VEHICLE = 3,
        VEHICLE_WHEEL = 4,
        NONE = 5
    };

    /**
     * Two objects; a null objectB stands for any other object. A pair also knows each object by
     * its serial (see getSerial), taken as the object is given to it: the objects are the ones
     * it was made with even when a later object takes the address of one that went.
     */
    struct CollisionPair
    {
        /** The objects must exist (or be null). */
        CollisionPair(PhysicsCollisionObject* objectA = nullptr, PhysicsCollisionObject* objectB = nullptr)
            : objectA(objectA), objectB(objectB), serialA(serialOf(objectA)), serialB(serialOf(objectB))
        {
        }
        /** Equal pairs hold the same two objects in either order. */
        bool operator<(const CollisionPair& other) const;

        /** Each object while it is the one the pair was given; null once it went. */
        PhysicsCollisionObject* liveObjectA() const;
        PhysicsCollisionObject* liveObjectB() const;
        /** Gives the pair another object (which must exist, or be null). */
        void setObjectA(PhysicsCollisionObject* object);
        void setObjectB(PhysicsCollisionObject* object);
        /** Whether both objects (objectB when there is one) are still those the pair was given. */
        bool isAlive() const;

        PhysicsCollisionObject* objectA;
        PhysicsCollisionObject* objectB;
        std::uint64_t serialA;
        std::uint64_t serialB;
    };

    /**
     * Whether `object` is a collision object that has not been destroyed: a pair kept past the
     * end of one of its objects holds a pointer nobody may follow.
     */
    static bool isAlive(const PhysicsCollisionObject* object);
    /**
     * Whether `object` is still the object of that serial: neither destroyed nor followed at its
     * address by a later object (rigid bodies reuse the slots of those that went).
     */
    static bool isAlive(const PhysicsCollisionObject* object, std::uint64_t serial);

    /**
     * Hears when a pair starts and stops touching. A listener that is destroyed leaves every
     * pair record at once, so it is never called afterwards.
     */
    class CollisionListener
    {
    public:
        enum EventType
        {
            COLLIDING = 0,
            NOT_COLLIDING = 1
        };

        virtual ~CollisionListener();
        virtual void collisionEvent(EventType type, const CollisionPair& collisionPair, const Vector3& contactPointA,
                                    const Vector3& contactPointB) = 0;
    };

    /** A listener that calls a script function. */
    class ScriptListener : public CollisionListener
    {
    public:
        explicit ScriptListener(const char* url);
        void collisionEvent(EventType type, const CollisionPair& collisionPair, const Vector3& contactPointA,
                            const Vector3& contactPointB) override;

        std::string url;
        std::string function;
    };

    /**
     * Moves the node of a dynamic body after each step and hands the node's pose to Bullet for
     * kinematic objects. The centre-of-mass offset places the body relative to the node.
     */
    class PhysicsMotionState : public btMotionState
    {
    public:
        PhysicsMotionState(Node* node, PhysicsCollisionObject* collisionObject,
                           const Vector3* centerOfMassOffset = nullptr);
        void getWorldTransform(btTransform& transform) const override;
        void setWorldTransform(const btTransform& transform) override;
        void refreshFromNode() const;
        void setCenterOfMassOffset(const Vector3& offset);
        Vector3 getCenterOfMassOffset() const;

        BT_DECLARE_ALIGNED_ALLOCATOR();

    private:
        Node* _node;
        PhysicsCollisionObject* _collisionObject;
        btTransform _centerOfMassOffset;
        mutable btTransform _worldTransform;
        bool _offset = false;
    };

    virtual ~PhysicsCollisionObject();
    virtual Type getType() const = 0;
    virtual btCollisionObject* getCollisionObject() const = 0;

    Node* getNode() const { return _node; }
    /** Tells this object from every other made in the program, before or after it; never 0. */
    std::uint64_t getSerial() const { return _serial; }
    PhysicsCollisionShape* getCollisionShape() const { return _collisionShape; }
    PhysicsCollisionShape::Type getShapeType() const;
    /** Whether the object is in the world; a vehicle is there through its chassis. */
    bool isEnabled() const;
    bool isKinematic() const;
    bool isStatic() const;
    bool isDynamic() const;
    void setEnabled(bool enable);

    /** Whether Bullet sees the two objects in contact now; false without another object. */
    bool collidesWith(PhysicsCollisionObject* object) const;

    void addCollisionListener(CollisionListener* listener, PhysicsCollisionObject* object = nullptr);
    void removeCollisionListener(CollisionListener* listener, PhysicsCollisionObject* object = nullptr);
    void addCollisionListener(const char* function, PhysicsCollisionObject* object = nullptr);
    void removeCollisionListener(const char* function, PhysicsCollisionObject* object = nullptr);

    PhysicsRigidBody* asRigidBody();
    PhysicsGhostObject* asGhostObject();
    PhysicsCharacter* asCharacter();
    PhysicsVehicle* asVehicle();
    PhysicsVehicleWheel* asVehicleWheel();

    PhysicsMotionState* getMotionState() const { return _motionState; }

protected:
    PhysicsCollisionObject(Node* node, int group = 1, int mask = -1);

    /** Called as a disabled object is enabled again, after its motion state saw the node. */
    virtual void enabling() {}
    /** Takes the object out of the controller's collision records, for kinds not in the world themselves. */
    void leaveCollisionRecords();

    /**
     * Kept by an object while it moves a node (in a step, or for a call). Moving a node tells its
     * scripts, which may let go of the node or take the object (or others) away. The node is
     * held until the hold goes; after each move the object asks whether it is still there, and
     * touches nothing of itself once it is not.
     */
    class NodeHold
    {
    public:
        NodeHold(const PhysicsCollisionObject* object, Node* node);
        ~NodeHold();
        NodeHold(const NodeHold&) = delete;
        NodeHold& operator=(const NodeHold&) = delete;

        /** Whether the object the hold was taken for still exists. */
        bool objectLives() const { return isAlive(_object, _serial); }

    private:
        const PhysicsCollisionObject* _object;
        std::uint64_t _serial;
        Node* _node;
    };

    Node* _node;
    PhysicsCollisionShape* _collisionShape = nullptr;
    bool _enabled = true;
    std::unique_ptr<std::vector<ScriptListener*>> _scriptListeners;
    PhysicsMotionState* _motionState = nullptr;
    int _group;
    int _mask;

private:
    static std::uint64_t serialOf(const PhysicsCollisionObject* object) { return object ? object->_serial : 0; }

    std::uint64_t _serial;

    PhysicsCollisionObject(const PhysicsCollisionObject&) = delete;
    PhysicsCollisionObject& operator=(const PhysicsCollisionObject&) = delete;
};

template <>
const EnumTable& enumTable<PhysicsCollisionObject::Type>();
template <>
const EnumTable& enumTable<PhysicsCollisionObject::CollisionListener::EventType>();

/**
 * `parse(error)`, a reader that builds a collision object into `*object`, under a refusal scope
 * of its own (see LoadRefusals): a value refused below it is its refusal, and an object built
 * before the refusal came to light goes again, so nothing of a refused definition stays in the
 * world.
 */
template <class Object, class Parse>
bool parseObjectRefusing(Object** object, LoadError* error, Parse parse)
{
    if (parseRefusing(error, parse))
        return true;
    delete *object;
    *object = nullptr;
    return false;
}

} // namespace tessera

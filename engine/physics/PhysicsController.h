#pragma once

#include "foundation/EnumTable.h"
#include "graphics/Mesh.h"
#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "physics/PhysicsCollisionObject.h"
#include "physics/PhysicsCollisionShape.h"
#include "script/ScriptTarget.h"

#include <LinearMath/btIDebugDraw.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btDbvtBroadphase;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btGhostPairCallback;
class btTypedConstraint;

namespace tessera
{

class HeightField;
struct LoadError;
class Matrix;
class MeshBatch;
class Node;
class PhysicsConstraint;
class PhysicsFixedConstraint;
class PhysicsGenericConstraint;
class PhysicsHingeConstraint;
class PhysicsRigidBody;
class PhysicsSocketConstraint;
class PhysicsSpringConstraint;
class Ray;

/**
 * The game's one Bullet world: stepped once per running frame, with the collision-pair
 * registry behind the collision listeners, the world's sleep status and the shape cache.
 */
class PhysicsController : public ScriptTarget
{
    friend class PhysicsCollisionObject;
    friend class PhysicsCollisionShape;

public:
    /** Hears when the whole world wakes up or falls asleep. */
    class Listener
    {
    public:
        enum EventType
        {
            ACTIVATED = 0,
            DEACTIVATED = 1
        };

        virtual ~Listener() = default;
        virtual void statusEvent(EventType type) = 0;
    };

    /**
     * The vertex and index data of a mesh as its bundle stores it. Only the first vertex element
     * is read, and it must hold at least three floats (the position).
     */
    struct MeshData
    {
        struct Part
        {
            Mesh::PrimitiveType primitiveType = Mesh::TRIANGLES;
            Mesh::IndexFormat indexFormat = Mesh::INDEX16;
            unsigned int indexCount = 0;
            std::vector<unsigned char> indexData;
        };

        unsigned int vertexSize = 0;       // bytes from one vertex to the next
        unsigned int positionElements = 0; // float components of the first element
        unsigned int vertexCount = 0;
        std::vector<unsigned char> vertexData;
        std::vector<Part> parts;
    };

    /**
     * Reads a mesh's data from where the mesh was loaded. Mesh data is kept only in bundles;
     * the bundle reader installs itself here. Returns false when nothing could be read.
     */
    using MeshDataReader = bool (*)(const Mesh* mesh, MeshData* data);
    static void setMeshDataReader(MeshDataReader reader);

    /** What a ray or a sweep hit first. */
    struct HitResult
    {
        PhysicsCollisionObject* object = nullptr;
        Vector3 point;
        float fraction = 1.0f; // 0 to 1 along the ray or sweep
        Vector3 normal;
    };

    /** Lets a query skip objects and reject hits. */
    class HitFilter
    {
    public:
        virtual ~HitFilter() = default;
        /** True skips the object altogether. */
        virtual bool filter(PhysicsCollisionObject* object);
        /** False rejects the hit; a later accepted hit further along can still win. */
        virtual bool hit(const HitResult& result);
    };

    PhysicsController();
    ~PhysicsController() override;
    PhysicsController(const PhysicsController&) = delete;
    PhysicsController& operator=(const PhysicsController&) = delete;

    void initialize();
    void finalize();
    /** Steps the world by the frame's elapsed game time (milliseconds). */
    void update(float elapsedTime);

    void addStatusListener(Listener* listener);
    void removeStatusListener(Listener* listener);

    const Vector3& getGravity() const { return _gravity; }
    void setGravity(const Vector3& gravity);

    void addCollisionObject(PhysicsCollisionObject* object);
    void removeCollisionObject(PhysicsCollisionObject* object, bool removeListeners);

    void addCollisionListener(PhysicsCollisionObject::CollisionListener* listener, PhysicsCollisionObject* objectA,
                              PhysicsCollisionObject* objectB);
    /** Drops the whole record of the pair at the next step, whatever listener is named. */
    void removeCollisionListener(PhysicsCollisionObject::CollisionListener* listener, PhysicsCollisionObject* objectA,
                                 PhysicsCollisionObject* objectB);

    /**
     * The shape of a definition for a node, with one reference for the caller. Writes the
     * centre-of-mass offset (except for meshes, which keep the node's origin).
     */
    PhysicsCollisionShape* createShape(Node* node, const PhysicsCollisionShape::Definition& shape,
                                       Vector3* centerOfMassOffset, bool dynamic);
    /**
     * As createShape, into `*shape`; a shape that cannot be made (a mesh whose data does not
     * read, a height field of less than one cell) is false with the report createShape would make.
     */
    bool parseShape(Node* node, const PhysicsCollisionShape::Definition& definition, Vector3* centerOfMassOffset,
                    bool dynamic, PhysicsCollisionShape** shape, LoadError* error);

    // Constraints. The bodies own what these make. A null body A (or B, where B is required)
    // gives a warning and null; a mesh or height-field body is fatal.

    /** False, with the report the constraint factories would make, when either body cannot take a constraint. */
    static bool checkConstraintBodies(PhysicsRigidBody* a, PhysicsRigidBody* b, LoadError* error);
    PhysicsFixedConstraint* createFixedConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b = nullptr);
    PhysicsGenericConstraint* createGenericConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b = nullptr);
    PhysicsGenericConstraint* createGenericConstraint(PhysicsRigidBody* a, const Quaternion& rotationOffsetA,
                                                      const Vector3& translationOffsetA, PhysicsRigidBody* b = nullptr,
                                                      const Quaternion& rotationOffsetB = Quaternion(),
                                                      const Vector3& translationOffsetB = Vector3());
    PhysicsHingeConstraint* createHingeConstraint(PhysicsRigidBody* a, const Quaternion& rotationOffsetA,
                                                  const Vector3& translationOffsetA, PhysicsRigidBody* b = nullptr,
                                                  const Quaternion& rotationOffsetB = Quaternion(),
                                                  const Vector3& translationOffsetB = Vector3());
    PhysicsSocketConstraint* createSocketConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b = nullptr);
    PhysicsSocketConstraint* createSocketConstraint(PhysicsRigidBody* a, const Vector3& translationOffsetA,
                                                    PhysicsRigidBody* b = nullptr,
                                                    const Vector3& translationOffsetB = Vector3());
    PhysicsSpringConstraint* createSpringConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b);
    PhysicsSpringConstraint* createSpringConstraint(PhysicsRigidBody* a, const Quaternion& rotationOffsetA,
                                                    const Vector3& translationOffsetA, PhysicsRigidBody* b,
                                                    const Quaternion& rotationOffsetB,
                                                    const Vector3& translationOffsetB);

    /**
     * The first object along the ray within distance times the direction's length (the
     * direction is not normalised). No hit, a zero distance or a zero direction answer false.
     */
    bool rayTest(const Ray& ray, float distance, HitResult* result = nullptr, HitFilter* filter = nullptr);
    /**
     * Where a box, sphere or capsule object would first hit something on its way from its node's
     * pose to endPosition; any other object answers false.
     */
    bool sweepTest(PhysicsCollisionObject* object, const Vector3& endPosition, HitResult* result = nullptr,
                   HitFilter* filter = nullptr);

    /**
     * Turns Bullet's debug output into coloured lines, batched: one draw per 4096 lines. Lines
     * are taken between begin and end; drawDebug wraps the world's debug drawing in them.
     */
    class DebugDrawer : public btIDebugDraw
    {
    public:
        /** Needs a GL context. */
        DebugDrawer();
        ~DebugDrawer() override;
        DebugDrawer(const DebugDrawer&) = delete;
        DebugDrawer& operator=(const DebugDrawer&) = delete;

        void begin(const Matrix& viewProjection);
        void end();

        void drawLine(const btVector3& from, const btVector3& to, const btVector3& fromColor,
                      const btVector3& toColor) override;
        void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
        void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance, int lifeTime,
                              const btVector3& color) override;
        void reportErrorWarning(const char* warningString) override;
        void draw3dText(const btVector3& location, const char* textString) override;
        void setDebugMode(int mode) override { _mode = mode; }
        int getDebugMode() const override { return _mode; }

        MeshBatch* getMeshBatch() const { return _meshBatch; }
        /** Batch draws since the last begin. */
        unsigned int getDrawCount() const { return _drawCount; }

    private:
        void flush();

        int _mode = 6155; // wireframe, boxes, contact points, constraints and their limits
        MeshBatch* _meshBatch = nullptr;
        int _lineCount = 0;
        unsigned int _drawCount = 0;
    };

    /** Draws the world's wireframe, contacts and constraints in lines. Needs a GL context. */
    void drawDebug(const Matrix& viewProjection);
    /** Made at the first call: it needs a GL context, which the world does not. */
    DebugDrawer* getDebugDrawer();

    btDiscreteDynamicsWorld* getWorld() const { return _world; }
    /** How many shapes the cache holds. */
    size_t getShapeCount() const { return _shapes.size(); }

    void addScriptCallback(const char* eventName, const char* function) override;
    void removeScriptCallback(const char* eventName, const char* function) override;

private:
    /** The events the class announces to scripts. */
    const ScriptEvents& scriptEvents() const override;

    enum PairStatus
    {
        PAIR_STALE = 1,
        PAIR_TOUCHING = 2,
        PAIR_LISTENED = 4,
        PAIR_DROPPED = 8,
        // The record names an object that no longer exists: nothing of it is called or handed
        // over, and it counts as absent until it is erased.
        PAIR_DEAD = 16
    };

    struct CollisionRecord
    {
        // A listener destroyed while records name it leaves a null here.
        std::vector<PhysicsCollisionObject::CollisionListener*> listeners;
        int status = 0;
    };

    class CollisionCallback;
    friend class CollisionCallback;

    bool checkConstraintRigidBodies(PhysicsRigidBody* a, PhysicsRigidBody* b);
    void addConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b, PhysicsConstraint* constraint);
    /** Checks the bodies (null, with a warning, where one the kind needs is missing), then joins what make() builds. */
    template <class Make>
    auto createConstraint(const char* kind, bool needB, PhysicsRigidBody* a, PhysicsRigidBody* b, Make make)
        -> decltype(make());

    using PairMap = std::map<PhysicsCollisionObject::CollisionPair, CollisionRecord>;

    /** A touch a contact test found, told to its record's listeners once the test is over. */
    struct StartedContact
    {
        PairMap::iterator record;
        PhysicsCollisionObject::CollisionPair pair;
        Vector3 pointA;
        Vector3 pointB;
    };

    /** A live record of the pair, made fresh when there is none (or only a dead one). */
    PairMap::iterator recordOf(const PhysicsCollisionObject::CollisionPair& pair, bool* existed = nullptr);
    void contactAdded(const PhysicsCollisionObject::CollisionPair& pair, const Vector3& pointA, const Vector3& pointB);
    void updateStatus();
    /** Tells the pairs' listeners what the step began and ended; records go as they are dropped. */
    void reportCollisions();
    /** Each listener is handed a pair of its own, never a key of the records. */
    void notifyEnded(const CollisionRecord& record, PhysicsCollisionObject::CollisionPair pair);
    void notifyStarted();
    /** Takes the object out of every record; records are erased now or, mid-walk, marked dead. */
    void purgeObject(PhysicsCollisionObject* object);
    void purgeListener(PhysicsCollisionObject::CollisionListener* listener);
    void removeShape(PhysicsCollisionShape* shape);

    PhysicsCollisionShape* createBox(const Vector3& extents, const Vector3& scale);
    PhysicsCollisionShape* createSphere(float radius, const Vector3& scale);
    PhysicsCollisionShape* createCapsule(float radius, float height, const Vector3& scale);
    bool parseHeightfield(Node* node, HeightField* heightfield, Vector3* centerOfMassOffset,
                          PhysicsCollisionShape** shape, LoadError* error);
    bool parseMesh(Mesh* mesh, const Vector3& scale, bool dynamic, PhysicsCollisionShape** shape, LoadError* error);

    btDefaultCollisionConfiguration* _collisionConfiguration = nullptr;
    btCollisionDispatcher* _dispatcher = nullptr;
    btDbvtBroadphase* _broadphase = nullptr;
    btSequentialImpulseConstraintSolver* _solver = nullptr;
    btDiscreteDynamicsWorld* _world = nullptr;
    btGhostPairCallback* _ghostPairCallback = nullptr;
    bool _ghostPairCallbackInstalled = false;
    std::vector<PhysicsCollisionShape*> _shapes;
    Listener::EventType _status = Listener::DEACTIVATED;
    std::unique_ptr<std::vector<Listener*>> _statusListeners;
    Vector3 _gravity{0.0f, -9.8f, 0.0f};
    PairMap _pairRecords;
    std::vector<StartedContact> _startedContacts;
    std::vector<std::string> _statusScriptCallbacks;
    // Nonzero while the registry is walked: records are then marked, never erased.
    int _walking = 0;
    DebugDrawer* _debugDrawer = nullptr;
};

template <>
const EnumTable& enumTable<PhysicsController::Listener::EventType>();

} // namespace tessera

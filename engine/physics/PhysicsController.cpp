#include "physics/PhysicsController.h"

#include "foundation/Logger.h"
#include "graphics/Effect.h"
#include "graphics/HeightField.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Mesh.h"
#include "graphics/MeshBatch.h"
#include "graphics/MeshPart.h"
#include "graphics/Model.h"
#include "graphics/RenderState.h"
#include "graphics/Terrain.h"
#include "graphics/VertexFormat.h"
#include "math/BoundingBox.h"
#include "math/BoundingSphere.h"
#include "math/Matrix.h"
#include "math/Ray.h"
#include "physics/BulletMath.h"
#include "physics/PhysicsGenericConstraint.h"
#include "physics/PhysicsHingeConstraint.h"
#include "physics/PhysicsRigidBody.h"
#include "physics/PhysicsSocketConstraint.h"
#include "scene/Node.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <memory>
#include <vector>

namespace tessera
{
namespace
{

PhysicsController::MeshDataReader meshDataReader = nullptr;

const EnumName statusNames[] = {
    {"ACTIVATED", PhysicsController::Listener::ACTIVATED},
    {"DEACTIVATED", PhysicsController::Listener::DEACTIVATED},
};

Vector3 multiply(const Vector3& a, const Vector3& b)
{
    return Vector3(a.x * b.x, a.y * b.y, a.z * b.z);
}

// The bounding volume of the models on a node and its subtree, depth first (the node, then each
// child in order with its own subtree): the first model sets the volume, later ones merge into it.
// Nodes without models leave it as it was (zero when none is found). The walk keeps its own stack,
// so a deep tree from a file cannot exhaust the call stack.
void modelBounds(Node* root, BoundingBox* box, BoundingSphere* sphere)
{
    bool found = false;
    std::vector<Node*> pending{root};
    while (!pending.empty())
    {
        Node* node = pending.back();
        pending.pop_back();
        Model* model = node->getModel();
        if (model && model->getMesh())
        {
            const Mesh* mesh = model->getMesh();
            if (found)
            {
                box->merge(mesh->getBoundingBox());
                sphere->merge(mesh->getBoundingSphere());
            }
            else
            {
                box->set(mesh->getBoundingBox());
                sphere->set(mesh->getBoundingSphere());
                found = true;
            }
        }
        // Children go on in reverse so that the first child is walked first.
        const size_t mark = pending.size();
        for (Node* child = node->getFirstChild(); child; child = child->getNextSibling())
            pending.push_back(child);
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(mark), pending.end());
    }
}

} // namespace

template <>
const EnumTable& enumTable<PhysicsController::Listener::EventType>()
{
    static const EnumTable table = makeEnumTable("PhysicsController::Listener::EventType", statusNames);
    return table;
}

// --- contact reports -------------------------------------------------------------------------

class PhysicsController::CollisionCallback : public btCollisionWorld::ContactResultCallback
{
public:
    explicit CollisionCallback(PhysicsController* controller) : _controller(controller) {}

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int, int,
                             const btCollisionObjectWrapper* wrapper1, int, int) override
    {
        auto* objectA = static_cast<PhysicsCollisionObject*>(wrapper0->getCollisionObject()->getUserPointer());
        auto* objectB = static_cast<PhysicsCollisionObject*>(wrapper1->getCollisionObject()->getUserPointer());
        // Objects the engine did not put into the world have no engine object to report.
        if (objectA && objectB)
        {
            _controller->contactAdded(PhysicsCollisionObject::CollisionPair(objectA, objectB),
                                      fromBullet(point.getPositionWorldOnA()), fromBullet(point.getPositionWorldOnB()));
        }
        return 0.0f;
    }

private:
    PhysicsController* _controller;
};

// --- life cycle --------------------------------------------------------------------------------

void PhysicsController::setMeshDataReader(MeshDataReader reader)
{
    meshDataReader = reader;
}

PhysicsController::PhysicsController()
{
    registerEvent("statusEvent", "[PhysicsController::Listener::EventType]");
    _collisionCallback = new CollisionCallback(this);
}

PhysicsController::~PhysicsController()
{
    finalize();
    delete _collisionCallback;
    delete _debugDrawer;
}

void PhysicsController::initialize()
{
    if (_world)
        return;
    // Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms, about 4 MiB; a
    // game's world uses far fewer at once, and the dispatcher allocates past a full pool.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    _collisionConfiguration = new btDefaultCollisionConfiguration(pools);
    _dispatcher = new btCollisionDispatcher(_collisionConfiguration);
    _broadphase = new btDbvtBroadphase();
    _solver = new btSequentialImpulseConstraintSolver();
    _world = new btDiscreteDynamicsWorld(_dispatcher, _broadphase, _solver, _collisionConfiguration);
    _world->setGravity(toBullet(_gravity));
    // Installed with the first ghost object (see addCollisionObject): the pair cache calls it for
    // every pair it adds or removes, a cost a world without ghosts has no reason to pay.
    _ghostPairCallback = new btGhostPairCallback();
    _ghostPairCallbackInstalled = false;
    _world->getDispatchInfo().m_allowedCcdPenetration = 0.0001f;
    if (_debugDrawer)
        _world->setDebugDrawer(_debugDrawer);
}

void PhysicsController::finalize()
{
    delete _world;
    _world = nullptr;
    delete _ghostPairCallback;
    _ghostPairCallback = nullptr;
    delete _solver;
    _solver = nullptr;
    delete _broadphase;
    _broadphase = nullptr;
    delete _dispatcher;
    _dispatcher = nullptr;
    delete _collisionConfiguration;
    _collisionConfiguration = nullptr;
}

void PhysicsController::addStatusListener(Listener* listener)
{
    if (!_statusListeners)
        _statusListeners = std::make_unique<std::vector<Listener*>>();
    _statusListeners->push_back(listener);
}

void PhysicsController::removeStatusListener(Listener* listener)
{
    if (!_statusListeners)
        return;
    auto it = std::find(_statusListeners->begin(), _statusListeners->end(), listener);
    if (it != _statusListeners->end())
        _statusListeners->erase(it);
}

void PhysicsController::addScriptCallback(const char* eventName, const char* function)
{
    ScriptTarget::addScriptCallback(eventName, function);
    if (eventName && function && std::strcmp(eventName, "statusEvent") == 0)
        _statusScriptCallbacks.push_back(function);
}

void PhysicsController::removeScriptCallback(const char* eventName, const char* function)
{
    ScriptTarget::removeScriptCallback(eventName, function);
    if (!eventName || !function || std::strcmp(eventName, "statusEvent") != 0)
        return;
    auto it = std::find(_statusScriptCallbacks.begin(), _statusScriptCallbacks.end(), function);
    if (it != _statusScriptCallbacks.end())
        _statusScriptCallbacks.erase(it);
}

void PhysicsController::setGravity(const Vector3& gravity)
{
    _gravity = gravity;
    if (_world)
        _world->setGravity(toBullet(gravity));
}

// --- objects -----------------------------------------------------------------------------------

void PhysicsController::addCollisionObject(PhysicsCollisionObject* object)
{
    btCollisionObject* collisionObject = object->getCollisionObject();
    // A vehicle's Bullet object is its chassis, whose engine object is the chassis body.
    const PhysicsCollisionObject::Type type = object->getType();
    if (collisionObject && type != PhysicsCollisionObject::VEHICLE && type != PhysicsCollisionObject::VEHICLE_WHEEL)
        collisionObject->setUserPointer(object);
    const auto group = static_cast<short>(object->_group);
    const auto mask = static_cast<short>(object->_mask);
    switch (object->getType())
    {
    case PhysicsCollisionObject::RIGID_BODY:
        if (_world && collisionObject)
            _world->addRigidBody(static_cast<btRigidBody*>(collisionObject), group, mask);
        break;
    case PhysicsCollisionObject::CHARACTER:
    case PhysicsCollisionObject::GHOST_OBJECT:
        if (_world && collisionObject)
        {
            // Before the object joins: its pairs are made as it does.
            if (!_ghostPairCallbackInstalled)
            {
                _world->getBroadphase()->getOverlappingPairCache()->setInternalGhostPairCallback(_ghostPairCallback);
                _ghostPairCallbackInstalled = true;
            }
            _world->addCollisionObject(collisionObject, group, mask);
        }
        break;
    // A vehicle is in the world through its chassis, and a wheel through its vehicle: toggling
    // their node's activation moves the chassis alone.
    case PhysicsCollisionObject::VEHICLE:
        if (_world && collisionObject)
            _world->addRigidBody(static_cast<btRigidBody*>(collisionObject), group, mask);
        break;
    case PhysicsCollisionObject::VEHICLE_WHEEL:
        break;
    default:
        TESSERA_ERROR("Unsupported collision object type (%d).", object->getType());
    }
}

void PhysicsController::removeCollisionObject(PhysicsCollisionObject* object, bool removeListeners)
{
    if (btCollisionObject* collisionObject = object->getCollisionObject())
    {
        switch (object->getType())
        {
        case PhysicsCollisionObject::RIGID_BODY:
            if (_world)
                _world->removeRigidBody(static_cast<btRigidBody*>(collisionObject));
            break;
        case PhysicsCollisionObject::CHARACTER:
        case PhysicsCollisionObject::GHOST_OBJECT:
            if (_world)
                _world->removeCollisionObject(collisionObject);
            break;
        case PhysicsCollisionObject::VEHICLE:
            if (_world)
                _world->removeRigidBody(static_cast<btRigidBody*>(collisionObject));
            break;
        case PhysicsCollisionObject::VEHICLE_WHEEL:
            break;
        default:
            TESSERA_ERROR("Unsupported collision object type (%d).", object->getType());
        }
    }
    if (removeListeners)
        purgeObject(object);
}

// --- the pair registry ---------------------------------------------------------------------------

PhysicsController::CollisionRecord& PhysicsController::recordOf(const PhysicsCollisionObject::CollisionPair& pair,
                                                                bool* existed)
{
    auto it = _pairRecords.find(pair);
    if (it == _pairRecords.end())
    {
        if (existed)
            *existed = false;
        return _pairRecords.emplace(pair, CollisionRecord()).first->second;
    }
    // A record left by an object that no longer exists belongs to nobody: an object made since
    // at the same address starts afresh.
    if (it->second.status & PAIR_DEAD)
    {
        if (existed)
            *existed = false;
        it->second = CollisionRecord();
        return it->second;
    }
    if (existed)
        *existed = true;
    return it->second;
}

void PhysicsController::addCollisionListener(PhysicsCollisionObject::CollisionListener* listener,
                                             PhysicsCollisionObject* objectA, PhysicsCollisionObject* objectB)
{
    if (!listener || !objectA)
        return;
    CollisionRecord& record = recordOf(PhysicsCollisionObject::CollisionPair(objectA, objectB));
    record.listeners.push_back(listener);
    record.status |= PAIR_LISTENED;
}

void PhysicsController::removeCollisionListener(PhysicsCollisionObject::CollisionListener* /*listener*/,
                                                PhysicsCollisionObject* objectA, PhysicsCollisionObject* objectB)
{
    auto it = _pairRecords.find(PhysicsCollisionObject::CollisionPair(objectA, objectB));
    if (it != _pairRecords.end())
        it->second.status |= PAIR_DROPPED;
}

void PhysicsController::purgeObject(PhysicsCollisionObject* object)
{
    for (auto it = _pairRecords.begin(); it != _pairRecords.end();)
    {
        if (it->first.objectA != object && it->first.objectB != object)
        {
            ++it;
            continue;
        }
        if (_walking)
        {
            it->second.status |= PAIR_DROPPED | PAIR_DEAD;
            ++it;
        }
        else
            it = _pairRecords.erase(it);
    }
}

void PhysicsController::purgeListener(PhysicsCollisionObject::CollisionListener* listener)
{
    // Entries become null rather than going: a walk may be running over these very vectors.
    for (auto& entry : _pairRecords)
        std::replace(entry.second.listeners.begin(), entry.second.listeners.end(), listener,
                     static_cast<PhysicsCollisionObject::CollisionListener*>(nullptr));
}

// The listeners of an event are those the record had when the event began: a listener may add
// listeners (itself included) as it runs, and those hear the next event, not this one; one it
// removes or destroys is not called after that. So the walk goes by index up to the count it
// started with, over a vector that may grow and whose destroyed entries turn null.
void PhysicsController::notifyEnded(const CollisionRecord& record, const PhysicsCollisionObject::CollisionPair& pair)
{
    const int stopping = (record.status & PAIR_DROPPED) ? PAIR_DEAD : PAIR_DROPPED | PAIR_DEAD;
    const size_t count = record.listeners.size();
    for (size_t i = 0; i < count && i < record.listeners.size(); ++i)
    {
        if (record.status & stopping)
            return;
        if (PhysicsCollisionObject::CollisionListener* listener = record.listeners[i])
            listener->collisionEvent(PhysicsCollisionObject::CollisionListener::NOT_COLLIDING, pair, Vector3::zero(),
                                     Vector3::zero());
    }
}

void PhysicsController::contactAdded(const PhysicsCollisionObject::CollisionPair& pair, const Vector3& pointA,
                                     const Vector3& pointB)
{
    bool existed = false;
    CollisionRecord& record = recordOf(pair, &existed);
    if (!existed)
    {
        auto appendFrom = [&](PhysicsCollisionObject* object)
        {
            auto it = _pairRecords.find(PhysicsCollisionObject::CollisionPair(object, nullptr));
            if (it != _pairRecords.end() && !(it->second.status & PAIR_DEAD))
                record.listeners.insert(record.listeners.end(), it->second.listeners.begin(),
                                        it->second.listeners.end());
        };
        appendFrom(pair.objectA);
        appendFrom(pair.objectB);
    }
    if (!(record.status & PAIR_TOUCHING))
    {
        const size_t count = record.listeners.size();
        for (size_t i = 0; i < count && i < record.listeners.size(); ++i)
        {
            if (record.status & (PAIR_DROPPED | PAIR_DEAD))
                break;
            if (PhysicsCollisionObject::CollisionListener* listener = record.listeners[i])
                listener->collisionEvent(PhysicsCollisionObject::CollisionListener::COLLIDING, pair, pointA, pointB);
        }
    }
    record.status = (record.status & ~PAIR_STALE) | PAIR_TOUCHING;
}

// --- stepping ----------------------------------------------------------------------------------

void PhysicsController::updateStatus()
{
    if (!_statusListeners && _statusScriptCallbacks.empty())
        return;
    const btCollisionObjectArray& objects = _world->getCollisionObjectArray();
    bool awake = false;
    for (int i = 0; i < objects.size() && !awake; ++i)
    {
        const int state = objects[i]->getActivationState();
        awake = state != ISLAND_SLEEPING && state != DISABLE_SIMULATION;
    }
    const Listener::EventType status = awake ? Listener::ACTIVATED : Listener::DEACTIVATED;
    if (status == _status)
        return;
    _status = status;
    if (_statusListeners)
    {
        // A copy: a listener may add or remove listeners.
        const std::vector<Listener*> listeners = *_statusListeners;
        for (Listener* listener : listeners)
            listener->statusEvent(status);
    }
    fireScriptEvent<void>("statusEvent", static_cast<int>(status));
}

void PhysicsController::update(float elapsedTime)
{
    if (!_world)
        return;
    _world->stepSimulation(elapsedTime * 0.001f, 10, 1.0f / 60.0f);
    updateStatus();

    ++_walking;
    // Drop pass.
    for (auto it = _pairRecords.begin(); it != _pairRecords.end();)
    {
        CollisionRecord& record = it->second;
        if (record.status & PAIR_DROPPED)
        {
            if ((record.status & PAIR_TOUCHING) && !(record.status & PAIR_DEAD) && it->first.objectB)
                notifyEnded(record, PhysicsCollisionObject::CollisionPair(it->first.objectA, nullptr));
            it = _pairRecords.erase(it);
            continue;
        }
        record.status |= PAIR_STALE;
        ++it;
    }
    // Test pass. Contacts may add records as it runs; a map keeps its iterators valid.
    for (auto& entry : _pairRecords)
    {
        const int status = entry.second.status;
        if (!(status & PAIR_LISTENED) || (status & (PAIR_DROPPED | PAIR_DEAD)))
            continue;
        btCollisionObject* objectA = entry.first.objectA->getCollisionObject();
        if (entry.first.objectB)
            _world->contactPairTest(objectA, entry.first.objectB->getCollisionObject(), *_collisionCallback);
        else
            _world->contactTest(objectA, *_collisionCallback);
    }
    // Release pass.
    for (auto& entry : _pairRecords)
    {
        CollisionRecord& record = entry.second;
        if (!(record.status & PAIR_STALE) || (record.status & PAIR_DEAD))
            continue;
        if ((record.status & PAIR_TOUCHING) && entry.first.objectB)
            notifyEnded(record, entry.first);
        record.status &= ~PAIR_TOUCHING;
    }
    --_walking;

    // Records of objects destroyed during the walk, and listeners that went with them.
    for (auto it = _pairRecords.begin(); it != _pairRecords.end();)
    {
        if (it->second.status & PAIR_DEAD)
        {
            it = _pairRecords.erase(it);
            continue;
        }
        auto& listeners = it->second.listeners;
        listeners.erase(std::remove(listeners.begin(), listeners.end(), nullptr), listeners.end());
        ++it;
    }
}

// --- shapes ------------------------------------------------------------------------------------

void PhysicsController::removeShape(PhysicsCollisionShape* shape)
{
    auto it = std::find(_shapes.begin(), _shapes.end(), shape);
    if (it != _shapes.end())
        _shapes.erase(it);
}

PhysicsCollisionShape* PhysicsController::createShape(Node* node, const PhysicsCollisionShape::Definition& shape,
                                                      Vector3* centerOfMassOffset, bool dynamic)
{
    Vector3 scale;
    node->getWorldMatrix().getScale(&scale);
    BoundingBox box;
    BoundingSphere sphere;
    // Implicit sizes come from the models' bounds, and so do the centres that explicit sizes
    // give relative to them.
    const bool sized = shape.type == PhysicsCollisionShape::SHAPE_BOX ||
                       shape.type == PhysicsCollisionShape::SHAPE_SPHERE ||
                       shape.type == PhysicsCollisionShape::SHAPE_CAPSULE;
    if (sized && (!shape.explicitSize || !shape.centerAbsolute))
        modelBounds(node, &box, &sphere);
    const Vector3 boxCenter = box.getCenter();

    switch (shape.type)
    {
    case PhysicsCollisionShape::SHAPE_BOX:
    {
        if (shape.explicitSize)
        {
            const Vector3 center(shape.data.box.center[0], shape.data.box.center[1], shape.data.box.center[2]);
            const Vector3 extents(shape.data.box.extents[0], shape.data.box.extents[1], shape.data.box.extents[2]);
            *centerOfMassOffset = shape.centerAbsolute ? -center : -multiply(boxCenter + center, scale);
            return createBox(extents, Vector3::one());
        }
        const Vector3 extents(std::fabs(box.max.x - box.min.x), std::fabs(box.max.y - box.min.y),
                              std::fabs(box.max.z - box.min.z));
        *centerOfMassOffset = -multiply(boxCenter, scale);
        return createBox(extents, scale);
    }
    case PhysicsCollisionShape::SHAPE_SPHERE:
    {
        if (shape.explicitSize)
        {
            const Vector3 center(shape.data.sphere.center[0], shape.data.sphere.center[1], shape.data.sphere.center[2]);
            *centerOfMassOffset = shape.centerAbsolute ? -center : -multiply(sphere.center + center, scale);
            return createSphere(shape.data.sphere.radius, Vector3::one());
        }
        *centerOfMassOffset = -multiply(sphere.center, scale);
        return createSphere(sphere.radius, scale);
    }
    case PhysicsCollisionShape::SHAPE_CAPSULE:
    {
        if (shape.explicitSize)
        {
            const Vector3 center(shape.data.capsule.center[0], shape.data.capsule.center[1],
                                 shape.data.capsule.center[2]);
            *centerOfMassOffset = shape.centerAbsolute ? -center : -multiply(boxCenter + center, scale);
            return createCapsule(shape.data.capsule.radius, shape.data.capsule.height, Vector3::one());
        }
        const float radius = std::max(std::fabs(box.max.x - box.min.x) * 0.5f, std::fabs(box.max.z - box.min.z) * 0.5f);
        const float height = std::fabs(box.max.y - box.min.y);
        *centerOfMassOffset = -multiply(boxCenter, scale);
        return createCapsule(radius, height, scale);
    }
    case PhysicsCollisionShape::SHAPE_HEIGHTFIELD:
        if (shape.explicitSize)
            return createHeightfield(node, shape.data.heightfield, centerOfMassOffset);
        if (!node || !node->getTerrain())
            TESSERA_ERROR(
                "Empty heightfield collision shapes can only be used on nodes that have an attached Terrain.");
        return createHeightfield(node, node->getTerrain()->getHeightField(), centerOfMassOffset);
    case PhysicsCollisionShape::SHAPE_MESH:
        return createMesh(shape.data.mesh, scale, dynamic);
    default:
        TESSERA_ERROR("Unsupported collision shape type (%d).", shape.type);
    }
}

PhysicsCollisionShape* PhysicsController::createBox(const Vector3& extents, const Vector3& scale)
{
    const btVector3 halfExtents(scale.x * extents.x * 0.5f, scale.y * extents.y * 0.5f, scale.z * extents.z * 0.5f);
    for (PhysicsCollisionShape* shape : _shapes)
    {
        if (shape->getType() != PhysicsCollisionShape::SHAPE_BOX)
            continue;
        auto* box = static_cast<btBoxShape*>(shape->getShape());
        if (box->getHalfExtentsWithMargin() == halfExtents)
        {
            shape->addRef();
            return shape;
        }
    }
    auto* shape = new PhysicsCollisionShape(PhysicsCollisionShape::SHAPE_BOX, new btBoxShape(halfExtents));
    _shapes.push_back(shape);
    return shape;
}

PhysicsCollisionShape* PhysicsController::createSphere(float radius, const Vector3& scale)
{
    const float r = radius * std::max(std::max(scale.x, scale.y), scale.z);
    for (PhysicsCollisionShape* shape : _shapes)
    {
        if (shape->getType() != PhysicsCollisionShape::SHAPE_SPHERE)
            continue;
        if (static_cast<btSphereShape*>(shape->getShape())->getRadius() == r)
        {
            shape->addRef();
            return shape;
        }
    }
    auto* shape = new PhysicsCollisionShape(PhysicsCollisionShape::SHAPE_SPHERE, new btSphereShape(r));
    _shapes.push_back(shape);
    return shape;
}

PhysicsCollisionShape* PhysicsController::createCapsule(float radius, float height, const Vector3& scale)
{
    const float r = radius * std::max(scale.x, scale.z);
    // A capsule shorter than its two caps is a sphere, not a cylinder of negative height.
    const float h = std::max(0.0f, height * scale.y - 2.0f * radius);
    for (PhysicsCollisionShape* shape : _shapes)
    {
        if (shape->getType() != PhysicsCollisionShape::SHAPE_CAPSULE)
            continue;
        auto* capsule = static_cast<btCapsuleShape*>(shape->getShape());
        if (capsule->getRadius() == r && capsule->getHalfHeight() == h * 0.5f)
        {
            shape->addRef();
            return shape;
        }
    }
    auto* shape = new PhysicsCollisionShape(PhysicsCollisionShape::SHAPE_CAPSULE, new btCapsuleShape(r, h));
    _shapes.push_back(shape);
    return shape;
}

PhysicsCollisionShape* PhysicsController::createHeightfield(Node* node, HeightField* heightfield,
                                                            Vector3* centerOfMassOffset)
{
    // Bullet needs at least one cell; a field made by code is checked here as files are on loading.
    if (!heightfield || heightfield->getColumnCount() < 2 || heightfield->getRowCount() < 2)
        TESSERA_ERROR("Heightfield collision shapes need at least 2 x 2 heights.");
    const unsigned int columns = heightfield->getColumnCount();
    const unsigned int rows = heightfield->getRowCount();
    const float* heights = heightfield->getArray();
    float minHeight = FLT_MAX;
    float maxHeight = -FLT_MAX;
    for (size_t i = 0, n = static_cast<size_t>(columns) * rows; i < n; ++i)
    {
        minHeight = std::min(minHeight, heights[i]);
        maxHeight = std::max(maxHeight, heights[i]);
    }
    Vector3 scale;
    node->getWorldMatrix().getScale(&scale);
    // The heights are in grid steps and height units: a terrain's scale turns them into its size.
    if (const Terrain* terrain = node->getTerrain())
    {
        const Vector3& local = terrain->getLocalScale();
        scale.set(scale.x * local.x, scale.y * local.y, scale.z * local.z);
    }
    *centerOfMassOffset = Vector3(0.0f, -(minHeight + (maxHeight - minHeight) * 0.5f) * scale.y, 0.0f);

    auto* data = new PhysicsCollisionShape::HeightfieldData();
    data->heightField = heightfield;
    heightfield->addRef();
    data->minHeight = minHeight;
    data->maxHeight = maxHeight;

    auto* bulletShape = new btHeightfieldTerrainShape(static_cast<int>(columns), static_cast<int>(rows), heights, 1.0f,
                                                      minHeight, maxHeight, 1, PHY_FLOAT, false);
    bulletShape->setLocalScaling(toBullet(scale));
    auto* shape = new PhysicsCollisionShape(PhysicsCollisionShape::SHAPE_HEIGHTFIELD, bulletShape);
    shape->_heightfieldData = data;
    _shapes.push_back(shape);
    return shape;
}

namespace
{

uint32_t indexAt(const unsigned char* data, unsigned int size, size_t i)
{
    if (size == 1)
        return data[i];
    if (size == 2)
    {
        uint16_t value;
        std::memcpy(&value, data + i * 2, 2);
        return value;
    }
    uint32_t value;
    std::memcpy(&value, data + i * 4, 4);
    return value;
}

// What the shape will read must lie inside the data: positions inside each vertex, vertices
// inside the buffer, indices inside the vertices.
const char* checkMeshData(const PhysicsController::MeshData& data)
{
    if (data.positionElements < 3)
        return "the first vertex element holds fewer than three floats";
    if (data.vertexSize < data.positionElements * sizeof(float))
        return "the vertex stride is smaller than the position";
    if (static_cast<uint64_t>(data.vertexCount) * data.vertexSize > data.vertexData.size())
        return "the vertex data is shorter than its vertices";
    for (const auto& part : data.parts)
    {
        const unsigned int size = indexSize(part.indexFormat);
        if (size == 0)
            continue; // reported as an unsupported index format where it is used
        if (static_cast<uint64_t>(part.indexCount) * size > part.indexData.size())
            return "an index array is shorter than its index count";
        for (size_t i = 0; i < part.indexCount; ++i)
        {
            if (indexAt(part.indexData.data(), size, i) >= data.vertexCount)
                return "an index names a vertex beyond the vertex data";
        }
    }
    return nullptr;
}

bool isTriangles(Mesh* mesh)
{
    if (mesh->getPartCount() == 0)
        return mesh->getPrimitiveType() == Mesh::TRIANGLES;
    for (unsigned int i = 0; i < mesh->getPartCount(); ++i)
    {
        if (mesh->getPart(i)->getPrimitiveType() != Mesh::TRIANGLES)
            return false;
    }
    return true;
}

PHY_ScalarType bulletIndexType(unsigned int size)
{
    return size == 1 ? PHY_UCHAR : size == 2 ? PHY_SHORT : PHY_INTEGER;
}

} // namespace

PhysicsCollisionShape* PhysicsController::createMesh(Mesh* mesh, const Vector3& scale, bool dynamic)
{
    if (!mesh)
        TESSERA_ERROR("Cannot create mesh rigid body for mesh without valid URL.");
    const char* url = mesh->getUrl() ? mesh->getUrl() : "";
    // Mesh data lives in bundles, which are read by URL.
    if (!meshDataReader && url[0] == '\0')
        TESSERA_ERROR("Cannot create mesh rigid body for mesh without valid URL.");
    if (!dynamic && !isTriangles(mesh))
        TESSERA_ERROR("Mesh rigid bodies are currently only supported on meshes with TRIANGLES primitive type.");
    MeshData data;
    if (!meshDataReader || !meshDataReader(mesh, &data))
        TESSERA_ERROR("Failed to load mesh data from url '%s'.", url);
    if (const char* problem = checkMeshData(data))
        TESSERA_ERROR("Invalid mesh data from url '%s': %s.", url, problem);

    auto* meshData = new PhysicsCollisionShape::MeshData();
    meshData->positions.resize(static_cast<size_t>(data.vertexCount) * 3);
    for (size_t v = 0; v < data.vertexCount; ++v)
    {
        float position[3];
        std::memcpy(position, data.vertexData.data() + v * data.vertexSize, sizeof(position));
        meshData->positions[v * 3] = position[0] * scale.x;
        meshData->positions[v * 3 + 1] = position[1] * scale.y;
        meshData->positions[v * 3 + 2] = position[2] * scale.z;
    }

    if (dynamic)
    {
        if (data.vertexCount == 0)
        {
            delete meshData;
            TESSERA_ERROR("Cannot create a convex hull of mesh '%s': it has no vertices.", url);
        }
        btConvexHullShape original(meshData->positions.data(), static_cast<int>(data.vertexCount), 3 * sizeof(float));
        btShapeHull hull(&original);
        hull.buildHull(original.getMargin());
        auto* bulletShape = new btConvexHullShape(reinterpret_cast<const btScalar*>(hull.getVertexPointer()),
                                                  hull.numVertices(), sizeof(btVector3));
        delete meshData;
        auto* shape = new PhysicsCollisionShape(PhysicsCollisionShape::SHAPE_MESH, bulletShape);
        _shapes.push_back(shape);
        return shape;
    }

    auto* meshInterface = new btTriangleIndexVertexArray();
    auto addIndexed = [&](std::vector<unsigned char>& indices, unsigned int indexCount, unsigned int indexSize)
    {
        btIndexedMesh indexed;
        indexed.m_numTriangles = static_cast<int>(indexCount / 3);
        indexed.m_triangleIndexBase = indices.data();
        indexed.m_triangleIndexStride = static_cast<int>(3 * indexSize);
        // The real vertex count: Bullet walks this many vertices when it measures the mesh.
        indexed.m_numVertices = static_cast<int>(data.vertexCount);
        indexed.m_vertexBase = reinterpret_cast<const unsigned char*>(meshData->positions.data());
        indexed.m_vertexStride = 3 * sizeof(float);
        indexed.m_vertexType = PHY_FLOAT;
        meshInterface->addIndexedMesh(indexed, bulletIndexType(indexSize));
    };
    size_t triangles = 0;
    if (!data.parts.empty())
    {
        meshData->indexArrays.reserve(data.parts.size());
        for (auto& part : data.parts)
        {
            const unsigned int size = indexSize(part.indexFormat);
            if (size == 0)
            {
                delete meshInterface;
                delete meshData;
                TESSERA_ERROR("Unsupported index format (%d).", part.indexFormat);
            }
            meshData->indexArrays.push_back(std::move(part.indexData));
            addIndexed(meshData->indexArrays.back(), part.indexCount, size);
            triangles += part.indexCount / 3;
        }
    }
    else
    {
        std::vector<unsigned char> indices(static_cast<size_t>(data.vertexCount) * 4);
        for (uint32_t i = 0; i < data.vertexCount; ++i)
            std::memcpy(indices.data() + i * 4, &i, 4);
        meshData->indexArrays.push_back(std::move(indices));
        addIndexed(meshData->indexArrays.back(), data.vertexCount, 4);
        triangles = data.vertexCount / 3;
    }
    if (triangles == 0)
    {
        delete meshInterface;
        delete meshData;
        TESSERA_ERROR("Cannot create mesh rigid body for mesh '%s': it has no triangles.", url);
    }
    auto* bulletShape = new btBvhTriangleMeshShape(meshInterface, true, true);
    auto* shape = new PhysicsCollisionShape(PhysicsCollisionShape::SHAPE_MESH, bulletShape, meshInterface);
    shape->_meshData = meshData;
    _shapes.push_back(shape);
    return shape;
}

// --- constraints -------------------------------------------------------------------------------

bool PhysicsController::checkConstraintRigidBodies(PhysicsRigidBody* a, PhysicsRigidBody* b)
{
    if (!a->supportsConstraints())
        TESSERA_ERROR("Rigid body '%s' does not support constraints; unexpected behavior may occur.",
                      a->getNode()->getId());
    if (b && !b->supportsConstraints())
        TESSERA_ERROR("Rigid body '%s' does not support constraints; unexpected behavior may occur.",
                      b->getNode()->getId());
    return true;
}

void PhysicsController::addConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b, PhysicsConstraint* constraint)
{
    a->addConstraint(constraint);
    // One body at both ends owns the constraint once.
    if (b && b != a)
        b->addConstraint(constraint);
    if (_world)
        _world->addConstraint(constraint->getConstraint(), false);
}

namespace
{

// The bodies every factory needs: a always, b where the kind cannot do without it.
bool haveBodies(PhysicsRigidBody* a, PhysicsRigidBody* b, bool needB, const char* kind)
{
    if (!a)
    {
        TESSERA_WARN("A %s constraint needs a rigid body A.", kind);
        return false;
    }
    if (needB && !b)
    {
        TESSERA_WARN("A %s constraint needs two rigid bodies.", kind);
        return false;
    }
    return true;
}

} // namespace

template <class Make>
auto PhysicsController::createConstraint(const char* kind, bool needB, PhysicsRigidBody* a, PhysicsRigidBody* b,
                                         Make make) -> decltype(make())
{
    if (!haveBodies(a, b, needB, kind))
        return nullptr;
    checkConstraintRigidBodies(a, b);
    auto* constraint = make();
    addConstraint(a, b, constraint);
    return constraint;
}

PhysicsFixedConstraint* PhysicsController::createFixedConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b)
{
    return createConstraint("fixed", false, a, b, [&] { return new PhysicsFixedConstraint(a, b); });
}

PhysicsGenericConstraint* PhysicsController::createGenericConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b)
{
    return createConstraint("generic", false, a, b, [&] { return new PhysicsGenericConstraint(a, b); });
}

PhysicsGenericConstraint*
PhysicsController::createGenericConstraint(PhysicsRigidBody* a, const Quaternion& rotationOffsetA,
                                           const Vector3& translationOffsetA, PhysicsRigidBody* b,
                                           const Quaternion& rotationOffsetB, const Vector3& translationOffsetB)
{
    return createConstraint("generic", false, a, b,
                            [&]
                            {
                                return new PhysicsGenericConstraint(a, rotationOffsetA, translationOffsetA, b,
                                                                    rotationOffsetB, translationOffsetB);
                            });
}

PhysicsHingeConstraint* PhysicsController::createHingeConstraint(PhysicsRigidBody* a, const Quaternion& rotationOffsetA,
                                                                 const Vector3& translationOffsetA, PhysicsRigidBody* b,
                                                                 const Quaternion& rotationOffsetB,
                                                                 const Vector3& translationOffsetB)
{
    return createConstraint("hinge", false, a, b,
                            [&] {
                                return new PhysicsHingeConstraint(a, rotationOffsetA, translationOffsetA, b,
                                                                  rotationOffsetB, translationOffsetB);
                            });
}

PhysicsSocketConstraint* PhysicsController::createSocketConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b)
{
    return createConstraint("socket", false, a, b, [&] { return new PhysicsSocketConstraint(a, b); });
}

PhysicsSocketConstraint* PhysicsController::createSocketConstraint(PhysicsRigidBody* a,
                                                                   const Vector3& translationOffsetA,
                                                                   PhysicsRigidBody* b,
                                                                   const Vector3& translationOffsetB)
{
    return createConstraint("socket", false, a, b,
                            [&] { return new PhysicsSocketConstraint(a, translationOffsetA, b, translationOffsetB); });
}

PhysicsSpringConstraint* PhysicsController::createSpringConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b)
{
    return createConstraint("spring", true, a, b, [&] { return new PhysicsSpringConstraint(a, b); });
}

PhysicsSpringConstraint*
PhysicsController::createSpringConstraint(PhysicsRigidBody* a, const Quaternion& rotationOffsetA,
                                          const Vector3& translationOffsetA, PhysicsRigidBody* b,
                                          const Quaternion& rotationOffsetB, const Vector3& translationOffsetB)
{
    return createConstraint("spring", true, a, b,
                            [&]
                            {
                                return new PhysicsSpringConstraint(a, rotationOffsetA, translationOffsetA, b,
                                                                   rotationOffsetB, translationOffsetB);
                            });
}

// --- queries -------------------------------------------------------------------------------------

bool PhysicsController::HitFilter::filter(PhysicsCollisionObject* /*object*/)
{
    return false;
}

bool PhysicsController::HitFilter::hit(const HitResult& /*result*/)
{
    return true;
}

namespace
{

PhysicsCollisionObject* engineObject(const btCollisionObject* object)
{
    return object ? static_cast<PhysicsCollisionObject*>(object->getUserPointer()) : nullptr;
}

bool groupsMeet(const btBroadphaseProxy* proxy, int group, int mask)
{
    return (proxy->m_collisionFilterGroup & mask) != 0 && (group & proxy->m_collisionFilterMask) != 0;
}

class RayHitCollector : public btCollisionWorld::ClosestRayResultCallback
{
public:
    RayHitCollector(const btVector3& from, const btVector3& to, PhysicsController::HitFilter* filter)
        : ClosestRayResultCallback(from, to), _filter(filter)
    {
        m_collisionFilterGroup = 1;
        m_collisionFilterMask = -1;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        if (!groupsMeet(proxy, m_collisionFilterGroup, m_collisionFilterMask))
            return false;
        PhysicsCollisionObject* object = engineObject(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!object)
            return false;
        return !(_filter && _filter->filter(object));
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& rayResult, bool normalInWorldSpace) override
    {
        PhysicsCollisionObject* object = engineObject(rayResult.m_collisionObject);
        if (!object)
            return 1.0f;
        if (_filter)
        {
            _scratch.object = object;
            btVector3 point;
            point.setInterpolate3(m_rayFromWorld, m_rayToWorld, rayResult.m_hitFraction);
            _scratch.point = fromBullet(point);
            _scratch.fraction = rayResult.m_hitFraction;
            _scratch.normal =
                fromBullet(normalInWorldSpace ? rayResult.m_hitNormalLocal
                                              : rayResult.m_collisionObject->getWorldTransform().getBasis() *
                                                    rayResult.m_hitNormalLocal);
            if (!_filter->hit(_scratch))
                return 1.0f;
        }
        return ClosestRayResultCallback::addSingleResult(rayResult, normalInWorldSpace);
    }

private:
    PhysicsController::HitFilter* _filter;
    PhysicsController::HitResult _scratch;
};

class SweepHitCollector : public btCollisionWorld::ClosestConvexResultCallback
{
public:
    SweepHitCollector(PhysicsCollisionObject* me, PhysicsController::HitFilter* filter)
        : ClosestConvexResultCallback(btVector3(0.0f, 0.0f, 0.0f), btVector3(0.0f, 0.0f, 0.0f)), _me(me),
          _filter(filter)
    {
        m_collisionFilterGroup = 1;
        m_collisionFilterMask = -1;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        if (!groupsMeet(proxy, m_collisionFilterGroup, m_collisionFilterMask))
            return false;
        PhysicsCollisionObject* object = engineObject(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!object || object == _me || proxy->m_clientObject == _me->getCollisionObject())
            return false;
        return !(_filter && _filter->filter(object));
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& convexResult, bool normalInWorldSpace) override
    {
        PhysicsCollisionObject* object = engineObject(convexResult.m_hitCollisionObject);
        if (!object)
            return 1.0f;
        if (_filter)
        {
            _scratch.object = object;
            _scratch.point = fromBullet(convexResult.m_hitPointLocal);
            _scratch.fraction = convexResult.m_hitFraction;
            _scratch.normal =
                fromBullet(normalInWorldSpace ? convexResult.m_hitNormalLocal
                                              : convexResult.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                    convexResult.m_hitNormalLocal);
            if (!_filter->hit(_scratch))
                return 1.0f;
        }
        return ClosestConvexResultCallback::addSingleResult(convexResult, normalInWorldSpace);
    }

private:
    PhysicsCollisionObject* _me;
    PhysicsController::HitFilter* _filter;
    PhysicsController::HitResult _scratch;
};

} // namespace

bool PhysicsController::rayTest(const Ray& ray, float distance, HitResult* result, HitFilter* filter)
{
    // A ray of no length finds nothing; Bullet would divide by its zero direction.
    if (!_world || distance == 0.0f || ray.getDirection().isZero())
        return false;
    const btVector3 from = toBullet(ray.getOrigin());
    const btVector3 to = toBullet(ray.getOrigin() + ray.getDirection() * distance);
    RayHitCollector collector(from, to, filter);
    _world->rayTest(from, to, collector);
    if (!collector.hasHit())
        return false;
    if (result)
    {
        result->object = engineObject(collector.m_collisionObject);
        result->point = fromBullet(collector.m_hitPointWorld);
        result->fraction = collector.m_closestHitFraction;
        result->normal = fromBullet(collector.m_hitNormalWorld);
    }
    return true;
}

bool PhysicsController::sweepTest(PhysicsCollisionObject* object, const Vector3& endPosition, HitResult* result,
                                  HitFilter* filter)
{
    if (!_world || !object || !object->getCollisionShape() || !object->getCollisionObject())
        return false;
    const PhysicsCollisionShape::Type type = object->getShapeType();
    if (type != PhysicsCollisionShape::SHAPE_BOX && type != PhysicsCollisionShape::SHAPE_SPHERE &&
        type != PhysicsCollisionShape::SHAPE_CAPSULE)
        return false;

    btTransform start;
    start.setIdentity();
    if (Node* node = object->getNode())
    {
        const Matrix& world = node->getWorldMatrix();
        Quaternion rotation;
        world.getRotation(&rotation);
        Vector3 translation;
        world.getTranslation(&translation);
        start.setRotation(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w));
        start.setOrigin(toBullet(translation));
    }
    btTransform end(start.getRotation(), toBullet(endPosition));

    SweepHitCollector collector(object, filter);
    _world->convexSweepTest(static_cast<btConvexShape*>(object->getCollisionShape()->getShape()), start, end, collector,
                            _world->getDispatchInfo().m_allowedCcdPenetration);
    if (!collector.hasHit() || collector.m_closestHitFraction >= 1.0f)
        return false;
    if (result)
    {
        result->object = engineObject(collector.m_hitCollisionObject);
        result->point = fromBullet(collector.m_hitPointWorld);
        result->fraction = collector.m_closestHitFraction;
        result->normal = fromBullet(collector.m_hitNormalWorld);
    }
    return true;
}

// --- debug drawing -------------------------------------------------------------------------------

namespace
{

const char* const debugVertexShader = "uniform mat4 u_viewProjectionMatrix;\n"
                                      "attribute vec4 a_position;\n"
                                      "attribute vec4 a_color;\n"
                                      "varying vec4 v_color;\n"
                                      "void main(void) {\n"
                                      "    v_color = a_color;\n"
                                      "    gl_Position = u_viewProjectionMatrix * a_position;\n"
                                      "}";

const char* const debugFragmentShader = "varying vec4 v_color;\n"
                                        "void main(void) {\n"
                                        "   gl_FragColor = v_color;\n"
                                        "}";

const int DEBUG_BATCH_LINES = 4096;

} // namespace

PhysicsController::DebugDrawer::DebugDrawer()
{
    Effect* effect = Effect::createFromSource(debugVertexShader, debugFragmentShader);
    if (!effect)
        TESSERA_ERROR("Failed to create the physics debug drawing effect.");
    Material* material = Material::create(effect);
    if (!material)
        TESSERA_ERROR("Failed to create the physics debug drawing material.");
    material->getStateBlock()->setDepthTest(true);
    material->getStateBlock()->setDepthFunction(RenderState::DEPTH_LEQUAL);
    const VertexFormat::Element elements[] = {VertexFormat::Element(VertexFormat::POSITION, 3),
                                              VertexFormat::Element(VertexFormat::COLOR, 4)};
    _meshBatch = MeshBatch::create(VertexFormat(elements, 2), Mesh::LINES, material, false, DEBUG_BATCH_LINES,
                                   DEBUG_BATCH_LINES);
    material->release();
    effect->release();
}

PhysicsController::DebugDrawer::~DebugDrawer()
{
    delete _meshBatch;
}

void PhysicsController::DebugDrawer::begin(const Matrix& viewProjection)
{
    _meshBatch->start();
    _drawCount = 0;
    _lineCount = 0;
    if (MaterialParameter* parameter = _meshBatch->getMaterial()->getParameter("u_viewProjectionMatrix"))
        parameter->setValue(viewProjection);
}

void PhysicsController::DebugDrawer::end()
{
    _meshBatch->finish();
    if (_meshBatch->getVertexCount() > 0)
    {
        _meshBatch->draw();
        ++_drawCount;
    }
    _lineCount = 0;
}

void PhysicsController::DebugDrawer::flush()
{
    _meshBatch->finish();
    _meshBatch->draw();
    ++_drawCount;
    _lineCount = 0;
    _meshBatch->start();
}

void PhysicsController::DebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& fromColor,
                                              const btVector3& toColor)
{
    const float vertices[] = {from.x(), from.y(), from.z(), fromColor.x(), fromColor.y(), fromColor.z(), 1.0f,
                              to.x(),   to.y(),   to.z(),   toColor.x(),   toColor.y(),   toColor.z(),   1.0f};
    _meshBatch->add(vertices, 2);
    if (++_lineCount >= DEBUG_BATCH_LINES)
        flush();
}

void PhysicsController::DebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color)
{
    drawLine(from, to, color, color);
}

void PhysicsController::DebugDrawer::drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB,
                                                      btScalar /*distance*/, int /*lifeTime*/, const btVector3& color)
{
    drawLine(pointOnB, pointOnB + normalOnB, color);
}

void PhysicsController::DebugDrawer::reportErrorWarning(const char* warningString)
{
    TESSERA_WARN("%s", warningString ? warningString : "");
}

void PhysicsController::DebugDrawer::draw3dText(const btVector3& /*location*/, const char* /*textString*/)
{
    TESSERA_WARN("Physics debug drawing: 3D text is not supported.");
}

PhysicsController::DebugDrawer* PhysicsController::getDebugDrawer()
{
    if (!_debugDrawer)
    {
        _debugDrawer = new DebugDrawer();
        if (_world)
            _world->setDebugDrawer(_debugDrawer);
    }
    return _debugDrawer;
}

void PhysicsController::drawDebug(const Matrix& viewProjection)
{
    DebugDrawer* drawer = getDebugDrawer();
    drawer->begin(viewProjection);
    if (_world)
        _world->debugDrawWorld();
    drawer->end();
}

} // namespace tessera

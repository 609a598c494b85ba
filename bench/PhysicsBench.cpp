// What the engine's physics costs over Bullet alone: one world of 1,000 boxes falling onto a
// ground box, stepped 600 times through the engine's controller (nodes, motion states, the
// status check and the collision-pair bookkeeping), and the same world built by hand on Bullet
// and stepped with a bare stepSimulation. The two are stepped alternately in one run, so both
// see the same machine load; the counters give each side's time and their ratio.
#include "physics/PhysicsController.h"
#include "physics/PhysicsRigidBody.h"
#include "scene/Node.h"
#include "support/RecordingGame.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace tessera;

namespace
{

constexpr int SIDE = 10; // 10 x 10 x 10 boxes
constexpr int STEPS = 600;
constexpr float FRAME_MS = 1000.0f / 60.0f;

Vector3 boxPosition(int i)
{
    return Vector3((i % SIDE) * 1.5f - 7.0f, 2.0f + (i / (SIDE * SIDE)) * 1.5f, ((i / SIDE) % SIDE) * 1.5f - 7.0f);
}

/** The same world built directly on Bullet. */
class BareWorld
{
public:
    BareWorld()
        : _dispatcher(&_configuration), _world(&_dispatcher, &_broadphase, &_solver, &_configuration),
          _groundShape(btVector3(50, 0.5f, 50)), _boxShape(btVector3(0.5f, 0.5f, 0.5f))
    {
        _world.setGravity(btVector3(0, -9.8f, 0));
        _world.getDispatchInfo().m_allowedCcdPenetration = 0.0001f;
        add(&_groundShape, 0.0f, btVector3(0, 0, 0));
        for (int i = 0; i < SIDE * SIDE * SIDE; ++i)
        {
            const Vector3 p = boxPosition(i);
            add(&_boxShape, 1.0f, btVector3(p.x, p.y, p.z));
        }
    }

    ~BareWorld()
    {
        for (auto& body : _bodies)
            _world.removeRigidBody(body.get());
    }

    void step() { _world.stepSimulation(FRAME_MS * 0.001f, 10, 1.0f / 60.0f); }

private:
    void add(btCollisionShape* shape, float mass, const btVector3& position)
    {
        btVector3 inertia(0, 0, 0);
        if (mass != 0.0f)
            shape->calculateLocalInertia(mass, inertia);
        _states.push_back(std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), position)));
        btRigidBody::btRigidBodyConstructionInfo info(mass, _states.back().get(), shape, inertia);
        info.m_friction = 0.5f;
        _bodies.push_back(std::make_unique<btRigidBody>(info));
        _world.addRigidBody(_bodies.back().get());
    }

    btDefaultCollisionConfiguration _configuration;
    btCollisionDispatcher _dispatcher;
    btDbvtBroadphase _broadphase;
    btSequentialImpulseConstraintSolver _solver;
    btDiscreteDynamicsWorld _world;
    btBoxShape _groundShape;
    btBoxShape _boxShape;
    std::vector<std::unique_ptr<btDefaultMotionState>> _states;
    std::vector<std::unique_ptr<btRigidBody>> _bodies;
};

/** The same world through the engine: nodes with rigid bodies, stepped by the controller. */
class EngineWorld
{
public:
    EngineWorld()
    {
        _game.run();
        PhysicsRigidBody::Parameters ground;
        _nodes.push_back(Node::create("ground"));
        _nodes.back()->setCollisionObject(PhysicsCollisionObject::RIGID_BODY,
                                          PhysicsCollisionShape::box(Vector3(100, 1, 100)), &ground);
        PhysicsRigidBody::Parameters box;
        box.mass = 1.0f;
        for (int i = 0; i < SIDE * SIDE * SIDE; ++i)
        {
            Node* node = Node::create("box");
            node->setTranslation(boxPosition(i));
            node->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(Vector3::one()),
                                     &box);
            _nodes.push_back(node);
        }
    }

    ~EngineWorld()
    {
        for (Node* node : _nodes)
            node->release();
        _game.shutdown();
    }

    void step() { _game.getPhysicsController()->update(FRAME_MS); }

private:
    test::RecordingGame _game;
    std::vector<Node*> _nodes;
};

template <class World>
double timedStep(World& world)
{
    const auto start = std::chrono::steady_clock::now();
    world.step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_ThousandBoxesEngineAgainstBareBullet(benchmark::State& state)
{
    double engineMs = 0.0;
    double bareMs = 0.0;
    for (auto _ : state)
    {
        EngineWorld engine;
        BareWorld bare;
        for (int i = 0; i < STEPS; ++i)
        {
            // Alternate which side goes first, so neither always inherits the other's caches.
            if (i % 2 == 0)
            {
                engineMs += timedStep(engine);
                bareMs += timedStep(bare);
            }
            else
            {
                bareMs += timedStep(bare);
                engineMs += timedStep(engine);
            }
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = engineMs / runs;
    state.counters["bullet_ms"] = bareMs / runs;
    state.counters["ratio"] = bareMs > 0.0 ? engineMs / bareMs : 0.0;
}

} // namespace

BENCHMARK(BM_ThousandBoxesEngineAgainstBareBullet)->Iterations(1)->Unit(benchmark::kMillisecond);

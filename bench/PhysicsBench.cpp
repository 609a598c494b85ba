// What the engine's physics step costs over Bullet alone: boxes falling onto a ground box, in
// one world stepped through the engine's controller (nodes, motion states, the status check and
// the collision-pair bookkeeping) and in the same world built by hand on Bullet and stepped with
// a bare stepSimulation. The two are stepped alternately, one frame each, in one run, so both see
// the same machine load and the same moment of the fall; the summary line gives each side's
// median step and their ratio, at several world sizes.
#include "Interleaved.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsRigidBody.h"
#include "scene/Node.h"
#include "support/RecordingGame.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tessera;

namespace
{

constexpr int STEPS = 600; // ten seconds of game time: the fall, the pile-up and the settling
constexpr float FRAME_MS = 1000.0f / 60.0f;

/** Box i of count in a cube of columns 1.5 apart, its lowest layer 2 above the ground. */
Vector3 boxPosition(int i, int count)
{
    const int side = static_cast<int>(std::ceil(std::cbrt(static_cast<double>(count))));
    return Vector3((i % side) * 1.5f - side * 0.75f, 2.0f + (i / (side * side)) * 1.5f,
                   ((i / side) % side) * 1.5f - side * 0.75f);
}

/** The same world built directly on Bullet. */
class BareWorld
{
public:
    explicit BareWorld(int count)
        : _dispatcher(&_configuration), _world(&_dispatcher, &_broadphase, &_solver, &_configuration),
          _groundShape(btVector3(50, 0.5f, 50)), _boxShape(btVector3(0.5f, 0.5f, 0.5f))
    {
        _world.setGravity(btVector3(0, -9.8f, 0));
        _world.getDispatchInfo().m_allowedCcdPenetration = 0.0001f;
        add(&_groundShape, 0.0f, btVector3(0, 0, 0));
        for (int i = 0; i < count; ++i)
        {
            const Vector3 p = boxPosition(i, count);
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
    explicit EngineWorld(int count)
    {
        _game.run();
        PhysicsRigidBody::Parameters ground;
        _nodes.push_back(Node::create("ground"));
        _nodes.back()->setCollisionObject(PhysicsCollisionObject::RIGID_BODY,
                                          PhysicsCollisionShape::box(Vector3(100, 1, 100)), &ground);
        PhysicsRigidBody::Parameters box;
        box.mass = 1.0f;
        for (int i = 0; i < count; ++i)
        {
            Node* node = Node::create("box");
            node->setTranslation(boxPosition(i, count));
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

void BM_BoxesOnAPlaneEngineAgainstBareBullet(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    EngineWorld engine(count);
    BareWorld bare(count);
    char what[64];
    std::snprintf(what, sizeof(what), "%d boxes, one step", count);
    bench::interleave(
        state, what, [&] { engine.step(); }, [&] { bare.step(); });
}

} // namespace

BENCHMARK(BM_BoxesOnAPlaneEngineAgainstBareBullet)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Iterations(STEPS)
    ->Unit(benchmark::kMillisecond);

// What the engine's physics step costs over Bullet alone: boxes falling onto a ground box, in
// one world stepped through the engine's controller (nodes, motion states, the status check and
// the collision-pair bookkeeping) and in the same world built by hand on Bullet and stepped with
// a bare stepSimulation.
//
// The comparison is kept fair and steady this way:
// - Both worlds hold the same bodies, made in the same order with the same shapes, masses,
//   friction and world settings; at the end of every round each engine body must sit exactly
//   where its bare twin does, or the benchmark fails (the two did different work).
// - A round builds both worlds afresh and steps them alternately, one frame each, through the
//   whole fall, pile-up and settling (which one steps first alternates), timing each step in
//   thread CPU time. The round's ratio is the engine's total over the bare world's.
// - The world built second in a round runs a few per cent faster than the one built first, which
//   gets the heap the last round left behind. So rounds come in pairs, one of each build order,
//   and the printed ratio is the geometric mean of the two orders' median ratios, in which that
//   effect cancels. The medians keep a round spoilt by a neighbour on a shared machine from
//   deciding the ratio; the lowest and highest round ratios show how noisy the run was.
#include "Interleaved.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsRigidBody.h"
#include "scene/Node.h"
#include "support/RecordingGame.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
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

    /** Body i, the ground first. */
    const btRigidBody& body(size_t i) const { return *_bodies[i]; }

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

    /** Whether every body is where its twin in `bare` is, to the bit. */
    bool sameAs(const BareWorld& bare) const
    {
        for (size_t i = 0; i < _nodes.size(); ++i)
        {
            const auto* body = static_cast<const btRigidBody*>(_nodes[i]->getCollisionObject()->getCollisionObject());
            const btTransform& mine = body->getWorldTransform();
            const btTransform& theirs = bare.body(i).getWorldTransform();
            if (!(mine.getOrigin() == theirs.getOrigin()) || !(mine.getBasis() == theirs.getBasis()))
                return false;
        }
        return true;
    }

private:
    test::RecordingGame _game;
    std::vector<Node*> _nodes;
};

void BM_BoxesOnAPlaneEngineAgainstBareBullet(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<double> ratios[2]; // by build order: the engine's world first, the bare one first
    std::vector<double> engineSteps;
    std::vector<double> bareSteps;
    bool engineFirst = true;
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const int order = round++ % 2;
        std::unique_ptr<EngineWorld> engine;
        std::unique_ptr<BareWorld> bare;
        if (order == 0)
            engine = std::make_unique<EngineWorld>(count);
        bare = std::make_unique<BareWorld>(count);
        if (order == 1)
            engine = std::make_unique<EngineWorld>(count);
        state.ResumeTiming();

        double engineUs = 0.0;
        double bareUs = 0.0;
        for (int step = 0; step < STEPS; ++step)
        {
            for (int turn = 0; turn < 2; ++turn)
            {
                const bool runEngine = (turn == 0) == engineFirst;
                const double start = bench::threadMicroseconds();
                if (runEngine)
                    engine->step();
                else
                    bare->step();
                (runEngine ? engineUs : bareUs) += bench::threadMicroseconds() - start;
            }
            engineFirst = !engineFirst;
        }

        state.PauseTiming();
        const bool same = engine->sameAs(*bare);
        engine.reset();
        bare.reset();
        state.ResumeTiming();
        if (!same)
        {
            state.SkipWithError("the engine's world and the bare world came apart: they did different work");
            return;
        }
        ratios[order].push_back(bareUs > 0.0 ? engineUs / bareUs : 0.0);
        engineSteps.push_back(engineUs / STEPS);
        bareSteps.push_back(bareUs / STEPS);
    }
    if (ratios[0].empty() || ratios[1].empty())
    {
        state.SkipWithError("rounds come in pairs, one of each build order: run at least two");
        return;
    }

    const double engineFirstRatio = bench::median(ratios[0]);
    const double bareFirstRatio = bench::median(ratios[1]);
    const double ratio = std::sqrt(engineFirstRatio * bareFirstRatio);
    std::vector<double> all = ratios[0];
    all.insert(all.end(), ratios[1].begin(), ratios[1].end());
    const auto [lowest, highest] = std::minmax_element(all.begin(), all.end());
    state.counters["engine_us"] = bench::median(engineSteps);
    state.counters["bare_us"] = bench::median(bareSteps);
    state.counters["ratio"] = ratio;
    std::printf("%d boxes, %zu rounds of %d steps: engine %.1f us, bare %.1f us a step; ratio %.3f (medians %.3f "
                "engine built first, %.3f bare built first; rounds %.3f to %.3f)\n",
                count, all.size(), STEPS, bench::median(engineSteps), bench::median(bareSteps), ratio, engineFirstRatio,
                bareFirstRatio, *lowest, *highest);
}

} // namespace

// Rounds per size, in pairs of build orders: fewer where a round takes longer (at 5,000 boxes
// about half a minute).
BENCHMARK(BM_BoxesOnAPlaneEngineAgainstBareBullet)->Arg(100)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxesOnAPlaneEngineAgainstBareBullet)->Arg(500)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxesOnAPlaneEngineAgainstBareBullet)->Arg(1000)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxesOnAPlaneEngineAgainstBareBullet)->Arg(2000)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxesOnAPlaneEngineAgainstBareBullet)->Arg(5000)->Iterations(4)->Unit(benchmark::kMillisecond);

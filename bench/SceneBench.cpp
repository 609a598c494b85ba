// Per-frame costs of the scene graph: the animation controller's update over many animated
// nodes, the world-matrix refresh of a tree after its root moved, and a frame that turns every
// node of a large tree against the same frame written plainly over an array, and the same turn
// over trees of a thousand to a million nodes against a lean hand-written scene tree.
#include "Interleaved.h"
#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "animation/AnimationController.h"
#include "scene/Node.h"
#include "support/ControllableClock.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace tessera;

namespace
{

// A root with `branches` children of `leaves` children each.
Node* makeTree(int branches, int leaves, std::vector<Node*>* all)
{
    Node* root = Node::create("root");
    all->push_back(root);
    for (int b = 0; b < branches; ++b)
    {
        Node* branch = Node::create("branch");
        root->addChild(branch);
        branch->release();
        all->push_back(branch);
        for (int l = 0; l < leaves; ++l)
        {
            Node* leaf = Node::create("leaf");
            branch->addChild(leaf);
            leaf->release();
            all->push_back(leaf);
        }
    }
    return root;
}

void ControllerUpdate(benchmark::State& state)
{
    test::ControllableClock clock;
    AnimationController controller;
    controller.initialize();
    AnimationController::setCurrent(&controller);
    std::vector<Node*> nodes;
    const int leaves = static_cast<int>(state.range(0)) / 100 - 1;
    Node* root = makeTree(99, leaves, &nodes);
    const float from[3] = {0, 0, 0}, to[3] = {1, 2, 3};
    for (Node* node : nodes)
    {
        AnimationClip* clip =
            node->createAnimationFromTo("move", Transform::ANIMATE_TRANSLATE, from, to, Curve::LINEAR, 500)->getClip();
        clip->setRepeatCount(AnimationClip::REPEAT_INDEFINITE);
        clip->play();
    }
    for (auto _ : state)
    {
        clock.advance(16);
        controller.update(16);
    }
    state.counters["nodes"] = static_cast<double>(nodes.size());
    root->release();
    controller.finalize();
    AnimationController::setCurrent(nullptr);
}
BENCHMARK(ControllerUpdate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void WorldMatrixRefresh(benchmark::State& state)
{
    std::vector<Node*> nodes;
    const int leaves = static_cast<int>(state.range(0)) / 100 - 1;
    Node* root = makeTree(99, leaves, &nodes);
    float x = 0;
    for (auto _ : state)
    {
        root->setTranslationX(x += 1.0f);
        benchmark::DoNotOptimize(root->getWorldMatrix());
    }
    state.counters["nodes"] = static_cast<double>(nodes.size());
    root->release();
}
BENCHMARK(WorldMatrixRefresh)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// --- every node turns: the engine against a plain floor -----------------------------------------

constexpr int FANOUT = 10;
constexpr int LEVELS = 4; // 10 + 100 + 1,000 + 10,000 = 11,110 nodes

/** What the floor keeps per node: the parts, the two matrices and where its parent is. */
struct PlainNode
{
    float translation[3];
    float rotation[4]; // x, y, z, w
    float scale[3];
    float local[16];
    float world[16];
    int parent; // index into the array, -1 at the top
};

/** a = a * b, quaternions as x, y, z, w. */
void multiplyQuaternion(float* a, const float* b)
{
    const float x = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
    const float y = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
    const float z = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
    const float w = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
    a[0] = x;
    a[1] = y;
    a[2] = z;
    a[3] = w;
}

/** Translation x rotation x scale, column-major, written out term by term. */
void compose(PlainNode& n)
{
    const float* q = n.rotation;
    const float x2 = q[0] + q[0], y2 = q[1] + q[1], z2 = q[2] + q[2];
    const float xx = q[0] * x2, yy = q[1] * y2, zz = q[2] * z2;
    const float xy = q[0] * y2, xz = q[0] * z2, yz = q[1] * z2;
    const float wx = q[3] * x2, wy = q[3] * y2, wz = q[3] * z2;
    float* m = n.local;
    m[0] = (1.0f - yy - zz) * n.scale[0];
    m[1] = (xy + wz) * n.scale[0];
    m[2] = (xz - wy) * n.scale[0];
    m[3] = 0.0f;
    m[4] = (xy - wz) * n.scale[1];
    m[5] = (1.0f - xx - zz) * n.scale[1];
    m[6] = (yz + wx) * n.scale[1];
    m[7] = 0.0f;
    m[8] = (xz + wy) * n.scale[2];
    m[9] = (yz - wx) * n.scale[2];
    m[10] = (1.0f - xx - yy) * n.scale[2];
    m[11] = 0.0f;
    m[12] = n.translation[0];
    m[13] = n.translation[1];
    m[14] = n.translation[2];
    m[15] = 1.0f;
}

/** dst = a * b, column-major. */
void multiplyMatrix(const float* a, const float* b, float* dst)
{
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            dst[column * 4 + row] = a[row] * b[column * 4] + a[4 + row] * b[column * 4 + 1] +
                                    a[8 + row] * b[column * 4 + 2] + a[12 + row] * b[column * 4 + 3];
}

/** The same tree twice: engine nodes and plain nodes, both parents before children. */
class TurningTree
{
public:
    TurningTree()
    {
        for (int i = 0; i < FANOUT; ++i)
            add(nullptr, -1, 1);
    }
    ~TurningTree()
    {
        for (Node* node : _tops)
            node->release();
    }

    void engineFrame(const Quaternion& turn)
    {
        for (Node* node : _nodes)
            node->rotate(turn);
        // Every world matrix, as drawing the whole tree asks for them (parents first).
        for (Node* node : _nodes)
            node->getWorldMatrix();
    }

    void floorFrame(const float* turn)
    {
        for (PlainNode& node : _plain)
            multiplyQuaternion(node.rotation, turn);
        for (PlainNode& node : _plain)
        {
            compose(node);
            if (node.parent < 0)
                std::memcpy(node.world, node.local, sizeof(node.world));
            else
                multiplyMatrix(_plain[static_cast<size_t>(node.parent)].world, node.local, node.world);
        }
    }

    size_t size() const { return _nodes.size(); }

private:
    void add(Node* parent, int plainParent, int level)
    {
        const float offset = static_cast<float>(_nodes.size() % 7);
        Node* node = Node::create("n");
        node->setTranslation(offset, 1.0f, -offset);
        node->setScale(1.0f, 1.5f, 1.0f);
        if (parent)
        {
            parent->addChild(node);
            node->release();
        }
        else
        {
            _tops.push_back(node);
        }
        _nodes.push_back(node);
        PlainNode plain = {{offset, 1.0f, -offset}, {0, 0, 0, 1}, {1.0f, 1.5f, 1.0f}, {}, {}, plainParent};
        _plain.push_back(plain);
        const int index = static_cast<int>(_plain.size()) - 1;
        if (level < LEVELS)
        {
            for (int i = 0; i < FANOUT; ++i)
                add(node, index, level + 1);
        }
    }

    std::vector<Node*> _tops;
    std::vector<Node*> _nodes;
    std::vector<PlainNode> _plain;
};

void EveryNodeTurnsAgainstPlainArray(benchmark::State& state)
{
    TurningTree tree;
    const Quaternion turn(Vector3(0, 1, 0), 0.001f);
    const float plainTurn[4] = {turn.x, turn.y, turn.z, turn.w};
    bench::interleave(
        state, "11,110 nodes turn and refresh their world matrices", [&] { tree.engineFrame(turn); },
        [&] { tree.floorFrame(plainTurn); });
    state.counters["nodes"] = static_cast<double>(tree.size());
}
BENCHMARK(EveryNodeTurnsAgainstPlainArray)->Unit(benchmark::kMicrosecond)->Iterations(200);

// --- every node of a big tree turns: the engine against a lean scene tree ------------------------

/**
 * A scene node as a lean scene manager keeps it: its own allocation, its children in an array,
 * the local parts, a dirty flag and the world matrix. Turning sets the flag; one recursive walk
 * from the top rebuilds the world matrices of what changed and of everything below it.
 */
struct LeanNode
{
    LeanNode* parent = nullptr;
    std::vector<std::unique_ptr<LeanNode>> children;
    Vector3 translation;
    Quaternion rotation;
    Vector3 scale{1.0f, 1.0f, 1.0f};
    Matrix world;
    bool dirty = true;

    void rotate(const Quaternion& turn)
    {
        rotation.multiply(turn);
        dirty = true;
    }

    void refresh(const Matrix* parentWorld, bool parentChanged)
    {
        const bool changed = dirty || parentChanged;
        if (changed)
        {
            composeLocal(world.m);
            if (parentWorld)
                Matrix::multiply(*parentWorld, world, &world);
            dirty = false;
        }
        for (const std::unique_ptr<LeanNode>& child : children)
            child->refresh(&world, changed);
    }

    /** Translation x rotation x scale, column-major, term by term. */
    void composeLocal(float* m) const
    {
        const Quaternion& q = rotation;
        const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
        const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
        const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
        const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
        m[0] = (1.0f - yy - zz) * scale.x;
        m[1] = (xy + wz) * scale.x;
        m[2] = (xz - wy) * scale.x;
        m[3] = 0.0f;
        m[4] = (xy - wz) * scale.y;
        m[5] = (1.0f - xx - zz) * scale.y;
        m[6] = (yz + wx) * scale.y;
        m[7] = 0.0f;
        m[8] = (xz + wy) * scale.z;
        m[9] = (yz - wx) * scale.z;
        m[10] = (1.0f - xx - yy) * scale.z;
        m[11] = 0.0f;
        m[12] = translation.x;
        m[13] = translation.y;
        m[14] = translation.z;
        m[15] = 1.0f;
    }
};

/**
 * The same tree of `levels` levels below ten tops, each node with ten children, twice: engine
 * nodes, then lean nodes, each built whole in depth-first order as a loader would make them.
 */
class BigTree
{
public:
    explicit BigTree(int levels) : _levels(levels)
    {
        for (int i = 0; i < FANOUT; ++i)
            addEngine(nullptr, 1);
        for (int i = 0; i < FANOUT; ++i)
            addLean(nullptr, 1);
    }
    ~BigTree()
    {
        for (Node* node : _engineTops)
            node->release();
    }

    void engineFrame(const Quaternion& turn)
    {
        for (Node* node : _engineNodes)
            node->rotate(turn);
        // A request at the top brings every world matrix below it up to date.
        for (Node* node : _engineTops)
            benchmark::DoNotOptimize(node->getWorldMatrix().m[0]);
    }

    void leanFrame(const Quaternion& turn)
    {
        for (LeanNode* node : _leanNodes)
            node->rotate(turn);
        for (const std::unique_ptr<LeanNode>& top : _leanTops)
        {
            top->refresh(nullptr, false);
            benchmark::DoNotOptimize(top->world.m[0]);
        }
    }

    /** Whether both trees hold the same world matrices (they turn in step). */
    bool agree()
    {
        for (size_t i = 0; i < _engineNodes.size(); ++i)
        {
            const Matrix& a = _engineNodes[i]->getWorldMatrix();
            const Matrix& b = _leanNodes[i]->world;
            for (int k = 0; k < 16; ++k)
            {
                if (std::abs(a.m[k] - b.m[k]) > 1e-3f * (1.0f + std::abs(b.m[k])))
                    return false;
            }
        }
        return true;
    }

    size_t size() const { return _engineNodes.size(); }

private:
    static float offset(size_t index) { return static_cast<float>(index % 7); }

    void addEngine(Node* parent, int level)
    {
        const float x = offset(_engineNodes.size());
        Node* node = Node::create("n");
        node->setTranslation(x, 1.0f, -x);
        node->setScale(1.0f, 1.5f, 1.0f);
        if (parent)
        {
            parent->addChild(node);
            node->release();
        }
        else
        {
            _engineTops.push_back(node);
        }
        _engineNodes.push_back(node);
        if (level < _levels)
        {
            for (int i = 0; i < FANOUT; ++i)
                addEngine(node, level + 1);
        }
    }

    void addLean(LeanNode* parent, int level)
    {
        const float x = offset(_leanNodes.size());
        auto owned = std::make_unique<LeanNode>();
        LeanNode* node = owned.get();
        node->translation.set(x, 1.0f, -x);
        node->scale.set(1.0f, 1.5f, 1.0f);
        node->parent = parent;
        (parent ? parent->children : _leanTops).push_back(std::move(owned));
        _leanNodes.push_back(node);
        if (level < _levels)
        {
            for (int i = 0; i < FANOUT; ++i)
                addLean(node, level + 1);
        }
    }

    int _levels;
    std::vector<Node*> _engineTops;
    std::vector<Node*> _engineNodes;
    std::vector<std::unique_ptr<LeanNode>> _leanTops;
    std::vector<LeanNode*> _leanNodes;
};

// Levels below the ten tops: 1,110; 11,110; 111,110 and 1,111,110 nodes.
void BigTreeTurnsAgainstLeanTree(benchmark::State& state)
{
    BigTree tree(static_cast<int>(state.range(0)));
    const Quaternion turn(Vector3(0, 1, 0), 0.001f);
    // Both sides once before timing, so that neither starts from the matrices its building left.
    tree.engineFrame(turn);
    tree.leanFrame(turn);
    if (!tree.agree())
    {
        state.SkipWithError("the engine's world matrices differ from the lean tree's");
        return;
    }
    const std::string what = std::to_string(tree.size()) + " nodes turn and refresh their world matrices";
    bench::interleave(
        state, what.c_str(), [&] { tree.engineFrame(turn); }, [&] { tree.leanFrame(turn); });
    const double nodes = static_cast<double>(tree.size());
    state.counters["nodes"] = nodes;
    state.counters["engine_ns_per_node"] = state.counters["engine_us"] * 1000.0 / nodes;
    state.counters["floor_ns_per_node"] = state.counters["floor_us"] * 1000.0 / nodes;
    state.counters["node_bytes"] = static_cast<double>(sizeof(Node));
    std::printf("  per node: engine %.1f ns, lean tree %.1f ns; a node takes %zu bytes, a lean node %zu\n",
                state.counters["engine_ns_per_node"].value, state.counters["floor_ns_per_node"].value, sizeof(Node),
                sizeof(LeanNode));
}
// Fewer frames for the bigger trees: each size runs for about the same time.
BENCHMARK(BigTreeTurnsAgainstLeanTree)->Arg(3)->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BigTreeTurnsAgainstLeanTree)->Arg(4)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BigTreeTurnsAgainstLeanTree)->Arg(5)->Iterations(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BigTreeTurnsAgainstLeanTree)->Arg(6)->Iterations(8)->Unit(benchmark::kMicrosecond);

} // namespace

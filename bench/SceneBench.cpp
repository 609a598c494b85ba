// Per-frame costs of the scene graph: the animation controller's update over many animated
// nodes, the world-matrix refresh of a tree after its root moved, and a frame that turns every
// node of a large tree against the same frame written plainly over an array.
#include "Interleaved.h"
#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "animation/AnimationController.h"
#include "scene/Node.h"
#include "support/ControllableClock.h"

#include <benchmark/benchmark.h>

#include <cstring>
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

} // namespace

// Per-frame costs of the scene graph: the animation controller's update over many animated
// nodes, and the world-matrix refresh of a tree after its root moved.
#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "animation/AnimationController.h"
#include "scene/Node.h"
#include "support/ControllableClock.h"

#include <benchmark/benchmark.h>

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

} // namespace

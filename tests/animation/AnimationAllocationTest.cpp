#include "AnimationFixture.h"

#include <cstdlib>
#include <new>

// Counts every allocation of this test executable, so that a steady animation frame can be
// shown to allocate nothing.
namespace
{
std::size_t allocationCount = 0;
}

void* operator new(std::size_t size)
{
    ++allocationCount;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

using namespace tessera;
using tessera::test::AnimationFixture;

namespace
{

class AnimationAllocationTest : public AnimationFixture
{
};

} // namespace

TEST_F(AnimationAllocationTest, TenThousandAnimatedNodesRunAThousandFramesWithoutAllocating)
{
    // A root with 99 branches of 100 leaves: 10,000 nodes, every one with a looping clip.
    std::vector<Node*> nodes{node};
    for (int branch = 0; branch < 99; ++branch)
    {
        Node* parent = Node::create("branch");
        node->addChild(parent);
        parent->release();
        nodes.push_back(parent);
        for (int leaf = 0; leaf < 100; ++leaf)
        {
            Node* child = Node::create("leaf");
            parent->addChild(child);
            child->release();
            nodes.push_back(child);
        }
    }
    ASSERT_EQ(nodes.size(), 10000u);
    const float from[3] = {0, 0, 0}, to[3] = {1, 2, 3};
    for (Node* n : nodes)
    {
        AnimationClip* clip =
            n->createAnimationFromTo("move", Transform::ANIMATE_TRANSLATE, from, to, Curve::LINEAR, 500)->getClip();
        clip->setRepeatCount(AnimationClip::REPEAT_INDEFINITE);
        clip->play();
    }

    frame(16); // the first frame sizes the notification queue
    const std::size_t before = allocationCount;
    const std::size_t capacity = controller.getRunningClipCapacity();
    for (int i = 0; i < 1000; ++i)
        frame(16);

    EXPECT_EQ(allocationCount - before, 0u);
    EXPECT_EQ(controller.getRunningClipCapacity(), capacity);
    EXPECT_EQ(controller.getRunningClipCount(), 10000u);
    // Every frame reached the leaves' world matrices through their parents.
    const Vector3 world = nodes.back()->getTranslationWorld();
    EXPECT_GT(world.lengthSquared(), nodes.back()->getTranslation().lengthSquared());
}

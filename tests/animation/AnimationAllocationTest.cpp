/*
 * Checks that 10,000 looping translation clips on a tree of nodes run 1000 frames without any heap
 * allocation after the first frame, and that the controller's running-clip capacity stays the
 * same. The count comes from the allocation counter in the test support code.
 */
#include "AnimationFixture.h"
#include "support/AllocationCount.h"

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
        // The parent now holds the child, so the creator's reference is dropped. The nodes vector
        // keeps plain pointers only.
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

    // A frame runs before the baseline is taken, so one-time sizing is not counted.
    frame(16); // the first frame sizes the notification queue
    const std::size_t before = tessera::test::allocationCount();
    const std::size_t capacity = controller.getRunningClipCapacity();
    for (int i = 0; i < 1000; ++i)
        frame(16);

    // Not one allocation during the 1000 frames.
    EXPECT_EQ(tessera::test::allocationCount() - before, 0u);
    EXPECT_EQ(controller.getRunningClipCapacity(), capacity);
    EXPECT_EQ(controller.getRunningClipCount(), 10000u);
    // Every frame reached the leaves' world matrices through their parents.
    const Vector3 world = nodes.back()->getTranslationWorld();
    // The leaf's branch and root move the same way, so the leaf's world offset adds theirs to its
    // own and is longer than its local translation.
    EXPECT_GT(world.lengthSquared(), nodes.back()->getTranslation().lengthSquared());
}

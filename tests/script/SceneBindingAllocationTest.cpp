#include "ScriptFixture.h"

#include "scene/Node.h"

#include <gtest/gtest.h>

// Counts this executable's allocations, so that a transform change heard by nobody can be
// shown to allocate nothing while a script host runs.
#include "support/AllocationCount.h"

using namespace tessera;

namespace
{

class SceneBindingAllocationTest : public test::ScriptFixture
{
};

TEST_F(SceneBindingAllocationTest, TransformChangesWithoutScriptCallbacksAllocateNothing)
{
    ASSERT_EQ(run("function moved() end"), "");
    Node* parent = Node::create("parent");
    Node* child = Node::create("child");
    parent->addChild(child);
    // One node whose event list exists but was emptied again.
    parent->addScriptCallback("transformChanged", "moved");
    parent->removeScriptCallback("transformChanged", "moved");

    const std::size_t before = test::allocationCount();
    for (int i = 0; i < 100; ++i)
    {
        parent->setTranslation(static_cast<float>(i), 0.0f, 0.0f);
        child->rotateY(0.01f);
    }
    EXPECT_EQ(test::allocationCount() - before, 0u);

    child->release();
    parent->release();
}

} // namespace

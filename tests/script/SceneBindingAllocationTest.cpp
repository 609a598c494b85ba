#include "ScriptFixture.h"

#include "scene/Node.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

// Counts the allocations of this test executable, so that a transform change heard by nobody
// can be shown to allocate nothing while a script host runs.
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

namespace tessera
{
namespace test
{
namespace
{

class SceneBindingAllocationTest : public ScriptFixture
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

    const std::size_t before = allocationCount;
    for (int i = 0; i < 100; ++i)
    {
        parent->setTranslation(static_cast<float>(i), 0.0f, 0.0f);
        child->rotateY(0.01f);
    }
    EXPECT_EQ(allocationCount - before, 0u);

    child->release();
    parent->release();
}

} // namespace
} // namespace test
} // namespace tessera

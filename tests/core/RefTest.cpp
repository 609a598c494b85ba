/*
 * Checks that Ref calls the hook set by setLentHook only for an object marked lent, once its last
 * reference is released, passing its Ref subobject, and that copying a lent object does not carry
 * the mark over.
 */
#include "foundation/Ref.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tessera;

namespace
{

// Every Ref the hook was given, in order; SetUp empties it so each test starts fresh.
std::vector<const Ref*> ended;

void recordEnd(Ref* object)
{
    ended.push_back(object);
}

// A second base first, so that the Ref is not at the object's own address.
struct Payload
{
    virtual ~Payload() = default;
    int value = 7;
};

class LentCounted : public Payload, public Ref
{
};

class RefLentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ended.clear();
        Ref::setLentHook(&recordEnd);
    }
    void TearDown() override { Ref::setLentHook(nullptr); }
};

TEST_F(RefLentTest, OnlyAnObjectMarkedLentTellsTheHookAsItEnds)
{
    auto* quiet = new LentCounted();
    quiet->release();
    EXPECT_TRUE(ended.empty());

    auto* lent = new LentCounted();
    // Converted through the Ref base, which follows Payload, so the final check shows the hook
    // receives the Ref's address rather than the object's.
    const Ref* asRef = lent;
    lent->markLent();
    // A second reference, so the first release leaves a count of one and the hook stays silent.
    lent->addRef();
    lent->release();
    EXPECT_TRUE(ended.empty()) << "still held";
    lent->release();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], asRef);
}

TEST_F(RefLentTest, ACopyOfALentObjectIsLentToNobody)
{
    LentCounted original;
    original.markLent();
    {
        LentCounted copy(original);
        EXPECT_EQ(copy.getRefCount(), 1u);
    }
    EXPECT_TRUE(ended.empty());
}

} // namespace

#include "foundation/Ref.h"
#include "foundation/RefPtr.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tessera;

namespace
{

int holdablesEnded = 0;

class Holdable : public Ref
{
public:
    ~Holdable() override { ++holdablesEnded; }
};

class DerivedHoldable : public Holdable
{
};

class RefPtrTest : public ::testing::Test
{
protected:
    void SetUp() override { holdablesEnded = 0; }
};

// Adopting takes the creator's reference over; retaining adds one that goes with the holder.
TEST_F(RefPtrTest, AdoptTakesOverAndRetainAddsAReference)
{
    struct Case
    {
        const char* name;
        RefPtr<Holdable> (*hold)(Holdable*);
        unsigned int whileHeld;
        int destroyedAfter;
    };
    const Case cases[] = {
        {"adopt", &adoptRef<Holdable>, 1u, 1},
        {"retain", &retainRef<Holdable>, 2u, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        holdablesEnded = 0;
        auto* object = new Holdable();
        {
            RefPtr<Holdable> held = c.hold(object);
            EXPECT_EQ(object->getRefCount(), c.whileHeld);
        }
        EXPECT_EQ(holdablesEnded, c.destroyedAfter);
        if (holdablesEnded == 0)
        {
            EXPECT_EQ(object->getRefCount(), 1u);
            object->release();
        }
    }
}

TEST_F(RefPtrTest, CopiesCountMovesAndTakesHandTheReferenceOn)
{
    RefPtr<Holdable> first = adoptRef(new Holdable());
    Holdable* object = first;
    {
        RefPtr<Holdable> copy = first;
        EXPECT_EQ(object->getRefCount(), 2u);
    }
    EXPECT_EQ(object->getRefCount(), 1u);

    RefPtr<Holdable> moved = std::move(first);
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(object->getRefCount(), 1u);

    Holdable* taken = moved.take();
    EXPECT_EQ(moved.get(), nullptr);
    EXPECT_EQ(taken, object);
    EXPECT_EQ(holdablesEnded, 0);
    RefPtr<Holdable> base = adoptRef(new DerivedHoldable());
    base = adoptRef(taken);
    EXPECT_EQ(holdablesEnded, 1) << "the derived object's only reference went with the reassignment";
    base.reset();
    EXPECT_EQ(holdablesEnded, 2);
}

TEST_F(RefPtrTest, AHolderLetsGoWhenItsScopeUnwinds)
{
    auto* object = new Holdable();
    try
    {
        RefPtr<Holdable> held = retainRef(object);
        throw std::runtime_error("a report unwinds");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(object->getRefCount(), 1u);
    object->release();
    EXPECT_EQ(holdablesEnded, 1);
}

} // namespace

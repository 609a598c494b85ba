/*
 * Checks ownership helpers. RefPtr adopts or retains a Ref, copies and moves it, hands it out with
 * take, and lets go when a scope ends or unwinds. Counting destructor calls in `holdablesEnded`,
 * which each RefPtr test resets, shows exactly when an object dies. BlockPool hands out slots of a
 * rounded-up size from blocks and reuses freed slots first. Under AddressSanitizer, freed slots
 * must be poisoned; elsewhere that check always passes. Its two policies differ only in whether
 * blocks that become empty are given back.
 */
#include "foundation/BlockPool.h"
#include "foundation/Ref.h"
#include "foundation/RefPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

using namespace tessera;

namespace
{

// Counts destructor calls, Holdable and DerivedHoldable alike.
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
    // Adopt keeps the count at 1, and the object dies with the holder. Retain raises it to 2, and
    // the object outlives the holder, so the test releases the last reference itself.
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
    // Converting to a raw pointer adds no reference: once the copy is gone the count is back to 1.
    Holdable* object = first;
    {
        RefPtr<Holdable> copy = first;
        EXPECT_EQ(object->getRefCount(), 2u);
    }
    EXPECT_EQ(object->getRefCount(), 1u);

    RefPtr<Holdable> moved = std::move(first);
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(object->getRefCount(), 1u);

    // take empties the holder without releasing, so the reference passes to the caller until
    // adoptRef takes it back.
    Holdable* taken = moved.take();
    EXPECT_EQ(moved.get(), nullptr);
    EXPECT_EQ(taken, object);
    EXPECT_EQ(holdablesEnded, 0);
    RefPtr<Holdable> base = adoptRef(new DerivedHoldable());
    // Reassigning releases what `base` held, which ends the derived object first.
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
        throw std::runtime_error("an exception unwinds");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(object->getRefCount(), 1u);
    object->release();
    EXPECT_EQ(holdablesEnded, 1);
}

// ---- block pools ----------------------------------------------------------------------------

bool slotPoisoned(void* slot)
{
#if defined(__SANITIZE_ADDRESS__)
    // Freed slots are poisoned only in an AddressSanitizer build; anywhere else this returns false
    // and the poisoning checks pass trivially.
    return __asan_address_is_poisoned(slot);
#else
    (void)slot;
    return false;
#endif
}

TEST(BlockPool, SlotsLieInOrderOnCacheLinesAndFreedOnesComeBackFirst)
{
    // A 100-byte request gives 128-byte slots; the four slots taken here lie back to back in one
    // block.
    BlockPool pool(100, 4, 4 * 128, BlockPool::RETURN_EMPTY_BLOCKS);
    ASSERT_EQ(pool.slotSize(), 128u);
    std::vector<unsigned char*> slots;
    for (int i = 0; i < 4; ++i)
        slots.push_back(static_cast<unsigned char*>(pool.take()));
    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slots[i]) % BlockPool::LINE, 0u);
        EXPECT_EQ(slots[i], slots[0] + i * pool.slotSize());
    }
    pool.give(slots[1]);
    EXPECT_EQ(pool.live(), 3u);
    // A freed slot is poisoned in whole or not at all: its first, second and last bytes agree.
    EXPECT_EQ(slotPoisoned(slots[1]), slotPoisoned(slots[1] + 1) && slotPoisoned(slots[1] + pool.slotSize() - 1));
    // The slot freed last comes back first and needs no new block.
    EXPECT_EQ(pool.take(), slots[1]);
    EXPECT_EQ(pool.blockCount(), 1u);
    EXPECT_FALSE(slotPoisoned(slots[1]));
    for (unsigned char* slot : slots)
        pool.give(slot);
    EXPECT_EQ(pool.live(), 0u);
}

// Blocks of 2, 4 and 4 slots, emptied oldest, newest, middle: a pool that gives empty blocks
// back keeps the one new slots come from; one that keeps them holds all three for the next ones.
TEST(BlockPool, EmptiedBlocksGoBackOnlyWhereThePoolSaysSo)
{
    struct Case
    {
        BlockPool::EmptyBlocks policy;
        std::size_t blocksAfterEachEmptying[3];
    };
    const Case cases[] = {
        {BlockPool::RETURN_EMPTY_BLOCKS, {2u, 2u, 1u}},
        {BlockPool::KEEP_EMPTY_BLOCKS, {3u, 3u, 3u}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.policy);
        BlockPool pool(64, 2, 4 * 64, c.policy);
        std::vector<void*> slots;
        for (int i = 0; i < 2 + 4 + 4; ++i)
            slots.push_back(pool.take());
        ASSERT_EQ(pool.blockCount(), 3u);
        // Slot ranges of the three blocks (2, 4 and 4 slots), emptied oldest, newest, middle.
        // Returning: 3 to 2; the newest block stays as the source of new slots; then 1.
        const std::pair<int, int> blocks[] = {{0, 2}, {6, 10}, {2, 6}};
        for (int b = 0; b < 3; ++b)
        {
            for (int i = blocks[b].first; i < blocks[b].second; ++i)
                pool.give(slots[i]);
            EXPECT_EQ(pool.blockCount(), c.blocksAfterEachEmptying[b]) << "after emptying block " << b;
        }
        EXPECT_EQ(pool.live(), 0u);
        // What a kept block held is handed out again before anything new.
        if (c.policy == BlockPool::KEEP_EMPTY_BLOCKS)
        {
            // Every slot handed out again is an address seen before, and no block is added.
            for (std::size_t i = 0; i < slots.size(); ++i)
                EXPECT_NE(std::find(slots.begin(), slots.end(), pool.take()), slots.end());
            EXPECT_EQ(pool.blockCount(), 3u);
        }
    }
}

} // namespace

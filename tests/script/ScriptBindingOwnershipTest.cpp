/*
 * These tests bind a Ref class whose constructor and destructor are private, so only create and
 * release can begin or end one. They check that the Lua collector releases results a script owns
 * and leaves borrowed ones alone. Sealed.create hands the script an owned object. Sealed.kept
 * returns a pointer held only by this file, and adopt takes an extra reference into adopted. SetUp
 * binds Sealed and makes kept before each test. TearDown shuts the script side down before
 * releasing the references this file still holds.
 */
#include "ScriptFixture.h"

#include "script/ScriptBinding.h"

#include <gtest/gtest.h>

using namespace tessera;

namespace
{

// A shared object that only `release` may end, as the engine's nodes, scenes and cameras are.
class Sealed : public Ref
{
public:
    // Reset in SetUp, so it counts only the destructions within one test.
    static int destroyed;
    static Sealed* create() { return new Sealed(); }

private:
    Sealed() = default;
    ~Sealed() override { ++destroyed; }
};
int Sealed::destroyed = 0;

Sealed* kept = nullptr;
// An object the script handed a reference of its own to.
Sealed* adopted = nullptr;

class ScriptBindingOwnershipTest : public test::ScriptFixture
{
protected:
    void SetUp() override
    {
        test::ScriptFixture::SetUp();
        ClassBinding<Sealed>(L, "Sealed")
            .base<Ref>()
            .members(refMembers<Sealed>)
            .staticMethod("create", []() { return owned(Sealed::create()); })
            .staticMethod("kept", []() { return kept; })
            .staticMethod("adopt",
                          [](Sealed* sealed)
                          {
                              // The object now has the script's reference and this one, so the
                              // collector cannot end it.
                              sealed->addRef();
                              adopted = sealed;
                          })
            .staticMethod("same", [](Sealed* a, const Sealed& b) { return a == &b; });
        Sealed::destroyed = 0;
        // Made after the counter is reset. The script only ever borrows it, and TearDown releases
        // it.
        kept = Sealed::create();
    }

    void TearDown() override
    {
        // The fixture goes first, so the script gives back its references before this file drops
        // kept and adopted.
        test::ScriptFixture::TearDown();
        safeRelease(kept);
        safeRelease(adopted);
    }
};

TEST_F(ScriptBindingOwnershipTest, AnOwnedObjectWithAHiddenDestructorIsReleasedByTheCollector)
{
    ASSERT_EQ(run("a = Sealed.create() b = Sealed.create() Sealed.adopt(b)"), "");
    EXPECT_EQ(global("Sealed.same(a, a)"), "true");
    EXPECT_EQ(global("Sealed.same(a, b)"), "false");
    // nil cannot stand for the reference parameter b.
    EXPECT_EQ(run("Sealed.same(a, nil)"), "Failed to convert parameter 2 to type 'Sealed'.");

    // b has a second owner: the collector gives back only the script's reference.
    ASSERT_EQ(run("a, b = nil collectgarbage() collectgarbage()"), "");
    // Only a was destroyed, while b lives on in adopted with just the reference adopt took.
    EXPECT_EQ(Sealed::destroyed, 1);
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(adopted->getRefCount(), 1u);
}

TEST_F(ScriptBindingOwnershipTest, ABorrowedObjectIsLeftAlone)
{
    // kept keeps its single reference, since the script never owned the handle it dropped.
    ASSERT_EQ(run("k = Sealed.kept() k = nil collectgarbage() collectgarbage()"), "");
    EXPECT_EQ(Sealed::destroyed, 0);
    EXPECT_EQ(kept->getRefCount(), 1u);
}

} // namespace

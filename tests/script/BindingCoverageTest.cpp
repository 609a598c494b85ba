#include "CoverageFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace tessera;
using test::BindingCoverageTest;

namespace
{

TEST_F(BindingCoverageTest, EveryListedClassMemberAndEnumerationIsReachable)
{
    EXPECT_EQ(check("dofile(dir .. '/classes.lua')", "dofile(dir .. '/enumerations.lua')", unboundTables()), "");
}

// A made-up list: a class that does not exist, a member and an enumerator that do not either,
// beside real ones; an unbound entry on a base class covers the member in derived classes.
TEST_F(BindingCoverageTest, TheCheckNamesWhatIsMissing)
{
    const std::string classes = R"({
        { name = "NoSuchClass", members = { "anything" } },
        { name = "Vector3", members = { "length", "noSuchMember", "baseOnly" }, statics = { "zero", "noSuchStatic" } },
        { name = "Ref", members = { "getRefCount", "refOnly" } },
        { name = "Curve", bases = { "Ref" }, members = { "getPointCount" } },
    })";
    const std::string enumerations = R"({
        { name = "Light.Type", values = { "POINT", "NO_SUCH_VALUE" } },
        { name = "NoSuchClass.Kind", values = { "A", "B" } },
    })";
    EXPECT_EQ(check(classes, enumerations, "{ ['made-up'] = { ['Vector3.baseOnly'] = 'checked elsewhere' } }"),
              "Not reachable from scripts (7): NoSuchClass, Vector3.noSuchMember, Vector3.noSuchStatic, "
              "Ref.refOnly, Curve.refOnly, Light.Type.NO_SUCH_VALUE, NoSuchClass.Kind");

    // Left out on purpose, with reasons: nothing is missing any more. Ref's entry covers Curve's copy.
    EXPECT_EQ(check(classes, enumerations,
                    "{ a = { NoSuchClass = 'made up', ['Vector3.noSuchMember'] = 'made up', ['Vector3.baseOnly'] = "
                    "'x', ['Vector3.noSuchStatic'] = 'made up' }, b = { ['Ref.refOnly'] = 'made up', "
                    "['Light.Type.NO_SUCH_VALUE'] = 'made up', ['NoSuchClass.Kind'] = 'made up' } }"),
              "");
}

TEST_F(BindingCoverageTest, AnUnboundEntryMustNameAListedMemberAndGiveAReason)
{
    const std::string classes = R"({ { name = "Vector3", members = { "length", "dot" } } })";
    EXPECT_EQ(check(classes, "{}",
                    "{ ['unbound/a.lua'] = { ['Vector3.length'] = 'fine', ['Vector3.dot'] = '  ', "
                    "['Vector3.lenght'] = 'a typo' }, ['unbound/b.lua'] = { ['Vector3.length'] = 42 }, "
                    "['unbound/c.lua'] = 'not a table' }"),
              "Bad unbound entries (4): unbound/a.lua: Vector3.dot (gives no reason), unbound/a.lua: Vector3.lenght "
              "(names nothing listed), unbound/b.lua: Vector3.length (gives no reason), unbound/c.lua (not a table)");
}

} // namespace

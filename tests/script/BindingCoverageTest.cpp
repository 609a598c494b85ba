#include "ScriptFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace tessera;

namespace
{

// What scripts reach of the engine, checked against the lists in tests/script/coverage/ (see the
// notes at the top of each file there), and a hostile sweep over everything bound.
class BindingCoverageTest : public test::ScriptFixture
{
protected:
    static std::string coverageDir()
    {
        const char* source = std::getenv("TESSERA_SOURCE_DIR");
        return source ? std::string(source) + "/tests/script/coverage" : std::string();
    }

    // The unbound/*.lua files as a Lua table constructor: { ["unbound/x.lua"] = dofile(...), ... }.
    static std::string unboundTables()
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(coverageDir() + "/unbound"))
            if (entry.path().extension() == ".lua")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        std::string text = "{";
        for (const std::string& name : names)
            text += "[\"unbound/" + name + "\"] = dofile(dir .. \"/unbound/" + name + "\"),";
        return text + "}";
    }

    // Runs the reachability check on the given Lua expressions; the error text, empty when it passes.
    std::string check(const std::string& classes, const std::string& enumerations, const std::string& unbound)
    {
        return run("local dir = [[" + coverageDir() + "]]\n" + "local check = dofile(dir .. '/reachable.lua')\n" +
                   "check{ classes = " + classes + ", enumerations = " + enumerations + ", unbound = " + unbound +
                   " }");
    }

    void SetUp() override
    {
        test::ScriptFixture::SetUp();
        ASSERT_FALSE(coverageDir().empty()) << "the test runs with TESSERA_SOURCE_DIR set";
    }
};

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

// Every bound member, static and constructor survives wrong objects and wrong arguments; see
// coverage/hostile.lua for what it calls and the few members it must leave out.
TEST_F(BindingCoverageTest, HostileCallsEndInErrorsOrReturns)
{
    ASSERT_EQ(run("summary = dofile([[" + coverageDir() + "/hostile.lua]])"), "");
    EXPECT_GT(std::stoi(global("summary.classes")), 100);
    EXPECT_GT(std::stoi(global("summary.objects")), 10);
    EXPECT_GT(std::stoi(global("summary.released")), 0);
    EXPECT_GT(std::stoi(global("summary.errors")), 0);
    // Once its owner released it, an object refuses every member.
    EXPECT_EQ(global("table.concat(summary.acceptedAfterRelease, ', ')"), "");
}

} // namespace

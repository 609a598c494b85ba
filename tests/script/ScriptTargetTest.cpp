#include "ScriptFixture.h"

#include "foundation/Ref.h"
#include "script/ScriptTarget.h"

#include <gtest/gtest.h>
#include <lua.hpp>

using namespace tessera;

namespace
{

// A target with one event of each form.
class Door : public ScriptTarget
{
public:
    static constexpr ScriptEvent events[] = {{"opened", "is"}, {"knock", ""}};
    static constexpr ScriptEvents table{events};

private:
    const ScriptEvents& scriptEvents() const override { return table; }
};

// A shared target: it passes itself to its event, and says when it is gone.
class CountedDoor : public Ref, public ScriptTarget
{
public:
    explicit CountedDoor(bool* gone) : _gone(gone) {}
    ~CountedDoor() override { *_gone = true; }

    void shut() { fireScriptEvent<void>("shut", static_cast<Ref*>(this)); }

private:
    const ScriptEvents& scriptEvents() const override
    {
        static constexpr ScriptEvent events[] = {{"shut", "<Ref>"}};
        static constexpr ScriptEvents table{events};
        return table;
    }

    bool* _gone;
};

// Declares its base's first event again, with another signature.
class LoudDoor : public Door
{
    const ScriptEvents& scriptEvents() const override
    {
        static constexpr ScriptEvent events[] = {{"opened", "s"}};
        static constexpr ScriptEvents table{events, &Door::table};
        return table;
    }
};

// Declares the same event as CountedDoor, with another signature.
class Bell : public ScriptTarget
{
    const ScriptEvents& scriptEvents() const override
    {
        static constexpr ScriptEvent events[] = {{"shut", "s"}};
        static constexpr ScriptEvents table{events};
        return table;
    }
};

using ScriptTargetTest = test::ScriptFixture;

TEST_F(ScriptTargetTest, AnEventDeclaredAgainTakesTheLaterSignature)
{
    run("got = '' function onOpened(...) got = table.concat({...}, ',') end");
    LoudDoor door;
    EXPECT_TRUE(door.hasScriptEvent("opened"));
    EXPECT_TRUE(door.hasScriptEvent("knock"));
    EXPECT_FALSE(door.hasScriptEvent("closed"));
    door.removeScriptCallback("opened", "onOpened"); // none attached yet: nothing happens
    door.addScriptCallback("opened", "onOpened");
    door.fireScriptEvent<void>("opened", "wide");
    EXPECT_EQ(global("got"), "wide");
}

TEST_F(ScriptTargetTest, EveryCallbackReceivesTheSameArguments)
{
    run("got = {} function a(n, s) got[#got + 1] = 'a' .. n .. s end function b(n, s) got[#got + 1] = 'b' .. n .. s "
        "end");
    Door door;
    door.addScriptCallback("opened", "a");
    door.addScriptCallback("opened", "b");
    door.fireScriptEvent<void>("opened", 7, "x");
    EXPECT_EQ(global("table.concat(got, ',')"), "a7x,b7x");
}

TEST_F(ScriptTargetTest, AddingTwiceRunsTwiceAndRemovingOnceLeavesOne)
{
    run("knocks = 0 function onKnock(...) knocks = knocks + 1 + select('#', ...) end");
    Door door;
    door.fireScriptEvent<void>("knock");
    door.addScriptCallback("knock", "onKnock");
    door.addScriptCallback("knock", "onKnock");
    door.fireScriptEvent<void>("knock");
    EXPECT_EQ(global("knocks"), "2");
    door.removeScriptCallback("knock", "onKnock");
    door.fireScriptEvent<void>("knock");
    EXPECT_EQ(global("knocks"), "3");
}

TEST_F(ScriptTargetTest, AddingByUrlLoadsTheScriptAndRemovingLoadsNothing)
{
    writeFile("door.lua", "loads = (loads or 0) + 1 function onKnock() knocked = true end");
    writeFile("never.lua", "neverLoaded = true");
    Door door;
    door.addScriptCallback("knock", "door.lua#onKnock");
    EXPECT_EQ(global("loads"), "1");
    door.fireScriptEvent<void>("knock");
    EXPECT_EQ(global("knocked"), "true");

    door.removeScriptCallback("knock", "never.lua#onKnock");
    EXPECT_EQ(global("neverLoaded"), "nil");
    run("knocked = false");
    door.fireScriptEvent<void>("knock");
    EXPECT_EQ(global("knocked"), "false");
}

TEST_F(ScriptTargetTest, ABooleanEventStopsAtTheFirstTrue)
{
    run("calls = '' function yes() calls = calls .. 'y' return true end function no() calls = calls .. 'n' return "
        "false end");
    Door door;
    EXPECT_FALSE(door.fireScriptEvent<bool>("knock"));
    door.addScriptCallback("knock", "no");
    door.addScriptCallback("knock", "yes");
    door.addScriptCallback("knock", "no");
    EXPECT_TRUE(door.fireScriptEvent<bool>("knock"));
    EXPECT_EQ(global("calls"), "ny");
}

// Event callbacks are named once and looked up at each firing, as the controller's are: what a
// name leads to may come later, be replaced or go away again.
TEST_F(ScriptTargetTest, CallbackNamesAreLookedUpAtEachFiring)
{
    const char* const missing = "tessera::ScriptController::executeFunctionHelper -- Failed to call function "
                                "'later.onKnock'\n";
    const struct
    {
        const char* chunk;
        const char* knocks;
        const char* warning;
    } steps[] = {
        {"knocks = ''", "", missing},
        {"later = { onKnock = function() knocks = knocks .. 'a' end }", "a", ""},
        {"later = { onKnock = function() knocks = knocks .. 'b' end }", "ab", ""},
        {"later.onKnock = function() knocks = knocks .. 'c' end", "abc", ""},
        {"later = nil", "abc", missing},
        {"later = { onKnock = function() knocks = knocks .. 'd' end }", "abcd", ""},
    };
    Door door;
    door.addScriptCallback("knock", "later.onKnock");
    for (const auto& step : steps)
    {
        clearWarnings();
        EXPECT_EQ(run(step.chunk), "");
        door.fireScriptEvent<void>("knock");
        EXPECT_EQ(global("knocks"), step.knocks) << step.chunk;
        EXPECT_EQ(warnings(), step.warning) << step.chunk;
    }

    // Removed, it is not called; added again, it is called once.
    door.removeScriptCallback("knock", "later.onKnock");
    door.fireScriptEvent<void>("knock");
    EXPECT_EQ(global("knocks"), "abcd");
    door.addScriptCallback("knock", "later.onKnock");
    door.fireScriptEvent<void>("knock");
    EXPECT_EQ(global("knocks"), "abcdd");
}

// A callback may drop the last other reference to its target: the target stays until every
// callback of the firing has run, and goes then. Targets of other kinds fired in between are
// held (or not) as their own kind says.
TEST_F(ScriptTargetTest, ASharedTargetOutlivesTheFiringThatDropsIt)
{
    // The script is only lent the door: the reference it drops is its creator's, handed over here.
    static CountedDoor* dropped = nullptr;
    lua_register(L, "releaseCreators",
                 [](lua_State*) -> int
                 {
                     if (dropped)
                         dropped->release();
                     dropped = nullptr;
                     return 0;
                 });
    run("counts = '' function drop(door) releaseCreators() end "
        "function count(door) counts = counts .. door:getRefCount() end "
        "function knock() counts = counts .. 'k' end");
    Door plain;
    plain.addScriptCallback("knock", "knock");
    bool firstGone = false;
    auto* first = new CountedDoor(&firstGone);
    first->addScriptCallback("shut", "count");
    first->shut();
    plain.fireScriptEvent<void>("knock");
    EXPECT_EQ(global("counts"), "2k");

    bool secondGone = false;
    auto* second = new CountedDoor(&secondGone);
    dropped = second;
    second->addScriptCallback("shut", "drop");
    second->addScriptCallback("shut", "count");
    second->shut();
    EXPECT_EQ(global("counts"), "2k1");
    EXPECT_TRUE(secondGone);

    plain.fireScriptEvent<void>("knock");
    first->shut();
    EXPECT_EQ(global("counts"), "2k1k2");
    EXPECT_FALSE(firstGone);
    first->release();
    EXPECT_TRUE(firstGone);
}

// Targets of one class start with the same lone event: a callback added to one of them, before
// or after the others were made, reaches that one alone, and another class's event of the same
// name keeps its own signature.
TEST_F(ScriptTargetTest, ACallbackReachesOnlyTheTargetItWasAddedTo)
{
    run("got = '' function onShut(x) got = got .. (type(x) == 'string' and x or 'door') .. ',' end");
    bool gone[3] = {};
    CountedDoor* first = new CountedDoor(&gone[0]);
    CountedDoor* second = new CountedDoor(&gone[1]);
    first->addScriptCallback("shut", "onShut");
    CountedDoor* third = new CountedDoor(&gone[2]);
    Bell bell;
    bell.addScriptCallback("shut", "onShut");

    second->shut();
    third->shut();
    EXPECT_EQ(global("got"), "");
    first->shut();
    bell.fireScriptEvent<void>("shut", "ding");
    EXPECT_EQ(global("got"), "door,ding,");
    // Only the event's own name fires it.
    for (const char* other : {"shu", "shut ", "Shut", ""})
        bell.fireScriptEvent<void>(other, "wrong");
    bell.fireScriptEvent<void>(nullptr, "wrong");
    EXPECT_EQ(global("got"), "door,ding,");

    third->addScriptCallback("shut", "onShut");
    third->shut();
    second->shut();
    EXPECT_EQ(global("got"), "door,ding,door,");
    EXPECT_TRUE(second->hasScriptEvent("shut"));
    EXPECT_FALSE(second->hasScriptEvent("opened"));
    for (CountedDoor* door : {first, second, third})
        door->release();
    EXPECT_TRUE(gone[0] && gone[1] && gone[2]);
}

TEST_F(ScriptTargetTest, UnsupportedEventsAreFatal)
{
    Door door;
    EXPECT_EXIT(door.addScriptCallback("slam", "f"), ::testing::ExitedWithCode(255),
                "tessera::ScriptTarget::addScriptCallback -- Attempting to add a script callback for unsupported "
                "event 'slam'\\.");
    EXPECT_EXIT(door.removeScriptCallback("slam", "f"), ::testing::ExitedWithCode(255),
                "tessera::ScriptTarget::removeScriptCallback -- Attempting to remove a script callback for "
                "unsupported event 'slam'\\.");
}

} // namespace

#include "ScriptFixture.h"

#include "script/ScriptTarget.h"

#include <gtest/gtest.h>

using namespace tessera;

namespace
{

// A target with one event of each form.
class Door : public ScriptTarget
{
public:
    Door()
    {
        registerEvent("opened", "is");
        registerEvent("knock", "");
    }
};

using ScriptTargetTest = test::ScriptFixture;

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

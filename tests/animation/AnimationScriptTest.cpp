/*
 * Checks that clip listeners given as script function names are called in Lua. The fixture makes
 * its own animation controller current and registers the clip event enum, so a script sees event
 * names as strings. A clip's begin, end and timed listeners then change Lua globals that the test
 * reads back.
 */
#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "animation/AnimationController.h"
#include "scene/Node.h"
#include "script/ScriptFixture.h"
#include "script/ScriptUtil.h"
#include "support/ControllableClock.h"

#include <lua.hpp>

using namespace tessera;

namespace
{

class AnimationScriptTest : public test::ScriptFixture
{
protected:
    test::ControllableClock clock;
    AnimationController animations;

    // The script fixture sets up first, so its Lua state exists before the enum is registered into
    // it.
    void SetUp() override
    {
        ScriptFixture::SetUp();
        // What the script binding of AnimationClip does for its event names.
        ScriptUtil::registerEnum(L, enumTable<AnimationClip::Listener::EventType>());
        animations.initialize();
        AnimationController::setCurrent(&animations);
    }

    // Undoes SetUp in reverse order, so the Lua state is torn down only after the controller is
    // finalized.
    void TearDown() override
    {
        animations.finalize();
        AnimationController::setCurrent(nullptr);
        ScriptFixture::TearDown();
    }

    // Pushes the global, converts it and pops it so the Lua stack is left as found; a nil or
    // non-numeric global reads as 0.
    lua_Integer global(const char* name)
    {
        lua_getglobal(L, name);
        const lua_Integer value = lua_tointeger(L, -1);
        lua_pop(L, 1);
        return value;
    }
};

} // namespace

TEST_F(AnimationScriptTest, ScriptFunctionsHearClipEvents)
{
    writeFile("clip.lua", "begins = 0\nends = 0\nfunction onBegin() begins = begins + 1 end\n"
                          "function onEnd(clip, event) if event == 'END' then ends = ends + 1 end end\n"
                          "function onTime() times = 1 end\n");
    Node* node = Node::create("n");
    const float from = 0, to = 1;
    AnimationClip* clip =
        node->createAnimationFromTo("a", Transform::ANIMATE_TRANSLATE_X, &from, &to, Curve::LINEAR, 100)->getClip();
    clip->addBeginListener("clip.lua#onBegin"); // loads the file
    clip->addEndListener("onEnd");
    clip->addListener("onTime", 50);
    clip->play();
    // Three 60 ms steps make 180 ms, past the 100 ms duration, so the clip begins once, passes 50
    // ms once and ends once; onEnd counts only the calls whose event is 'END'.
    for (int i = 0; i < 3; ++i)
    {
        clock.advance(60);
        animations.update(60);
    }
    EXPECT_EQ(global("begins"), 1);
    EXPECT_EQ(global("ends"), 1);
    EXPECT_EQ(global("times"), 1);
    node->release();
}

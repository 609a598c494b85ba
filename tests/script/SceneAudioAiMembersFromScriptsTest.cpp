/*
 * Tests, from Lua, members of the scene, animation, audio and AI classes; most cases check that
 * bad indices, counts and ranges come back as script errors with exact messages. SetUp starts a
 * local AnimationController and makes it current, so AnimationController.getCurrent() and clip
 * playback in scripts use it. TearDown collects script garbage before finalizing that controller
 * and clearing current. expectAll compares each expression's value as global renders it, and
 * expectRefused compares each snippet's error text from run, which is empty on success. Negative
 * indices reach the engine as unsigned numbers, so -1 shows up as 4294967295 in messages.
 */
#include "ScriptFixture.h"

#include "animation/AnimationController.h"
#include "audio/AudioController.h"
#include "script/ScriptUtil.h"

#include <gtest/gtest.h>

#include <string>

using namespace tessera;

namespace
{

// Scripts reach every member of the scene, animation, audio and AI classes; indices and counts
// they hand over are checked against the real sizes before the engine sees them.
class SceneAudioAiMembersFromScriptsTest : public test::ScriptFixture
{
protected:
    void SetUp() override
    {
        test::ScriptFixture::SetUp();
        animations.initialize();
        // Scripts reach this controller through AnimationController.getCurrent().
        AnimationController::setCurrent(&animations);
    }

    void TearDown() override
    {
        // Script objects are collected while the controller is still initialized and current.
        run("collectgarbage()");
        animations.finalize();
        AnimationController::setCurrent(nullptr);
        test::ScriptFixture::TearDown();
    }

    struct Case
    {
        const char* expression;
        const char* value;
    };

    // Runs every case even when one fails, naming the expression in the failure.
    void expectAll(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(global(c.expression), c.value) << c.expression;
    }

    struct Refusal
    {
        const char* snippet;
        const char* error;
    };

    // Matches the whole error text, not just a part of it.
    void expectRefused(std::initializer_list<Refusal> cases)
    {
        for (const Refusal& c : cases)
            EXPECT_EQ(run(c.snippet), c.error) << c.snippet;
    }

    AnimationController animations;
};

TEST_F(SceneAudioAiMembersFromScriptsTest, NodesAndScenesFindAllMatchesIntoATable)
{
    ASSERT_EQ(run(R"(
        scene = Scene.create('track')
        scene:addNode('car1')
        second = scene:addNode('car2')
        wheel = Joint.create('car2-wheel')
        second:addChild(wheel)
        wheel:addChild(Node.create('car2-wheel-nut'))
        found = {'kept'}
        count = scene:findNodes('car', found, true, false)
        exact = {}
        exactCount = scene:findNodes('car1', exact)
        shallow = {}
        shallowCount = scene:findNodes('car', shallow, false, false)
        below = {}
        belowCount = second:findNodes('car2', below, true, false)
        fromJoint = {}
        jointCount = wheel:findNodes('car2-wheel-nut', fromJoint)
    )"),
              "");
    // found keeps its 'kept' entry and gets the four matches after it (car1, car2, car2-wheel and
    // car2-wheel-nut), so count is 4 and #found is 5. A non-recursive search sees only car1 and
    // car2, and second's own search finds its descendants but not second itself.
    expectAll({
        {"count", "4"},
        {"#found", "5"},
        {"found[1]", "kept"},
        {"found[2]:getId()", "car1"},
        {"exactCount .. ' ' .. exact[1]:getId()", "1 car1"},
        {"shallowCount", "2"},
        {"belowCount .. ' ' .. below[1]:getId() .. ' ' .. below[2]:getId()", "2 car2-wheel car2-wheel-nut"},
        {"jointCount .. ' ' .. fromJoint[1]:getParent():getId()", "1 car2-wheel"},
        {"scene:findNodes(nil, {})", "0"},
    });
    // Without a table the call has too few arguments, and a string where the table goes matches no
    // signature.
    expectRefused({
        {"scene:findNodes('car')", "Invalid number of parameters (expected 3, 4 or 5)."},
        {"scene:findNodes('car', 'not a table')",
         "lua_Scene_findNodes - Failed to match the given parameters to a valid function signature."},
    });
}

TEST_F(SceneAudioAiMembersFromScriptsTest, TransformsNameTheirPropertiesAndCloneIntoTargets)
{
    ASSERT_EQ(run(R"(
        node = Node.create('n')
        node:setTranslation(1, 2, 3)
        animation = node:createAnimationFromTo('slide', 10, {0}, {5}, 'LINEAR', 1000)
        copy = Node.create('copy')
        context = NodeCloneContext.new()
        node:cloneInto(copy, context)
        plain = Transform.new()
        plain:setScale(2)
        other = Transform.new()
        plain:cloneInto(other, context)
    )"),
              "");
    // Property ids come back as the engine's numbers, and unknown names as -1. cloneInto gives
    // copy n's translation and its animation, and gives other plain's scale of 2.
    expectAll({
        {"Transform.ANIMATE_TRANSLATE", "ANIMATE_TRANSLATE"},
        {"Transform.ANIMATE_SCALE_ROTATE", "ANIMATE_SCALE_ROTATE"},
        {"AnimationTarget.TRANSFORM", "TRANSFORM"},
        {"node:getTargetType()", "TRANSFORM"},
        {"node:getPropertyId('TRANSFORM', Transform.ANIMATE_TRANSLATE)", "9"},
        {"node:getPropertyId('SCALAR', 'ANIMATE_UNIFORM')", "1"},
        {"node:getPropertyId('TRANSFORM', 'ANIMATE_NOTHING')", "-1"},
        {"copy:getTranslationZ()", "3"},
        {"copy:getAnimation('slide') ~= nil", "true"},
        {"other:getScaleY()", "2"},
    });
    // A nil target fails conversion before any cloning.
    expectRefused({
        {"node:cloneInto(nil, context)", "Failed to convert parameter 1 to type 'Node'."},
        {"plain:cloneInto(nil, context)", "Failed to convert parameter 1 to type 'Transform'."},
    });
}

// Point-only and spot-only members asked of another light type are the script's error; the
// engine would end the program.
TEST_F(SceneAudioAiMembersFromScriptsTest, LightMembersOfAnotherTypeAreScriptErrors)
{
    // One light of each type: sun is directional, lamp is a point light and torch is a spot light.
    ASSERT_EQ(run("sun = Light.createDirectional(1, 1, 1) lamp = Light.createPoint(1, 1, 1, 4) "
                  "torch = Light.createSpot(1, 1, 1, 10, 0.5, 1)"),
              "");
    const char* const anyRange = "This member needs a POINT or SPOT light; this light is DIRECTIONAL.";
    const char* const spotOnly = "This member needs a SPOT light; this light is POINT.";
    expectRefused({
        {"sun:getRange()", anyRange},
        {"sun:setRange(3)", anyRange},
        {"sun:getRangeInverse()", anyRange},
        {"lamp:getInnerAngle()", spotOnly},
        {"lamp:setInnerAngle(1)", spotOnly},
        {"lamp:getInnerAngleCos()", spotOnly},
        {"lamp:getOuterAngle()", spotOnly},
        {"lamp:setOuterAngle(1)", spotOnly},
        {"lamp:getOuterAngleCos()", spotOnly},
    });
    // Valid calls go through: lamp's range of 2 gives an inverse of 1/2 = 0.5, and the outer angle
    // is read back as a float, hence the < 0.81 bound.
    EXPECT_EQ(run("torch:setRange(20) torch:setOuterAngle(0.8) lamp:setRange(2)"), "");
    expectAll(
        {{"torch:getRange()", "20"}, {"lamp:getRangeInverse()", "0.5"}, {"torch:getOuterAngle() < 0.81", "true"}});
}

TEST_F(SceneAudioAiMembersFromScriptsTest, CamerasHearTransformChanges)
{
    // The direct listener calls, one with the node and one with nil and 7, must both pass.
    ASSERT_EQ(run(R"(
        camera = Camera.createPerspective(45, 1, 1, 100)
        node = Node.create('eye')
        node:setCamera(camera)
        node:translateX(4)
        camera:transformChanged(node, 0)
        camera:transformChanged(nil, 7)
        eye = Vector3.new()
        camera:getViewMatrix():getTranslation(eye)
    )"),
              "");
    // The view matrix inverts the node's transform, so moving the eye 4 along x puts a translation
    // of -4 in it.
    EXPECT_EQ(global("eye:x()"), "-4");
    EXPECT_EQ(global("Transform.Listener ~= nil and Camera.Listener ~= nil"), "true");
}

TEST_F(SceneAudioAiMembersFromScriptsTest, AnimationsShowChannelsClipsAndController)
{
    ASSERT_EQ(run(R"(
        node = Node.create('n')
        animation = node:createAnimationFromTo('slide', 10, {0}, {5}, 'LINEAR', 1000)
        channels = animation:getChannels()
        channel = channels[1]
        clip = animation:createClip('middle', 200, 800)
        copy = Node.create('copy')
        channel:getTarget():cloneInto(copy, NodeCloneContext.new())
        clip:play()
    )"),
              "");
    // The animation has one channel on property 10 that lasts 1000 ms; playing the 200-800 clip
    // makes its controller RUNNING with one running clip.
    expectAll({
        {"#channels", "1"},
        {"channel:getPropertyId()", "10"},
        {"channel:getDuration()", "1000"},
        {"channel:getAnimation():getId()", "slide"},
        {"channel:getCurve():getComponentCount()", "1"},
        {"channel:getTarget():getTargetType()", "TRANSFORM"},
        {"copy:getAnimation('slide') ~= nil", "true"},
        {"animation:getClip(0):getId()", "middle"},
        {"clip:getStartTime() .. '-' .. clip:getEndTime()", "200-800"},
        {"AnimationClip.REPEAT_INDEFINITE", "0"},
        {"animation:getController():getState()", "RUNNING"},
        {"AnimationController.getCurrent():getRunningClipCount()", "1"},
        {"AnimationController.getCurrent():getRunningClipCapacity() >= 1", "true"},
        {"AnimationController.IDLE", "IDLE"},
        {"type(AnimationController.getGameTime())", "number"},
    });
    // finalize from Lua stops the controller, and initialize with one update brings it back as
    // IDLE.
    EXPECT_EQ(run("AnimationController.getCurrent():finalize()"), "");
    EXPECT_EQ(global("animation:getController():getState()"), "STOPPED");
    EXPECT_EQ(run("AnimationController.getCurrent():initialize() AnimationController.getCurrent():update(16)"), "");
    EXPECT_EQ(global("animation:getController():getState()"), "IDLE");
}

TEST_F(SceneAudioAiMembersFromScriptsTest, AnimationIndicesAndRangesAreCheckedFirst)
{
    // value is an AnimationValue of 4 components, indices 0 to 3, and the animation spans 0 to
    // 1000 ms with no clips.
    ASSERT_EQ(run("node = Node.create('n') animation = node:createAnimationFromTo('slide', 10, {0}, {5}, 'LINEAR', "
                  "1000) value = AnimationValue.new(4)"),
              "");
    // Start plus count is compared with 4: 2+3=5 and 5+1=6 go past it, and 4294967295+2 must be
    // refused too, even though it wraps to 1 in 32-bit unsigned arithmetic.
    expectRefused({
        {"animation:getClip(0)", "Parameter 1: index 0 is out of range (0 clips)."},
        {"animation:getClip(-1)", "Parameter 1: index 4294967295 is out of range (0 clips)."},
        {"animation:createClip('late', 600, 500)",
         "Parameters 2 and 3: the range 600 to 500 ms is not within the animation's 0 to 1000 ms."},
        {"animation:createClip('long', 0, 1001)",
         "Parameters 2 and 3: the range 0 to 1001 ms is not within the animation's 0 to 1000 ms."},
        {"value:setFloats(2, {1, 2, 3}, 3)", "Parameter 3: 3 components from index 2 go past the value's 4."},
        {"value:getFloats(5, {0}, 1)", "Parameter 3: 1 components from index 5 go past the value's 4."},
        {"value:getFloats(4294967295, {0, 0}, 2)",
         "Parameter 3: 2 components from index 4294967295 go past the value's 4."},
        // The array is checked first, as before.
        {"value:setFloats(3, {1}, 2)", "Parameter 2 holds 1 values where 2 are needed."},
    });
    // None of the refused createClip calls added a clip.
    EXPECT_EQ(global("animation:getClipCount()"), "0");
    // These edge cases pass: index 4 with count 0 ends exactly at 4, and a clip may cover the
    // whole 0 to 1000 ms.
    EXPECT_EQ(run("value:setFloats(1, {7, 8, 9}, 3) value:getFloats(4, {}, 0) whole = animation:createClip('all', 0, "
                  "1000)"),
              "");
    // Floats 7, 8 and 9 went to indices 1 to 3, so index 3 holds 9 and index 0 keeps 0.
    expectAll({{"value:getFloat(3)", "9"}, {"value:getFloat(0)", "0"}, {"whole:getDuration()", "1000"}});
}

TEST_F(SceneAudioAiMembersFromScriptsTest, SkinsTheScriptMakesCheckTheirJointSlots)
{
    // The translation 1, 2, 3 sits in elements 13 to 15 of the bind shape, which getTranslation
    // reads back into shift.
    ASSERT_EQ(run(R"(
        skin = MeshSkin.new()
        skin:setJointCount(2)
        hip = Joint.create('hip')
        skin:setJoint(hip, 0)
        skin:setBindShape({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1})
        palette = skin:getMatrixPalette()
        shift = Vector3.new()
        skin:getBindShape():getTranslation(shift)
    )"),
              "");
    // hip is held twice, by its creation and by the skin's slot 0, while slot 1 stays nil; the
    // palette has 6 entries for 2 joints.
    expectAll({
        {"skin:getJoint(0):getId()", "hip"},
        {"skin:getJoint(1)", "nil"},
        {"skin:getJointIndex(hip)", "0"},
        {"#palette .. ' ' .. skin:getMatrixPaletteSize()", "6 6"},
        {"palette[1]:x() .. palette[5]:y() .. palette[6]:z()", "211"},
        {"shift:z()", "3"},
        {"hip:getRefCount()", "2"},
    });
    // Index 2 is one past the two slots, -1 wraps to 4294967295, a joint count is capped at 65536,
    // and a bind shape needs exactly 16 values.
    expectRefused({
        {"skin:getJoint(2)", "Parameter 1: index 2 is out of range (2 joints)."},
        {"skin:getJoint(-1)", "Parameter 1: index 4294967295 is out of range (2 joints)."},
        {"skin:setJoint(hip, 2)", "Parameter 2: index 2 is out of range (2 joints)."},
        {"skin:setJointCount(-1)", "Parameter 1: 4294967295 joints is too many (at most 65536)."},
        {"skin:setBindShape({1, 2})", "Parameter 1 holds 2 values where 16 are needed."},
        {"skin:setBindShape(nil)", "Failed to convert parameter 1 to type 'Matrix'."},
    });
    // The script's skin goes with its value, and lets go of its joints.
    ASSERT_EQ(run("skin = nil palette = nil collectgarbage()"), "");
    EXPECT_EQ(global("hip:getRefCount()"), "1");
}

TEST_F(SceneAudioAiMembersFromScriptsTest, AudioControllersListenersAndJointSources)
{
    // The global is cleared at the end, before this stack object goes out of scope.
    AudioController audio;
    ScriptUtil::pushObject(L, &audio, "AudioController", false);
    lua_setglobal(L, "audio");
    ASSERT_EQ(run(R"(
        camera = Camera.createPerspective(45, 1, 1, 100)
        listener = AudioListener.new()
        listener:setCamera(camera)
        held = camera:getRefCount()
        joint = Joint.create('j')
        joint:setAudioSource(nil)
    )"),
              "");
    // held is 2, the script's camera plus the listener's hold on it; collecting the listener
    // brings it back to 1.
    expectAll({
        {"audio:hasDevice()", "false"},
        {"held", "2"},
        {"listener:getCamera() ~= nil", "true"},
        {"joint:getAudioSource()", "nil"},
    });
    ASSERT_EQ(run("listener = nil collectgarbage()"), "");
    EXPECT_EQ(global("camera:getRefCount()"), "1");
    run("audio = nil");
}

TEST_F(SceneAudioAiMembersFromScriptsTest, MessageIndicesAndCountsAreChecked)
{
    // The message has 2 parameter slots, 0 and 1: slot 0 gets an int and slot 1 a string.
    ASSERT_EQ(run("message = AIMessage.create(7, 'a', 'b', 2) message:setInt(0, 3) message:setString(1, 'go')"), "");
    expectRefused({
        {"message:setInt(2, 5)", "Parameter 1: index 2 is out of range (2 parameters)."},
        {"message:getString(-1)", "Parameter 1: index 4294967295 is out of range (2 parameters)."},
        {"message:getParameterType(9)", "Parameter 1: index 9 is out of range (2 parameters)."},
        {"message:getBoolean(2)", "Parameter 1: index 2 is out of range (2 parameters)."},
        {"message:setDouble(3, 1.5)", "Parameter 1: index 3 is out of range (2 parameters)."},
        {"AIMessage.create(1, 'a', 'b', -1)", "Parameter 4: 4294967295 parameters is too many (at most 65536)."},
    });
    // Earlier warnings are cleared so the search below sees only those from these reads.
    clearWarnings();
    expectAll({
        {"message:getInt(0)", "3"},
        {"message:getString(1)", "go"},
        {"message:getParameterType(1)", "STRING"},
        // A slot of another type stays the engine's quiet answer.
        {"message:getFloat(0)", "0"},
    });
    // The quiet 0 still leaves a warning that names the FLOAT mismatch.
    EXPECT_NE(warnings().find("not FLOAT"), std::string::npos) << warnings();
}

TEST_F(SceneAudioAiMembersFromScriptsTest, ScriptControllersAndJointAgents)
{
    // One message goes out with an empty receiver and one is delayed by 500 ms to 'nobody', and
    // update(16) must accept both.
    ASSERT_EQ(run(R"(
        controller = AIController.new()
        controller:sendMessage(AIMessage.create(1, 'a', '', 0))
        controller:sendMessage(AIMessage.create(2, 'a', 'nobody', 0), 500)
        controller:update(16)
        joint = Joint.create('arm')
        joint:setAgent(AIAgent.create())
    )"),
              "");
    // The agent on joint arm takes the joint's id and reports a JOINT node, yet findAgent on this
    // controller does not find it.
    expectAll({
        {"controller:findAgent('arm')", "nil"},
        {"joint:getAgent():getId()", "arm"},
        {"joint:getAgent():getNode():getType()", "JOINT"},
    });
    // Clearing the agent and then collecting the controller leaves the joint with no agent.
    ASSERT_EQ(run("joint:setAgent(nil) controller = nil collectgarbage()"), "");
    EXPECT_EQ(global("joint:getAgent()"), "nil");
}

} // namespace

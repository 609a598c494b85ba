/*
 * These tests run Lua snippets through the fixture's run and global helpers against the engine's
 * scene, node, camera and animation bindings, then check the same objects from C++. run yields an
 * empty string on success and the error text otherwise, while global yields a script expression's
 * value as a string. Each test builds its graph with run first and reads results back afterwards.
 * The fixture installs its own AnimationController as the current one, and clips started from a
 * script move only when a test calls frame. Teardown closes the script state before it finalizes
 * that controller.
 */
#include "ScriptFixture.h"

#include "animation/AnimationController.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "support/ControllableClock.h"

#include <gtest/gtest.h>

#include <string>

using namespace tessera;

namespace
{

// A scene graph built from a script: world / root / car1 / wheel, and a camera node "eye".
const char* const buildWorld = R"(
    world = Scene.create('world')
    root = world:addNode('root')
    car = Node.create('car1')
    root:addChild(car)
    wheel = Node.create('wheel')
    car:addChild(wheel)
    root:setTranslation(1, 0, 0)
    car:setTranslation(0, 2, 0)
)";

class SceneBindingTest : public test::ScriptFixture
{
protected:
    // Advanced only by frame, in step with the animation controller.
    test::ControllableClock clock;
    AnimationController animations;

    // The base fixture's state comes up first, then the controller is initialized and made
    // current, so clip calls from later scripts find it.
    void SetUp() override
    {
        test::ScriptFixture::SetUp();
        animations.initialize();
        AnimationController::setCurrent(&animations);
    }

    void TearDown() override
    {
        // The script's objects go with the state, before the controller they may play on.
        controller.close();
        animations.finalize();
        // Cleared after finalizing, so no later test is left holding a pointer to this fixture's
        // controller.
        AnimationController::setCurrent(nullptr);
        test::ScriptFixture::TearDown();
    }

    // Both clock and controller move by the same amount. For example, three calls of 60 ms carry a
    // 100 ms clip past its end.
    void frame(float milliseconds)
    {
        clock.advance(milliseconds);
        animations.update(milliseconds);
    }
};

TEST_F(SceneBindingTest, ScriptsBuildAndSearchATree)
{
    ASSERT_EQ(run(buildWorld), "");
    // world counts only its top-level node root, since car1 and wheel hang below it. 'car' finds
    // nothing by default but finds car1 when the third argument is false. With the second argument
    // false, root's search does not reach its grandchild wheel.
    const struct
    {
        const char* expression;
        const char* value;
    } cases[] = {
        {"world:getNodeCount()", "1"},
        {"root:getChildCount()", "1"},
        {"wheel:getParent():getId()", "car1"},
        {"wheel:getRootNode():getId()", "root"},
        {"wheel:getScene():getId()", "world"},
        {"world:findNode('wheel'):getId()", "wheel"},
        {"world:findNode('car')", "nil"},
        {"world:findNode('car', true, false):getId()", "car1"},
        {"root:findNode('wheel', false)", "nil"},
        {"Scene.getScene('world'):getFirstNode():getId()", "root"},
        {"wheel:getType()", "NODE"},
        {"Node.JOINT", "JOINT"},
    };
    // The failing expression is printed beside any mismatch.
    for (const auto& c : cases)
        EXPECT_EQ(global(c.expression), c.value) << c.expression;

    // The script's tree is the engine's.
    Scene* world = Scene::getScene("world");
    ASSERT_NE(world, nullptr);
    Node* wheel = world->findNode("wheel");
    ASSERT_NE(wheel, nullptr);
    EXPECT_STREQ(wheel->getParent()->getId(), "car1");
}

TEST_F(SceneBindingTest, TransformsAreSetAndReadThroughNodes)
{
    ASSERT_EQ(run(buildWorld), "");
    // translateX(3) moves the wheel along its parent's x, not along its rotated axis. World x is
    // therefore 1 from root plus 0 from car plus 3, which is 4. World y is car's 2.
    ASSERT_EQ(run("wheel:setScale(2) wheel:rotateZ(math.pi / 2) wheel:translateX(3)"), "");
    // Rotation w is cos(pi/4) ≈ 0.7071, shown as 707 after scaling and rounding. The right vector
    // turned 90° about Z points along y, and the scale of 2 gives a y of 2.
    const struct
    {
        const char* expression;
        const char* value;
    } cases[] = {
        {"car:getTranslationY()", "2"},
        {"car:getTranslation():y()", "2"},
        {"wheel:getScaleZ()", "2"},
        {"wheel:getTranslationWorld():x()", "4"},
        {"wheel:getTranslationWorld():y()", "2"},
        {"math.floor(wheel:getRotation():w() * 1000 + 0.5)", "707"},
        {"math.floor(wheel:getRightVector():y() + 0.5)", "2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(global(c.expression), c.value) << c.expression;

    // A node stands where a Transform is expected.
    ASSERT_EQ(run("copy = Transform.new(car) copy:translateX(5)"), "");
    // The copy starts at car's x of 0, so translateX(5) gives 5, while car itself keeps 0.
    EXPECT_EQ(global("copy:getTranslationX()"), "5");
    EXPECT_EQ(global("car:getTranslationX()"), "0");
}

TEST_F(SceneBindingTest, CameraMatricesFollowTheirNode)
{
    ASSERT_EQ(run(buildWorld), "");
    // The camera has a field of view of 60, aspect 2, near 0.1 and far 100. eye stands 10 units
    // along z, so the origin lies 10 units in front of it at view z -10. Projected onto a 200 by
    // 100 viewport, the origin falls at its centre, 100,50.
    ASSERT_EQ(run(R"(
        camera = Camera.createPerspective(60, 2, 0.1, 100)
        eye = Node.create('eye')
        eye:setCamera(camera)
        world:addNode(eye)
        eye:setTranslation(0, 0, 10)
        origin = Vector3.new(0, 0, 0)
        camera:getViewMatrix():transformPoint(origin)
        centre = Vector2.new()
        camera:project(Rectangle.new(0, 0, 200, 100), Vector3.new(0, 0, 0), centre)
    )"),
              "");
    // No call sets an active camera, so adding eye to world is what gives world one.
    EXPECT_EQ(global("world:getActiveCamera():getCameraType()"), "PERSPECTIVE");
    EXPECT_EQ(global("Camera.ORTHOGRAPHIC"), "ORTHOGRAPHIC");
    EXPECT_EQ(global("camera:getNode():getId()"), "eye");
    EXPECT_EQ(global("origin:z()"), "-10");
    EXPECT_EQ(global("centre:x() .. ',' .. centre:y()"), "100,50");

    Camera* camera = Scene::getScene("world")->getActiveCamera();
    ASSERT_NE(camera, nullptr);
    // Element 14 of the view matrix holds the same -10 the script saw for the origin's z.
    EXPECT_FLOAT_EQ(camera->getViewMatrix().m[14], -10.0f);
}

TEST_F(SceneBindingTest, OwnedResultsAreReleasedByTheCollectorAndBorrowedOnesAreNot)
{
    ASSERT_EQ(run("world = Scene.create('world') loose = Node.create('loose') world:addNode(loose)"), "");
    Node* loose = Scene::getScene("world")->findNode("loose");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->getRefCount(), 2u); // the script's and the scene's

    // findNode returns a borrowed handle, so collecting it leaves both references in place.
    ASSERT_EQ(run("borrowed = world:findNode('loose') borrowed = nil collectgarbage() collectgarbage()"), "");
    EXPECT_EQ(loose->getRefCount(), 2u);

    // Dropping the script's own handle gives back only its reference, leaving the scene's.
    ASSERT_EQ(run("loose = nil collectgarbage() collectgarbage()"), "");
    EXPECT_EQ(loose->getRefCount(), 1u);

    // A node the scene made is the scene's alone: dropping the script's handle keeps it.
    ASSERT_EQ(run("world:addNode('kept') collectgarbage() collectgarbage()"), "");
    ASSERT_NE(Scene::getScene("world")->findNode("kept"), nullptr);
    EXPECT_EQ(Scene::getScene("world")->findNode("kept")->getRefCount(), 1u);
}

TEST_F(SceneBindingTest, TransformChangedCallbacksReceiveTheTransform)
{
    ASSERT_EQ(run(R"(
        calls = 0
        function moved(transform) calls = calls + 1 lastX = transform:getTranslationX() end
        node = Node.create('n')
        node:addScriptCallback('transformChanged', 'moved')
        node:setTranslation(3, 4, 5)
    )"),
              "");
    // setTranslation fires the callback once, and the callback sees the new x of 3.
    EXPECT_EQ(global("calls"), "1");
    EXPECT_EQ(global("lastX"), "3");

    // Once the callback is removed, a further move leaves calls at 1.
    ASSERT_EQ(run("node:removeScriptCallback('transformChanged', 'moved') node:translateX(1)"), "");
    EXPECT_EQ(global("calls"), "1");
}

TEST_F(SceneBindingTest, ClipsPlayedFromScriptsTellScriptListeners)
{
    ASSERT_EQ(run(R"(
        events = {}
        function heard(clip, event) events[#events + 1] = clip:getId() .. ' ' .. event end
        mover = Node.create('mover')
        -- 10: the translation's x component
        animation = mover:createAnimationFromTo('slide', 10, {0}, {10}, 'LINEAR', 100)
        clip = animation:getClip()
        clip:addBeginListener('heard')
        clip:addEndListener('heard')
        clip:addListener('heard', 50)
        clip:play()
    )"),
              "");
    // Listener kinds reach scripts as their names.
    EXPECT_EQ(global("AnimationClip.Listener.TIME"), "TIME");
    EXPECT_EQ(global("clip:isPlaying()"), "true");
    // Three frames of 60 ms carry the 100 ms clip past the listener at 50 ms and then past its
    // end.
    for (int i = 0; i < 3; ++i)
        frame(60);
    // The events carry the clip's id default_clip, not the animation's id 'slide'.
    EXPECT_EQ(global("table.concat(events, ', ')"), "default_clip BEGIN, default_clip TIME, default_clip END");
    EXPECT_EQ(global("mover:getTranslationX()"), "10");
    EXPECT_EQ(global("clip:isPlaying()"), "false");
}

TEST_F(SceneBindingTest, ShortKeyArraysAreScriptErrorsAndCreateNoAnimation)
{
    ASSERT_EQ(run("mover = Node.create('mover')"), "");
    struct Call
    {
        const char* snippet;
        const char* error;
    };
    // With key count 3, the key times {0, 100} fall one short. With key count 2, property 9 needs
    // 3 values per key, so 2 × 3 = 6, and 5 values fall one short. The from-to and from-by forms
    // need 3 values each for property 9.
    const Call calls[] = {
        {"mover:createAnimation('a', 9, 3, {0, 100}, {0,0,0, 1,1,1, 2,2,2}, 'LINEAR')",
         "Parameter 4 holds 2 values where 3 are needed."},
        {"mover:createAnimation('a', 9, 2, {0, 100}, {0,0,0, 1,1}, 'LINEAR')",
         "Parameter 5 holds 5 values where 6 are needed."},
        {"mover:createAnimationFromTo('a', 9, {0, 0, 0}, {1}, 'LINEAR', 100)",
         "Parameter 4 holds 1 values where 3 are needed."},
        {"mover:createAnimationFromBy('a', 9, {0}, {1, 1, 1}, 'LINEAR', 100)",
         "Parameter 3 holds 1 values where 3 are needed."},
    };
    for (const Call& call : calls)
        EXPECT_EQ(run(call.snippet), call.error) << call.snippet;
    // None of the failed calls left an animation on mover.
    EXPECT_EQ(global("mover:getAnimation()"), "nil");
    // A well-formed call succeeds, and its duration is the last key time, 100.
    EXPECT_EQ(global("mover:createAnimation('a', 9, 2, {0, 100}, {0,0,0, 1,1,1}, 'LINEAR'):getDuration()"), "100");
}

} // namespace

/*
 * Puts a form on a scene node and checks that clicks in the window are projected onto the node's
 * plane. A click on the box reaches the box's listener and takes focus; a click beside the box is
 * taken by the form; a click off the form goes to the game. SetUp builds the scene, camera and
 * form, and TearDown releases whatever SetUp made. onScreen maps a form pixel through the node's
 * world matrix and the camera, so a test clicks where that point of the form appears in the
 * window.
 */
#include "math/MathUtil.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "ui/FormGLFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tessera;
using formfiles::Space;

namespace
{

// A 100 x 100 form with a 20 x 20 box at (20, 30), on a node scaled to 5 x 5 units, seen by a
// perspective camera at (0, 0, 10) looking down -z.
class FormNodeGLTest : public test::FormGLTest
{
protected:
    Scene* scene = nullptr;
    Camera* camera = nullptr;
    Node* panel = nullptr;
    Form* form = nullptr;
    test::RecordingListener boxHeard;

    void SetUp() override
    {
        test::FormGLTest::SetUp();
        scene = Scene::create("scene");
        Node* eye = scene->addNode("eye");
        camera = Camera::createPerspective(45.0f, 640.0f / 480.0f, 0.1f, 100.0f);
        eye->setCamera(camera);
        eye->setTranslation(0.0f, 0.0f, 10.0f);
        scene->setActiveCamera(camera);
        panel = scene->addNode("panel");
        // At scale 0.05 the 100-pixel form spans 5 units.
        panel->setScale(0.05f);
        form = load(formSpace("panel", "100, 100")
                        .add(formfiles::control("container", "box", "20, 30", "20, 20")
                                 .set("canFocus", "true")
                                 .set("style", "Framed")));
        ASSERT_NE(form, nullptr);
        form->getControl("box")->addListener(&boxHeard, Control::Listener::CLICK);
        // The listener is added before the form goes onto the node, so the first click of any test
        // is heard.
        panel->setForm(form);
    }

    void TearDown() override
    {
        if (form)
            form->release();
        if (camera)
            camera->release();
        if (scene)
            scene->release();
        test::FormGLTest::TearDown();
    }

    /** Where a point of the form (pixels, y down) appears in the window. */
    Vector2 onScreen(float x, float y) const
    {
        // Form y runs down while the node's y runs up, so y is flipped against the form's height.
        // Form point (30, 40) becomes (30, 60, 0) before the world matrix is applied.
        Vector3 world(x, form->getAbsoluteBounds().height - y, 0.0f);
        panel->getWorldMatrix().transformPoint(&world);
        Vector2 screen;
        // The viewport is the 640 x 480 window whose ratio the camera was made with.
        camera->project(Rectangle(0, 0, 640, 480), world, &screen);
        return screen;
    }

    void clickForm(float x, float y)
    {
        const Vector2 screen = onScreen(x, y);
        // Screen coordinates are rounded to whole pixels, since the window messages carry
        // integers.
        click(static_cast<int>(std::lround(screen.x)), static_cast<int>(std::lround(screen.y)));
    }
};

TEST_F(FormNodeGLTest, PointerPositionsAreProjectedOntoTheNodesPlane)
{
    // The form's plane holds the node's origin whichever way the node faces: in front of or
    // behind the origin, towards the camera or away from it.
    const struct
    {
        const char* name;
        Vector3 translation;
        float turn;
    } cases[] = {
        {"behind the origin, facing away", Vector3(-2, -1, -5), 0.0f},
        {"behind the origin, facing the camera", Vector3(2, -1, -5), MATH_PI},
        {"in front of the origin, facing away", Vector3(-1, 0, 3), 0.0f},
        {"tilted", Vector3(0, -2, -4), 0.6f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the transform from identity, so one case's translation and turn do
        // not carry into the next.
        panel->setIdentity();
        panel->setScale(0.05f);
        panel->setTranslation(c.translation);
        panel->rotateY(c.turn);
        boxHeard.heard.clear();
        game.clearCalls();

        // (30, 40) is inside the box at (20, 30) of size 20 x 20. (80, 80) is on the form beside
        // the box. (150, 50) lies past the form's 100-pixel width.
        clickForm(30, 40);
        EXPECT_EQ(boxHeard.heard, (std::vector<int>{Control::Listener::CLICK}));
        EXPECT_EQ(Form::getFocusControl(), form->getControl("box"));
        clickForm(80, 80);
        EXPECT_EQ(boxHeard.heard.size(), 1u) << "beside the box the form itself is hit";
        // While the form is hit, no mouse event reaches the game.
        EXPECT_TRUE(game.callsStartingWith("mouseEvent").empty());
        clickForm(150, 50);
        EXPECT_EQ(game.callsStartingWith("mouseEvent MOUSE_PRESS").size(), 1u) << "off the form: the game's";
    }
}

TEST_F(FormNodeGLTest, WithoutASceneOrCameraTheFormIsPassedOver)
{
    panel->setTranslation(-2.0f, -1.0f, -5.0f);
    const Vector2 screen = onScreen(30, 40);
    const int x = static_cast<int>(std::lround(screen.x));
    const int y = static_cast<int>(std::lround(screen.y));
    // With no active camera the press is not projected, so the box hears nothing. The same point
    // clicked after the camera is restored does reach the box.
    scene->setActiveCamera(nullptr);
    click(x, y);
    EXPECT_TRUE(boxHeard.heard.empty());
    scene->setActiveCamera(camera);
    click(x, y);
    EXPECT_EQ(boxHeard.heard.size(), 1u);
    EXPECT_EQ(form->draw(), 1u) << "drawn on the node's plane in one batch";
    // Taking the form off the node also clears the form's link back to that node.
    panel->setForm(nullptr);
    EXPECT_EQ(form->getNode(), nullptr);
}

} // namespace

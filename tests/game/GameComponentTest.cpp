/*
 * Tests the component tree and its visual variant against a game that never runs a frame.
 * RecordingComponent writes each call it gets into a vector owned by the fixture, and the tests
 * compare that log with the expected order. The first three tests check how calls, the enabled
 * flag and deletion travel through parents and children, including a screen that owns a scene. The
 * VisualComponent tests use a started game with a current scene, so components can find their node
 * by name.
 */
#include "GameComponent.h"
#include "GameFixture.h"
#include "VisualComponent.h"

#include "physics/PhysicsCollisionObject.h"
#include "physics/PhysicsRigidBody.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessera;

namespace
{

/** Writes every call it gets into a shared log, as "<name> <call>". */
class RecordingComponent : public GameComponent
{
public:
    // The log is held by reference and the destructor writes to it, so the log must outlive the
    // component; the fixture's log outlives every component a test body creates.
    RecordingComponent(MainGame* game, std::string name, std::vector<std::string>& log)
        : GameComponent(game), _name(std::move(name)), _log(log)
    {
    }
    // Lets the screen test tell which children a parent deleted.
    ~RecordingComponent() override { _log.push_back(_name + " deleted"); }

    void start() override
    {
        _log.push_back(_name + " start");
        // Logging before the base call puts a component's entry ahead of its children's, which
        // gives the depth-first order the tests expect.
        GameComponent::start();
    }
    void update(float elapsed) override
    {
        // The cast makes an elapsed time of 16 appear as "16" rather than "16.000000".
        _log.push_back(_name + " update " + std::to_string(static_cast<int>(elapsed)));
        GameComponent::update(elapsed);
    }
    // There is no base call here; the tree test sends render to a plain parent and expects no
    // render entries at all.
    void render(float) override { _log.push_back(_name + " render"); }
    void keyEvent(Keyboard::KeyEvent evt, int key) override
    {
        // std::to_string prints the enum values as integers, which is the form the expected logs
        // use.
        _log.push_back(_name + " key " + std::to_string(evt) + " " + std::to_string(key));
        GameComponent::keyEvent(evt, key);
    }
    void touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contact) override
    {
        _log.push_back(_name + " touch " + std::to_string(evt) + " " + std::to_string(x) + " " + std::to_string(y) +
                       " " + std::to_string(contact));
        GameComponent::touchEvent(evt, x, y, contact);
    }
    bool mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheel) override
    {
        _log.push_back(_name + " mouse " + std::to_string(evt) + " " + std::to_string(x) + " " + std::to_string(y) +
                       " " + std::to_string(wheel));
        // The parent's answer does not depend on what its children say.
        GameComponent::mouseEvent(evt, x, y, wheel);
        // Each child answers false, but the tree test expects the plain parent to answer true.
        return false;
    }
    // The enabled test expects the child's entry before the parent's, so the change reaches the
    // children before the parent's own hook runs.
    void onEnabledChanged() override { _log.push_back(_name + " enabled " + (isEnabled() ? "true" : "false")); }

private:
    std::string _name;
    std::vector<std::string>& _log;
};

// Each test gets a MainGame that is built but not run, plus an empty log.
class GameComponentTest : public ::testing::Test
{
protected:
    MainGame game;
    std::vector<std::string> log;
};

TEST_F(GameComponentTest, CallsReachEveryChildInOrderAndRenderVisitsNone)
{
    GameComponent parent(&game);
    RecordingComponent first(&game, "first", log), second(&game, "second", log);
    RecordingComponent grandchild(&game, "grandchild", log);
    first.addChild(&grandchild);
    parent.addChild(&first);
    parent.addChild(&second);

    parent.start();
    parent.update(16);
    parent.render(16);
    parent.keyEvent(Keyboard::KEY_RELEASE, Keyboard::KEY_B);
    parent.touchEvent(Touch::TOUCH_MOVE, 3, 4, 1);
    EXPECT_TRUE(parent.mouseEvent(Mouse::MOUSE_WHEEL, 5, 6, -1));
    // first's subtree is visited completely, including grandchild, before second is visited.
    const std::vector<std::string> expected = {
        "first start",          "grandchild start",          "second start",
        "first update 16",      "grandchild update 16",      "second update 16",
        "first key 1 98",       "grandchild key 1 98",       "second key 1 98",
        "first touch 2 3 4 1",  "grandchild touch 2 3 4 1",  "second touch 2 3 4 1",
        "first mouse 8 5 6 -1", "grandchild mouse 8 5 6 -1", "second mouse 8 5 6 -1"};
    EXPECT_EQ(log, expected);
}

TEST_F(GameComponentTest, EnabledFlagGoesDownTheTreeOnlyWhenItChanges)
{
    RecordingComponent parent(&game, "parent", log), child(&game, "child", log);
    parent.addChild(&child);
    // A component starts enabled, so setting true is no change and logs nothing.
    parent.setEnabled(true);
    EXPECT_TRUE(log.empty());
    parent.setEnabled(false);
    // Repeating false is no change, so this call adds no entries.
    parent.setEnabled(false);
    const std::vector<std::string> expected = {"child enabled false", "parent enabled false"};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(child.isEnabled());
}

// Makes the protected setScene callable from the test.
class SceneScreen : public GameScreen
{
public:
    using GameScreen::GameScreen;
    using GameScreen::setScene;
};

TEST_F(GameComponentTest, ScreenDeletesItsChildrenAndLetsGoOfItsScene)
{
    // Not deleted by its parent: a plain component leaves its children alone.
    RecordingComponent grandchild(&game, "grandchild", log);
    Scene* scene = Scene::create("race");
    auto* screen = new SceneScreen(&game);
    screen->setScene(scene);
    // One reference belongs to the creator and one to the screen.
    EXPECT_EQ(scene->getRefCount(), 2u);
    // Making the scene current lets the test check that deleting the screen clears it.
    game.setCurrentScene(scene);
    auto* child = new RecordingComponent(&game, "child", log);
    child->addChild(&grandchild);
    screen->addChild(child);
    screen->addChild(new RecordingComponent(&game, "second", log));

    // Deleting the screen deletes child and second but not grandchild, a stack object whose own
    // "deleted" entry comes only after the check.
    delete screen;
    // A screen deletes its own children, and only those.
    const std::vector<std::string> expected = {"child deleted", "second deleted"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(game.getCurrentScene(), nullptr);
    EXPECT_EQ(scene->getRefCount(), 1u);
    scene->release();
}

/** A visual component that can be given a node of its own, as the race's actors are. */
class OwnNodeComponent : public VisualComponent
{
public:
    using VisualComponent::setOwnNode;
    using VisualComponent::VisualComponent;
};

class VisualComponentTest : public test::StartedGameTest
{
protected:
    Scene* scene = nullptr;

    void SetUp() override
    {
        StartedGameTest::SetUp();
        scene = Scene::create("race");
        game.setCurrentScene(scene);
    }

    void TearDown() override
    {
        // The current scene is cleared before the test's reference is released.
        game.setCurrentScene(nullptr);
        scene->release();
        StartedGameTest::TearDown();
    }
};

TEST_F(VisualComponentTest, NodeIsFoundByNameInTheCurrentSceneAndKept)
{
    VisualComponent sky(&game, "Sky");
    EXPECT_EQ(sky.getNode(), nullptr);
    // A failed search is made again next time.
    Node* top = scene->addNode("Top");
    Node* node = Node::create("Sky");
    top->addChild(node);
    // The search reaches "Sky" even though it is a child of Top, not a top-level node of the
    // scene.
    EXPECT_EQ(sky.getNode(), node);
    // Found once, the node stays the component's, wherever the scene goes.
    game.setCurrentScene(nullptr);
    EXPECT_EQ(sky.getNode(), node);
    // This drops the creator's reference; the node was kept by the component.
    node->release();

    VisualComponent nameless(&game);
    game.setCurrentScene(scene);
    // A component without a name finds no node and no collision object, yet it still stores its
    // position.
    EXPECT_EQ(nameless.getNode(), nullptr);
    EXPECT_EQ(nameless.getCollisionObject(), nullptr);
    nameless.setPosition(Vector2(2, 3));
    EXPECT_EQ(nameless.getPosition(), Vector2(2, 3));
}

TEST_F(VisualComponentTest, OwnNodeComesFirstAndLeavesTheSceneWithTheComponent)
{
    scene->addNode("Car");
    Node* own = Node::create("Mine");
    scene->addNode(own);
    {
        OwnNodeComponent car(&game, "Car");
        car.setOwnNode(own);
        // The three references are the creator's, the scene's and the component's.
        EXPECT_EQ(own->getRefCount(), 3u);
        // The own node is returned even though the scene has a node named "Car".
        EXPECT_EQ(car.getNode(), own);
    }
    EXPECT_EQ(scene->findNode("Mine"), nullptr);
    // When the component goes away, the node leaves the scene and the component's reference is
    // released, leaving only the creator's.
    EXPECT_EQ(own->getRefCount(), 1u);
    own->release();
}

TEST_F(VisualComponentTest, PositionMovesTheNodeToHeightOneUnlessItIsStatic)
{
    Node* moving = scene->addNode("Moving");
    moving->setTranslation(7, 8, 9);
    VisualComponent component(&game, "Moving");
    component.setPosition(Vector2(1.5f, -2.0f));
    EXPECT_EQ(component.getPosition(), Vector2(1.5f, -2.0f));
    // x and y go into the translation, and z is set to 1, replacing the earlier 7, 8, 9.
    EXPECT_EQ(moving->getTranslation(), Vector3(1.5f, -2.0f, 1.0f));

    Node* fixed = scene->addNode("Fixed");
    fixed->setTranslation(7, 8, 9);
    PhysicsRigidBody::Parameters immovable;
    // A rigid body with zero mass is static, which the next assertion confirms.
    immovable.mass = 0.0f;
    ASSERT_NE(fixed->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(), &immovable),
              nullptr);
    ASSERT_TRUE(fixed->isStatic());
    VisualComponent rock(&game, "Fixed");
    rock.setPosition(Vector2(4, 5));
    EXPECT_EQ(rock.getPosition(), Vector2(4, 5));
    // The component stores the position, but the static node keeps its translation.
    EXPECT_EQ(fixed->getTranslation(), Vector3(7, 8, 9));
    EXPECT_EQ(rock.getCollisionObject(), fixed->getCollisionObject());
}

TEST_F(VisualComponentTest, NodeAndCollisionObjectFollowTheEnabledFlag)
{
    Node* node = scene->addNode("Track");
    // A ghost object lets the test check that the enabled flag reaches the collision object as
    // well as the node.
    PhysicsCollisionObject* object = node->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT);
    ASSERT_NE(object, nullptr);
    VisualComponent track(&game, "Track");
    track.setEnabled(false);
    EXPECT_FALSE(node->isActive());
    EXPECT_FALSE(object->isEnabled());
    track.setEnabled(true);
    EXPECT_TRUE(node->isActive());
    EXPECT_TRUE(object->isEnabled());
    // A node switched behind the component's back is put right at the next change only.
    node->setActive(false);
    // Both calls are real changes, so the second one sets the node active again.
    track.setEnabled(false);
    track.setEnabled(true);
    EXPECT_TRUE(node->isActive());
}

} // namespace

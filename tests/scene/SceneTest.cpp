/*
 * Checks Scene's node handling through its public calls: depth-first visiting that can refuse a
 * subtree, choice of the active camera, adding and moving nodes between scenes, lookup by id, the
 * registry of live scenes, and getNext's walk, which skips what the camera cannot see. A fixture
 * gives each test a fresh scene and releases it afterwards. Reference counts are balanced by hand:
 * whatever a test creates it releases once it has handed the object to a scene, node or camera,
 * which keep their own hold.
 */
#include "scene/Scene.h"
#include "scene/Camera.h"
#include "scene/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessera;

namespace
{

class SceneTest : public ::testing::Test
{
protected:
    // Made in the member initializer and released in the destructor, so each TEST_F starts from an
    // empty scene and leaves no live scene behind for getScene to find.
    Scene* scene = Scene::create("scene");
    ~SceneTest() override { scene->release(); }
};

struct Recorder
{
    std::vector<std::string> visited;
    std::string skip;
    // Records every node it is handed and returns false only for the node whose id equals skip;
    // that node is still recorded, but the walk then passes over its children.
    bool visit(Node* node)
    {
        visited.push_back(node->getId());
        return skip != node->getId();
    }
};

// Returns a camera with nothing left to release: the helper drops its own references to the node
// and the camera, so the scene holds the node and the node holds the camera.
Camera* cameraNode(Scene* scene, const char* id)
{
    Node* node = Node::create(id);
    Camera* camera = Camera::createPerspective(60, 1, 0.5f, 100);
    node->setCamera(camera);
    camera->release();
    scene->addNode(node);
    node->release();
    return camera;
}

} // namespace

TEST_F(SceneTest, VisitIsDepthFirstAndSkipsRefusedSubtrees)
{
    Node* a = scene->addNode("a");
    Node* b = scene->addNode("b");
    Node* a1 = Node::create("a1");
    Node* a2 = Node::create("a2");
    Node* a11 = Node::create("a11");
    a->addChild(a1);
    a->addChild(a2);
    a1->addChild(a11);
    // a and a1 now hold these children, so the walks below still reach them after the test drops
    // its references.
    a1->release();
    a2->release();
    a11->release();
    (void)b;

    // The drawing walk differs only in what it asks for from memory ahead of each visit.
    struct Walk
    {
        const char* name;
        void (*walk)(Scene* scene, Recorder* recorder);
    };
    const Walk walks[] = {
        {"visit", [](Scene* s, Recorder* r) { s->visit(r, &Recorder::visit); }},
        {"visitToDraw", [](Scene* s, Recorder* r) { s->visitToDraw(r, &Recorder::visit); }},
    };
    // Both walks run the same two checks, and SCOPED_TRACE names the walk in any failure.
    for (const Walk& walk : walks)
    {
        SCOPED_TRACE(walk.name);
        Recorder recorder;
        walk.walk(scene, &recorder);
        // Each node comes before its children, children keep the order they were added in, and a11
        // comes before a2 because a1's whole subtree is finished first.
        EXPECT_EQ(recorder.visited, (std::vector<std::string>{"a", "a1", "a11", "a2", "b"}));

        recorder.visited.clear();
        recorder.skip = "a1";
        walk.walk(scene, &recorder);
        // a1 is recorded but a11 is not: refusing a node cuts only its subtree, and the walk
        // carries on with a2 and b.
        EXPECT_EQ(recorder.visited, (std::vector<std::string>{"a", "a1", "a2", "b"}));
    }
}

TEST_F(SceneTest, FirstCameraNodeBecomesTheActiveCamera)
{
    scene->addNode("plain");
    Camera* first = cameraNode(scene, "first");
    cameraNode(scene, "second");
    // "plain" has no camera, so the first node with one supplies the active camera, and "second"
    // does not replace it.
    EXPECT_EQ(scene->getActiveCamera(), first);

    // Removing the node does not take the camera away from the scene, which holds it.
    scene->removeNode(scene->findNode("first"));
    EXPECT_EQ(scene->getActiveCamera(), first);
    // The camera stays active after its node leaves, but it no longer points back to any node.
    EXPECT_EQ(first->getNode(), nullptr) << "its node went and detached it";
    scene->setActiveCamera(nullptr);
    EXPECT_EQ(scene->getActiveCamera(), nullptr);
}

TEST_F(SceneTest, AddingMovesNodesAndIgnoresRepeats)
{
    Node* node = scene->addNode("n");
    // Adding a node that is already in the scene does not add it a second time, so the count stays
    // at 1.
    scene->addNode(node);
    EXPECT_EQ(scene->getNodeCount(), 1u);

    Node* parent = scene->addNode("parent");
    Node* child = Node::create("child");
    parent->addChild(child);
    // A child that already has a parent is moved to the top level: parent is left with no
    // children, and the count becomes 3 (n, parent, child).
    scene->addNode(child);
    EXPECT_EQ(parent->getChildCount(), 0u);
    EXPECT_EQ(scene->getNodeCount(), 3u);
    EXPECT_EQ(child->getScene(), scene);
    child->release();

    Scene* other = Scene::create("other");
    // Adding n to another scene takes it out of this one: the count falls from 3 to 2, and parent,
    // added after n, becomes the first node.
    other->addNode(node);
    EXPECT_EQ(scene->getNodeCount(), 2u);
    EXPECT_EQ(node->getScene(), other);
    EXPECT_EQ(scene->getFirstNode(), parent);
    other->release();
}

TEST_F(SceneTest, FindNodeSearchesTopLevelFirst)
{
    Node* top = scene->addNode("top");
    Node* deep = Node::create("target");
    top->addChild(deep);
    deep->release();
    Node* shallow = scene->addNode("target_2");

    // Called with only the id, the search finds the exact id below the top level.
    EXPECT_EQ(scene->findNode("target"), deep);
    // With the extra arguments true and false, the top-level "target_2" is returned rather than
    // the deeper exact "target", because the top level is searched before any children.
    EXPECT_EQ(scene->findNode("target", true, false), shallow);
    EXPECT_EQ(scene->findNode("target", false, true), nullptr);
    std::vector<Node*> found;
    // With these arguments "t" matches top, target and target_2, so three nodes are found.
    EXPECT_EQ(scene->findNodes("t", found, true, false), 3u);
}

TEST_F(SceneTest, GetSceneFindsLiveScenes)
{
    Scene* later = Scene::create("later");
    EXPECT_EQ(Scene::getScene("later"), later);
    EXPECT_EQ(Scene::getScene("missing"), nullptr);
    // The fixture's scene was created first, so getScene with no id returns it rather than the
    // later scene.
    EXPECT_NE(Scene::getScene(), later) << "null gives the oldest live scene";
    later->release();
    // Once released, a scene can no longer be found by its id.
    EXPECT_EQ(Scene::getScene("later"), nullptr);
}

TEST_F(SceneTest, GetNextSkipsInactiveSubtreesAndNodesOutsideTheFrustum)
{
    Camera* camera = cameraNode(scene, "camera"); // looks down -z from the origin
    Node* ahead = scene->addNode("ahead");
    ahead->setTranslation(0, 0, -10);
    Node* behind = scene->addNode("behind");
    behind->setTranslation(0, 0, 10);
    Node* off = scene->addNode("off");
    off->setActive(false);
    Node* hidden = Node::create("hidden");
    off->addChild(hidden);
    hidden->release();
    Node* child = Node::create("child");
    child->setTranslation(0, 0, -1);
    ahead->addChild(child);
    child->release();
    (void)camera;

    // Points are spheres of radius 0; one strictly inside the frustum intersects it.
    std::vector<std::string> ids;
    // ahead at z -10 and its child at z -11 lie in front of the camera, so they are returned.
    // behind is at +10, so it is skipped. off is inactive, so off and hidden are skipped together.
    for (Node* node = scene->getNext(); node; node = scene->getNext())
        ids.push_back(node->getId());
    EXPECT_EQ(ids, (std::vector<std::string>{"camera", "ahead", "child"}));

    // reset starts the walk again from the top: the first call returns the camera and the second
    // returns ahead.
    scene->reset();
    ASSERT_NE(scene->getNext(), nullptr);
    EXPECT_STREQ(scene->getNext()->getId(), "ahead");
}

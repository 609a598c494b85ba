#include "scene/Node.h"
#include "foundation/RefPtr.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tessera;

namespace
{

struct CountingListener : Transform::Listener
{
    int calls = 0;
    void transformChanged(Transform*, intptr_t) override { ++calls; }
};

// Owns nodes made in a test; releasing the root releases the tree below it.
struct NodePtr : RefPtr<Node>
{
    explicit NodePtr(const char* id) : RefPtr<Node>(adoptRef(Node::create(id))) {}
};

std::vector<std::string> childIds(Node* parent)
{
    std::vector<std::string> ids;
    for (Node* child = parent->getFirstChild(); child; child = child->getNextSibling())
        ids.push_back(child->getId());
    return ids;
}

} // namespace

TEST(Node, AddAndRemoveChildrenKeepOrderAndCounts)
{
    NodePtr root("root"), a("a"), b("b");
    root->addChild(a);
    root->addChild(b);
    root->addChild(a); // already a child: not even the order changes
    EXPECT_EQ(childIds(root), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(root->getChildCount(), 2u);
    EXPECT_EQ(a->getRefCount(), 2u);

    root->removeChild(a);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(a->getNextSibling(), nullptr);
    EXPECT_EQ(b->getPreviousSibling(), nullptr);
    EXPECT_EQ(root->getChildCount(), 1u);
    EXPECT_EQ(a->getRefCount(), 1u);

    root->removeChild(a); // not a child: nothing changes
    EXPECT_EQ(root->getChildCount(), 1u);
}

TEST(Node, AddChildMovesANodeFromItsParentOrScene)
{
    NodePtr first("first"), second("second"), child("child");
    first->addChild(child);
    second->addChild(child);
    EXPECT_EQ(first->getChildCount(), 0u);
    EXPECT_EQ(child->getParent(), second.get());

    Scene* scene = Scene::create("s");
    NodePtr top("top");
    scene->addNode(top);
    second->addChild(top);
    EXPECT_EQ(scene->getNodeCount(), 0u);
    EXPECT_EQ(top->getScene(), nullptr) << "a child has no scene of its own";
    scene->addNode(second);
    EXPECT_EQ(top->getScene(), scene) << "but finds its ancestor's";
    scene->release();
}

TEST(Node, AddChildRefusesCycles)
{
    NodePtr root("root"), middle("middle"), leaf("leaf");
    root->addChild(middle);
    middle->addChild(leaf);

    leaf->addChild(root);   // an ancestor
    leaf->addChild(leaf);   // itself
    middle->addChild(root); // an ancestor again

    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(leaf->getChildCount(), 0u);
    EXPECT_EQ(leaf->getRootNode(), root.get());
}

TEST(Node, FindNodeExactAndPrefix)
{
    NodePtr root("root"), car1("car1"), racecar("racecar"), car("car"), deep("car_deep");
    root->addChild(racecar);
    root->addChild(car1);
    racecar->addChild(car);
    car->addChild(deep);

    EXPECT_EQ(root->findNode("car", true, false), car1.get()) << "prefix: children before subtrees";
    EXPECT_EQ(root->findNode("car", true, true), car.get());
    EXPECT_EQ(root->findNode("car", false, true), nullptr) << "not recursive: only the children";
    EXPECT_EQ(root->findNode("root"), nullptr) << "the node itself is never tested";

    std::vector<Node*> found;
    EXPECT_EQ(root->findNodes("car", found, true, false), 3u);
    EXPECT_EQ(found, (std::vector<Node*>{car1, car, deep}));
}

TEST(Node, WorldMatrixGoesThroughTheParent)
{
    NodePtr parent("parent"), child("child");
    parent->addChild(child);
    parent->setTranslation(10, 0, 0);
    parent->setScale(2.0f);
    child->setTranslation(1, 0, 0);
    EXPECT_EQ(child->getTranslationWorld(), Vector3(12, 0, 0));

    parent->setTranslation(0, 5, 0); // the child hears and rebuilds
    EXPECT_EQ(child->getTranslationWorld(), Vector3(2, 5, 0));
}

TEST(Node, BoundingSphere)
{
    NodePtr root("root"), empty("empty");
    root->setTranslation(3, 4, 5);
    EXPECT_EQ(root->getBoundingSphere().center, Vector3(3, 4, 5));
    EXPECT_EQ(root->getBoundingSphere().radius, 0.0f);

    // Children with no extent do not widen their parent.
    root->addChild(empty);
    empty->setTranslation(100, 0, 0);
    EXPECT_EQ(root->getBoundingSphere().radius, 0.0f);
    EXPECT_EQ(root->getBoundingSphere().center, Vector3(3, 4, 5));
}

TEST(Node, Tags)
{
    NodePtr node("n");
    node->setTag("a", nullptr); // no tags yet: nothing happens
    EXPECT_FALSE(node->hasTag("a"));
    node->setTag("a", "1");
    node->setTag("b");
    EXPECT_STREQ(node->getTag("a"), "1");
    EXPECT_STREQ(node->getTag("b"), "");
    EXPECT_EQ(node->getTag("c"), nullptr);
    node->setTag("a", nullptr);
    node->setTag("b", nullptr);
    EXPECT_FALSE(node->hasTag("a"));
    EXPECT_FALSE(node->hasTag("b"));
}

TEST(Node, ActiveInHierarchy)
{
    NodePtr root("root"), child("child");
    root->addChild(child);
    EXPECT_TRUE(child->isActiveInHierarchy());
    root->setActive(false);
    EXPECT_TRUE(child->isActive());
    EXPECT_FALSE(child->isActiveInHierarchy());
}

TEST(Node, SuspendedChangesReachParentAndChildOnce)
{
    CountingListener parentListener, childListener; // outlive the nodes that call them
    NodePtr parent("parent"), child("child");
    parent->addChild(child);
    parent->addListener(&parentListener);
    child->addListener(&childListener);

    Transform::suspendTransformChanged();
    parent->translateX(1);
    parent->translateX(1);
    child->translateX(1);
    EXPECT_EQ(parentListener.calls, 0);
    EXPECT_EQ(childListener.calls, 0);
    Transform::resumeTransformChanged();
    EXPECT_EQ(parentListener.calls, 1);
    EXPECT_EQ(childListener.calls, 1);
    EXPECT_EQ(child->getTranslationWorld(), Vector3(3, 0, 0));
}

TEST(Node, HierarchyChangeWhileSuspendedTellsTheChildAtOnceAndAgainAtResume)
{
    CountingListener childListener;
    NodePtr parent("parent"), child("child"), newcomer("newcomer");
    parent->addChild(child);
    child->addListener(&childListener);

    Transform::suspendTransformChanged();
    parent->addChild(newcomer); // tells the parent's subtree directly
    EXPECT_EQ(childListener.calls, 1);
    Transform::resumeTransformChanged();
    EXPECT_EQ(childListener.calls, 2);
}

// A change need not walk again below a child that a walk left dirty throughout when nobody
// there listens; these are the ways somebody comes to listen, or the subtree stops being dirty.
TEST(Node, ChangesStillReachWhatJoinsBelowAnAlreadyDirtyChild)
{
    CountingListener deepListener, lateListener, suspendedListener;
    NodePtr root("root"), middle("middle"), leaf("leaf"), late("late");
    root->addChild(middle);
    middle->addChild(leaf);
    root->translateX(1); // the whole tree is dirty now, and nothing listens

    leaf->addListener(&deepListener);
    root->translateX(1);
    EXPECT_EQ(deepListener.calls, 1) << "a listener added below an already dirty child";
    middle->translateX(1);
    EXPECT_EQ(deepListener.calls, 2);
    leaf->removeListener(&deepListener);
    root->translateX(1);
    EXPECT_EQ(deepListener.calls, 2);

    // A clean node joins a dirty subtree, then hears and follows the next change.
    late->getWorldMatrix();
    late->addListener(&lateListener);
    leaf->addChild(late);
    const int heardOnJoining = lateListener.calls;
    root->translateX(1);
    EXPECT_EQ(lateListener.calls, heardOnJoining + 1);
    EXPECT_EQ(late->getTranslationWorld(), Vector3(5, 0, 0));
    late->removeListener(&lateListener);

    // Clean part of the tree, then move the top again: the refreshed matrices must follow.
    leaf->getWorldMatrix();
    root->translateX(1);
    EXPECT_EQ(late->getTranslationWorld(), Vector3(6, 0, 0));
    EXPECT_EQ(leaf->getBoundingSphere().center, Vector3(6, 0, 0));
    root->translateX(1);
    EXPECT_EQ(leaf->getBoundingSphere().center, Vector3(7, 0, 0));
    EXPECT_EQ(late->getTranslationWorld(), Vector3(7, 0, 0));

    // Inside a suspended section a listener that arrives after the change still hears it at the resume.
    root->translateX(1);
    Transform::suspendTransformChanged();
    NodePtr newcomer("newcomer");
    middle->addChild(newcomer);
    leaf->addListener(&suspendedListener);
    Transform::resumeTransformChanged();
    EXPECT_EQ(suspendedListener.calls, 1);
}

// Once a walk left a subtree dirty throughout with nobody listening, further changes there are
// not walked at all; a listener that arrives at the changed node or below it must still hear.
TEST(Node, ChangesPassedOverStillReachAListenerThatArrivesLater)
{
    CountingListener listener;
    NodePtr root("root"), leaf("leaf");
    root->addChild(leaf);
    root->translateX(1);
    root->translateX(1); // passed over
    leaf->translateX(1); // passed over

    root->addListener(&listener);
    root->translateX(1);
    EXPECT_EQ(listener.calls, 1) << "a listener on the changed node itself";
    root->removeListener(&listener);
    root->translateX(1); // passed over again

    leaf->addListener(&listener);
    root->translateX(1);
    EXPECT_EQ(listener.calls, 2) << "a listener below it";
    leaf->translateX(1);
    EXPECT_EQ(listener.calls, 3);
    EXPECT_EQ(leaf->getTranslationWorld(), Vector3(7, 0, 0));
    leaf->removeListener(&listener);
}

// What listens below a node moves with it: the new parent's changes reach the listener, the old
// parent's no longer do, and once the listener is gone every matrix still follows the changes.
TEST(Node, ListenersBelowAMovedNodeFollowItToItsNewParent)
{
    CountingListener listener;
    NodePtr oldParent("old"), newParent("new"), moved("moved"), below("below");
    oldParent->addChild(moved);
    moved->addChild(below);
    below->addListener(&listener);
    oldParent->translateX(1);
    oldParent->translateX(1);
    EXPECT_EQ(listener.calls, 2);

    newParent->translateX(1);
    newParent->translateX(1); // passed over: nothing listens below it yet
    newParent->addChild(moved);
    const int heardOnMoving = listener.calls;
    oldParent->translateX(1);
    oldParent->translateX(1);
    EXPECT_EQ(listener.calls, heardOnMoving) << "the old parent no longer has the listener below it";
    newParent->translateX(1);
    newParent->translateX(1);
    EXPECT_EQ(listener.calls, heardOnMoving + 2);
    EXPECT_EQ(below->getTranslationWorld(), Vector3(4, 0, 0));

    below->removeListener(&listener);
    newParent->translateX(1);
    moved->translateX(1);
    below->translateX(1);
    EXPECT_EQ(listener.calls, heardOnMoving + 2);
    EXPECT_EQ(below->getTranslationWorld(), Vector3(7, 0, 0));
}

// A refresh composes stale local matrices straight into the world matrices; each world matrix
// is still the parent's times the local one, whichever node the refresh starts from.
TEST(Node, RefreshedWorldMatricesAreTheParentsTimesTheLocalOnes)
{
    NodePtr root("root"), middle("middle"), leaf("leaf"), sibling("sibling");
    root->addChild(middle);
    middle->addChild(leaf);
    middle->addChild(sibling);
    root->set(Vector3(2, 2, 2), Quaternion(Vector3(0, 1, 0), 0.5f), Vector3(1, 2, 3));
    middle->set(Vector3(1, 3, 1), Quaternion(Vector3(1, 0, 0), 0.25f), Vector3(0, 1, 0));
    leaf->setTranslation(4, 0, 0);
    sibling->setRotation(Vector3(0, 0, 1), 1.0f);

    auto expectWorld = [](Node* node)
    {
        Matrix expected = node->getMatrix();
        if (Node* parent = node->getParent())
            Matrix::multiply(parent->getWorldMatrix(), node->getMatrix(), &expected);
        const Matrix& world = node->getWorldMatrix();
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(world.m[i], expected.m[i], 1e-5f) << node->getId() << " element " << i;
    };
    // From the deepest node first: its stale parents refresh the subtree, itself included.
    expectWorld(leaf);
    expectWorld(sibling);
    expectWorld(middle);
    expectWorld(root);

    root->rotateY(0.3f);
    middle->scaleX(2.0f);
    sibling->translateZ(1.0f);
    expectWorld(root);
    expectWorld(sibling);
    expectWorld(leaf);
    EXPECT_EQ(leaf->getMatrix().m[12], 4.0f);
}

// A change marks only the changed node; the nodes below learn it when they are asked, whichever
// of them is asked first, and whatever else changed in between. Each world matrix must then be
// the product of the local matrices down its chain.
TEST(Node, EveryNodeFollowsAChangeAboveItWhicheverIsAskedFirst)
{
    NodePtr root("root"), middle("middle"), leaf("leaf"), sibling("sibling"), deep("deep"), moved("moved");
    root->addChild(middle);
    middle->addChild(leaf);
    middle->addChild(sibling);
    leaf->addChild(deep);
    Node* all[] = {root, middle, leaf, sibling, deep, moved};
    for (Node* node : all)
        node->setTranslation(1, 2, 3);

    auto expectChainProducts = [&all](const char* when)
    {
        for (Node* node : all)
        {
            Matrix expected = node->getMatrix();
            for (Node* above = node->getParent(); above; above = above->getParent())
                Matrix::multiply(above->getMatrix(), expected, &expected);
            const Matrix& world = node->getWorldMatrix();
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(world.m[i], expected.m[i], 1e-4f) << when << ": " << node->getId() << " element " << i;
            EXPECT_EQ(node->getBoundingSphere().center, node->getTranslationWorld()) << when << ": " << node->getId();
        }
    };
    expectChainProducts("built");

    struct Case
    {
        const char* what;
        Node* changed;
        Node* askedFirst;
    };
    const Case cases[] = {
        {"the top, asked at the bottom", root, deep},
        {"the top, asked in the middle", root, sibling},
        {"a middle node, asked below it", middle, deep},
        {"a leaf, asked itself", sibling, sibling},
        {"a leaf without children, asked at its parent", deep, leaf},
        {"the top, asked at the top", root, root},
    };
    for (const Case& c : cases)
    {
        c.changed->rotateY(0.25f);
        c.changed->translateX(0.5f);
        leaf->scaleY(1.5f); // a second change below the first before anything is asked
        c.askedFirst->getWorldMatrix();
        expectChainProducts(c.what);
    }

    // A node that knew its matrix under one parent follows the next one.
    root->addChild(moved);
    expectChainProducts("joined the top");
    middle->addChild(moved);
    moved->getWorldMatrix();
    root->translateY(2.0f);
    expectChainProducts("moved to the middle, then the top moved");
}

// A node taken from its parent (however it leaves) is a top node from then on: its world matrix
// is its local one, and the nodes below it follow, even when each knew its matrix before.
TEST(Node, RemovedChildLeavesItsParentsTransformBehind)
{
    struct Case
    {
        const char* how;
        void (*detach)(Node* parent, Node* child, Scene* scene);
    };
    const Case cases[] = {
        {"removeChild", [](Node* parent, Node* child, Scene*) { parent->removeChild(child); }},
        {"removeAllChildren", [](Node* parent, Node*, Scene*) { parent->removeAllChildren(); }},
        {"moved into a scene", [](Node*, Node* child, Scene* scene) { scene->addNode(child); }},
    };
    for (const Case& c : cases)
    {
        Scene* scene = Scene::create("s");
        NodePtr parent("parent"), child("child"), grandchild("grandchild");
        parent->addChild(child);
        child->addChild(grandchild);
        parent->setTranslation(10, 0, 0);
        parent->setScale(2.0f);
        child->setTranslation(1, 0, 0);
        grandchild->setTranslation(0, 1, 0);
        ASSERT_EQ(child->getTranslationWorld(), Vector3(12, 0, 0)) << c.how;
        ASSERT_EQ(grandchild->getTranslationWorld(), Vector3(12, 2, 0)) << c.how;

        c.detach(parent, child, scene);
        EXPECT_EQ(child->getParent(), nullptr) << c.how;
        EXPECT_EQ(child->getTranslationWorld(), Vector3(1, 0, 0)) << c.how;
        EXPECT_EQ(grandchild->getTranslationWorld(), Vector3(1, 1, 0)) << c.how;
        EXPECT_EQ(child->getBoundingSphere().center, Vector3(1, 0, 0)) << c.how;
        scene->release();
    }
}

// The address sanitizer's build leaves nodes to the allocator it watches, which holds freed
// memory back on purpose.
#if !defined(__SANITIZE_ADDRESS__)
// A node's memory goes back for the next nodes when its last reference goes: a program that
// makes and drops nodes all the time holds no more than the most it had at once.
TEST(Node, ReleasedNodesLeaveTheirMemoryToTheNextOnes)
{
    std::vector<Node*> made;
    for (int round = 0; round < 3; ++round)
    {
        std::vector<Node*> now;
        for (int i = 0; i < 500; ++i)
            now.push_back(Node::create(round == 1 ? "a much longer id than the others have" : "n"));
        if (round == 0)
            made = now;
        for (Node* node : now)
            EXPECT_NE(std::find(made.begin(), made.end(), node), made.end()) << "round " << round;
        for (Node* node : now)
            node->release();
    }
}
#endif

TEST(Node, DestroyedNodeDetachesItsCamera)
{
    Camera* camera = Camera::createPerspective(60, 1, 1, 10);
    Node* node = Node::create("camera");
    node->setCamera(camera);
    EXPECT_EQ(camera->getNode(), node);
    node->setTranslation(0, 0, 5);
    node->release();

    // The camera outlives its node and must not read it.
    EXPECT_EQ(camera->getNode(), nullptr);
    EXPECT_TRUE(camera->getViewMatrix().isIdentity());
    camera->release();
}

// A camera or light handed on to a second node stays with it when the first lets go of it, or
// goes; the second node is the one it follows.
TEST(Node, ACameraOrLightLeftByOneNodeStaysWithTheNodeThatTookItOn)
{
    struct Attachment
    {
        const char* name;
        Ref* (*make)();
        void (*attach)(Node*, Ref*);
        Node* (*nodeOf)(Ref*);
        Ref* (*of)(Node*);
    };
    const Attachment attachments[] = {
        {"camera", [] { return static_cast<Ref*>(Camera::createPerspective(60, 1, 1, 10)); },
         [](Node* n, Ref* r) { n->setCamera(static_cast<Camera*>(r)); },
         [](Ref* r) { return static_cast<Camera*>(r)->getNode(); }, [](Node* n) -> Ref* { return n->getCamera(); }},
        {"light", [] { return static_cast<Ref*>(Light::createPoint(Vector3::one(), 5)); },
         [](Node* n, Ref* r) { n->setLight(static_cast<Light*>(r)); },
         [](Ref* r) { return static_cast<Light*>(r)->getNode(); }, [](Node* n) -> Ref* { return n->getLight(); }},
    };
    for (const Attachment& x : attachments)
    {
        for (bool released : {false, true})
        {
            SCOPED_TRACE(std::string(x.name) + (released ? ", first node released" : ", first node set to nil"));
            Ref* attached = x.make();
            Node* a = Node::create("a");
            NodePtr b("b");
            x.attach(a, attached);
            x.attach(b, attached);
            EXPECT_EQ(x.nodeOf(attached), b.get());
            if (released)
                a->release();
            else
                x.attach(a, nullptr);
            EXPECT_EQ(x.nodeOf(attached), b.get());
            EXPECT_EQ(x.of(b), attached);
            if (!released)
            {
                EXPECT_EQ(x.of(a), nullptr);
                a->release();
            }
            x.attach(b, nullptr);
            EXPECT_EQ(x.nodeOf(attached), nullptr) << "the node that holds it lets it go";
            attached->release();
        }
    }
}

TEST(Node, ACameraTakenOnByAnotherNodeFollowsThatNodeOnly)
{
    Camera* camera = Camera::createPerspective(60, 1, 1, 10);
    NodePtr a("a");
    NodePtr b("b");
    a->setCamera(camera);
    b->setCamera(camera);
    a->setCamera(nullptr);
    b->setTranslation(0, 0, 5);
    EXPECT_FLOAT_EQ(camera->getViewMatrix().m[14], -5.0f) << "the view is b's";
    a->setTranslation(0, 0, 9);
    EXPECT_FLOAT_EQ(camera->getViewMatrix().m[14], -5.0f) << "a no longer moves it";
    b->setCamera(nullptr);
    camera->release();
}

namespace
{

// Links hold no reference: each empties when its node goes, the others on that node with it,
// and a link moved to another node no longer hears the first.
TEST(NodeWeakLink, EmptiesWhenItsNodeGoes)
{
    Node* a = Node::create("a");
    Node* b = Node::create("b");
    WeakLink<Node> first;
    WeakLink<Node> second;
    WeakLink<Node> moved;
    first = a;
    second = a;
    moved = a;
    moved = b;
    EXPECT_EQ(a->getRefCount(), 1u);
    a->release();
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(second.get(), nullptr);
    EXPECT_EQ(moved.get(), b);
    {
        WeakLink<Node> shortLived;
        shortLived = b;
    }
    b->release();
    EXPECT_EQ(moved.get(), nullptr);
}

} // namespace

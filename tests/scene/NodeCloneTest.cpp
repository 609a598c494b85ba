/*
 * Tests what Node::clone copies and what it leaves behind. A clone copies the subtree under new
 * nodes, along with transforms, tags, and the camera, light and animations, each rebound to the
 * copies. It does not copy the parent, scene, collision object, inactive flag or a custom
 * projection. A shared NodeCloneContext maps each original to its copy, so clones made through one
 * context share a single animation copy. The Template fixture builds a three-level tree and leaves
 * the root as the only holder of its children, so releasing the root frees everything.
 */
#include "scene/Node.h"

#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "physics/PhysicsCollisionObject.h"
#include "physics/PhysicsCollisionShape.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsRigidBody.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/NodeCloneContext.h"
#include "scene/Scene.h"
#include "support/RecordingGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tessera;

namespace
{

/**
 * A tree as a template scene holds it: a car with a camera, a lamp child with a point light
 * and a grandchild, placed and tagged.
 */
struct Template
{
    Node* root = Node::create("car");
    Node* lamp = Node::create("lamp");
    Node* bulb = Node::create("bulb");

    Template()
    {
        root->addChild(lamp);
        lamp->addChild(bulb);
        // Once added, each parent holds its own reference, so dropping these leaves the chain
        // owned through the root alone; the destructor's single release then frees all three.
        lamp->release();
        bulb->release();
        root->setTranslation(1.0f, 2.0f, 3.0f);
        root->setScale(2.0f);
        lamp->setTranslation(0.0f, 5.0f, 0.0f);
        Camera* camera = Camera::createPerspective(45.0f, 2.0f, 0.5f, 50.0f);
        root->setCamera(camera);
        // The node keeps its own reference to the camera after this release, as it does for the
        // light at 51.
        camera->release();
        Light* light = Light::createPoint(Vector3(1, 1, 0), 3.0f);
        lamp->setLight(light);
        light->release();
        root->setTag("kind", "bot");
    }
    ~Template() { root->release(); }
};

// Compares all 16 elements exactly, with no tolerance, which suits values that are copied or built
// from exact constants.
bool same(const Matrix& a, const Matrix& b)
{
    return std::equal(a.m, a.m + 16, b.m);
}

// Collects the ids of the direct children only, in sibling order, so both the count and the order
// of children are checked.
std::vector<std::string> ids(Node* node)
{
    std::vector<std::string> result;
    for (Node* child = node->getFirstChild(); child; child = child->getNextSibling())
        result.push_back(child->getId());
    return result;
}

} // namespace

TEST(NodeClone, CopiesPointAtCopies)
{
    Template original;
    Scene* scene = Scene::create("s");
    // Putting the original in a scene shows that scene membership is not copied: the copy starts
    // detached, with only the clone's own reference.
    scene->addNode(original.root);

    Node* copy = original.root->clone();
    EXPECT_EQ(copy->getRefCount(), 1u);
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(copy->getScene(), nullptr);
    EXPECT_STREQ(copy->getId(), "car");
    EXPECT_EQ(ids(copy), std::vector<std::string>{"lamp"});
    Node* lampCopy = copy->getFirstChild();
    ASSERT_NE(lampCopy, original.lamp);
    EXPECT_EQ(ids(lampCopy), std::vector<std::string>{"bulb"});
    EXPECT_EQ(lampCopy->getFirstChild()->getRefCount(), 1u);

    EXPECT_EQ(copy->getTranslation(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(copy->getScale(), Vector3(2.0f, 2.0f, 2.0f));
    // The lamp's (0, 5, 0) is scaled by the root's 2 to (0, 10, 0), then moved by (1, 2, 3),
    // giving (1, 12, 3).
    EXPECT_EQ(lampCopy->getTranslationWorld(), Vector3(1.0f, 12.0f, 3.0f));

    Camera* camera = copy->getCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_NE(camera, original.root->getCamera());
    EXPECT_EQ(camera->getNode(), copy);
    EXPECT_EQ(original.root->getCamera()->getNode(), original.root);
    EXPECT_EQ(camera->getCameraType(), Camera::PERSPECTIVE);
    EXPECT_FLOAT_EQ(camera->getFieldOfView(), 45.0f);
    EXPECT_FLOAT_EQ(camera->getAspectRatio(), 2.0f);
    EXPECT_FLOAT_EQ(camera->getNearPlane(), 0.5f);
    EXPECT_FLOAT_EQ(camera->getFarPlane(), 50.0f);
    EXPECT_EQ(camera->getRefCount(), 1u);
    // The camera follows its own node.
    copy->setIdentity();
    // With the copy's world matrix reset to identity, the view matrix becomes identity too, which
    // shows that the camera reads the copy's transform and not the original's.
    EXPECT_TRUE(same(camera->getViewMatrix(), Matrix::identity()));

    Light* light = lampCopy->getLight();
    ASSERT_NE(light, nullptr);
    EXPECT_NE(light, original.lamp->getLight());
    EXPECT_EQ(light->getNode(), lampCopy);
    EXPECT_FLOAT_EQ(light->getRange(), 3.0f);
    EXPECT_EQ(light->getColor(), Vector3(1, 1, 0));

    // The copy's bounds are its own: the light's reach around the copied lamp.
    EXPECT_FLOAT_EQ(lampCopy->getBoundingSphere().radius, 3.0f);

    copy->release();
    // Releasing the copy frees its camera but leaves the original camera bound to the original
    // root.
    EXPECT_EQ(original.root->getCamera()->getNode(), original.root);
    scene->release();
}

TEST(NodeClone, TwoClonesAreIndependentTrees)
{
    Template original;
    Node* first = original.root->clone();
    Node* second = original.root->clone();
    first->getFirstChild()->setTranslation(9.0f, 9.0f, 9.0f);
    first->getFirstChild()->getLight()->setRange(7.0f);
    // The first clone's moved lamp and widened light do not reach the second clone or the
    // original, so no transform or light is shared.
    EXPECT_EQ(second->getFirstChild()->getTranslation(), Vector3(0.0f, 5.0f, 0.0f));
    EXPECT_FLOAT_EQ(second->getFirstChild()->getLight()->getRange(), 3.0f);
    EXPECT_EQ(original.lamp->getTranslation(), Vector3(0.0f, 5.0f, 0.0f));
    EXPECT_STREQ(second->findNode("bulb")->getId(), "bulb");
    first->release();
    second->release();
}

TEST(NodeClone, TagsAreCopiedNotShared)
{
    Template original;
    Node* copy = original.root->clone();
    EXPECT_STREQ(copy->getTag("kind"), "bot");
    copy->setTag("kind", "rock");
    copy->setTag("extra", "1");
    EXPECT_STREQ(original.root->getTag("kind"), "bot");
    EXPECT_FALSE(original.root->hasTag("extra"));
    // Setting a tag to nullptr removes it; removing it from the copy leaves the original's tag in
    // place.
    copy->setTag("kind", nullptr);
    copy->setTag("extra", nullptr);
    EXPECT_STREQ(original.root->getTag("kind"), "bot");
    // Tags are per node: only the root was tagged, so the copied lamp has none.
    EXPECT_FALSE(copy->getFirstChild()->hasTag("kind"));
    copy->release();
}

TEST(NodeClone, AnimationsAreCopiedOncePerClone)
{
    Node* node = Node::create("mover");
    const float from[] = {0.0f};
    const float to[] = {10.0f};
    Animation* animation =
        node->createAnimationFromTo("slide", Transform::ANIMATE_TRANSLATE_X, from, to, Curve::LINEAR, 1000);
    animation->createClip("firstHalf", 0, 500);

    // Without a context, each clone makes its own animation and clip copies.
    Node* copy = node->clone();
    Animation* copied = copy->getAnimation("slide");
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, animation);
    EXPECT_EQ(copied->getDuration(), 1000u);
    EXPECT_TRUE(copied->targets(copy));
    EXPECT_FALSE(copied->targets(node));
    EXPECT_FALSE(animation->targets(copy));
    ASSERT_EQ(copied->getClipCount(), 1u);
    AnimationClip* clip = copied->getClip("firstHalf");
    ASSERT_NE(clip, nullptr);
    EXPECT_NE(clip, animation->getClip("firstHalf"));
    EXPECT_EQ(clip->getAnimation(), copied);

    // A context that already holds a copy of the animation adds a channel to it.
    NodeCloneContext context;
    Node* first = node->clone(context);
    Node* second = node->clone(context);
    // The second clone finds the first's copy through the context and adds its own channel to it,
    // so one animation drives both clones.
    EXPECT_EQ(first->getAnimation("slide"), second->getAnimation("slide"));
    EXPECT_TRUE(first->getAnimation("slide")->targets(second));
    EXPECT_EQ(context.findClonedAnimation(animation), first->getAnimation("slide"));

    second->release();
    first->release();
    copy->release();
    node->release();
}

TEST(NodeClone, ContextRecordsAndReplaces)
{
    Node* a = Node::create("a");
    Node* b = Node::create("b");
    Node* c = Node::create("c");
    NodeCloneContext context;
    EXPECT_EQ(context.findClonedNode(a), nullptr);
    context.registerClonedNode(a, b);
    EXPECT_EQ(context.findClonedNode(a), b);
    // Registering the same original again replaces the earlier copy instead of keeping both.
    context.registerClonedNode(a, c);
    EXPECT_EQ(context.findClonedNode(a), c);
    EXPECT_EQ(context.findClonedNode(b), nullptr);
    EXPECT_EQ(context.findClonedAnimation(nullptr), nullptr);
    // Registering a node takes no reference to it, so each node is still released once.
    EXPECT_EQ(a->getRefCount(), 1u);
    a->release();
    b->release();
    c->release();
}

TEST(NodeClone, CollisionObjectAndActiveFlagStayBehind)
{
    test::RecordingGame game;
    // The collision object needs the running game, so setup must succeed before the node is made.
    ASSERT_EQ(game.run(), 0);
    Node* node = Node::create("crate");
    node->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT, PhysicsCollisionShape::box(Vector3(1, 1, 1)));
    ASSERT_NE(node->getCollisionObject(), nullptr);
    // A clone is active whatever the original's flag, and it gets no collision object.
    node->setActive(false);
    Node* copy = node->clone();
    EXPECT_EQ(copy->getCollisionObject(), nullptr);
    EXPECT_TRUE(copy->isActive());
    copy->release();
    node->release();
    game.shutdown();
}

TEST(NodeClone, CustomProjectionIsNotCarriedOver)
{
    Camera* camera = Camera::createOrthographic(8.0f, 6.0f, 4.0f / 3.0f, 1.0f, 10.0f);
    // The projection built from the orthographic parameters is saved before it is overridden with
    // identity.
    const Matrix lens = camera->getProjectionMatrix();
    camera->setProjectionMatrix(Matrix::identity());
    NodeCloneContext context;
    Camera* copy = camera->clone(context);
    EXPECT_EQ(copy->getCameraType(), Camera::ORTHOGRAPHIC);
    EXPECT_FLOAT_EQ(copy->getZoomX(), 8.0f);
    EXPECT_FLOAT_EQ(copy->getZoomY(), 6.0f);
    EXPECT_EQ(copy->getNode(), nullptr);
    // The clone rebuilds its projection from type, zoom, aspect ratio and planes (8, 6, 4/3, 1,
    // 10), so it matches the saved lens and not the identity that was set.
    EXPECT_TRUE(same(copy->getProjectionMatrix(), lens));
    copy->release();
    camera->release();
}

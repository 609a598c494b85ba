// The references a skin keeps on its skeleton, as code sets the root joint and moves nodes: a
// skin holds the top of its skeleton unless that top holds the skinned node (the reference would
// keep itself alive), and nothing it points at may dangle when that node goes first. A model
// needs a mesh, and a mesh GL buffers.
#include "foundation/WeakLink.h"
#include "graphics/Joint.h"
#include "graphics/Mesh.h"
#include "graphics/MeshSkin.h"
#include "graphics/Model.h"
#include "graphics/VertexFormat.h"
#include "scene/Node.h"
#include "support/GLContext.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tessera;

namespace
{

enum class Layout
{
    // armature > hip > knee, and body on its own
    BESIDE,
    // body > hip > knee
    UNDER,
    // armature > [hip > knee, body]
    ARMATURE
};

/**
 * A skinned body and the skeleton hip > knee of its skin. The test owns one reference on each
 * node it made (and on the model) until it lets them go; the links tell which nodes are gone.
 */
struct Rig
{
    Node* armature = nullptr;
    Joint* hip = nullptr;
    Joint* knee = nullptr;
    Node* body = nullptr;
    Model* model = nullptr;
    MeshSkin* skin = nullptr;
    WeakLink<Node> links[4];

    explicit Rig(Mesh* mesh)
    {
        armature = Node::create("armature");
        hip = Joint::create("hip");
        knee = Joint::create("knee");
        body = Node::create("body");
        hip->addChild(knee);
        model = Model::create(mesh);
        skin = new MeshSkin();
        skin->setJointCount(2);
        skin->setJoint(hip, 0);
        skin->setJoint(knee, 1);
        model->setSkin(skin);
        links[0] = armature;
        links[1] = hip;
        links[2] = knee;
        links[3] = body;
    }

    /** Lets go of the test's references on the joints and the model, which others hold. */
    void releaseHeldParts()
    {
        safeRelease(hip);
        safeRelease(knee);
        safeRelease(model);
    }

    bool allGone() const
    {
        for (const WeakLink<Node>& link : links)
        {
            if (link.get())
                return false;
        }
        return true;
    }
};

class MeshSkinGLTest : public test::GLTest
{
protected:
    void SetUp() override
    {
        test::GLTest::SetUp();
        const VertexFormat::Element position[] = {{VertexFormat::POSITION, 3}};
        _mesh = Mesh::createMesh(VertexFormat(position, 1), 3);
    }

    void TearDown() override { safeRelease(_mesh); }

    Mesh* _mesh = nullptr;
};

struct HoldCase
{
    const char* name;
    Layout layout;
    // Whether the root joint is set before the model is on the body and the body in its place.
    bool rootJointFirst;
    const char* rootNode;
    bool held;
};

const HoldCase HOLD_CASES[] = {
    {"beside", Layout::BESIDE, false, "armature", true},
    {"beside_root_joint_first", Layout::BESIDE, true, "armature", true},
    {"under", Layout::UNDER, false, "body", false},
    {"under_root_joint_first", Layout::UNDER, true, "body", false},
    {"armature", Layout::ARMATURE, false, "armature", false},
    {"armature_root_joint_first", Layout::ARMATURE, true, "armature", false},
};

} // namespace

// Whatever the order the parts come together in, the skin holds its root node only where that
// node does not hold the body; every walk through the skeleton ends; and each node goes with the
// last reference from outside.
TEST_F(MeshSkinGLTest, TheSkinHoldsItsSkeletonUnlessTheSkeletonHoldsItsNode)
{
    for (const HoldCase& c : HOLD_CASES)
    {
        SCOPED_TRACE(c.name);
        Rig rig(_mesh);
        (c.layout == Layout::UNDER ? rig.body : rig.armature)->addChild(rig.hip);
        auto place = [&]
        {
            rig.body->setModel(rig.model);
            if (c.layout == Layout::ARMATURE)
                rig.armature->addChild(rig.body);
        };
        if (c.rootJointFirst)
        {
            rig.skin->setRootJoint(rig.hip);
            place();
        }
        else
        {
            place();
            rig.skin->setRootJoint(rig.hip);
        }
        rig.releaseHeldParts();

        Node* rootNode = rig.skin->getRootNode();
        ASSERT_NE(rootNode, nullptr);
        EXPECT_STREQ(rootNode->getId(), c.rootNode);
        EXPECT_EQ(rig.skin->getRootJoint(), rig.links[1].get());
        EXPECT_EQ(rootNode->getRefCount(), c.held ? 2u : 1u);
        Node* top = c.layout == Layout::ARMATURE ? rig.armature : rig.body;
        EXPECT_EQ(top->findNode("knee"), rig.links[2].get());
        EXPECT_EQ(top->findNode("nothing"), nullptr);

        // A skeleton beside the body lives on in the skin alone.
        rig.armature->release();
        EXPECT_EQ(rig.links[0].get() != nullptr, c.layout != Layout::ARMATURE && c.held);
        rig.body->release();
        EXPECT_TRUE(rig.allGone());
    }
}

// The hold follows the body: moved under its skeleton, the skin lets go of it; moved out again,
// the skin takes it again and keeps it when its other holder lets go.
TEST_F(MeshSkinGLTest, MovingTheSkinnedNodeMovesTheHold)
{
    Rig rig(_mesh);
    rig.armature->addChild(rig.hip);
    rig.body->setModel(rig.model);
    rig.skin->setRootJoint(rig.hip);
    rig.releaseHeldParts();
    EXPECT_EQ(rig.armature->getRefCount(), 2u);

    rig.armature->addChild(rig.body);
    EXPECT_EQ(rig.armature->getRefCount(), 1u);
    Node* elsewhere = Node::create("elsewhere");
    elsewhere->addChild(rig.body);
    EXPECT_EQ(rig.armature->getRefCount(), 2u);

    rig.armature->release();
    EXPECT_EQ(rig.skin->getRootNode(), rig.links[0].get());
    ASSERT_NE(rig.links[0].get(), nullptr);
    rig.body->release();
    elsewhere->release();
    EXPECT_TRUE(rig.allGone());
}

// A skeleton held without a reference may go while the body lives on, and so may a root joint
// that no slot holds: the skin then answers null, and draws, bounds, walks and copies go on.
TEST_F(MeshSkinGLTest, ASkeletonOrRootJointGoneFirstLeavesNothingDangling)
{
    Rig rig(_mesh);
    Joint* tip = Joint::create("tip");
    rig.armature->addChild(rig.hip);
    rig.knee->addChild(tip);
    rig.armature->addChild(rig.body);
    rig.body->setModel(rig.model);
    rig.skin->setRootJoint(tip);
    rig.releaseHeldParts();
    tip->release();
    ASSERT_EQ(rig.skin->getRootJoint(), rig.skin->getJoint(1u)->getFirstChild());

    // The root joint, in no slot, goes with its parent's reference.
    rig.skin->getJoint(1u)->removeChild(rig.skin->getRootJoint());
    EXPECT_EQ(rig.skin->getRootJoint(), nullptr);
    EXPECT_EQ(rig.skin->getRootNode(), rig.armature);
    rig.body->getBoundingSphere();
    rig.skin->getMatrixPalette();

    rig.skin->setRootJoint(rig.skin->getJoint(0u));
    EXPECT_EQ(rig.armature->getRefCount(), 1u);
    // The skeleton goes first: the body, held here too, is taken out of it, and the joints live
    // on in the slots.
    rig.armature->release();
    EXPECT_EQ(rig.links[0].get(), nullptr);
    ASSERT_NE(rig.links[3].get(), nullptr);
    EXPECT_EQ(rig.skin->getRootNode(), nullptr);
    EXPECT_EQ(rig.skin->getRootJoint(), rig.links[1].get());
    EXPECT_EQ(rig.body->findNode("knee"), nullptr);
    rig.body->getBoundingSphere();
    rig.skin->getMatrixPalette();
    Node* copy = rig.body->clone();
    EXPECT_EQ(copy->getModel()->getSkin()->getJointCount(), 0u);
    copy->release();

    rig.body->release();
    EXPECT_TRUE(rig.allGone());
}

// Held by the skin alone, a skeleton is not let go of when the body moves under it (it would go
// at once, and the body with it); it is when the body moves out again and goes.
TEST_F(MeshSkinGLTest, ASkeletonOnlyTheSkinHoldsStaysWhenItsNodeMovesUnderIt)
{
    Rig rig(_mesh);
    rig.armature->addChild(rig.hip);
    rig.body->setModel(rig.model);
    rig.skin->setRootJoint(rig.hip);
    rig.releaseHeldParts();
    rig.armature->release();
    ASSERT_EQ(rig.links[0]->getRefCount(), 1u);

    rig.links[0]->addChild(rig.body);
    ASSERT_NE(rig.links[0].get(), nullptr);
    EXPECT_EQ(rig.skin->getRootNode(), rig.links[0].get());
    EXPECT_EQ(rig.body->getParent(), rig.links[0].get());

    Node* elsewhere = Node::create("elsewhere");
    elsewhere->addChild(rig.body);
    rig.body->release();
    elsewhere->release();
    EXPECT_TRUE(rig.allGone());
}

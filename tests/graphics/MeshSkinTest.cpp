/*
 * Covers MeshSkin and Joint without drawing. The tests cover joint slots and the references they
 * hold, and the matrix palette of three Vector4 rows per joint as joints move. They also cover how
 * a root joint yields the topmost ancestor as the root node, and what a joint's clone keeps.
 * rowsOf and translationOf read a joint's rows straight from getMatrixPalette, so palette checks
 * follow each joint change.
 */
#include "graphics/MeshSkin.h"

#include "graphics/Joint.h"
#include "scene/NodeCloneContext.h"

#include <gtest/gtest.h>

using namespace tessera;

namespace
{

// The three palette rows of a joint.
struct Rows
{
    Vector4 r0, r1, r2;
};

// Joint j owns palette rows 3j to 3j+2; for example, joint 1 owns rows 3, 4 and 5.
Rows rowsOf(const MeshSkin& skin, unsigned int joint)
{
    const Vector4* palette = skin.getMatrixPalette();
    return {palette[joint * 3], palette[joint * 3 + 1], palette[joint * 3 + 2]};
}

void expectIdentity(const MeshSkin& skin, unsigned int joint)
{
    const Rows rows = rowsOf(skin, joint);
    EXPECT_EQ(rows.r0, Vector4(1, 0, 0, 0));
    EXPECT_EQ(rows.r1, Vector4(0, 1, 0, 0));
    EXPECT_EQ(rows.r2, Vector4(0, 0, 1, 0));
}

// The translation sits in the w component of the three rows.
Vector3 translationOf(const MeshSkin& skin, unsigned int joint)
{
    const Rows rows = rowsOf(skin, joint);
    return Vector3(rows.r0.w, rows.r1.w, rows.r2.w);
}

} // namespace

TEST(MeshSkin, JointCountMakesEmptySlotsWithIdentityRows)
{
    MeshSkin skin;
    EXPECT_EQ(skin.getMatrixPaletteSize(), 0u);
    skin.setJointCount(2);
    EXPECT_EQ(skin.getJointCount(), 2u);
    EXPECT_EQ(skin.getMatrixPaletteSize(), 6u);
    expectIdentity(skin, 0);
    expectIdentity(skin, 1);
    EXPECT_EQ(skin.getJoint(0u), nullptr);
    EXPECT_EQ(skin.getJoint(7u), nullptr);
    EXPECT_EQ(skin.getJoint("hip"), nullptr);
    // A null joint is found at the first empty slot, which is slot 0 here.
    EXPECT_EQ(skin.getJointIndex(nullptr), 0);
}

TEST(MeshSkin, JointsAreHeldAndForgottenBySlot)
{
    Joint* hip = Joint::create("hip");
    Joint* knee = Joint::create("knee");
    {
        MeshSkin skin;
        skin.setJointCount(3);
        skin.setJoint(hip, 0);
        skin.setJoint(knee, 1);
        // The test's reference plus the skin's reference.
        EXPECT_EQ(hip->getRefCount(), 2u);
        EXPECT_EQ(skin.getJoint("knee"), knee);
        EXPECT_EQ(skin.getJointIndex(knee), 1);
        // Slot 2 is the first empty slot of the three.
        EXPECT_EQ(skin.getJointIndex(nullptr), 2);
        Joint* stranger = Joint::create("stranger");
        EXPECT_EQ(skin.getJointIndex(stranger), -1);
        stranger->release();

        // Put back into its own slot, a joint survives leaving it.
        skin.setJoint(hip, 0);
        EXPECT_EQ(hip->getRefCount(), 2u);
        skin.setJoint(knee, 0);
        EXPECT_EQ(hip->getRefCount(), 1u);
        // The knee is now in slots 0 and 1, and each slot holds its own reference.
        EXPECT_EQ(knee->getRefCount(), 3u);
        // A slot beyond the joints has no rows to drive: nothing is stored.
        skin.setJoint(hip, 3);
        EXPECT_EQ(hip->getRefCount(), 1u);

        skin.setJointCount(1);
        // The knee drops from 3 to 1, so shrinking to one slot lets go of the joint in slot 0 as
        // well as slot 1.
        EXPECT_EQ(knee->getRefCount(), 1u);
        skin.setJoint(hip, 0);
    }
    // Destroying the skin gave back its reference on the hip.
    EXPECT_EQ(hip->getRefCount(), 1u);
    hip->release();
    knee->release();
}

TEST(MeshSkin, PaletteFollowsMovedJointsAndKeepsEmptySlots)
{
    Joint* hip = Joint::create("hip");
    hip->setTranslation(1.0f, 2.0f, 3.0f);
    Matrix bindPose;
    Matrix::createTranslation(Vector3(-1.0f, 0.0f, 0.0f), &bindPose);
    hip->setInverseBindPose(bindPose);

    MeshSkin skin;
    Matrix bindShape;
    Matrix::createScale(Vector3(2.0f, 2.0f, 2.0f), &bindShape);
    skin.setBindShape(bindShape);
    // Slot 1 stays empty, as for a joint a loader could not resolve.
    skin.setJointCount(2);
    skin.setJoint(hip, 0);

    const Rows rows = rowsOf(skin, 0);
    // The numbers match hip translation × inverse bind pose × bind shape. x becomes 2x − 1 + 1, so
    // its w is 0, while y and z keep the hip's offsets 2 and 3.
    EXPECT_EQ(rows.r0, Vector4(2, 0, 0, 0));
    EXPECT_EQ(rows.r1, Vector4(0, 2, 0, 2));
    EXPECT_EQ(rows.r2, Vector4(0, 0, 2, 3));
    expectIdentity(skin, 1);

    hip->setTranslation(5.0f, 0.0f, 0.0f);
    // After the move, x becomes 2x − 1 + 5, so its w is 4.
    EXPECT_EQ(translationOf(skin, 0), Vector3(4.0f, 0.0f, 0.0f));
    // Emptying the slot gives back the skin's reference before the test lets go of the hip.
    skin.setJoint(nullptr, 0);
    hip->release();
}

TEST(MeshSkin, JointSharedByTwoSkinsIsRecomputedForEach)
{
    Joint* hip = Joint::create("hip");
    MeshSkin first;
    MeshSkin second;
    first.setJointCount(1);
    second.setJointCount(1);
    first.setJoint(hip, 0);
    second.setJoint(hip, 0);
    // The test holds one reference and each skin holds one.
    EXPECT_EQ(hip->getRefCount(), 3u);

    hip->setTranslation(0.0f, 1.0f, 0.0f);
    // The first skin clears the joint's change; the second must see the move all the same.
    EXPECT_EQ(translationOf(first, 0), Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(translationOf(second, 0), Vector3(0.0f, 1.0f, 0.0f));
    // The order of reads is reversed so that neither skin depends on being asked first.
    hip->setTranslation(0.0f, 0.0f, 7.0f);
    EXPECT_EQ(translationOf(second, 0), Vector3(0.0f, 0.0f, 7.0f));
    EXPECT_EQ(translationOf(first, 0), Vector3(0.0f, 0.0f, 7.0f));
    hip->release();
}

TEST(MeshSkin, RootJointGivesTheTopmostAncestorAsRootNode)
{
    Node* rig = Node::create("rig");
    Joint* hip = Joint::create("hip");
    Joint* knee = Joint::create("knee");
    rig->addChild(hip);
    hip->addChild(knee);
    hip->release();
    knee->release();
    {
        MeshSkin skin;
        skin.setRootJoint(knee);
        EXPECT_EQ(skin.getRootJoint(), knee);
        EXPECT_EQ(skin.getRootNode(), rig);
        // The skin holds a reference on the root node.
        EXPECT_EQ(rig->getRefCount(), 2u);
        skin.setRootJoint(hip);
        EXPECT_EQ(skin.getRootNode(), rig);
        skin.setRootJoint(nullptr);
        EXPECT_EQ(skin.getRootNode(), nullptr);
        // Clearing the root joint lets go of that reference.
        EXPECT_EQ(rig->getRefCount(), 1u);
        skin.setRootJoint(knee);
        // Moved elsewhere meanwhile, the joint's old parent still lets the skin go.
        Node* other = Node::create("other");
        other->addChild(hip);
        other->release();
    }
    // Only the test's reference on rig is left once the skin is gone.
    EXPECT_EQ(rig->getRefCount(), 1u);
    rig->setTranslation(1.0f, 0.0f, 0.0f);
    rig->release();
}

TEST(Joint, CloneCopiesTheInverseBindPose)
{
    Joint* hip = Joint::create("hip");
    Matrix bindPose;
    Matrix::createTranslation(Vector3(0.0f, -3.0f, 0.0f), &bindPose);
    hip->setInverseBindPose(bindPose);
    NodeCloneContext context;
    Node* copy = hip->cloneSingleNode(context);
    // The single-node clone keeps the Joint type and id, and it is recorded in the context against
    // the source.
    ASSERT_EQ(copy->getType(), Node::JOINT);
    EXPECT_STREQ(copy->getId(), "hip");
    EXPECT_EQ(context.findClonedNode(hip), copy);
    // m[13] is where the −3 y translation of the bind pose lands.
    EXPECT_FLOAT_EQ(static_cast<Joint*>(copy)->getInverseBindPose().m[13], -3.0f);
    copy->release();

    // A whole-tree clone also yields a Joint.
    Node* tree = hip->clone();
    EXPECT_EQ(tree->getType(), Node::JOINT);
    tree->release();
    hip->release();
}

/*
 * Checks Transform: building the matrix from scale, rotation and translation, axis vectors read
 * from that matrix, which rotations normalise the quaternion, stepwise smooth translation, static
 * transforms, listener notification with the cookie each listener was added with, changes queued
 * while notification is suspended, and reading and writing animation properties. StaticTransform
 * reports itself as static so the tests can show which mutators it ignores. CountingListener keeps
 * each cookie it receives, in order, so a test can count how many notifications arrived and check
 * which transform each one came from.
 */
#include "scene/Transform.h"
#include "animation/AnimationValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace tessera;

namespace
{

struct CountingListener : Transform::Listener
{
    std::vector<intptr_t> cookies;
    // Appends one entry per notification, so the vector's size is the number of notifications
    // received.
    void transformChanged(Transform*, intptr_t cookie) override { cookies.push_back(cookie); }
};

// A transform owned by physics: only setScale(const Vector3&) may change it.
struct StaticTransform : Transform
{
    bool isStatic() const override { return true; }
};

void expectMatrixNear(const Matrix& actual, const Matrix& expected)
{
    // Compares all 16 elements with an absolute tolerance of 1e-5, which absorbs float error from
    // the trigonometry.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], 1e-5f) << "element " << i;
}

} // namespace

TEST(Transform, FreshTransformIsIdentity)
{
    Transform t;
    EXPECT_TRUE(t.getMatrix().isIdentity());
    EXPECT_EQ(t.getScale(), Vector3(1, 1, 1));
    EXPECT_TRUE(t.getRotation().isIdentity());
    EXPECT_EQ(t.getTranslation(), Vector3(0, 0, 0));
}

TEST(Transform, MatrixIsTranslationTimesRotationTimesScale)
{
    Transform t;
    t.setTranslation(1, 2, 3);
    Matrix expected;
    Matrix::createTranslation(1, 2, 3, &expected);
    // With only a translation set, the matrix must equal a plain translation matrix.
    expectMatrixNear(t.getMatrix(), expected);

    // Back to zero: the dirty bit forces the rebuild even though every part is now identity.
    t.setTranslation(0, 0, 0);
    EXPECT_TRUE(t.getMatrix().isIdentity());

    // set takes scale, then rotation, then translation: scale 2, a quarter turn about z, and a
    // move of 5 along x.
    t.set(Vector3(2, 2, 2), Quaternion(Vector3::unitZ(), static_cast<float>(M_PI / 2)), Vector3(5, 0, 0));
    Vector3 point(1, 0, 0);
    t.transformPoint(&point); // scaled to 2, rotated onto +y, moved by +5 x
    EXPECT_NEAR(point.x, 5.0f, 1e-5f);
    EXPECT_NEAR(point.y, 2.0f, 1e-5f);
    EXPECT_NEAR(point.z, 0.0f, 1e-5f);
}

TEST(Transform, AxisVectorsComeFromTheMatrixColumns)
{
    Transform t;
    t.setRotation(Vector3::unitY(), static_cast<float>(M_PI / 2));
    // Forward is -z turned a quarter turn about y, which gives -x.
    const Vector3 forward = t.getForwardVector();
    EXPECT_NEAR(forward.x, -1.0f, 1e-5f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-5f);
    t.translateForward(2.0f);
    // translateForward moves along that forward vector, so 2 units take x from 0 to -2.
    EXPECT_NEAR(t.getTranslationX(), -2.0f, 1e-5f);
}

TEST(Transform, RotateAxisAngleNormalisesButRotateXDoesNot)
{
    Transform t;
    // The quaternion (0,0,0,2) has length 2. rotate with an axis and angle brings the result back
    // to length 1, while rotateX keeps the length at 2.
    t.setRotation(0, 0, 0, 2); // not unit
    t.rotate(Vector3::unitX(), 0.5f);
    const Quaternion& q = t.getRotation();
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);

    t.setRotation(0, 0, 0, 2);
    t.rotateX(0.5f);
    const Quaternion& r = t.getRotation();
    EXPECT_NEAR(std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w), 2.0f, 1e-5f);
}

TEST(Transform, TranslateSmooth)
{
    Transform t;
    // A second argument of 0 moves nothing. 1 with 1 covers half the distance (0 to 5). A third
    // argument of 0 lands on the target at 10.
    t.translateSmooth(Vector3(10, 0, 0), 0.0f, 1.0f);
    EXPECT_EQ(t.getTranslationX(), 0.0f);
    t.translateSmooth(Vector3(10, 0, 0), 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(t.getTranslationX(), 5.0f);
    t.translateSmooth(Vector3(10, 0, 0), 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(t.getTranslationX(), 10.0f);
}

TEST(Transform, StaticTransformIgnoresEveryMutatorButSetScaleVector)
{
    const std::vector<std::pair<std::string, std::function<void(Transform&)>>> mutators = {
        {"setTranslation", [](Transform& t) { t.setTranslation(1, 2, 3); }},
        {"translate", [](Transform& t) { t.translate(1, 0, 0); }},
        {"translateForward", [](Transform& t) { t.translateForward(1); }},
        {"translateSmooth", [](Transform& t) { t.translateSmooth(Vector3(1, 1, 1), 1, 1); }},
        {"rotate", [](Transform& t) { t.rotate(Vector3::unitX(), 1); }},
        {"rotateY", [](Transform& t) { t.rotateY(1); }},
        {"setRotation", [](Transform& t) { t.setRotation(0, 1, 0, 0); }},
        {"scale", [](Transform& t) { t.scale(2); }},
        {"setScale(float)", [](Transform& t) { t.setScale(2.0f); }},
        {"setScaleX", [](Transform& t) { t.setScaleX(2); }},
        {"set", [](Transform& t) { t.set(Vector3(2, 2, 2), Quaternion(0, 1, 0, 0), Vector3(1, 1, 1)); }},
        {"setIdentity", [](Transform& t) { t.setIdentity(); }},
    };
    // Each mutator gets a fresh static transform, so a change made by one cannot hide a check on
    // another.
    for (const auto& mutator : mutators)
    {
        StaticTransform t;
        CountingListener listener;
        t.addListener(&listener);
        mutator.second(t);
        EXPECT_EQ(t.getScale(), Vector3(1, 1, 1)) << mutator.first;
        EXPECT_TRUE(t.getRotation().isIdentity()) << mutator.first;
        EXPECT_EQ(t.getTranslation(), Vector3(0, 0, 0)) << mutator.first;
        // A call that is ignored also sends no notification.
        EXPECT_TRUE(listener.cookies.empty()) << mutator.first;
    }

    StaticTransform t;
    CountingListener listener;
    t.addListener(&listener);
    t.setScale(Vector3(3, 3, 3));
    EXPECT_EQ(t.getScale(), Vector3(3, 3, 3));
    // The one mutator that is allowed changes the scale and notifies exactly once.
    EXPECT_EQ(listener.cookies.size(), 1u);
}

// Physics owns a static transform's matrix: a scale set through the one open mutator changes
// the parts alone, whether or not the matrix was asked for before.
TEST(Transform, StaticTransformKeepsItsMatrixWhenItsScaleIsSet)
{
    StaticTransform never;
    never.setScale(Vector3(3, 3, 3));
    EXPECT_TRUE(never.getMatrix().isIdentity());

    // The matrix is computed here before the scale is set, to show the later setScale does not
    // replace it.
    StaticTransform asked;
    EXPECT_TRUE(asked.getMatrix().isIdentity());
    asked.setScale(Vector3(3, 3, 3));
    EXPECT_TRUE(asked.getMatrix().isIdentity());
    EXPECT_EQ(asked.getScale(), Vector3(3, 3, 3));
}

TEST(Transform, ListenersHearEachChangeWithTheirCookie)
{
    Transform t;
    CountingListener a, b, never;
    // Each listener gets back the cookie it was added with. A listener added without one, as in
    // the tests below, gets 0.
    t.addListener(&a, 7);
    t.addListener(&b, 9);
    // Removing a listener that was never added changes nothing: both added listeners still hear
    // the next change.
    t.removeListener(&never); // not added: nothing happens
    t.translateX(1);
    EXPECT_EQ(a.cookies, std::vector<intptr_t>{7});
    EXPECT_EQ(b.cookies, std::vector<intptr_t>{9});
    t.removeListener(&a);
    t.translateX(1);
    EXPECT_EQ(a.cookies.size(), 1u);
    EXPECT_EQ(b.cookies.size(), 2u);
}

TEST(Transform, SuspendedChangesAreDeliveredOncePerTransformAtTheOutermostResume)
{
    Transform t;
    CountingListener listener;
    t.addListener(&listener);

    // Suspension is counted across all transforms. Changes made while it lasts are held back and
    // delivered when the count returns to zero.
    Transform::suspendTransformChanged();
    t.translateX(1);
    t.rotateZ(1);
    t.scale(2);
    EXPECT_TRUE(listener.cookies.empty());
    Transform::suspendTransformChanged(); // nested
    t.translateY(1);
    Transform::resumeTransformChanged();
    EXPECT_TRUE(listener.cookies.empty()) << "inner resume must not deliver";
    Transform::resumeTransformChanged();
    // Four changes to one transform arrive as a single notification.
    EXPECT_EQ(listener.cookies.size(), 1u);
    EXPECT_FALSE(Transform::isTransformChangedSuspended());

    // An extra resume does not push the count below zero, so the next change is delivered at once.
    Transform::resumeTransformChanged(); // counter at 0: nothing changes
    EXPECT_FALSE(Transform::isTransformChangedSuspended());
    t.translateX(1);
    EXPECT_EQ(listener.cookies.size(), 2u) << "notifications are immediate again";
}

TEST(Transform, TransformDestroyedWhileQueuedIsNotNotified)
{
    CountingListener listener;
    Transform survivor;
    survivor.addListener(&listener);

    Transform::suspendTransformChanged();
    auto* doomed = new Transform();
    doomed->addListener(&listener, 1);
    doomed->translateX(1);
    survivor.translateX(1);
    // Deleting a transform that is waiting in the queue drops it, so only survivor's cookie 0 is
    // delivered at the resume.
    delete doomed;
    Transform::resumeTransformChanged();

    EXPECT_EQ(listener.cookies, std::vector<intptr_t>{0});
}

TEST(Transform, EachAnimationPropertyCarriesItsComponentsAndNoOthers)
{
    // Every property is read into a value of exactly its component count and written to a
    // transform that differs in everything: the property's components arrive and nothing else
    // moves (a component count too small would read or write past the value).
    Transform from;
    // from has scale (2,3,4), rotation (0.5,0.5,0.5,0.5) and translation (5,6,7). start has scale
    // 9s and translation -1s, so any part a property carries shows up as changed.
    from.set(Vector3(2, 3, 4), Quaternion(0.5f, 0.5f, 0.5f, 0.5f), Vector3(5, 6, 7));
    const Transform start(Vector3(9, 9, 9), Quaternion::identity(), Vector3(-1, -1, -1));
    struct Case
    {
        int property;
        int components;
        Vector3 scale, translation;
        bool rotates;
    };
    // A single component works like this: SCALE_Z carries only z, which turns (9,9,9) into
    // (9,9,4), while SCALE_UNIT reads from's x scale of 2 and writes it to all three axes.
    const Case cases[] = {
        {Transform::ANIMATE_SCALE_UNIT, 1, {2, 2, 2}, {-1, -1, -1}, false},
        {Transform::ANIMATE_SCALE, 3, {2, 3, 4}, {-1, -1, -1}, false},
        {Transform::ANIMATE_SCALE_Z, 1, {9, 9, 4}, {-1, -1, -1}, false},
        {Transform::ANIMATE_ROTATE, 4, {9, 9, 9}, {-1, -1, -1}, true},
        {Transform::ANIMATE_TRANSLATE, 3, {9, 9, 9}, {5, 6, 7}, false},
        {Transform::ANIMATE_TRANSLATE_Y, 1, {9, 9, 9}, {-1, 6, -1}, false},
        {Transform::ANIMATE_ROTATE_TRANSLATE, 7, {9, 9, 9}, {5, 6, 7}, true},
        {Transform::ANIMATE_SCALE_ROTATE_TRANSLATE, 10, {2, 3, 4}, {5, 6, 7}, true},
        {Transform::ANIMATE_SCALE_TRANSLATE, 6, {2, 3, 4}, {5, 6, 7}, false},
        {Transform::ANIMATE_SCALE_ROTATE, 7, {2, 3, 4}, {-1, -1, -1}, true},
    };
    for (const Case& c : cases)
    {
        // ASSERT stops the loop before a value of the wrong size is made and written through.
        ASSERT_EQ(from.getAnimationPropertyComponentCount(c.property), c.components) << "property " << c.property;
        AnimationValue value(static_cast<unsigned int>(c.components));
        from.getAnimationPropertyValue(c.property, &value);
        Transform to(start);
        to.setAnimationPropertyValue(c.property, &value);
        EXPECT_EQ(to.getScale(), c.scale) << "property " << c.property;
        EXPECT_EQ(to.getTranslation(), c.translation) << "property " << c.property;
        EXPECT_EQ(to.getRotation(), c.rotates ? from.getRotation() : start.getRotation()) << "property " << c.property;
    }
    // Ids between and beyond the properties have no components.
    for (int unknown : {5, 7, 13, 15, 20, -1})
        EXPECT_EQ(from.getAnimationPropertyComponentCount(unknown), -1) << "id " << unknown;
}

TEST(Transform, AnimationValuesRoundTripAndBlend)
{
    Transform t;
    t.set(Vector3(1, 2, 3), Quaternion::identity(), Vector3(4, 5, 6));
    AnimationValue value(10);
    t.getAnimationPropertyValue(Transform::ANIMATE_SCALE_ROTATE_TRANSLATE, &value);
    // The order is scale x, y, z, then the quaternion x, y, z, w (identity gives 0,0,0,1), then
    // translation x, y, z.
    const float expected[10] = {1, 2, 3, 0, 0, 0, 1, 4, 5, 6};
    for (unsigned int i = 0; i < 10; ++i)
        EXPECT_EQ(value.getFloat(i), expected[i]) << i;

    AnimationValue target(3);
    const float to[3] = {10, 0, 0};
    target.setFloats(0, to, 3);
    // A blend of 0.5 goes halfway from (4,5,6) to (10,0,0), which gives (7,2.5,3).
    t.setAnimationPropertyValue(Transform::ANIMATE_TRANSLATE, &target, 0.5f);
    EXPECT_EQ(t.getTranslation(), Vector3(7, 2.5f, 3));

    AnimationValue unit(1);
    unit.setFloat(0, 3.0f);
    // A blend of 1 writes the single value to every scale axis.
    t.setAnimationPropertyValue(Transform::ANIMATE_SCALE_UNIT, &unit, 1.0f);
    EXPECT_EQ(t.getScale(), Vector3(3, 3, 3));
}

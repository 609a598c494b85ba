/*
 * Checks the quaternion type against hand-worked values: construction from components, arrays,
 * axis-angle pairs and rotation matrices, then the Hamilton product, conjugate, inverse,
 * normalisation, axis-angle extraction and the three interpolations. Expected rotations are mostly
 * built with aboutZ, so results are compared with quaternions known in closed form, and near
 * absorbs rounding. Where a result must be exact, sameBits compares raw bytes, which is stricter
 * than ==.
 */
#include "MathExpect.h"

#include "math/MathUtil.h"

#include <cmath>
#include <cstring>

namespace tessera
{
namespace
{

// Unit quaternion for a turn of angle radians about +z, with half the angle in the sine and
// cosine: aboutZ(MATH_PIOVER2) is (0, 0, about 0.7071, about 0.7071).
Quaternion aboutZ(float angle)
{
    return Quaternion(0, 0, std::sin(angle / 2), std::cos(angle / 2));
}

// Flips all four signs, which gives the same rotation; the shorter-arc and squad tests rely on
// that.
Quaternion negated(const Quaternion& q)
{
    return Quaternion(-q.x, -q.y, -q.z, -q.w);
}

// Unlike ==, a byte comparison tells +0 from -0, so an end point that merely compares equal is not
// enough.
bool sameBits(const Quaternion& a, const Quaternion& b)
{
    return std::memcmp(&a, &b, sizeof(Quaternion)) == 0;
}

TEST(QuaternionTest, ConstructionAndConstants)
{
    EXPECT_TRUE(Quaternion().isIdentity());
    EXPECT_TRUE(Quaternion::identity().isIdentity());
    EXPECT_TRUE(Quaternion::zero().isZero());
    EXPECT_FALSE(Quaternion(0, 0, 0, 1e-30f).isZero());

    const float array[] = {1, 2, 3, 4};
    EXPECT_EQ(Quaternion(array), Quaternion(1, 2, 3, 4));

    // The axis is normalised first.
    EXPECT_TRUE(near(Quaternion(Vector3(0, 0, 5), MATH_PIOVER2), aboutZ(MATH_PIOVER2)));

    Matrix rotation;
    Matrix::createRotationZ(MATH_PIOVER2, &rotation);
    EXPECT_TRUE(near(Quaternion(rotation), aboutZ(MATH_PIOVER2)));
}

TEST(QuaternionTest, MultiplyComposesRotations)
{
    // Hamilton's rules: i·j = k, j·i = -k.
    Quaternion dst;
    Quaternion::multiply(Quaternion(1, 0, 0, 0), Quaternion(0, 1, 0, 0), &dst);
    EXPECT_EQ(dst, Quaternion(0, 0, 1, 0));
    Quaternion::multiply(Quaternion(0, 1, 0, 0), Quaternion(1, 0, 0, 0), &dst);
    EXPECT_EQ(dst, Quaternion(0, 0, -1, 0));

    // Turns about one axis add their angles: 0.5 then 0.25 radians about z make 0.75.
    Quaternion q = aboutZ(0.5f);
    q *= aboutZ(0.25f);
    EXPECT_TRUE(near(q, aboutZ(0.75f)));

    // The product matches the product of the matrices.
    const Quaternion a(Vector3(1, 2, 3), 0.7f);
    const Quaternion b(Vector3(-1, 0, 2), 1.3f);
    Matrix ma, mb, mab;
    Matrix::createRotation(a, &ma);
    Matrix::createRotation(b, &mb);
    // The matrix of a * b must equal ma * mb, so the quaternion product keeps the matrix product's
    // order.
    Matrix::createRotation(a * b, &mab);
    EXPECT_TRUE(near(mab, ma * mb, 1e-6f));
}

TEST(QuaternionTest, ConjugateAndInverse)
{
    Quaternion q(1, 2, 3, 4);
    Quaternion c;
    q.conjugate(&c);
    EXPECT_EQ(c, Quaternion(-1, -2, -3, 4));

    Quaternion inverse;
    // (1, 2, 3, 4) has length squared 30, so its inverse is the conjugate divided by 30, and the
    // product with it is the identity.
    ASSERT_TRUE(q.inverse(&inverse));
    EXPECT_TRUE(near(q * inverse, Quaternion::identity()));

    // A unit quaternion inverts to its conjugate exactly.
    Quaternion unit(0, 0, 0, 1);
    unit.set(0, 0.6f, 0, 0.8f);
    // 0.6 and 0.8 are not exact in float, so their squares need not sum to exactly 1; the
    // exact-conjugate check runs only when they do.
    if (unit.x * unit.x + unit.y * unit.y + unit.z * unit.z + unit.w * unit.w == 1.0f)
    {
        ASSERT_TRUE(unit.inverse(&inverse));
        EXPECT_EQ(inverse, Quaternion(0, -0.6f, 0, 0.8f));
    }

    Quaternion dst(5, 6, 7, 8);
    // Zero has no inverse: inverse reports false and leaves dst as it was, which the next line
    // checks.
    EXPECT_FALSE(Quaternion::zero().inverse(&dst));
    EXPECT_EQ(dst, Quaternion(5, 6, 7, 8));
}

TEST(QuaternionTest, Normalize)
{
    Quaternion q(0, 0, 3, 4);
    q.normalize();
    EXPECT_TRUE(near(q, Quaternion(0, 0, 0.6f, 0.8f)));

    // Below 1e-6 in length nothing is divided, unlike the vectors' far smaller bound.
    Quaternion tiny(0, 0, 0, 1e-7f);
    tiny.normalize();
    EXPECT_EQ(tiny, Quaternion(0, 0, 0, 1e-7f));

    Quaternion dst;
    Quaternion(2, 0, 0, 0).normalize(&dst);
    EXPECT_EQ(dst, Quaternion(1, 0, 0, 0));
}

TEST(QuaternionTest, ToAxisAngle)
{
    Vector3 axis(9, 9, 9);
    // The identity has no turn, so the angle is 0 and the axis is overwritten with zeros rather
    // than left at (9, 9, 9).
    EXPECT_EQ(Quaternion::identity().toAxisAngle(&axis), 0.0f);
    EXPECT_EQ(axis, Vector3(0, 0, 0));

    const float angle = Quaternion(Vector3(0, 2, 0), 1.25f).toAxisAngle(&axis);
    EXPECT_NEAR(angle, 1.25f, 1e-6f);
    EXPECT_TRUE(near(axis, Vector3(0, 1, 0)));

    // An unnormalised quaternion is normalised first.
    EXPECT_NEAR(Quaternion(0, 0, 1, 1).toAxisAngle(&axis), MATH_PIOVER2, 1e-6f);
    EXPECT_TRUE(near(axis, Vector3(0, 0, 1)));
}

TEST(QuaternionTest, Lerp)
{
    Quaternion dst;
    // Halfway, each component is the plain average; (0.5, 0, 0, 0.5) has length about 0.707, so
    // the result is not renormalised.
    Quaternion::lerp(Quaternion(0, 0, 0, 1), Quaternion(1, 0, 0, 0), 0.5f, &dst);
    EXPECT_EQ(dst, Quaternion(0.5f, 0, 0, 0.5f));

    const Quaternion a(0.1f, 0.2f, 0.3f, 0.4f);
    const Quaternion b(0.7f, 0.3f, 0.9f, 0.1f);
    Quaternion::lerp(a, b, 0.0f, &dst);
    // The ends must come back bit for bit; a form such as a + t * (b - a) can be off by a rounding
    // step at t = 1.
    EXPECT_TRUE(sameBits(dst, a));
    Quaternion::lerp(a, b, 1.0f, &dst);
    EXPECT_TRUE(sameBits(dst, b));
}

TEST(QuaternionTest, SlerpEndPointsAreExact)
{
    const Quaternion a(Vector3(1, 2, 3), 0.3f);
    const Quaternion b(Vector3(3, -1, 0), 2.0f);
    Quaternion dst;
    Quaternion::slerp(a, b, 0.0f, &dst);
    EXPECT_TRUE(sameBits(dst, a));
    Quaternion::slerp(a, b, 1.0f, &dst);
    EXPECT_TRUE(sameBits(dst, b));
    Quaternion::slerp(a, a, 0.3f, &dst);
    EXPECT_TRUE(sameBits(dst, a));
}

TEST(QuaternionTest, SlerpFollowsTheArc)
{
    struct Case
    {
        float t;
        float expectedAngle;
        float tolerance;
    };
    // The polynomial is best at the midpoint (seven decimals) and a little looser elsewhere.
    const Case cases[] = {{0.5f, MATH_PI / 4, 1e-6f},
                          {0.25f, MATH_PI / 8, 1e-5f},
                          {0.75f, 3 * MATH_PI / 8, 1e-5f},
                          {0.1f, MATH_PI / 20, 1e-5f}};
    // From identity to a quarter turn, t must give t times a quarter turn: t = 0.25 gives MATH_PI
    // / 8.
    for (const Case& c : cases)
    {
        Quaternion dst;
        Quaternion::slerp(Quaternion::identity(), aboutZ(MATH_PIOVER2), c.t, &dst);
        EXPECT_TRUE(near(dst, aboutZ(c.expectedAngle), c.tolerance)) << "t = " << c.t;
    }

    // Far apart rotations too: the polynomial stays close to the true arc.
    Quaternion dst;
    Quaternion::slerp(Quaternion::identity(), aboutZ(3.0f), 0.5f, &dst);
    EXPECT_TRUE(near(dst, aboutZ(1.5f), 1e-5f));
}

TEST(QuaternionTest, SlerpTakesTheShorterArc)
{
    const Quaternion a(Vector3(0, 1, 0), 0.4f);
    const Quaternion b(Vector3(1, 1, 0), 1.7f);
    // b and negated(b) are one rotation, so slerp from a towards either must trace the same
    // rotations, differing only in sign.
    for (float t : {0.2f, 0.5f, 0.9f})
    {
        Quaternion towards;
        Quaternion towardsNegated;
        Quaternion::slerp(a, b, t, &towards);
        Quaternion::slerp(a, negated(b), t, &towardsNegated);
        // The same rotation, as the quaternion of opposite sign.
        EXPECT_TRUE(near(towardsNegated, negated(towards))) << "t = " << t;
    }
}

TEST(QuaternionTest, SlerpComponentForm)
{
    const Quaternion a(Vector3(1, 0, 0), 0.5f);
    const Quaternion b(Vector3(0, 0, 1), 1.0f);
    Quaternion expected;
    Quaternion::slerp(a, b, 0.3f, &expected);
    float x, y, z, w;
    Quaternion::slerp(a.x, a.y, a.z, a.w, b.x, b.y, b.z, b.w, 0.3f, &x, &y, &z, &w);
    EXPECT_TRUE(sameBits(Quaternion(x, y, z, w), expected));
}

TEST(QuaternionTest, Squad)
{
    const Quaternion q1 = Quaternion::identity();
    const Quaternion q2 = aboutZ(MATH_PIOVER2);
    const Quaternion s1(Vector3(1, 0, 0), 0.3f);
    const Quaternion s2(Vector3(0, 1, 0), 0.6f);
    Quaternion dst;

    // At t = 0 and 1 squad lands on q1 and q2 whatever the control points s1 and s2 are.
    Quaternion::squad(q1, q2, s1, s2, 0.0f, &dst);
    EXPECT_TRUE(near(dst, q1));
    Quaternion::squad(q1, q2, s1, s2, 1.0f, &dst);
    EXPECT_TRUE(near(dst, q2));

    // With the control points on the ends the result is the plain arc.
    Quaternion::squad(q1, q2, q1, q2, 0.5f, &dst);
    EXPECT_TRUE(near(dst, aboutZ(MATH_PI / 4)));

    // In between, the control points pull the result off the arc.
    Quaternion::squad(q1, q2, s1, s2, 0.5f, &dst);
    EXPECT_FALSE(near(dst, aboutZ(MATH_PI / 4), 1e-3f));
    EXPECT_NEAR(dst.x * dst.x + dst.y * dst.y + dst.z * dst.z + dst.w * dst.w, 1.0f, 1e-5f);

    // No turn towards the shorter arc: opposite quaternions give the first.
    Quaternion::squad(q1, negated(q1), q1, negated(q1), 0.5f, &dst);
    // q1 and negated(q1) are the same rotation, and the expected result is q1 itself.
    EXPECT_TRUE(near(dst, q1));
}

} // namespace
} // namespace tessera

/*
 * Checks the 2-, 3- and 4-component vectors and the rectangle type against worked values:
 * construction, arithmetic, cross product, normalisation, clamping, rotation, colour unpacking,
 * angles and time-based smoothing, then rectangle edges, containment, overlap, combination and
 * inflation. Each test builds its inputs inline and compares exactly where the float arithmetic is
 * exact, using near or EXPECT_NEAR where rounding enters.
 */
#include "MathExpect.h"

#include "math/MathUtil.h"
#include "math/Rectangle.h"

#include <cmath>
#include <cstring>

namespace tessera
{
namespace
{

TEST(VectorTest, ConstructionAndDefaults)
{
    EXPECT_EQ(Vector2(), Vector2(0, 0));
    EXPECT_EQ(Vector3(), Vector3(0, 0, 0));
    EXPECT_EQ(Vector4(), Vector4(0, 0, 0, 0));

    const float array[] = {1, 2, 3, 4};
    EXPECT_EQ(Vector2(array), Vector2(1, 2));
    EXPECT_EQ(Vector3(array), Vector3(1, 2, 3));
    EXPECT_EQ(Vector4(array), Vector4(1, 2, 3, 4));

    // From two points: the second minus the first.
    EXPECT_EQ(Vector3(Vector3(1, 1, 1), Vector3(4, 3, 2)), Vector3(3, 2, 1));
    EXPECT_EQ(Vector2(Vector2(5, 5), Vector2(1, 2)), Vector2(-4, -3));

    EXPECT_EQ(Vector3::one(), Vector3(1, 1, 1));
    EXPECT_EQ(Vector3::unitZ(), Vector3(0, 0, 1));
    EXPECT_EQ(Vector4::unitW(), Vector4(0, 0, 0, 1));
    EXPECT_EQ(Vector2::unitY(), Vector2(0, 1));
    EXPECT_TRUE(Vector4::one().isOne());
    EXPECT_TRUE(Vector2::zero().isZero());
}

TEST(VectorTest, ArithmeticAndOperators)
{
    Vector3 v(1, 2, 3);
    v += Vector3(1, 1, 1);
    EXPECT_EQ(v, Vector3(2, 3, 4));
    v -= Vector3(2, 2, 2);
    EXPECT_EQ(v, Vector3(0, 1, 2));
    v *= 2;
    EXPECT_EQ(v, Vector3(0, 2, 4));
    EXPECT_EQ(-v, Vector3(0, -2, -4));
    EXPECT_EQ(0.5f * v, v * 0.5f);
    EXPECT_NE(v, Vector3(0, 2, 5));

    Vector3 dst;
    Vector3::add(Vector3(1, 2, 3), Vector3(4, 5, 6), &dst);
    EXPECT_EQ(dst, Vector3(5, 7, 9));
    Vector3::subtract(Vector3(1, 2, 3), Vector3(4, 5, 6), &dst);
    EXPECT_EQ(dst, Vector3(-3, -3, -3));

    Vector2 s(2, 3);
    // scale with a vector multiplies component by component: (2 * 4, 3 * 5) is (8, 15).
    s.scale(Vector2(4, 5));
    EXPECT_EQ(s, Vector2(8, 15));

    // 1*5 + 2*6 + 3*7 + 4*8 = 70, and 3, 4, 12 give a length of 13 since 9 + 16 + 144 = 169.
    EXPECT_FLOAT_EQ(Vector4(1, 2, 3, 4).dot(Vector4(5, 6, 7, 8)), 70);
    EXPECT_FLOAT_EQ(Vector3(3, 4, 12).length(), 13);
    EXPECT_FLOAT_EQ(Vector2(3, 4).lengthSquared(), 25);
    EXPECT_FLOAT_EQ(Vector3(1, 1, 1).distance(Vector3(4, 5, 1)), 5);
    EXPECT_FLOAT_EQ(Vector4(1, 1, 1, 1).distanceSquared(Vector4(2, 2, 2, 2)), 4);
}

TEST(VectorTest, CrossProductIsRightHanded)
{
    Vector3 dst;
    // x cross y gives +z, the right-handed rule; the member form takes this vector first, so y
    // cross x gives -z.
    Vector3::cross(Vector3::unitX(), Vector3::unitY(), &dst);
    EXPECT_EQ(dst, Vector3::unitZ());
    Vector3 v(Vector3::unitY());
    v.cross(Vector3::unitX());
    EXPECT_EQ(v, Vector3(0, 0, -1));
}

TEST(VectorTest, Normalize)
{
    Vector3 zero;
    // The zero vector stays zero, with no NaNs from dividing by a zero length.
    zero.normalize();
    EXPECT_TRUE(zero.isZero());

    EXPECT_EQ(Vector2(0, 3).normalize(), Vector2(0, 1));
    EXPECT_TRUE(near(Vector4(1, 1, 1, 1).normalize(), Vector4(0.5f, 0.5f, 0.5f, 0.5f)));

    // A vector whose length squared is exactly 1 is left bit for bit, not rescaled by a rounded 1/length.
    Vector3 unit(0.6f, 0.8f, 0.0f);
    // The check runs only when 0.6 squared plus 0.8 squared rounds to exactly 1 in float; memcmp
    // then demands an unchanged bit pattern.
    if (unit.lengthSquared() == 1.0f)
    {
        const Vector3 before = unit;
        unit.normalize();
        EXPECT_EQ(std::memcmp(&before, &unit, sizeof(unit)), 0);
    }
    Vector3 exact(0, 0, -1);
    exact.normalize();
    EXPECT_EQ(exact, Vector3(0, 0, -1));

    // The destination form leaves the source untouched.
    const Vector3 source(0, 0, 5);
    Vector3 dst;
    source.normalize(&dst);
    EXPECT_EQ(dst, Vector3(0, 0, 1));
    EXPECT_EQ(source, Vector3(0, 0, 5));

    // Too short to divide by: unchanged.
    Vector2 tiny(1e-38f, 0);
    tiny.normalize();
    EXPECT_EQ(tiny, Vector2(1e-38f, 0));
}

TEST(VectorTest, ClampRaisesThenLowers)
{
    Vector3 dst;
    // Each component is first raised to the minimum and then lowered to the maximum: -1 becomes 0,
    // 5 becomes 1, 0.5 stays.
    Vector3::clamp(Vector3(-1, 5, 0.5f), Vector3(0, 0, 0), Vector3(1, 1, 1), &dst);
    EXPECT_EQ(dst, Vector3(0, 1, 0.5f));

    // An inverted range ends on the maximum.
    Vector2 v(5, 5);
    // With min 3 above max 1, the 5 is not raised, then is lowered to 1, so the maximum wins.
    v.clamp(Vector2(3, 3), Vector2(1, 1));
    EXPECT_EQ(v, Vector2(1, 1));

    Vector4 w(-2, 2, 0, 9);
    w.clamp(Vector4(-1, -1, -1, -1), Vector4(1, 1, 1, 1));
    EXPECT_EQ(w, Vector4(-1, 1, 0, 1));
}

TEST(VectorTest, Rotate2D)
{
    Vector2 v(1, 0);
    // A positive angle turns anticlockwise: (1, 0) a quarter turn about the origin goes to (0, 1).
    v.rotate(Vector2::zero(), MATH_PIOVER2);
    EXPECT_TRUE(near(v, Vector2(0, 1)));

    // About a point: (2, 1) turned a quarter about (1, 1) lands on (1, 2).
    Vector2 w(2, 1);
    w.rotate(Vector2(1, 1), MATH_PIOVER2);
    EXPECT_TRUE(near(w, Vector2(1, 2)));
}

TEST(VectorTest, FromColor)
{
    // Vector3 reads the low three bytes as red, green, blue: 0xff gives 1, 0x80 gives 128/255,
    // 0x00 gives 0.
    EXPECT_EQ(Vector3::fromColor(0xff8000), Vector3(1, 128.0f / 255.0f, 0));
    // The top byte of a packed RGB colour is ignored.
    EXPECT_EQ(Vector3::fromColor(0xabff8000), Vector3(1, 128.0f / 255.0f, 0));
    // Vector4 reads all four bytes with red in the top byte and alpha in the lowest, so 255 is
    // opaque black.
    EXPECT_EQ(Vector4::fromColor(255), Vector4(0, 0, 0, 1));
    EXPECT_EQ(Vector4::fromColor(0x336699cc), Vector4(0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 0xcc / 255.0f));
}

TEST(VectorTest, AngleIsDefinedForParallelVectors)
{
    const float same2 = Vector2::angle(Vector2(1, 2), Vector2(1, 2));
    const float same3 = Vector3::angle(Vector3(1, 2, 3), Vector3(1, 2, 3));
    const float same4 = Vector4::angle(Vector4(1, 2, 3, 4), Vector4(1, 2, 3, 4));
    // A vector against itself must give a tiny positive angle, neither NaN nor exactly zero.
    for (float angle : {same2, same3, same4})
    {
        EXPECT_FALSE(std::isnan(angle));
        EXPECT_GT(angle, 0.0f);
        EXPECT_LT(angle, 1e-30f);
    }
    EXPECT_NEAR(Vector2::angle(Vector2(1, 0), Vector2(0, 1)), MATH_PIOVER2, MATH_TOLERANCE);
    EXPECT_NEAR(Vector3::angle(Vector3(1, 0, 0), Vector3(-1, 0, 0)), MATH_PI, MATH_TOLERANCE);
    EXPECT_NEAR(Vector4::angle(Vector4(1, 0, 0, 0), Vector4(0, 0, 1, 0)), MATH_PIOVER2, MATH_TOLERANCE);
}

TEST(VectorTest, Smooth)
{
    struct Case
    {
        float elapsed;
        float response;
        float expected;
    };
    // value starts at 0 and chases 10; the expected values match 10 * elapsed / (elapsed +
    // response), e.g. 10 * 1 / (1 + 3) = 2.5.
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f},  // no time passed: nothing moves
        {-1.0f, 1.0f, 0.0f}, // nor when time runs backwards
        {1.0f, 0.0f, 10.0f}, // no response time: straight onto the target
        {1.0f, 1.0f, 5.0f},  // half way
        {1.0f, 3.0f, 2.5f},
    };
    for (const Case& c : cases)
    {
        float value = 0.0f;
        // The scalar, Vector3 and Vector2 forms are held to the same table, so all three follow
        // one rule.
        MathUtil::smooth(&value, 10.0f, c.elapsed, c.response);
        EXPECT_FLOAT_EQ(value, c.expected) << "elapsed " << c.elapsed << " response " << c.response;

        Vector3 v3;
        v3.smooth(Vector3(10, 10, 10), c.elapsed, c.response);
        EXPECT_TRUE(near(v3, Vector3(c.expected, c.expected, c.expected)));

        Vector2 v2;
        v2.smooth(Vector2(10, 10), c.elapsed, c.response);
        EXPECT_TRUE(near(v2, Vector2(c.expected, c.expected)));
    }

    // Rise time while climbing, fall time otherwise.
    float rising = 0.0f;
    // Going from 0 up to 10 is climbing, so the rise time 1 applies: 10 * 1 / (1 + 1) = 5.
    MathUtil::smooth(&rising, 10.0f, 1.0f, 1.0f, 3.0f);
    EXPECT_FLOAT_EQ(rising, 5.0f);
    float falling = 10.0f;
    // Falling from 10 to 0 uses the fall time 3: 10 - 10 * 1 / (1 + 3) = 7.5.
    MathUtil::smooth(&falling, 0.0f, 1.0f, 1.0f, 3.0f);
    EXPECT_FLOAT_EQ(falling, 7.5f);
}

TEST(RectangleTest, EdgesAndContainment)
{
    // Arguments are x, y, width and height, so right is 10 + 30 and bottom is 20 + 40.
    const Rectangle r(10, 20, 30, 40);
    EXPECT_EQ(r.left(), 10);
    EXPECT_EQ(r.top(), 20);
    EXPECT_EQ(r.right(), 40);
    EXPECT_EQ(r.bottom(), 60);
    EXPECT_TRUE(Rectangle().isEmpty());
    EXPECT_TRUE(Rectangle::empty().isEmpty());
    EXPECT_FALSE(Rectangle(0, 0, 0, 1).isEmpty());

    struct Case
    {
        float x, y;
        bool inside;
    };
    // Edges count as inside: (10, 20) and (40, 60) are corners, while 9.9 and 60.1 lie just
    // outside.
    const Case points[] = {{10, 20, true}, {40, 60, true}, {25, 30, true}, {9.9f, 30, false}, {25, 60.1f, false}};
    for (const Case& c : points)
    {
        EXPECT_EQ(r.contains(c.x, c.y), c.inside) << c.x << ", " << c.y;
    }
    EXPECT_TRUE(r.contains(r));
    EXPECT_TRUE(r.contains(15, 25, 5, 5));
    // 35 + 10 runs past the right edge at 40, so this rectangle is not contained.
    EXPECT_FALSE(r.contains(Rectangle(35, 25, 10, 5)));
}

TEST(RectangleTest, IntersectsCountsTouchingButIntersectDoesNot)
{
    const Rectangle a(0, 0, 10, 10);
    const Rectangle touching(10, 0, 5, 5);
    // touching shares only the edge x = 10: intersects says yes, while intersect finds no area,
    // returns false and empties dst.
    EXPECT_TRUE(a.intersects(touching));

    Rectangle dst(1, 2, 3, 4);
    EXPECT_FALSE(Rectangle::intersect(a, touching, &dst));
    EXPECT_TRUE(dst.isEmpty());

    EXPECT_TRUE(Rectangle::intersect(a, Rectangle(5, 6, 10, 10), &dst));
    // The overlap of (0, 0, 10, 10) and (5, 6, 10, 10) runs from (5, 6) to (10, 10): width 5,
    // height 4.
    EXPECT_EQ(dst, Rectangle(5, 6, 5, 4));

    struct Case
    {
        Rectangle other;
        bool expected;
    };
    const Case cases[] = {
        {Rectangle(11, 0, 5, 5), false}, // to the right
        {Rectangle(-6, 0, 5, 5), false}, // to the left
        {Rectangle(-5, 0, 5, 5), true},  // touching the left edge
        {Rectangle(0, 11, 5, 5), false}, // below
        {Rectangle(0, -5, 5, 5), true},  // touching the top
        {Rectangle(2, 2, 2, 2), true},   // inside
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(a.intersects(c.other), c.expected) << c.other.x << ", " << c.other.y;
    }
}

TEST(RectangleTest, CombineInflateAndSet)
{
    Rectangle dst;
    Rectangle::combine(Rectangle(0, 0, 1, 1), Rectangle(5, 5, 1, 1), &dst);
    EXPECT_EQ(dst, Rectangle(0, 0, 6, 6));

    Rectangle r(10, 10, 20, 20);
    r.inflate(2, 3);
    // inflate moves each edge outwards: x and y drop by 2 and 3, width and height grow by twice
    // that, 4 and 6.
    EXPECT_EQ(r, Rectangle(8, 7, 24, 26));
    r.setPosition(1, 1);
    EXPECT_EQ(r, Rectangle(1, 1, 24, 26));
    EXPECT_NE(r, Rectangle(1, 1, 24, 25));
}

} // namespace
} // namespace tessera

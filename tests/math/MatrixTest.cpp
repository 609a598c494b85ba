/*
 * Checks Matrix against hand-derived numbers: storage layout, element-wise arithmetic, product
 * order, rotation and projection factories, look-at and billboard frames, reflection, inversion
 * and decomposition. The matrix is stored column-major in m, so expectations index m[column * 4 +
 * row] or name the translation elements 12 to 14 directly. Comparisons go through near from
 * MathExpect.h, with tolerance 0 wherever the arithmetic is exact, and fatal argument checks run
 * as death tests.
 */
#include "MathExpect.h"

#include "math/MathUtil.h"
#include "math/Plane.h"

#include <cmath>

namespace tessera
{
namespace
{

// Arguments go row by row: rows (2 0 1 3), (1 3 0 −1), (0 1 4 2) and (0 0 0 1), an affine matrix
// with determinant 25.
const Matrix SAMPLE(2, 0, 1, 3, 1, 3, 0, -1, 0, 1, 4, 2, 0, 0, 0, 1);

TEST(MatrixTest, ConstructionLayout)
{
    EXPECT_TRUE(Matrix().isIdentity());
    EXPECT_TRUE(Matrix::identity().isIdentity());
    for (float element : Matrix::zero().m)
    {
        EXPECT_EQ(element, 0.0f);
    }

    // Row-major values are stored transposed: the fourth column holds the translation.
    const Matrix rows(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // Element k of the array is row k % 4, column k / 4 of the matrix written above.
    const float expected[16] = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
    EXPECT_TRUE(near(rows.m, expected, 16, 0.0f));

    // An array is already column-major.
    const Matrix columns(expected);
    EXPECT_TRUE(near(columns.m, expected, 16, 0.0f));

    Matrix t;
    Matrix::createTranslation(1, 2, 3, &t);
    Vector3 translation;
    t.getTranslation(&translation);
    EXPECT_EQ(translation, Vector3(1, 2, 3));
    // Translation x sits at m[12], the start of the fourth column.
    EXPECT_EQ(t.m[12], 1.0f);
}

TEST(MatrixTest, ElementWise)
{
    Matrix m(SAMPLE);
    // Adds the scalar to all sixteen elements: m[0] goes from 2 to 3, and m[3], row 3 of column 0,
    // from 0 to 1.
    m.add(1.0f);
    EXPECT_EQ(m.m[0], 3.0f);
    EXPECT_EQ(m.m[3], 1.0f);
    // Subtracting the original leaves the added 1 in every element.
    m.subtract(SAMPLE);
    for (float element : m.m)
    {
        EXPECT_EQ(element, 1.0f);
    }
    Matrix negated;
    SAMPLE.negate(&negated);
    EXPECT_TRUE(near(negated + SAMPLE, Matrix::zero(), 0.0f));
    Matrix doubled;
    SAMPLE.multiply(2.0f, &doubled);
    EXPECT_TRUE(near(doubled, SAMPLE + SAMPLE, 0.0f));

    Matrix transposed;
    SAMPLE.transpose(&transposed);
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            // The transpose at column-major index column * 4 + row must hold the original's
            // element at row * 4 + column.
            EXPECT_EQ(transposed.m[column * 4 + row], SAMPLE.m[row * 4 + column]);
        }
    }
    m.setZero();
    EXPECT_FALSE(m.isIdentity());
    m.setIdentity();
    EXPECT_TRUE(m.isIdentity());
}

TEST(MatrixTest, IdentityComparesAsNumbers)
{
    Matrix rotation;
    Matrix::createRotationZ(0.0f, &rotation);
    // The factory writes −sin(0), which is −0.0; isIdentity must still count it as equal to 0.
    EXPECT_TRUE(std::signbit(rotation.m[4])) << "a rotation by 0 holds -0.0";
    EXPECT_TRUE(rotation.isIdentity());

    Matrix almost;
    // There is no tolerance: even 1e-30 in a translation element breaks identity.
    almost.m[14] = 1e-30f;
    EXPECT_FALSE(almost.isIdentity());
    Matrix notANumber;
    // NaN compares unequal to 1, so the matrix is not identity.
    notANumber.m[5] = NAN;
    EXPECT_FALSE(notANumber.isIdentity());
}

TEST(MatrixTest, ProductAppliesTheRightOperandFirst)
{
    Matrix translate;
    Matrix scale;
    Matrix::createTranslation(10, 0, 0, &translate);
    Matrix::createScale(2, 2, 2, &scale);

    Vector3 point(1, 1, 1);
    (translate * scale).transformPoint(&point);
    EXPECT_EQ(point, Vector3(12, 2, 2));

    // Compound transforms apply before the existing one.
    Matrix m(translate);
    m.scale(2.0f);
    EXPECT_TRUE(near(m, translate * scale, 0.0f));
    m = scale;
    // Likewise translating a scale matrix must give scale * translate.
    m.translate(10, 0, 0);
    EXPECT_TRUE(near(m, scale * translate, 0.0f));
}

TEST(MatrixTest, MultiplyWithAliasedOperands)
{
    Matrix expected;
    // The square computed by hand from the definition.
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
            {
                // Element (row, column) of the product sums a row of the left factor times a
                // column of the right, read with column-major indices.
                sum += SAMPLE.m[k * 4 + row] * SAMPLE.m[column * 4 + k];
            }
            expected.m[column * 4 + row] = sum;
        }
    }
    Matrix m(SAMPLE);
    // Operands and destination are one object, yet the result must match the hand-computed square,
    // so no input element may be overwritten before it is read.
    Matrix::multiply(m, m, &m);
    EXPECT_TRUE(near(m, expected, 0.0f));

    Matrix n(SAMPLE);
    n.multiply(n);
    EXPECT_TRUE(near(n, expected, 0.0f));
}

TEST(MatrixTest, RotationFactories)
{
    struct Case
    {
        const char* name;
        Matrix rotation;
        Vector3 from;
        Vector3 to;
    };
    Matrix x, y, z, axis, doubleAxis, quaternion;
    Matrix::createRotationX(MATH_PIOVER2, &x);
    Matrix::createRotationY(MATH_PIOVER2, &y);
    Matrix::createRotationZ(MATH_PIOVER2, &z);
    // 120° about the diagonal (1, 1, 1) cycles the axes, taking x to y.
    Matrix::createRotation(Vector3(1, 1, 1), 2.0f * MATH_PI / 3.0f, &axis);
    // The axis length 2 must not scale the result.
    Matrix::createRotation(Vector3(0, 0, 2), MATH_PIOVER2, &doubleAxis);
    Matrix::createRotation(Quaternion(0, 0, std::sin(MATH_PI / 4), std::cos(MATH_PI / 4)), &quaternion);
    const Case cases[] = {
        {"x", x, Vector3(0, 1, 0), Vector3(0, 0, 1)},
        {"y", y, Vector3(0, 0, 1), Vector3(1, 0, 0)},
        {"z", z, Vector3(1, 0, 0), Vector3(0, 1, 0)},
        {"diagonal axis", axis, Vector3(1, 0, 0), Vector3(0, 1, 0)},
        {"unnormalised axis", doubleAxis, Vector3(1, 0, 0), Vector3(0, 1, 0)},
        {"quaternion", quaternion, Vector3(1, 0, 0), Vector3(0, 1, 0)},
    };
    for (const Case& c : cases)
    {
        Vector3 result;
        c.rotation.transformVector(c.from, &result);
        EXPECT_TRUE(near(result, c.to)) << c.name;
    }

    // The member forms match the factories.
    Matrix m;
    m.rotateZ(MATH_PIOVER2);
    EXPECT_TRUE(near(m, z, 0.0f));
    m.setIdentity();
    m.rotate(Quaternion(0, 0, std::sin(MATH_PI / 4), std::cos(MATH_PI / 4)));
    EXPECT_TRUE(near(m, quaternion, 0.0f));
}

TEST(MatrixTest, TransformPointAndVector)
{
    Matrix m;
    Matrix::createTranslation(1, 2, 3, &m);
    Vector3 point;
    m.transformPoint(Vector3(1, 1, 1), &point);
    // A point picks up the translation; the direction below does not.
    EXPECT_EQ(point, Vector3(2, 3, 4));
    Vector3 direction;
    m.transformVector(Vector3(1, 1, 1), &direction);
    EXPECT_EQ(direction, Vector3(1, 1, 1));
    // With w = 2 the translation is added twice: (1 + 2, 1 + 4, 1 + 6, 2).
    EXPECT_EQ(m * Vector4(1, 1, 1, 2), Vector4(3, 5, 7, 2));
}

TEST(MatrixTest, DirectionVectors)
{
    Matrix m;
    // A quarter turn about y maps −z, the forward direction, to −x, and x, the right direction, to
    // −z.
    Matrix::createRotationY(MATH_PIOVER2, &m);
    Vector3 v;
    m.getForwardVector(&v);
    EXPECT_TRUE(near(v, Vector3(-1, 0, 0)));
    m.getBackVector(&v);
    EXPECT_TRUE(near(v, Vector3(1, 0, 0)));
    m.getRightVector(&v);
    EXPECT_TRUE(near(v, Vector3(0, 0, -1)));
    m.getLeftVector(&v);
    EXPECT_TRUE(near(v, Vector3(0, 0, 1)));
    m.getUpVector(&v);
    EXPECT_TRUE(near(v, Vector3(0, 1, 0)));
    m.getDownVector(&v);
    EXPECT_TRUE(near(v, Vector3(0, -1, 0)));
}

TEST(MatrixTest, PerspectiveAndOrthographic)
{
    Matrix p;
    // The field of view is vertical and in degrees: m[0] is f over the aspect 2, m[10] = (11 +
    // 1)/(1 − 11) = −1.2, m[14] = 2·11·1/(1 − 11) = −2.2, and −1 in m[11] copies −z into w.
    Matrix::createPerspective(45.0f, 2.0f, 1.0f, 11.0f, &p);
    const float f = 1.0f / std::tan(22.5f * MATH_PI / 180.0f);
    EXPECT_NEAR(p.m[5], f, MATH_TOLERANCE);
    EXPECT_NEAR(p.m[0], f / 2.0f, MATH_TOLERANCE);
    EXPECT_FLOAT_EQ(p.m[10], -1.2f);
    EXPECT_EQ(p.m[11], -1.0f);
    EXPECT_FLOAT_EQ(p.m[14], -2.2f);
    EXPECT_EQ(p.m[15], 0.0f);

    // Depth runs from 0 at the near plane to 1 at the far plane.
    Matrix o;
    // Width 4 and height 2 map x of ±2 and y of ±1 to ±1; z = −1 is the near plane and −3 the far
    // one.
    Matrix::createOrthographic(4.0f, 2.0f, 1.0f, 3.0f, &o);
    Vector4 nearPoint = o * Vector4(2, 1, -1, 1);
    Vector4 farPoint = o * Vector4(-2, -1, -3, 1);
    EXPECT_TRUE(near(nearPoint, Vector4(1, 1, 0, 1)));
    EXPECT_TRUE(near(farPoint, Vector4(-1, -1, 1, 1)));

    Matrix off;
    // Left 0, right 800, bottom 600, top 0: the pixel origin lands at the top-left corner (−1, 1)
    // and (800, 600) at (1, −1).
    Matrix::createOrthographicOffCenter(0, 800, 600, 0, 0, 1, &off);
    EXPECT_TRUE(near(off * Vector4(0, 0, 0, 1), Vector4(-1, 1, 0, 1)));
    EXPECT_TRUE(near(off * Vector4(800, 600, 0, 1), Vector4(1, -1, 0, 1)));
}

using MatrixDeathTest = ::testing::Test;

// EXPECT_EXIT runs the call in a child process and requires exit code 255 with stderr matching a
// regular expression, hence the escaped parentheses and dots; a suite name ending in DeathTest
// makes gtest run these tests first.
TEST_F(MatrixDeathTest, DegenerateFieldOfViewIsFatal)
{
    Matrix p;
    EXPECT_EXIT(Matrix::createPerspective(0.0f, 1.0f, 1.0f, 10.0f, &p), ::testing::ExitedWithCode(255),
                "tessera::Matrix::createPerspective -- Invalid field of view value \\(0\\) causes attempted "
                "calculation tan\\(0\\), which is undefined\\.");
    // The half angle of 180 degrees is reported as an integer too, not as a float's bit pattern.
    EXPECT_EXIT(Matrix::createPerspective(180.0f, 1.0f, 1.0f, 10.0f, &p), ::testing::ExitedWithCode(255),
                "Invalid field of view value \\(180\\) causes attempted calculation tan\\(1\\), which is undefined\\.");
}

TEST(MatrixTest, LookAt)
{
    Matrix m;
    // From (0, 0, 5) looking at the origin with +y up, the view is just a move of −5 along z.
    Matrix::createLookAt(Vector3(0, 0, 5), Vector3::zero(), Vector3(0, 1, 0), &m);
    Matrix expected;
    Matrix::createTranslation(0, 0, -5, &expected);
    EXPECT_TRUE(near(m, expected));

    // Looking along +x from the origin: the target ends up straight ahead (on -z).
    Matrix::createLookAt(0, 0, 0, 10, 0, 0, 0, 1, 0, &m);
    Vector3 target;
    m.transformPoint(Vector3(10, 0, 0), &target);
    EXPECT_TRUE(near(target, Vector3(0, 0, -10)));
}

TEST(MatrixTest, BillboardFacesTheCamera)
{
    struct Case
    {
        Vector3 object;
        Vector3 camera;
        Vector3 expectedForward;
    };
    const Case cases[] = {
        {Vector3(1, 2, 3), Vector3(1, 2, 13), Vector3(0, 0, 1)},
        {Vector3::zero(), Vector3(5, 0, 0), Vector3(1, 0, 0)},
        {Vector3(1, 1, 1), Vector3(1, 1, -4), Vector3(0, 0, -1)},
    };
    // The forward vector is the unit direction from object to camera, for example (1, 2, 13) − (1,
    // 2, 3) normalised to (0, 0, 1), while up stays +y and the translation is the object's
    // position.
    for (const Case& c : cases)
    {
        Matrix m;
        Matrix::createBillboard(c.object, c.camera, Vector3(0, 1, 0), &m);
        Vector3 forward, up, translation;
        m.getForwardVector(&forward);
        m.getUpVector(&up);
        m.getTranslation(&translation);
        EXPECT_TRUE(near(forward, c.expectedForward));
        EXPECT_TRUE(near(up, Vector3(0, 1, 0)));
        EXPECT_EQ(translation, c.object);
    }

    // Camera on the object: it faces back along the camera's forward vector, and without one
    // only the translation is set.
    Matrix m;
    Matrix::createBillboard(Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(0, 1, 0), Vector3(1, 0, 0), &m);
    Vector3 forward;
    m.getForwardVector(&forward);
    EXPECT_TRUE(near(forward, Vector3(-1, 0, 0)));
    Matrix::createBillboard(Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(0, 1, 0), &m);
    Matrix expected;
    Matrix::createTranslation(1, 1, 1, &expected);
    EXPECT_TRUE(near(m, expected, 0.0f));
}

TEST(MatrixTest, ReflectionKeepsThePlaneTermsInTheFourthRow)
{
    Matrix m;
    // Normal +y at distance 2: y is negated and the −4 = −2·2 term sits in row 3, column 1 (m[7]),
    // while the translation column stays zero.
    Matrix::createReflection(Plane(Vector3(0, 1, 0), 2.0f), &m);
    const Matrix expected(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, -4, 0, 1);
    EXPECT_TRUE(near(m, expected));
}

TEST(MatrixTest, DeterminantAndInverse)
{
    EXPECT_FLOAT_EQ(Matrix::identity().determinant(), 1.0f);
    // Expanding along the last row leaves the 3×3 block: 2·(3·4 − 0·1) + 1·(1·1 − 3·0) = 24 + 1 =
    // 25.
    EXPECT_FLOAT_EQ(SAMPLE.determinant(), 25.0f);

    Matrix inverse;
    ASSERT_TRUE(SAMPLE.invert(&inverse));
    EXPECT_TRUE(near(SAMPLE * inverse, Matrix::identity(), 1e-6f));
    EXPECT_TRUE(near(inverse * SAMPLE, Matrix::identity(), 1e-6f));

    // A full projective matrix inverts too.
    Matrix p;
    Matrix::createPerspective(60.0f, 1.5f, 0.5f, 100.0f, &p);
    Matrix pInverse(p);
    // The in-place form must also handle the perspective matrix, which holds 0 in m[15] and −1 in
    // m[11].
    ASSERT_TRUE(pInverse.invert());
    EXPECT_TRUE(near(p * pInverse, Matrix::identity(), 1e-5f));

    // A zero column: false and the destination as it was.
    Matrix singular(SAMPLE);
    // m[4] to m[7] is the whole second column.
    singular.m[4] = singular.m[5] = singular.m[6] = singular.m[7] = 0.0f;
    EXPECT_EQ(singular.determinant(), 0.0f);
    Matrix dst(SAMPLE);
    // On failure dst keeps the SAMPLE it was given.
    EXPECT_FALSE(singular.invert(&dst));
    EXPECT_TRUE(near(dst, SAMPLE, 0.0f));
}

TEST(MatrixTest, DecomposeComposeRoundTrips)
{
    struct Case
    {
        Vector3 scale;
        Quaternion rotation;
        Vector3 translation;
        float tolerance;
    };
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {Vector3(1, 1, 1), Quaternion(), Vector3(0, 0, 0), 1e-5f},
        {Vector3(2, 3, 4), Quaternion(0, 0, h, h), Vector3(1, -2, 3), 1e-5f},
        {Vector3(0.5f, 0.5f, 2), Quaternion(Vector3(1, 2, 3), 1.0f), Vector3(-5, 0, 5), 1e-5f},
        // Near a half turn the trace is small and the other branches pick the rotation.
        {Vector3(1, 2, 1), Quaternion(1, 0, 0, 0), Vector3(0, 1, 0), 1e-5f},
        {Vector3(1, 1, 3), Quaternion(0, 1, 0, 0), Vector3(0, 0, 1), 1e-5f},
        {Vector3(1, 1, 1), Quaternion(0, 0, 1, 0), Vector3(7, 7, 7), 1e-5f},
        // Just short of a half turn the trace is tiny but above the switch-over, and float cancellation
        // in it costs about four digits.
        {Vector3(1, 1, 1), Quaternion(Vector3(1, 1, 0), 3.1f), Vector3(0, 0, 0), 1e-4f},
    };
    for (const Case& c : cases)
    {
        Matrix composed;
        // Built as T · R · S, so scale acts first and translation last, the order decompose has to
        // separate.
        Matrix::createTranslation(c.translation, &composed);
        composed.rotate(c.rotation);
        composed.scale(c.scale);

        Vector3 scale;
        Quaternion rotation;
        Vector3 translation;
        ASSERT_TRUE(composed.decompose(&scale, &rotation, &translation));
        EXPECT_TRUE(near(scale, c.scale, c.tolerance));
        EXPECT_TRUE(near(translation, c.translation, 0.0f));
        // q and -q are the same rotation.
        if (rotation.w * c.rotation.w + rotation.x * c.rotation.x + rotation.y * c.rotation.y +
                rotation.z * c.rotation.z <
            0)
        {
            rotation.set(-rotation.x, -rotation.y, -rotation.z, -rotation.w);
        }
        EXPECT_TRUE(near(rotation, c.rotation, c.tolerance)) << "scale " << c.scale.x << c.scale.y << c.scale.z;

        Matrix recomposed;
        Matrix::createTranslation(translation, &recomposed);
        recomposed.rotate(rotation);
        recomposed.scale(scale);
        // Rebuilding from the decoded parts must reproduce the original within the case's
        // tolerance.
        EXPECT_TRUE(near(recomposed, composed, c.tolerance));
    }
}

TEST(MatrixTest, DecomposeMirrorAndDegenerate)
{
    Matrix mirror;
    Matrix::createScale(1, 1, -2, &mirror);
    Vector3 scale;
    // getScale keeps the negative z, so the mirror is carried by the scale and the rotation left
    // over is identity.
    mirror.getScale(&scale);
    EXPECT_EQ(scale, Vector3(1, 1, -2));
    // Starts at (1, 2, 3, 4) so that an identity result shows the output was written.
    Quaternion rotation(1, 2, 3, 4);
    EXPECT_TRUE(mirror.getRotation(&rotation));
    EXPECT_TRUE(near(rotation, Quaternion()));

    // A flattened axis has no rotation to report; the translation still comes out.
    Matrix flat;
    Matrix::createScale(1, 0, 1, &flat);
    flat.m[12] = 4;
    Vector3 translation;
    // With a zero axis no rotation is found and false comes back, yet the translation (4, 0, 0)
    // from m[12] is still written; the null scale output is skipped.
    EXPECT_FALSE(flat.decompose(nullptr, &rotation, &translation));
    EXPECT_EQ(translation, Vector3(4, 0, 0));
    // Asking only for the scale succeeds and reports the zero y.
    EXPECT_TRUE(flat.decompose(&scale, nullptr, nullptr));
    EXPECT_EQ(scale, Vector3(1, 0, 1));
}

} // namespace
} // namespace tessera

/*
 * Out-of-line matrix operations: builders for view, projection, billboard, reflection, scale,
 * rotation and translation matrices, plus decomposition, the determinant and inversion. Each
 * builder writes all sixteen elements of dst, mostly starting from setIdentity or setZero, so
 * whatever dst held before never matters. The in-place forms forward to the dst forms with this.
 * The compound transforms build a temporary with the matching create function and multiply it in
 * on the right. The Minors struct is shared by determinant and invert, and decompose backs
 * getScale, getRotation and getTranslation.
 */
#include "math/Matrix.h"

#include "foundation/Logger.h"
#include "math/MathUtil.h"
#include "math/Plane.h"
#include "math/Quaternion.h"

#include <cmath>
#include <cstring>

namespace tessera
{

namespace
{

// The identity in column-major order; identity() is built from it, and isIdentity compares against
// it element by element.
const float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

/** The twelve 2×2 minors of the first two and the last two columns, shared by determinant and invert. */
struct Minors
{
    // a0 to a5 take the row pairs (0,1), (0,2), (0,3), (1,2), (1,3) and (2,3) of columns 0 and 1;
    // b0 to b5 take the same row pairs of columns 2 and 3.
    float a0, a1, a2, a3, a4, a5;
    float b0, b1, b2, b3, b4, b5;

    explicit Minors(const float* m)
        : a0(m[0] * m[5] - m[1] * m[4]), a1(m[0] * m[6] - m[2] * m[4]), a2(m[0] * m[7] - m[3] * m[4]),
          a3(m[1] * m[6] - m[2] * m[5]), a4(m[1] * m[7] - m[3] * m[5]), a5(m[2] * m[7] - m[3] * m[6]),
          b0(m[8] * m[13] - m[9] * m[12]), b1(m[8] * m[14] - m[10] * m[12]), b2(m[8] * m[15] - m[11] * m[12]),
          b3(m[9] * m[14] - m[10] * m[13]), b4(m[9] * m[15] - m[11] * m[13]), b5(m[10] * m[15] - m[11] * m[14])
    {
    }

    // Laplace expansion over the two column pairs: each term multiplies a minor from columns 0 and
    // 1 by the complementary minor from columns 2 and 3, the one built from the other two rows,
    // e.g. a0 (rows 0 and 1) with b5 (rows 2 and 3).
    float determinant() const { return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0; }
};

/** The rotation of three orthonormal columns as a quaternion, choosing the best-conditioned formula. */
void rotationFromColumns(const Vector3& x, const Vector3& y, const Vector3& z, Quaternion* rotation)
{
    // For a rotation, the diagonal plus 1 equals 4w², so s = 1/(4w) and 0.25/s gives w back. For
    // the identity this is trace 4, s 0.25, and the quaternion (0, 0, 0, 1).
    const float trace = x.x + y.y + z.z + 1.0f;
    if (trace > MATH_EPSILON)
    {
        const float s = 0.5f / std::sqrt(trace);
        rotation->set((y.z - z.y) * s, (z.x - x.z) * s, (x.y - y.x) * s, 0.25f / s);
    }
    else if (x.x > y.y && x.x > z.z)
    {
        // Otherwise the largest diagonal element chooses which component comes from the square
        // root, so s is never tiny. A half-turn about x has the diagonal (1, -1, -1) and trace 0,
        // so this branch runs: s = 0.25 and x = 1.
        const float s = 0.5f / std::sqrt(1.0f + x.x - y.y - z.z);
        rotation->set(0.25f / s, (y.x + x.y) * s, (z.x + x.z) * s, (y.z - z.y) * s);
    }
    else if (y.y > z.z)
    {
        const float s = 0.5f / std::sqrt(1.0f + y.y - x.x - z.z);
        rotation->set((y.x + x.y) * s, 0.25f / s, (z.y + y.z) * s, (z.x - x.z) * s);
    }
    else
    {
        const float s = 0.5f / std::sqrt(1.0f + z.z - x.x - y.y);
        rotation->set((z.x + x.z) * s, (z.y + y.z) * s, 0.25f / s, (x.y - y.x) * s);
    }
}

} // namespace

Matrix::Matrix(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
               float m32, float m33, float m34, float m41, float m42, float m43, float m44)
{
    set(m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44);
}

const Matrix& Matrix::identity()
{
    // A function-local static is built once, on the first call, and the language makes that first
    // initialisation thread-safe.
    static const Matrix value(IDENTITY);
    return value;
}

const Matrix& Matrix::zero()
{
    static const Matrix value = []
    {
        // Default construction gives the identity, so the zero matrix needs setZero and is built
        // in a lambda to keep the static const.
        Matrix zeroMatrix;
        zeroMatrix.setZero();
        return zeroMatrix;
    }();
    return value;
}

void Matrix::createLookAt(const Vector3& eyePosition, const Vector3& targetPosition, const Vector3& up, Matrix* dst)
{
    Vector3 upVector(up);
    upVector.normalize();

    Vector3 zAxis(targetPosition, eyePosition);
    zAxis.normalize();

    Vector3 xAxis;
    // x comes from crossing up with the z axis, and y is then rebuilt from z and x, so the three
    // axes are orthonormal even when up is not perpendicular to the view direction.
    Vector3::cross(upVector, zAxis, &xAxis);
    xAxis.normalize();

    Vector3 yAxis;
    Vector3::cross(zAxis, xAxis, &yAxis);
    yAxis.normalize();

    // The axes become the rows, so the upper 3×3 undoes the camera's rotation. Each -axis·eye term
    // cancels axis·eye, so the eye itself always maps to the origin.
    dst->set(xAxis.x, xAxis.y, xAxis.z, -xAxis.dot(eyePosition), yAxis.x, yAxis.y, yAxis.z, -yAxis.dot(eyePosition),
             zAxis.x, zAxis.y, zAxis.z, -zAxis.dot(eyePosition), 0.0f, 0.0f, 0.0f, 1.0f);
}

void Matrix::createLookAt(float eyePositionX, float eyePositionY, float eyePositionZ, float targetPositionX,
                          float targetPositionY, float targetPositionZ, float upX, float upY, float upZ, Matrix* dst)
{
    createLookAt(Vector3(eyePositionX, eyePositionY, eyePositionZ),
                 Vector3(targetPositionX, targetPositionY, targetPositionZ), Vector3(upX, upY, upZ), dst);
}

void Matrix::createPerspective(float fieldOfView, float aspectRatio, float zNearPlane, float zFarPlane, Matrix* dst)
{
    const float halfAngle = degreesToRadians(fieldOfView) * 0.5f;
    // Catches half angles at a multiple of 90 degrees, where tan is infinite, and also a field of
    // view of 0, where tan is 0 and f below would divide by zero. For example, a field of view of
    // 180 gives a half angle of π/2. Both values are logged as ints.
    if (std::fabs(std::fmod(halfAngle, MATH_PIOVER2)) < MATH_EPSILON)
    {
        TESSERA_ERROR("Invalid field of view value (%d) causes attempted calculation tan(%d), which is undefined.",
                      static_cast<int>(fieldOfView), static_cast<int>(halfAngle));
    }
    // f is the cotangent of the half angle: a field of view of 90 gives f = 1, and with an aspect
    // ratio of 2 then m[0] = 0.5.
    const float f = 1.0f / std::tan(halfAngle);
    const float depth = zFarPlane - zNearPlane;

    dst->setZero();
    dst->m[0] = f / aspectRatio;
    dst->m[5] = f;
    // Together with m[14], this maps the view depth -near to -1 and -far to +1 after the divide.
    // With near 1 and far 3, m[10] = -2 and m[14] = -3: z = -1 gives -1/1, and z = -3 gives 3/3.
    dst->m[10] = -(zNearPlane + zFarPlane) / depth;
    // Puts -z into the clip w, so the divide by w performs the perspective foreshortening.
    dst->m[11] = -1.0f;
    dst->m[14] = -2.0f * zFarPlane * zNearPlane / depth;
}

void Matrix::createOrthographic(float width, float height, float zNearPlane, float zFarPlane, Matrix* dst)
{
    const float halfWidth = width / 2.0f;
    const float halfHeight = height / 2.0f;
    createOrthographicOffCenter(-halfWidth, halfWidth, -halfHeight, halfHeight, zNearPlane, zFarPlane, dst);
}

void Matrix::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNearPlane,
                                         float zFarPlane, Matrix* dst)
{
    dst->setZero();
    dst->m[0] = 2.0f / (right - left);
    dst->m[5] = 2.0f / (top - bottom);
    // The depth maps -zNear to 0 and -zFar to 1, unlike the perspective form; callers rely on it.
    dst->m[10] = 1.0f / (zNearPlane - zFarPlane);
    // With left 0 and right 800, m[0] = 2/800 and m[12] = -1, so x = 0 maps to -1 and x = 800 maps
    // to +1.
    dst->m[12] = (left + right) / (left - right);
    dst->m[13] = (top + bottom) / (bottom - top);
    dst->m[14] = zNearPlane / (zNearPlane - zFarPlane);
    dst->m[15] = 1.0f;
}

namespace
{

void createBillboardHelper(const Vector3& objectPosition, const Vector3& cameraPosition, const Vector3& cameraUpVector,
                           const Vector3* cameraForwardVector, Matrix* dst)
{
    // The translation is written first, so every early return below still places the object at its
    // position.
    dst->setIdentity();
    dst->m[12] = objectPosition.x;
    dst->m[13] = objectPosition.y;
    dst->m[14] = objectPosition.z;

    Vector3 target;
    // The squared distance is compared, so the camera counts as separate from the object once it
    // is about 0.001 away.
    if (objectPosition.distanceSquared(cameraPosition) > MATH_EPSILON)
    {
        target = cameraPosition;
    }
    else if (cameraForwardVector)
    {
        // The camera sits on the object: face away from where the camera looks.
        target = objectPosition - *cameraForwardVector;
    }
    else
    {
        // The camera sits on the object and there is no forward vector, so the result keeps the
        // identity rotation.
        return;
    }

    Matrix lookAt;
    // Only the upper 3×3 of lookAt is used; the translation written above stays in place.
    Matrix::createLookAt(objectPosition, target, cameraUpVector, &lookAt);
    // The inverse of the look-at rotation turns the object's axes towards the camera.
    for (int column = 0; column < 3; ++column)
    {
        for (int row = 0; row < 3; ++row)
        {
            dst->m[column * 4 + row] = lookAt.m[row * 4 + column];
        }
    }
}

} // namespace

void Matrix::createBillboard(const Vector3& objectPosition, const Vector3& cameraPosition,
                             const Vector3& cameraUpVector, Matrix* dst)
{
    createBillboardHelper(objectPosition, cameraPosition, cameraUpVector, nullptr, dst);
}

void Matrix::createBillboard(const Vector3& objectPosition, const Vector3& cameraPosition,
                             const Vector3& cameraUpVector, const Vector3& cameraForwardVector, Matrix* dst)
{
    createBillboardHelper(objectPosition, cameraPosition, cameraUpVector, &cameraForwardVector, dst);
}

void Matrix::createReflection(const Plane& plane, Matrix* dst)
{
    const Vector3& normal = plane.getNormal();
    const float k = -2.0f * plane.getDistance();

    dst->setIdentity();
    // The upper 3×3 is I - 2nnᵀ, which is a reflection only when the normal has unit length.
    dst->m[0] -= 2.0f * normal.x * normal.x;
    dst->m[5] -= 2.0f * normal.y * normal.y;
    dst->m[10] -= 2.0f * normal.z * normal.z;
    dst->m[1] = dst->m[4] = -2.0f * normal.x * normal.y;
    dst->m[2] = dst->m[8] = -2.0f * normal.x * normal.z;
    dst->m[6] = dst->m[9] = -2.0f * normal.y * normal.z;
    // The plane's terms go in the fourth row, not the translation column: existing callers expect this layout.
    dst->m[3] = k * normal.x;
    dst->m[7] = k * normal.y;
    dst->m[11] = k * normal.z;
}

void Matrix::createScale(const Vector3& scale, Matrix* dst)
{
    createScale(scale.x, scale.y, scale.z, dst);
}

void Matrix::createScale(float xScale, float yScale, float zScale, Matrix* dst)
{
    dst->setIdentity();
    dst->m[0] = xScale;
    dst->m[5] = yScale;
    dst->m[10] = zScale;
}

void Matrix::createRotation(const Quaternion& q, Matrix* dst)
{
    // Doubling the components once lets every entry below be a single product, so the entries are
    // the usual 1 - 2(y² + z²) and the like. They form a pure rotation only for a unit quaternion.
    const float x2 = q.x + q.x;
    const float y2 = q.y + q.y;
    const float z2 = q.z + q.z;

    const float xx2 = q.x * x2;
    const float yy2 = q.y * y2;
    const float zz2 = q.z * z2;
    const float xy2 = q.x * y2;
    const float xz2 = q.x * z2;
    const float yz2 = q.y * z2;
    const float wx2 = q.w * x2;
    const float wy2 = q.w * y2;
    const float wz2 = q.w * z2;

    // set takes its values in row-major reading order, so the second argument is row 0, column 1.
    dst->set(1.0f - yy2 - zz2, xy2 - wz2, xz2 + wy2, 0.0f, xy2 + wz2, 1.0f - xx2 - zz2, yz2 - wx2, 0.0f, xz2 - wy2,
             yz2 + wx2, 1.0f - xx2 - yy2, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

void Matrix::createRotation(const Vector3& axis, float angle, Matrix* dst)
{
    Vector3 n(axis);
    const float lengthSquared = n.lengthSquared();
    // An axis whose squared length is exactly 1 skips the square root and the division.
    if (lengthSquared != 1.0f)
    {
        const float length = std::sqrt(lengthSquared);
        // A near-zero axis is used as given rather than blown up to garbage.
        if (length > MATH_EPSILON)
        {
            n.scale(1.0f / length);
        }
    }

    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;

    // Rodrigues' form cI + s[n]× + t·nnᵀ. At angle 0, c = 1 and s = t = 0, which gives the
    // identity whatever the axis.
    dst->set(t * n.x * n.x + c, t * n.x * n.y - s * n.z, t * n.x * n.z + s * n.y, 0.0f, t * n.x * n.y + s * n.z,
             t * n.y * n.y + c, t * n.y * n.z - s * n.x, 0.0f, t * n.x * n.z - s * n.y, t * n.y * n.z + s * n.x,
             t * n.z * n.z + c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

void Matrix::createRotationX(float angle, Matrix* dst)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    dst->setIdentity();
    // m[6] is row 2, column 1. At an angle of π/2 the y axis turns onto +z, a counter-clockwise
    // turn seen from +x.
    dst->m[5] = c;
    dst->m[6] = s;
    dst->m[9] = -s;
    dst->m[10] = c;
}

void Matrix::createRotationY(float angle, Matrix* dst)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    dst->setIdentity();
    dst->m[0] = c;
    // At π/2 the x axis turns onto -z, because m[2] is row 2, column 0.
    dst->m[2] = -s;
    dst->m[8] = s;
    dst->m[10] = c;
}

void Matrix::createRotationZ(float angle, Matrix* dst)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    dst->setIdentity();
    dst->m[0] = c;
    // At π/2 the x axis turns onto +y.
    dst->m[1] = s;
    dst->m[4] = -s;
    dst->m[5] = c;
}

void Matrix::createTranslation(const Vector3& translation, Matrix* dst)
{
    createTranslation(translation.x, translation.y, translation.z, dst);
}

void Matrix::createTranslation(float xTranslation, float yTranslation, float zTranslation, Matrix* dst)
{
    dst->setIdentity();
    dst->m[12] = xTranslation;
    dst->m[13] = yTranslation;
    dst->m[14] = zTranslation;
}

void Matrix::add(float scalar)
{
    add(scalar, this);
}

void Matrix::add(float scalar, Matrix* dst) const
{
    // All sixteen elements are changed, the bottom row and the translation included.
    for (int i = 0; i < 16; ++i)
    {
        dst->m[i] = m[i] + scalar;
    }
}

void Matrix::negate()
{
    negate(this);
}

void Matrix::negate(Matrix* dst) const
{
    multiply(*this, -1.0f, dst);
}

void Matrix::multiply(float scalar)
{
    multiply(*this, scalar, this);
}

void Matrix::multiply(float scalar, Matrix* dst) const
{
    multiply(*this, scalar, dst);
}

void Matrix::multiply(const Matrix& matrix, float scalar, Matrix* dst)
{
    for (int i = 0; i < 16; ++i)
    {
        dst->m[i] = matrix.m[i] * scalar;
    }
}

void Matrix::transpose()
{
    transpose(this);
}

void Matrix::transpose(Matrix* dst) const
{
    // Copies the source first: with dst == this, an in-place transpose would read elements it has
    // already overwritten.
    const Matrix source(*this);
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 4; ++row)
        {
            dst->m[column * 4 + row] = source.m[row * 4 + column];
        }
    }
}

bool Matrix::decompose(Vector3* scale, Quaternion* rotation, Vector3* translation) const
{
    if (translation)
    {
        // The translation is written before anything can fail, so a false return still leaves it,
        // and the scale, set.
        translation->set(m[12], m[13], m[14]);
    }
    // With only a translation asked for, the determinant and the column lengths are never
    // computed.
    if (!scale && !rotation)
    {
        return true;
    }

    Vector3 xAxis(m[0], m[1], m[2]);
    Vector3 yAxis(m[4], m[5], m[6]);
    Vector3 zAxis(m[8], m[9], m[10]);
    // Each scale is the length of a basis column, so a shear or projection in the matrix is folded
    // into these lengths.
    const float scaleX = xAxis.length();
    const float scaleY = yAxis.length();
    float scaleZ = zAxis.length();
    // A mirroring transform shows as a negative determinant; the z axis takes the sign.
    if (determinant() < 0)
    {
        scaleZ = -scaleZ;
    }
    if (scale)
    {
        scale->set(scaleX, scaleY, scaleZ);
    }
    if (!rotation)
    {
        return true;
    }

    // The scale has already been written; only the rotation output is left untouched on false.
    if (scaleX < MATH_FLOAT_SMALL || scaleY < MATH_FLOAT_SMALL || std::fabs(scaleZ) < MATH_FLOAT_SMALL)
    {
        return false;
    }
    xAxis.scale(1.0f / scaleX);
    yAxis.scale(1.0f / scaleY);
    // Dividing by a negative scaleZ flips the z column back, so the three columns form a proper
    // rotation and not a mirror.
    zAxis.scale(1.0f / scaleZ);
    rotationFromColumns(xAxis, yAxis, zAxis, rotation);
    return true;
}

float Matrix::determinant() const
{
    return Minors(m).determinant();
}

void Matrix::getScale(Vector3* scale) const
{
    decompose(scale, nullptr, nullptr);
}

bool Matrix::getRotation(Quaternion* rotation) const
{
    return decompose(nullptr, rotation, nullptr);
}

void Matrix::getTranslation(Vector3* translation) const
{
    decompose(nullptr, nullptr, translation);
}

void Matrix::getUpVector(Vector3* dst) const
{
    // The second column is the local y axis; the down vector is its negation.
    dst->set(m[4], m[5], m[6]);
}

void Matrix::getDownVector(Vector3* dst) const
{
    dst->set(-m[4], -m[5], -m[6]);
}

void Matrix::getLeftVector(Vector3* dst) const
{
    dst->set(-m[0], -m[1], -m[2]);
}

void Matrix::getRightVector(Vector3* dst) const
{
    dst->set(m[0], m[1], m[2]);
}

void Matrix::getForwardVector(Vector3* dst) const
{
    // Forward is the negated third column, the local -z axis, matching the view direction of
    // createLookAt.
    dst->set(-m[8], -m[9], -m[10]);
}

void Matrix::getBackVector(Vector3* dst) const
{
    dst->set(m[8], m[9], m[10]);
}

bool Matrix::invert()
{
    return invert(this);
}

bool Matrix::invert(Matrix* dst) const
{
    const Minors k(m);
    const float det = k.determinant();
    // Returns before dst is touched, so a singular matrix leaves dst as it was.
    if (std::fabs(det) <= MATH_FLOAT_SMALL)
    {
        return false;
    }

    // The adjugate, column by column, from the same minors as the determinant.
    float inverse[16] = {
        m[5] * k.b5 - m[6] * k.b4 + m[7] * k.b3,     -m[1] * k.b5 + m[2] * k.b4 - m[3] * k.b3,
        m[13] * k.a5 - m[14] * k.a4 + m[15] * k.a3,  -m[9] * k.a5 + m[10] * k.a4 - m[11] * k.a3,

        -m[4] * k.b5 + m[6] * k.b2 - m[7] * k.b1,    m[0] * k.b5 - m[2] * k.b2 + m[3] * k.b1,
        -m[12] * k.a5 + m[14] * k.a2 - m[15] * k.a1, m[8] * k.a5 - m[10] * k.a2 + m[11] * k.a1,

        m[4] * k.b4 - m[5] * k.b2 + m[7] * k.b0,     -m[0] * k.b4 + m[1] * k.b2 - m[3] * k.b0,
        m[12] * k.a4 - m[13] * k.a2 + m[15] * k.a0,  -m[8] * k.a4 + m[9] * k.a2 - m[11] * k.a0,

        -m[4] * k.b3 + m[5] * k.b1 - m[6] * k.b0,    m[0] * k.b3 - m[1] * k.b1 + m[2] * k.b0,
        -m[12] * k.a3 + m[13] * k.a1 - m[14] * k.a0, m[8] * k.a3 - m[9] * k.a1 + m[10] * k.a0,
    };
    for (float& element : inverse)
    {
        element /= det;
    }
    // Every input was read into k and inverse before this write, so dst may be this matrix.
    dst->set(inverse);
    return true;
}

bool Matrix::isIdentity() const
{
    // Compared as numbers, not bits: a rotation by 0 leaves -0.0 where the identity holds 0.0.
    for (int i = 0; i < 16; ++i)
    {
        if (m[i] != IDENTITY[i])
        {
            return false;
        }
    }
    return true;
}

void Matrix::rotate(const Quaternion& q)
{
    rotate(q, this);
}

void Matrix::rotate(const Quaternion& q, Matrix* dst) const
{
    // r multiplies on the right and acts on points first. From a translation by (5, 0, 0),
    // rotateZ(π/2) sends (1, 0, 0) to (0, 1, 0) and then to (5, 1, 0).
    Matrix r;
    createRotation(q, &r);
    multiply(*this, r, dst);
}

void Matrix::rotate(const Vector3& axis, float angle)
{
    rotate(axis, angle, this);
}

void Matrix::rotate(const Vector3& axis, float angle, Matrix* dst) const
{
    Matrix r;
    createRotation(axis, angle, &r);
    multiply(*this, r, dst);
}

void Matrix::rotateX(float angle)
{
    rotateX(angle, this);
}

void Matrix::rotateX(float angle, Matrix* dst) const
{
    Matrix r;
    createRotationX(angle, &r);
    multiply(*this, r, dst);
}

void Matrix::rotateY(float angle)
{
    rotateY(angle, this);
}

void Matrix::rotateY(float angle, Matrix* dst) const
{
    Matrix r;
    createRotationY(angle, &r);
    multiply(*this, r, dst);
}

void Matrix::rotateZ(float angle)
{
    rotateZ(angle, this);
}

void Matrix::rotateZ(float angle, Matrix* dst) const
{
    Matrix r;
    createRotationZ(angle, &r);
    multiply(*this, r, dst);
}

void Matrix::scale(float value)
{
    scale(value, value, value, this);
}

void Matrix::scale(float value, Matrix* dst) const
{
    scale(value, value, value, dst);
}

void Matrix::scale(float xScale, float yScale, float zScale)
{
    scale(xScale, yScale, zScale, this);
}

void Matrix::scale(float xScale, float yScale, float zScale, Matrix* dst) const
{
    Matrix s;
    createScale(xScale, yScale, zScale, &s);
    // Being on the right, the scale works along the matrix's own local axes, before its rotation.
    multiply(*this, s, dst);
}

void Matrix::scale(const Vector3& s)
{
    scale(s.x, s.y, s.z, this);
}

void Matrix::scale(const Vector3& s, Matrix* dst) const
{
    scale(s.x, s.y, s.z, dst);
}

void Matrix::translate(float x, float y, float z)
{
    translate(x, y, z, this);
}

void Matrix::translate(float x, float y, float z, Matrix* dst) const
{
    Matrix t;
    createTranslation(x, y, z, &t);
    // The translation is taken in the local frame: on a matrix scaled by 2, translate(1, 0, 0)
    // moves the world position by 2.
    multiply(*this, t, dst);
}

void Matrix::translate(const Vector3& t)
{
    translate(t.x, t.y, t.z, this);
}

void Matrix::translate(const Vector3& t, Matrix* dst) const
{
    translate(t.x, t.y, t.z, dst);
}

void Matrix::set(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
                 float m32, float m33, float m34, float m41, float m42, float m43, float m44)
{
    // Reorders the row-major reading order into column-major, so the element in row 1, column 2
    // (m12) lands at index 4.
    const float columns[16] = {m11, m21, m31, m41, m12, m22, m32, m42, m13, m23, m33, m43, m14, m24, m34, m44};
    set(columns);
}

} // namespace tessera

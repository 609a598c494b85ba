/*
 * Quaternion operations: construction from matrices and axis–angle pairs, conjugate, inverse and
 * normalize, and three interpolations. The member forms of conjugate, inverse and normalize pass
 * this as the destination of the const forms, so each writes its result through a pointer. slerp
 * forwards to a component version built on a fast polynomial. squad instead nests three calls of
 * the textbook sphericalInterpolate, which shares the anonymous-namespace dot product.
 */
#include "math/Quaternion.h"

#include "math/MathUtil.h"
#include "math/Matrix.h"

#include <cmath>

namespace tessera
{

namespace
{

float dot(const Quaternion& q1, const Quaternion& q2)
{
    return q1.x * q2.x + q1.y * q2.y + q1.z * q2.z + q1.w * q2.w;
}

/** The textbook spherical interpolation squad is built on; unlike slerp it does not take the shorter arc. */
void sphericalInterpolate(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst)
{
    const float c = dot(q1, q2);
    // At |c| ≥ 1 acos would leave its domain or the inputs are the same rotation, so q1 comes back
    // unchanged.
    if (std::fabs(c) >= 1.0f)
    {
        *dst = q1;
        return;
    }
    const float theta = std::acos(c);
    const float s = std::sqrt(1.0f - c * c);
    // Guards the divisions by s below when the angle between the inputs is nearly 0 or π.
    if (std::fabs(s) <= 1e-5f)
    {
        *dst = q1;
        return;
    }
    const float r1 = std::sin((1.0f - t) * theta) / s;
    const float r2 = std::sin(t * theta) / s;
    dst->set(q1.x * r1 + q2.x * r2, q1.y * r1 + q2.y * r2, q1.z * r1 + q2.z * r2, q1.w * r1 + q2.w * r2);
}

/** The series that stands in for sin(θs)/sin(θ) in slerp, in terms of k = 1 − r·a. */
float slerpSeries(float s, float k)
{
    return ((((s - 16.0f) * k * 4.409171e-5f - 0.0015873016f) * (s - 9.0f) * k + 0.033333335f) * (s - 4.0f) * k -
            0.33333334f) *
               (s - 1.0f) * k +
           1.0f;
}

} // namespace

Quaternion::Quaternion(const Matrix& m)
{
    set(m);
}

Quaternion::Quaternion(const Vector3& axis, float angle)
{
    set(axis, angle);
}

const Quaternion& Quaternion::identity()
{
    // A function-local static, built once on first call and shared by every caller; isIdentity
    // compares against it exactly.
    static const Quaternion value(0.0f, 0.0f, 0.0f, 1.0f);
    return value;
}

const Quaternion& Quaternion::zero()
{
    static const Quaternion value(0.0f, 0.0f, 0.0f, 0.0f);
    return value;
}

void Quaternion::createFromRotationMatrix(const Matrix& m, Quaternion* dst)
{
    m.getRotation(dst);
}

void Quaternion::createFromAxisAngle(const Vector3& axis, float angle, Quaternion* dst)
{
    const float halfAngle = angle * 0.5f;
    const float sinHalfAngle = std::sin(halfAngle);

    // Normalises a copy so the caller's axis is untouched; axis (0,0,2) with angle π yields about
    // (0,0,1,0).
    Vector3 normal(axis);
    normal.normalize();
    dst->set(normal.x * sinHalfAngle, normal.y * sinHalfAngle, normal.z * sinHalfAngle, std::cos(halfAngle));
}

bool Quaternion::isIdentity() const
{
    return *this == identity();
}

bool Quaternion::isZero() const
{
    return *this == zero();
}

void Quaternion::conjugate()
{
    conjugate(this);
}

void Quaternion::conjugate(Quaternion* dst) const
{
    dst->set(-x, -y, -z, w);
}

bool Quaternion::inverse()
{
    return inverse(this);
}

bool Quaternion::inverse(Quaternion* dst) const
{
    const float n = dot(*this, *this);
    // A unit quaternion's inverse is its conjugate, so the division is skipped.
    if (n == 1.0f)
    {
        conjugate(dst);
        return true;
    }
    if (n < MATH_EPSILON)
    {
        return false;
    }
    const float inv = 1.0f / n;
    // The conjugate divided by the squared length: (0,0,0,2) has n = 4 and inverts to (0,0,0,0.5).
    dst->set(-x * inv, -y * inv, -z * inv, w * inv);
    return true;
}

void Quaternion::normalize()
{
    normalize(this);
}

void Quaternion::normalize(Quaternion* dst) const
{
    *dst = *this;
    const float n = dot(*this, *this);
    if (n == 1.0f)
    {
        return;
    }
    const float length = std::sqrt(n);
    // A looser bound than the vectors': a quaternion this short carries no rotation worth keeping.
    if (length < MATH_EPSILON)
    {
        return;
    }
    const float inv = 1.0f / length;
    dst->set(x * inv, y * inv, z * inv, w * inv);
}

void Quaternion::set(const float* array)
{
    set(array[0], array[1], array[2], array[3]);
}

void Quaternion::set(const Matrix& m)
{
    createFromRotationMatrix(m, this);
}

void Quaternion::set(const Vector3& axis, float angle)
{
    createFromAxisAngle(axis, angle, this);
}

void Quaternion::set(const Quaternion& q)
{
    *this = q;
}

void Quaternion::setIdentity()
{
    set(0.0f, 0.0f, 0.0f, 1.0f);
}

float Quaternion::toAxisAngle(Vector3* axis) const
{
    Quaternion q;
    normalize(&q);
    axis->set(q.x, q.y, q.z);
    axis->normalize();
    // The angle comes from the normalised w, e.g. w = 0 gives π.
    return 2.0f * std::acos(q.w);
}

void Quaternion::lerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst)
{
    // The end points are returned as exact copies instead of blended values.
    if (t == 0.0f)
    {
        *dst = q1;
        return;
    }
    if (t == 1.0f)
    {
        *dst = q2;
        return;
    }
    const float t1 = 1.0f - t;
    dst->set(t1 * q1.x + t * q2.x, t1 * q1.y + t * q2.y, t1 * q1.z + t * q2.z, t1 * q1.w + t * q2.w);
}

void Quaternion::slerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst)
{
    slerp(q1.x, q1.y, q1.z, q1.w, q2.x, q2.y, q2.z, q2.w, t, &dst->x, &dst->y, &dst->z, &dst->w);
}

void Quaternion::slerp(float q1x, float q1y, float q1z, float q1w, float q2x, float q2y, float q2z, float q2w, float t,
                       float* dstx, float* dsty, float* dstz, float* dstw)
{
    // The end points come back bit for bit, so a finished animation lands exactly on its key.
    const bool equal = q1x == q2x && q1y == q2y && q1z == q2z && q1w == q2w;
    if (t == 0.0f || t == 1.0f || equal)
    {
        const bool second = t == 1.0f;
        *dstx = second ? q2x : q1x;
        *dsty = second ? q2y : q1y;
        *dstz = second ? q2z : q1z;
        *dstw = second ? q2w : q1w;
        return;
    }

    const float c = q1x * q2x + q1y * q2y + q1z * q2z + q1w * q2w;
    // A negative dot product means the shorter arc runs through −q1, which is the same rotation,
    // so sign flips weight1; a = |c| + 1 lies in [1, 2].
    const float sign = c >= 0.0f ? 1.0f : -1.0f;
    const float a = sign * c + 1.0f;

    // One Newton step on a rational guess gives 1/sqrt(a) to float precision.
    float r = 1.09f - (0.476537f - 0.0903321f * a) * a;
    r = (1.5f - r * a * r) * r;
    const float k = 1.0f - r * a;

    // For t in [0, 1], folding t about 0.5 keeps e and f in [0, 1]. For t < 0.5, u + d is 0, so
    // weight2 comes from g alone; for t > 0.5, u − d is 0, so weight1 does.
    const float d = t - 0.5f;
    const float u = std::fabs(d);
    const float e = 2.0f * u;
    const float v = slerpSeries(e * e, k);
    const float f = 1.0f - e;
    const float g = slerpSeries(f * f, k) * r * f;

    const float weight2 = v * (u + d) + g;
    const float weight1 = (v * (u - d) + g) * sign;

    float x = weight2 * q2x + weight1 * q1x;
    float y = weight2 * q2y + weight1 * q1y;
    float z = weight2 * q2z + weight1 * q1z;
    float w = weight2 * q2w + weight1 * q1w;

    // One step towards unit length instead of a square root.
    const float renormalize = 1.5f - 0.5f * (x * x + y * y + z * z + w * w);
    *dstx = x * renormalize;
    *dsty = y * renormalize;
    *dstz = z * renormalize;
    *dstw = w * renormalize;
}

void Quaternion::squad(const Quaternion& q1, const Quaternion& q2, const Quaternion& s1, const Quaternion& s2, float t,
                       Quaternion* dst)
{
    Quaternion outer;
    Quaternion inner;
    sphericalInterpolate(q1, q2, t, &outer);
    sphericalInterpolate(s1, s2, t, &inner);
    // The weight 2t(1−t) is 0 at both ends and 0.5 at t = 0.5, so the result starts at q1, ends at
    // q2 and bends toward the control path in between.
    sphericalInterpolate(outer, inner, 2.0f * t * (1.0f - t), dst);
}

} // namespace tessera

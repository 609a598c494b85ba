#pragma once

#include "math/Vector3.h"

namespace tessera
{

class Matrix;

/** A rotation quaternion (x, y, z vector part, w scalar part); the default is the identity. */
class Quaternion
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    Quaternion() = default;
    Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    explicit Quaternion(const float* array) { set(array); }
    explicit Quaternion(const Matrix& m);
    /** A rotation of angle radians about axis. */
    Quaternion(const Vector3& axis, float angle);
    Quaternion(const Quaternion& copy) = default;
    Quaternion& operator=(const Quaternion& copy) = default;

    static const Quaternion& identity();
    static const Quaternion& zero();

    /** The rotation part of the matrix; dst is left alone when the matrix has a vanishing scale. */
    static void createFromRotationMatrix(const Matrix& m, Quaternion* dst);
    static void createFromAxisAngle(const Vector3& axis, float angle, Quaternion* dst);

    bool isIdentity() const;
    bool isZero() const;

    void conjugate();
    void conjugate(Quaternion* dst) const;
    /** False (and nothing written) when the quaternion is too close to zero. */
    bool inverse();
    bool inverse(Quaternion* dst) const;

    /** this = this ⊗ q. */
    void multiply(const Quaternion& q);
    static void multiply(const Quaternion& q1, const Quaternion& q2, Quaternion* dst);

    void normalize();
    void normalize(Quaternion* dst) const;

    void set(float x, float y, float z, float w);
    void set(const float* array);
    void set(const Matrix& m);
    void set(const Vector3& axis, float angle);
    void set(const Quaternion& q);
    void setIdentity();

    /** Writes the rotation axis and returns the angle in radians. */
    float toAxisAngle(Vector3* axis) const;

    /** Component-wise, not normalised. */
    static void lerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst);
    /** A fast polynomial spherical interpolation along the shorter arc. */
    static void slerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst);
    static void slerp(float q1x, float q1y, float q1z, float q1w, float q2x, float q2y, float q2z, float q2w, float t,
                      float* dstx, float* dsty, float* dstz, float* dstw);
    /** Spherical quadrangle interpolation between q1 and q2 with the control points s1 and s2. */
    static void squad(const Quaternion& q1, const Quaternion& q2, const Quaternion& s1, const Quaternion& s2, float t,
                      Quaternion* dst);

    Quaternion operator*(const Quaternion& q) const
    {
        Quaternion result;
        multiply(*this, q, &result);
        return result;
    }
    Quaternion& operator*=(const Quaternion& q)
    {
        multiply(q);
        return *this;
    }
    bool operator==(const Quaternion& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternion& q) const { return !(*this == q); }
};

// The setter and the product are defined here so that callers in other files inline them.

inline void Quaternion::set(float newX, float newY, float newZ, float newW)
{
    x = newX;
    y = newY;
    z = newZ;
    w = newW;
}

inline void Quaternion::multiply(const Quaternion& q1, const Quaternion& q2, Quaternion* dst)
{
    dst->set(
        q1.w * q2.x + q1.x * q2.w + q1.y * q2.z - q1.z * q2.y, q1.w * q2.y - q1.x * q2.z + q1.y * q2.w + q1.z * q2.x,
        q1.w * q2.z + q1.x * q2.y - q1.y * q2.x + q1.z * q2.w, q1.w * q2.w - q1.x * q2.x - q1.y * q2.y - q1.z * q2.z);
}

inline void Quaternion::multiply(const Quaternion& q)
{
    multiply(*this, q, this);
}

} // namespace tessera

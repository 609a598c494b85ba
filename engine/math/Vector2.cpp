/*
 * Implements the out-of-line Vector2 operations: shared constant vectors, component arithmetic,
 * lengths and distances, the angle between vectors, rotation about a point, and the normalise,
 * clamp and smooth steps that MathUtil carries out. Member forms change this vector. Static forms
 * read their inputs and write through dst, and the member clamp and normalize pass this as dst.
 */
#include "math/Vector2.h"

#include "math/MathUtil.h"

#include <cmath>

namespace tessera
{

const Vector2& Vector2::zero()
{
    // A function-local static is built once on the first call, even with threads, and lives until
    // exit, so the returned reference stays valid.
    static const Vector2 value(0.0f, 0.0f);
    return value;
}

const Vector2& Vector2::one()
{
    static const Vector2 value(1.0f, 1.0f);
    return value;
}

const Vector2& Vector2::unitX()
{
    static const Vector2 value(1.0f, 0.0f);
    return value;
}

const Vector2& Vector2::unitY()
{
    static const Vector2 value(0.0f, 1.0f);
    return value;
}

float Vector2::angle(const Vector2& v1, const Vector2& v2)
{
    // For v1 (1, 0) and v2 (0, 2), cross is 2 and dot is 0, which gives pi/2. For v1 (1, 0) and v2
    // (-3, 0), cross is 0 and dot is -3, which gives about pi. The absolute value keeps the result
    // in [0, pi] whatever the argument order.
    const float cross = std::fabs(v1.x * v2.y - v1.y * v2.x);
    // The small addend keeps atan2 away from (0, 0) for parallel vectors.
    return std::atan2(cross + 1e-37f, dot(v1, v2));
}

void Vector2::add(const Vector2& v)
{
    x += v.x;
    y += v.y;
}

void Vector2::add(const Vector2& v1, const Vector2& v2, Vector2* dst)
{
    dst->set(v1.x + v2.x, v1.y + v2.y);
}

void Vector2::subtract(const Vector2& v)
{
    x -= v.x;
    y -= v.y;
}

void Vector2::subtract(const Vector2& v1, const Vector2& v2, Vector2* dst)
{
    dst->set(v1.x - v2.x, v1.y - v2.y);
}

void Vector2::negate()
{
    x = -x;
    y = -y;
}

void Vector2::scale(float scalar)
{
    x *= scalar;
    y *= scalar;
}

void Vector2::scale(const Vector2& s)
{
    x *= s.x;
    y *= s.y;
}

float Vector2::dot(const Vector2& v) const
{
    return x * v.x + y * v.y;
}

float Vector2::dot(const Vector2& v1, const Vector2& v2)
{
    return v1.dot(v2);
}

float Vector2::length() const
{
    return std::sqrt(lengthSquared());
}

float Vector2::lengthSquared() const
{
    return x * x + y * y;
}

float Vector2::distance(const Vector2& v) const
{
    return std::sqrt(distanceSquared(v));
}

float Vector2::distanceSquared(const Vector2& v) const
{
    // The temporary is v minus this, and its squared length is the same in either direction.
    return Vector2(*this, v).lengthSquared();
}

bool Vector2::isZero() const
{
    return x == 0.0f && y == 0.0f;
}

bool Vector2::isOne() const
{
    return x == 1.0f && y == 1.0f;
}

Vector2& Vector2::normalize()
{
    normalize(this);
    return *this;
}

void Vector2::normalize(Vector2* dst) const
{
    *dst = *this;
    MathUtil::normalizeVector(dst);
}

void Vector2::clamp(const Vector2& min, const Vector2& max)
{
    clamp(*this, min, max, this);
}

void Vector2::clamp(const Vector2& v, const Vector2& min, const Vector2& max, Vector2* dst)
{
    dst->set(MathUtil::clamp(v.x, min.x, max.x), MathUtil::clamp(v.y, min.y, max.y));
}

void Vector2::rotate(const Vector2& point, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // d is this point relative to the pivot; it is turned and then moved back. For this (2, 1),
    // point (1, 1) and angle pi/2, d is (1, 0), c is 0 and s is 1, so the result is (1, 2).
    const Vector2 d(point, *this);
    set(d.x * c - d.y * s + point.x, d.y * c + d.x * s + point.y);
}

void Vector2::smooth(const Vector2& target, float elapsedTime, float responseTime)
{
    MathUtil::smoothVector(this, target, elapsedTime, responseTime);
}

} // namespace tessera

#include "math/Vector3.h"

#include "math/MathUtil.h"

#include <cmath>

namespace tessera
{

Vector3 Vector3::fromColor(unsigned int color)
{
    const float red = static_cast<float>((color >> 16) & 0xff);
    const float green = static_cast<float>((color >> 8) & 0xff);
    const float blue = static_cast<float>(color & 0xff);
    return Vector3(red / 255.0f, green / 255.0f, blue / 255.0f);
}

const Vector3& Vector3::zero()
{
    static const Vector3 value(0.0f, 0.0f, 0.0f);
    return value;
}

const Vector3& Vector3::one()
{
    static const Vector3 value(1.0f, 1.0f, 1.0f);
    return value;
}

const Vector3& Vector3::unitX()
{
    static const Vector3 value(1.0f, 0.0f, 0.0f);
    return value;
}

const Vector3& Vector3::unitY()
{
    static const Vector3 value(0.0f, 1.0f, 0.0f);
    return value;
}

const Vector3& Vector3::unitZ()
{
    static const Vector3 value(0.0f, 0.0f, 1.0f);
    return value;
}

float Vector3::angle(const Vector3& v1, const Vector3& v2)
{
    Vector3 c;
    cross(v1, v2, &c);
    // The small addend keeps atan2 away from (0, 0) for parallel vectors.
    return std::atan2(c.length() + 1e-37f, dot(v1, v2));
}

void Vector3::set(float newX, float newY, float newZ)
{
    x = newX;
    y = newY;
    z = newZ;
}

void Vector3::set(const float* array)
{
    set(array[0], array[1], array[2]);
}

void Vector3::set(const Vector3& v)
{
    set(v.x, v.y, v.z);
}

void Vector3::set(const Vector3& p1, const Vector3& p2)
{
    set(p2.x - p1.x, p2.y - p1.y, p2.z - p1.z);
}

void Vector3::add(const Vector3& v)
{
    add(*this, v, this);
}

void Vector3::add(const Vector3& v1, const Vector3& v2, Vector3* dst)
{
    dst->set(v1.x + v2.x, v1.y + v2.y, v1.z + v2.z);
}

void Vector3::subtract(const Vector3& v)
{
    subtract(*this, v, this);
}

void Vector3::subtract(const Vector3& v1, const Vector3& v2, Vector3* dst)
{
    dst->set(v1.x - v2.x, v1.y - v2.y, v1.z - v2.z);
}

void Vector3::negate()
{
    set(-x, -y, -z);
}

void Vector3::scale(float scalar)
{
    set(x * scalar, y * scalar, z * scalar);
}

void Vector3::scale(const Vector3& s)
{
    set(x * s.x, y * s.y, z * s.z);
}

void Vector3::cross(const Vector3& v)
{
    cross(*this, v, this);
}

void Vector3::cross(const Vector3& v1, const Vector3& v2, Vector3* dst)
{
    dst->set(v1.y * v2.z - v1.z * v2.y, v1.z * v2.x - v1.x * v2.z, v1.x * v2.y - v1.y * v2.x);
}

float Vector3::dot(const Vector3& v) const
{
    return x * v.x + y * v.y + z * v.z;
}

float Vector3::dot(const Vector3& v1, const Vector3& v2)
{
    return v1.dot(v2);
}

float Vector3::length() const
{
    return std::sqrt(lengthSquared());
}

float Vector3::lengthSquared() const
{
    return x * x + y * y + z * z;
}

float Vector3::distance(const Vector3& v) const
{
    return std::sqrt(distanceSquared(v));
}

float Vector3::distanceSquared(const Vector3& v) const
{
    return Vector3(*this, v).lengthSquared();
}

bool Vector3::isZero() const
{
    return x == 0.0f && y == 0.0f && z == 0.0f;
}

bool Vector3::isOne() const
{
    return x == 1.0f && y == 1.0f && z == 1.0f;
}

Vector3& Vector3::normalize()
{
    normalize(this);
    return *this;
}

void Vector3::normalize(Vector3* dst) const
{
    *dst = *this;
    MathUtil::normalizeVector(dst);
}

void Vector3::clamp(const Vector3& min, const Vector3& max)
{
    clamp(*this, min, max, this);
}

void Vector3::clamp(const Vector3& v, const Vector3& min, const Vector3& max, Vector3* dst)
{
    dst->set(MathUtil::clamp(v.x, min.x, max.x), MathUtil::clamp(v.y, min.y, max.y),
             MathUtil::clamp(v.z, min.z, max.z));
}

void Vector3::smooth(const Vector3& target, float elapsedTime, float responseTime)
{
    MathUtil::smoothVector(this, target, elapsedTime, responseTime);
}

} // namespace tessera

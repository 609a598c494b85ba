/*
 * Implements the out-of-line Vector3 operations: the packed-colour conversion, shared constant
 * vectors, the angle between two vectors, lengths, and the normalise, clamp and smooth steps that
 * MathUtil carries out. The small arithmetic members are inline in the header.
 */
#include "math/Vector3.h"

#include "math/MathUtil.h"

#include <cmath>

namespace tessera
{

Vector3 Vector3::fromColor(unsigned int color)
{
    // Each shift brings one byte to the bottom and the mask keeps eight bits. For 0x00FF8000, red
    // is 255, green 128 and blue 0, which gives (1, about 0.502, 0).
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
    // The cross product's length, |v1||v2| sin, goes to atan2 together with the dot product,
    // |v1||v2| cos, so the angle in [0, pi] comes out without normalising either vector.
    cross(v1, v2, &c);
    // The small addend keeps atan2 away from (0, 0) for parallel vectors.
    return std::atan2(c.length() + 1e-37f, dot(v1, v2));
}

float Vector3::length() const
{
    return std::sqrt(lengthSquared());
}

float Vector3::distance(const Vector3& v) const
{
    return std::sqrt(distanceSquared(v));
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

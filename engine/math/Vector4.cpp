/*
 * Implements Vector4's operations out of line: the packed RGBA colour conversion, shared constant
 * vectors, an angle between two vectors, arithmetic, lengths and distances, and the normalise and
 * clamp steps that MathUtil carries out. The in-place member forms call the static forms with this
 * as the destination, and the arithmetic writes go through the inline set.
 */
#include "math/Vector4.h"

#include "math/MathUtil.h"

#include <cmath>

namespace tessera
{

Vector4 Vector4::fromColor(unsigned int color)
{
    // Red sits in the top byte and alpha in the lowest. For 0xFF000080, red is 255 and alpha 128,
    // which gives (1, 0, 0, about 0.502).
    const float red = static_cast<float>((color >> 24) & 0xff);
    const float green = static_cast<float>((color >> 16) & 0xff);
    const float blue = static_cast<float>((color >> 8) & 0xff);
    const float alpha = static_cast<float>(color & 0xff);
    return Vector4(red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f);
}

const Vector4& Vector4::zero()
{
    static const Vector4 value(0.0f, 0.0f, 0.0f, 0.0f);
    return value;
}

const Vector4& Vector4::one()
{
    static const Vector4 value(1.0f, 1.0f, 1.0f, 1.0f);
    return value;
}

const Vector4& Vector4::unitX()
{
    static const Vector4 value(1.0f, 0.0f, 0.0f, 0.0f);
    return value;
}

const Vector4& Vector4::unitY()
{
    static const Vector4 value(0.0f, 1.0f, 0.0f, 0.0f);
    return value;
}

const Vector4& Vector4::unitZ()
{
    static const Vector4 value(0.0f, 0.0f, 1.0f, 0.0f);
    return value;
}

const Vector4& Vector4::unitW()
{
    static const Vector4 value(0.0f, 0.0f, 0.0f, 1.0f);
    return value;
}

float Vector4::angle(const Vector4& v1, const Vector4& v2)
{
    // Each term pairs w with one component and the other two components with each other. The root
    // of their sum of squares goes to atan2 with the dot product, so the result lies in [0, pi].
    // For v1 equal to v2, all three terms are 0, which gives about 0.
    const float dx = v1.x * v2.z - v1.z * v2.x + v1.w * v2.y - v1.y * v2.w;
    const float dy = v1.z * v2.y - v1.y * v2.z + v1.w * v2.x - v1.x * v2.w;
    const float dz = v1.y * v2.x - v1.x * v2.y + v1.w * v2.z - v1.z * v2.w;
    // The small addend keeps atan2 away from (0, 0) for parallel vectors.
    return std::atan2(std::sqrt(dx * dx + dy * dy + dz * dz) + 1e-37f, dot(v1, v2));
}

void Vector4::add(const Vector4& v)
{
    // this is passed as dst, and set receives all four sums before writing, so the update reads
    // only the old values.
    add(*this, v, this);
}

void Vector4::add(const Vector4& v1, const Vector4& v2, Vector4* dst)
{
    dst->set(v1.x + v2.x, v1.y + v2.y, v1.z + v2.z, v1.w + v2.w);
}

void Vector4::subtract(const Vector4& v)
{
    subtract(*this, v, this);
}

void Vector4::subtract(const Vector4& v1, const Vector4& v2, Vector4* dst)
{
    dst->set(v1.x - v2.x, v1.y - v2.y, v1.z - v2.z, v1.w - v2.w);
}

void Vector4::negate()
{
    set(-x, -y, -z, -w);
}

void Vector4::scale(float scalar)
{
    set(x * scalar, y * scalar, z * scalar, w * scalar);
}

float Vector4::dot(const Vector4& v) const
{
    return x * v.x + y * v.y + z * v.z + w * v.w;
}

float Vector4::dot(const Vector4& v1, const Vector4& v2)
{
    return v1.dot(v2);
}

float Vector4::length() const
{
    return std::sqrt(lengthSquared());
}

float Vector4::lengthSquared() const
{
    return x * x + y * y + z * z + w * w;
}

float Vector4::distance(const Vector4& v) const
{
    return std::sqrt(distanceSquared(v));
}

float Vector4::distanceSquared(const Vector4& v) const
{
    // The temporary is v minus this, and its squared length is the same in either direction.
    return Vector4(*this, v).lengthSquared();
}

bool Vector4::isZero() const
{
    return x == 0.0f && y == 0.0f && z == 0.0f && w == 0.0f;
}

bool Vector4::isOne() const
{
    return x == 1.0f && y == 1.0f && z == 1.0f && w == 1.0f;
}

Vector4& Vector4::normalize()
{
    normalize(this);
    return *this;
}

void Vector4::normalize(Vector4* dst) const
{
    *dst = *this;
    MathUtil::normalizeVector(dst);
}

void Vector4::clamp(const Vector4& min, const Vector4& max)
{
    clamp(*this, min, max, this);
}

void Vector4::clamp(const Vector4& v, const Vector4& min, const Vector4& max, Vector4* dst)
{
    dst->set(MathUtil::clamp(v.x, min.x, max.x), MathUtil::clamp(v.y, min.y, max.y), MathUtil::clamp(v.z, min.z, max.z),
             MathUtil::clamp(v.w, min.w, max.w));
}

} // namespace tessera

/*
 * Declares Vector3, a three-float value type used for positions, directions and RGB colours.
 * Member operations change this vector in place, static ones read their inputs and write through a
 * dst pointer, and the operators return new values. The small members are inline below the class,
 * and most of them funnel their writes through set(x, y, z).
 */
#pragma once

namespace tessera
{

/** A three-component float vector, also an RGB colour. */
class Vector3
{
public:
    // Components are public and zero by default, so a default-built Vector3 equals zero().
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3() = default;
    Vector3(float x, float y, float z) : x(x), y(y), z(z) {}
    // Reads array[0] to array[2], so the array must hold at least three floats.
    explicit Vector3(const float* array) { set(array); }
    /** The vector from p1 to p2. */
    Vector3(const Vector3& p1, const Vector3& p2) { set(p1, p2); }
    Vector3(const Vector3& copy) = default;
    Vector3& operator=(const Vector3& copy) = default;

    /** A packed 0xRRGGBB colour as components in [0, 1]; the top byte is ignored. */
    static Vector3 fromColor(unsigned int color);

    // Each returns a reference to one shared constant that is built on first use.
    static const Vector3& zero();
    static const Vector3& one();
    static const Vector3& unitX();
    static const Vector3& unitY();
    static const Vector3& unitZ();

    static float angle(const Vector3& v1, const Vector3& v2);

    void set(float x, float y, float z);
    void set(const float* array);
    void set(const Vector3& v);
    void set(const Vector3& p1, const Vector3& p2);

    void add(const Vector3& v);
    static void add(const Vector3& v1, const Vector3& v2, Vector3* dst);
    void subtract(const Vector3& v);
    static void subtract(const Vector3& v1, const Vector3& v2, Vector3* dst);
    void negate();
    void scale(float scalar);
    void scale(const Vector3& scale);

    /** The right-handed cross product this × v, stored in this vector. */
    void cross(const Vector3& v);
    static void cross(const Vector3& v1, const Vector3& v2, Vector3* dst);

    float dot(const Vector3& v) const;
    static float dot(const Vector3& v1, const Vector3& v2);
    float length() const;
    float lengthSquared() const;
    float distance(const Vector3& v) const;
    float distanceSquared(const Vector3& v) const;

    bool isZero() const;
    bool isOne() const;

    Vector3& normalize();
    void normalize(Vector3* dst) const;

    void clamp(const Vector3& min, const Vector3& max);
    static void clamp(const Vector3& v, const Vector3& min, const Vector3& max, Vector3* dst);

    void smooth(const Vector3& target, float elapsedTime, float responseTime);

    // The operators build new vectors and leave both operands unchanged. operator/ divides each
    // component, so a zero divisor gives infinities or NaN, as IEEE floats do.
    Vector3 operator+(const Vector3& v) const { return Vector3(x + v.x, y + v.y, z + v.z); }
    Vector3 operator-(const Vector3& v) const { return Vector3(x - v.x, y - v.y, z - v.z); }
    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3 operator*(float s) const { return Vector3(x * s, y * s, z * s); }
    Vector3 operator/(float s) const { return Vector3(x / s, y / s, z / s); }
    Vector3& operator+=(const Vector3& v)
    {
        add(v);
        return *this;
    }
    Vector3& operator-=(const Vector3& v)
    {
        subtract(v);
        return *this;
    }
    Vector3& operator*=(float s)
    {
        scale(s);
        return *this;
    }
    Vector3& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    // Equality is exact per component, with no tolerance. -0.0f equals 0.0f, and a NaN component
    // makes two vectors unequal.
    bool operator==(const Vector3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3& v) const { return !(*this == v); }
};

// Lets the scalar stand on the left, so 2.0f * v equals v * 2.0f.
inline Vector3 operator*(float s, const Vector3& v)
{
    return v * s;
}

// The small members are defined here so that callers in other files inline them.

inline void Vector3::set(float newX, float newY, float newZ)
{
    x = newX;
    y = newY;
    z = newZ;
}

inline void Vector3::set(const float* array)
{
    set(array[0], array[1], array[2]);
}

inline void Vector3::set(const Vector3& v)
{
    set(v.x, v.y, v.z);
}

// Gives p2 minus p1, the vector from p1 to p2. For p1 (1, 2, 3) and p2 (4, 6, 3), the result is
// (3, 4, 0).
inline void Vector3::set(const Vector3& p1, const Vector3& p2)
{
    set(p2.x - p1.x, p2.y - p1.y, p2.z - p1.z);
}

inline void Vector3::add(const Vector3& v1, const Vector3& v2, Vector3* dst)
{
    dst->set(v1.x + v2.x, v1.y + v2.y, v1.z + v2.z);
}

inline void Vector3::add(const Vector3& v)
{
    // Passing this as dst works because all three sums are evaluated as arguments before set
    // writes any component.
    add(*this, v, this);
}

inline void Vector3::subtract(const Vector3& v1, const Vector3& v2, Vector3* dst)
{
    dst->set(v1.x - v2.x, v1.y - v2.y, v1.z - v2.z);
}

inline void Vector3::subtract(const Vector3& v)
{
    subtract(*this, v, this);
}

inline void Vector3::negate()
{
    set(-x, -y, -z);
}

inline void Vector3::scale(float scalar)
{
    set(x * scalar, y * scalar, z * scalar);
}

inline void Vector3::scale(const Vector3& s)
{
    set(x * s.x, y * s.y, z * s.z);
}

inline void Vector3::cross(const Vector3& v1, const Vector3& v2, Vector3* dst)
{
    // All three arguments are evaluated before set assigns, so cross(v) with this as dst still
    // reads the old components. For example, unitX cross unitY gives unitZ.
    dst->set(v1.y * v2.z - v1.z * v2.y, v1.z * v2.x - v1.x * v2.z, v1.x * v2.y - v1.y * v2.x);
}

inline void Vector3::cross(const Vector3& v)
{
    cross(*this, v, this);
}

inline float Vector3::dot(const Vector3& v) const
{
    return x * v.x + y * v.y + z * v.z;
}

inline float Vector3::dot(const Vector3& v1, const Vector3& v2)
{
    return v1.dot(v2);
}

inline float Vector3::lengthSquared() const
{
    return x * x + y * y + z * z;
}

// Builds the vector from this to v and squares its length, without the square root that distance
// adds.
inline float Vector3::distanceSquared(const Vector3& v) const
{
    return Vector3(*this, v).lengthSquared();
}

inline bool Vector3::isZero() const
{
    return x == 0.0f && y == 0.0f && z == 0.0f;
}

inline bool Vector3::isOne() const
{
    return x == 1.0f && y == 1.0f && z == 1.0f;
}

} // namespace tessera

/*
 * Declares Vector4, a four-float value type used both as a vector and as an RGBA colour. Member
 * operations change the vector in place, static ones write through a dst pointer, and operators
 * return new values. The setters are inline after the class, and the constructors from an array or
 * from two points go through them.
 */
#pragma once

namespace tessera
{

/** A four-component float vector, also an RGBA colour (x red, y green, z blue, w alpha). */
class Vector4
{
public:
    // Components are public and zero by default, so Vector4() equals zero().
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    Vector4() = default;
    Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    // Copies array[0] to array[3], so the caller's array must hold at least four floats.
    explicit Vector4(const float* array) { set(array); }
    /** The vector from p1 to p2. */
    Vector4(const Vector4& p1, const Vector4& p2) { set(p1, p2); }
    Vector4(const Vector4& copy) = default;
    Vector4& operator=(const Vector4& copy) = default;

    /** A packed 0xRRGGBBAA colour as components in [0, 1]. */
    static Vector4 fromColor(unsigned int color);

    // These return references to shared constants, each built on its first call.
    static const Vector4& zero();
    static const Vector4& one();
    static const Vector4& unitX();
    static const Vector4& unitY();
    static const Vector4& unitZ();
    static const Vector4& unitW();

    static float angle(const Vector4& v1, const Vector4& v2);

    void set(float x, float y, float z, float w);
    void set(const float* array);
    void set(const Vector4& v);
    void set(const Vector4& p1, const Vector4& p2);

    void add(const Vector4& v);
    static void add(const Vector4& v1, const Vector4& v2, Vector4* dst);
    void subtract(const Vector4& v);
    static void subtract(const Vector4& v1, const Vector4& v2, Vector4* dst);
    void negate();
    void scale(float scalar);

    float dot(const Vector4& v) const;
    static float dot(const Vector4& v1, const Vector4& v2);
    float length() const;
    float lengthSquared() const;
    float distance(const Vector4& v) const;
    float distanceSquared(const Vector4& v) const;

    bool isZero() const;
    bool isOne() const;

    Vector4& normalize();
    void normalize(Vector4* dst) const;

    void clamp(const Vector4& min, const Vector4& max);
    static void clamp(const Vector4& v, const Vector4& min, const Vector4& max, Vector4* dst);

    Vector4 operator+(const Vector4& v) const { return Vector4(x + v.x, y + v.y, z + v.z, w + v.w); }
    Vector4 operator-(const Vector4& v) const { return Vector4(x - v.x, y - v.y, z - v.z, w - v.w); }
    Vector4 operator-() const { return Vector4(-x, -y, -z, -w); }
    Vector4 operator*(float s) const { return Vector4(x * s, y * s, z * s, w * s); }
    // Division is per component, so dividing by zero follows IEEE floats and gives infinities or
    // NaN.
    Vector4 operator/(float s) const { return Vector4(x / s, y / s, z / s, w / s); }
    Vector4& operator+=(const Vector4& v)
    {
        add(v);
        return *this;
    }
    Vector4& operator-=(const Vector4& v)
    {
        subtract(v);
        return *this;
    }
    Vector4& operator*=(float s)
    {
        scale(s);
        return *this;
    }
    Vector4& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }
    // Comparison is exact with no tolerance, so values that differ only by rounding compare
    // unequal.
    bool operator==(const Vector4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vector4& v) const { return !(*this == v); }
};

// Puts the scalar on the left by forwarding to the member form.
inline Vector4 operator*(float s, const Vector4& v)
{
    return v * s;
}

// The setters are defined here so that callers in other files inline them.

inline void Vector4::set(float newX, float newY, float newZ, float newW)
{
    x = newX;
    y = newY;
    z = newZ;
    w = newW;
}

inline void Vector4::set(const float* array)
{
    set(array[0], array[1], array[2], array[3]);
}

inline void Vector4::set(const Vector4& v)
{
    set(v.x, v.y, v.z, v.w);
}

// For p1 (0, 0, 0, 1) and p2 (1, 2, 3, 1), the result is (1, 2, 3, 0): the difference of two
// points with w 1 has w 0.
inline void Vector4::set(const Vector4& p1, const Vector4& p2)
{
    set(p2.x - p1.x, p2.y - p1.y, p2.z - p1.z, p2.w - p1.w);
}

} // namespace tessera

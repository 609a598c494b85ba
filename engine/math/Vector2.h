#pragma once

namespace tessera
{

/** A two-component float vector. Member forms change the vector; static forms write a destination. */
class Vector2
{
public:
    float x = 0.0f;
    float y = 0.0f;

    Vector2() = default;
    Vector2(float x, float y) : x(x), y(y) {}
    explicit Vector2(const float* array) { set(array); }
    /** The vector from p1 to p2. */
    Vector2(const Vector2& p1, const Vector2& p2) { set(p1, p2); }
    Vector2(const Vector2& copy) = default;
    Vector2& operator=(const Vector2& copy) = default;

    static const Vector2& zero();
    static const Vector2& one();
    static const Vector2& unitX();
    static const Vector2& unitY();

    /** The angle between two vectors in radians; defined for parallel vectors too. */
    static float angle(const Vector2& v1, const Vector2& v2);

    void set(float x, float y);
    void set(const float* array);
    void set(const Vector2& v);
    void set(const Vector2& p1, const Vector2& p2);

    void add(const Vector2& v);
    static void add(const Vector2& v1, const Vector2& v2, Vector2* dst);
    void subtract(const Vector2& v);
    static void subtract(const Vector2& v1, const Vector2& v2, Vector2* dst);
    void negate();
    void scale(float scalar);
    void scale(const Vector2& scale);

    float dot(const Vector2& v) const;
    static float dot(const Vector2& v1, const Vector2& v2);
    float length() const;
    float lengthSquared() const;
    float distance(const Vector2& v) const;
    float distanceSquared(const Vector2& v) const;

    bool isZero() const;
    bool isOne() const;

    Vector2& normalize();
    void normalize(Vector2* dst) const;

    void clamp(const Vector2& min, const Vector2& max);
    static void clamp(const Vector2& v, const Vector2& min, const Vector2& max, Vector2* dst);

    /** Rotates about a point by an angle in radians (counter-clockwise for y up). */
    void rotate(const Vector2& point, float angle);

    /** Moves towards the target by elapsedTime / (elapsedTime + responseTime). */
    void smooth(const Vector2& target, float elapsedTime, float responseTime);

    Vector2 operator+(const Vector2& v) const { return Vector2(x + v.x, y + v.y); }
    Vector2 operator-(const Vector2& v) const { return Vector2(x - v.x, y - v.y); }
    Vector2 operator-() const { return Vector2(-x, -y); }
    Vector2 operator*(float s) const { return Vector2(x * s, y * s); }
    Vector2 operator/(float s) const { return Vector2(x / s, y / s); }
    Vector2& operator+=(const Vector2& v)
    {
        add(v);
        return *this;
    }
    Vector2& operator-=(const Vector2& v)
    {
        subtract(v);
        return *this;
    }
    Vector2& operator*=(float s)
    {
        scale(s);
        return *this;
    }
    Vector2& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    bool operator==(const Vector2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2& v) const { return !(*this == v); }
};

inline Vector2 operator*(float s, const Vector2& v)
{
    return v * s;
}

// The setters are defined here so that callers in other files inline them.

inline void Vector2::set(float newX, float newY)
{
    x = newX;
    y = newY;
}

inline void Vector2::set(const float* array)
{
    x = array[0];
    y = array[1];
}

inline void Vector2::set(const Vector2& v)
{
    x = v.x;
    y = v.y;
}

inline void Vector2::set(const Vector2& p1, const Vector2& p2)
{
    x = p2.x - p1.x;
    y = p2.y - p1.y;
}

} // namespace tessera

#pragma once

namespace tessera
{

/** An axis-aligned rectangle; (x, y) is the top-left corner and y grows downwards. */
class Rectangle
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    Rectangle() = default;
    Rectangle(float width, float height) : width(width), height(height) {}
    Rectangle(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}
    Rectangle(const Rectangle& copy) = default;
    Rectangle& operator=(const Rectangle& copy) = default;

    static const Rectangle& empty();

    /** The overlap of r1 and r2; false with dst zeroed when they only touch or are apart. */
    static bool intersect(const Rectangle& r1, const Rectangle& r2, Rectangle* dst);
    /** The smallest rectangle holding both. */
    static void combine(const Rectangle& r1, const Rectangle& r2, Rectangle* dst);

    bool isEmpty() const;
    void set(const Rectangle& r);
    void set(float x, float y, float width, float height);
    void setPosition(float x, float y);

    float left() const { return x; }
    float top() const { return y; }
    float right() const { return x + width; }
    float bottom() const { return y + height; }

    bool contains(float x, float y) const;
    bool contains(float x, float y, float width, float height) const;
    bool contains(const Rectangle& r) const;

    /** True unless the other rectangle lies wholly to one side; touching counts. */
    bool intersects(float x, float y, float width, float height) const;
    bool intersects(const Rectangle& r) const;

    void inflate(float horizontal, float vertical);

    bool operator==(const Rectangle& r) const;
    bool operator!=(const Rectangle& r) const { return !(*this == r); }
};

} // namespace tessera

/*
 * Implements rectangle arithmetic on (x, y, width, height) with y growing downward, so top is y
 * and bottom is y + height. intersect, combine and contains all build on these edge accessors.
 */
#include "math/Rectangle.h"

#include <algorithm>

namespace tessera
{

const Rectangle& Rectangle::empty()
{
    // Default-constructed, so all four fields are zero, which is what isEmpty tests for.
    static const Rectangle value;
    return value;
}

bool Rectangle::intersect(const Rectangle& r1, const Rectangle& r2, Rectangle* dst)
{
    const float left = std::max(r1.left(), r2.left());
    const float right = std::min(r1.right(), r2.right());
    // The comparisons are strict, so rectangles sharing only an edge give no overlap.
    if (left < right)
    {
        const float top = std::max(r1.top(), r2.top());
        const float bottom = std::min(r1.bottom(), r2.bottom());
        if (top < bottom)
        {
            dst->set(left, top, right - left, bottom - top);
            return true;
        }
    }
    dst->set(0.0f, 0.0f, 0.0f, 0.0f);
    return false;
}

void Rectangle::combine(const Rectangle& r1, const Rectangle& r2, Rectangle* dst)
{
    const float left = std::min(r1.x, r2.x);
    const float top = std::min(r1.y, r2.y);
    const float right = std::max(r1.right(), r2.right());
    const float bottom = std::max(r1.bottom(), r2.bottom());
    dst->set(left, top, right - left, bottom - top);
}

bool Rectangle::isEmpty() const
{
    // Only the all-zero rectangle is empty; (5, 5, 0, 0) is not.
    return x == 0.0f && y == 0.0f && width == 0.0f && height == 0.0f;
}

void Rectangle::set(const Rectangle& r)
{
    set(r.x, r.y, r.width, r.height);
}

void Rectangle::set(float newX, float newY, float newWidth, float newHeight)
{
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
}

void Rectangle::setPosition(float newX, float newY)
{
    x = newX;
    y = newY;
}

bool Rectangle::contains(float px, float py) const
{
    return px >= left() && px <= right() && py >= top() && py <= bottom();
}

bool Rectangle::contains(float rx, float ry, float rwidth, float rheight) const
{
    // Checks only the top-left and bottom-right corners, both inclusive of edges.
    return contains(rx, ry) && contains(rx + rwidth, ry + rheight);
}

bool Rectangle::contains(const Rectangle& r) const
{
    return contains(r.x, r.y, r.width, r.height);
}

bool Rectangle::intersects(float rx, float ry, float rwidth, float rheight) const
{
    float t = rx - x;
    // t is the other rectangle's offset. (0,0,10,10) against (10,0,5,5) gives t = 10, which is not
    // greater than 10, so touching edges still intersect.
    if (t > width || -t > rwidth)
    {
        return false;
    }
    t = ry - y;
    if (t > height || -t > rheight)
    {
        return false;
    }
    return true;
}

bool Rectangle::intersects(const Rectangle& r) const
{
    return intersects(r.x, r.y, r.width, r.height);
}

void Rectangle::inflate(float horizontal, float vertical)
{
    // Grows on every side by the given amounts: (0,0,10,10) inflated by (2,1) becomes
    // (−2,−1,14,12).
    x -= horizontal;
    y -= vertical;
    width += 2 * horizontal;
    height += 2 * vertical;
}

bool Rectangle::operator==(const Rectangle& r) const
{
    return x == r.x && y == r.y && width == r.width && height == r.height;
}

} // namespace tessera

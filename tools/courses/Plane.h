#pragma once

#include <algorithm>
#include <cmath>

namespace tessera
{
namespace courses
{

/** A point or direction of the map's plane in tiles, map y down as the maps hold it. */
struct Point
{
    double x = 0;
    double y = 0;
};

inline Point operator+(Point a, Point b)
{
    return {a.x + b.x, a.y + b.y};
}
inline Point operator-(Point a, Point b)
{
    return {a.x - b.x, a.y - b.y};
}
inline Point operator*(Point a, double s)
{
    return {a.x * s, a.y * s};
}
inline double dot(Point a, Point b)
{
    return a.x * b.x + a.y * b.y;
}
inline double cross(Point a, Point b)
{
    return a.x * b.y - a.y * b.x;
}
inline double length(Point a)
{
    return std::sqrt(dot(a, a));
}
inline Point unit(Point a)
{
    return a * (1 / length(a));
}
/** A quarter turn toward positive angles (x toward y): the left of a direction, seen from above. */
inline Point left(Point a)
{
    return {-a.y, a.x};
}
inline Point rotated(Point a, double radians)
{
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    return {a.x * c - a.y * s, a.y * c + a.x * s};
}
/** Nearest distance from p to the segment a-b. */
inline double segmentDistance(Point a, Point b, Point p)
{
    const Point ab = b - a;
    const double l2 = dot(ab, ab);
    if (l2 == 0)
        return length(p - a);
    const double t = std::clamp(dot(p - a, ab) / l2, 0.0, 1.0);
    return length(p - (a + ab * t));
}

} // namespace courses
} // namespace tessera

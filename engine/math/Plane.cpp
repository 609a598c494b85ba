/*
 * Implements the plane type. Every setter goes through normalize, so the normal stays unit length
 * and normal·p + distance is a true signed distance. Side tests against spheres, boxes and rays
 * are forwarded to those types' own intersects methods. The frustum and plane cases are computed
 * here from corner distances and normal comparisons.
 */
#include "math/Plane.h"

#include "math/BoundingBox.h"
#include "math/BoundingSphere.h"
#include "math/Frustum.h"
#include "math/MathUtil.h"
#include "math/Matrix.h"
#include "math/Ray.h"

#include <cmath>

namespace tessera
{

Plane::Plane()
{
}

Plane::Plane(const Vector3& normal, float distance)
{
    set(normal, distance);
}

Plane::Plane(float normalX, float normalY, float normalZ, float distance)
{
    set(Vector3(normalX, normalY, normalZ), distance);
}

void Plane::setNormal(const Vector3& normal)
{
    _normal = normal;
    normalize();
}

void Plane::setNormal(float x, float y, float z)
{
    setNormal(Vector3(x, y, z));
}

void Plane::setDistance(float distance)
{
    _distance = distance;
}

// This is a metric distance only because the setters keep the normal unit length; e.g. normal
// (0,1,0) with distance -2 gives 3 for the point (0,5,0).
float Plane::distance(const Vector3& point) const
{
    return _normal.dot(point) + _distance;
}

void Plane::intersection(const Plane& p1, const Plane& p2, const Plane& p3, Vector3* point)
{
    const Vector3& n1 = p1._normal;
    const Vector3& n2 = p2._normal;
    const Vector3& n3 = p3._normal;

    Vector3 cross23;
    Vector3 cross31;
    Vector3 cross12;
    Vector3::cross(n2, n3, &cross23);
    Vector3::cross(n3, n1, &cross31);
    Vector3::cross(n1, n2, &cross12);

    // The triple product n1·(n2×n3); zero means the three normals do not span space.
    const float det = n1.dot(cross23);
    // Two of the planes are (nearly) parallel: there is no single common point.
    if (std::fabs(det) <= MATH_EPSILON)
    {
        return;
    }

    // Each plane's point closest to the origin.
    const Vector3 q1 = n1 * -p1._distance;
    const Vector3 q2 = n2 * -p2._distance;
    const Vector3 q3 = n3 * -p3._distance;

    *point = (cross23 * n1.dot(q1) + cross31 * n2.dot(q2) + cross12 * n3.dot(q3)) / det;
}

float Plane::intersects(const BoundingSphere& sphere) const
{
    return sphere.intersects(*this);
}

float Plane::intersects(const BoundingBox& box) const
{
    return box.intersects(*this);
}

float Plane::intersects(const Frustum& frustum) const
{
    Vector3 corners[8];
    frustum.getCorners(corners);

    const float first = distance(corners[0]);
    bool allFront = first > 0.0f;
    bool allBack = first < 0.0f;
    // A corner lying exactly on the plane clears both flags, so that case counts as intersecting.
    for (int i = 1; i < 8; ++i)
    {
        const float d = distance(corners[i]);
        allFront = allFront && d > 0.0f;
        allBack = allBack && d < 0.0f;
    }
    if (allFront)
    {
        return INTERSECTS_FRONT;
    }
    return allBack ? INTERSECTS_BACK : INTERSECTS_INTERSECTING;
}

float Plane::intersects(const Plane& plane) const
{
    // Coincident planes and parallel planes facing the same way both count as intersecting.
    if (_normal == plane._normal || !isParallel(plane))
    {
        return INTERSECTS_INTERSECTING;
    }
    // For parallel planes facing opposite ways, the other plane's point nearest the origin decides
    // the side.
    const Vector3 point = plane._normal * -plane._distance;
    return distance(point) > 0.0f ? INTERSECTS_FRONT : INTERSECTS_BACK;
}

float Plane::intersects(const Ray& ray) const
{
    return ray.intersects(*this);
}

bool Plane::isParallel(const Plane& plane) const
{
    Vector3 cross;
    Vector3::cross(_normal, plane._normal, &cross);
    return cross.isZero();
}

void Plane::set(const Vector3& normal, float distance)
{
    _normal = normal;
    _distance = distance;
    normalize();
}

void Plane::set(const Plane& plane)
{
    *this = plane;
}

void Plane::transform(const Matrix& matrix)
{
    Matrix inverted;
    if (!matrix.invert(&inverted))
    {
        return;
    }
    // A plane is a row vector: it transforms by the inverse, multiplied from the left.
    const float* m = inverted.m;
    // The row vector (normal, distance) times the inverse, taken four array entries at a time; set
    // then rescales, since a scaling matrix changes the normal's length.
    const float nx = _normal.x * m[0] + _normal.y * m[1] + _normal.z * m[2] + _distance * m[3];
    const float ny = _normal.x * m[4] + _normal.y * m[5] + _normal.z * m[6] + _distance * m[7];
    const float nz = _normal.x * m[8] + _normal.y * m[9] + _normal.z * m[10] + _distance * m[11];
    const float d = _normal.x * m[12] + _normal.y * m[13] + _normal.z * m[14] + _distance * m[15];
    set(Vector3(nx, ny, nz), d);
}

void Plane::normalize()
{
    // A zero normal leaves both members unchanged rather than dividing by zero.
    if (_normal.isZero())
    {
        return;
    }
    const float factor = 1.0f / _normal.length();
    if (factor != 1.0f)
    {
        _normal.scale(factor);
        // Scaling distance with the normal keeps the same point set: normal (0,2,0) with distance
        // 4 becomes (0,1,0) with 2, still the plane y = −2.
        _distance *= factor;
    }
}

} // namespace tessera

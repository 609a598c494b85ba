/*
 * Axis-aligned box given by min and max corners, with tests against other boxes, spheres,
 * frustums, planes and rays. Sphere, frustum and ray tests are handed to those types, so both
 * sides share one implementation. merge grows the box componentwise, and transform rebuilds an
 * axis-aligned box around the eight transformed corners.
 */
#include "math/BoundingBox.h"

#include "math/BoundingSphere.h"
#include "math/Frustum.h"
#include "math/Matrix.h"
#include "math/Plane.h"
#include "math/Ray.h"

#include <algorithm>
#include <cmath>

namespace tessera
{

namespace
{

Vector3 componentMin(const Vector3& a, const Vector3& b)
{
    return Vector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

Vector3 componentMax(const Vector3& a, const Vector3& b)
{
    return Vector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

} // namespace

const BoundingBox& BoundingBox::empty()
{
    static const BoundingBox value;
    return value;
}

Vector3 BoundingBox::getCenter() const
{
    Vector3 center;
    getCenter(&center);
    return center;
}

void BoundingBox::getCenter(Vector3* dst) const
{
    *dst = min + (max - min) * 0.5f;
}

void BoundingBox::getCorners(Vector3* dst) const
{
    dst[0].set(min.x, max.y, max.z);
    dst[1].set(min.x, min.y, max.z);
    dst[2].set(max.x, min.y, max.z);
    dst[3].set(max.x, max.y, max.z);
    dst[4].set(max.x, max.y, min.z);
    dst[5].set(max.x, min.y, min.z);
    dst[6].set(min.x, min.y, min.z);
    dst[7].set(min.x, max.y, min.z);
}

bool BoundingBox::intersects(const BoundingBox& box) const
{
    // Boxes overlap only if their ranges overlap on all three axes; equal bounds count as overlap.
    return min.x <= box.max.x && box.min.x <= max.x && min.y <= box.max.y && box.min.y <= max.y && min.z <= box.max.z &&
           box.min.z <= max.z;
}

bool BoundingBox::intersects(const BoundingSphere& sphere) const
{
    return sphere.intersects(*this);
}

bool BoundingBox::intersects(const Frustum& frustum) const
{
    return !frustum.liesBehindAnyPlane(*this);
}

float BoundingBox::intersects(const Plane& plane) const
{
    const Vector3 center = getCenter();
    const Vector3 extent = (max - min) * 0.5f;
    const Vector3& n = plane.getNormal();
    // The box's reach towards the plane: its half extents projected on the normal.
    const float reach = std::fabs(n.x * extent.x) + std::fabs(n.y * extent.y) + std::fabs(n.z * extent.z);
    const float d = plane.distance(center);
    if (reach >= std::fabs(d))
    {
        return Plane::INTERSECTS_INTERSECTING;
    }
    return d > 0.0f ? Plane::INTERSECTS_FRONT : Plane::INTERSECTS_BACK;
}

float BoundingBox::intersects(const Ray& ray) const
{
    return ray.intersects(*this);
}

bool BoundingBox::isEmpty() const
{
    // Only a box whose corners coincide counts as empty; a flat box with some extent is not empty.
    return min == max;
}

void BoundingBox::merge(const BoundingBox& box)
{
    min = componentMin(min, box.min);
    max = componentMax(max, box.max);
}

void BoundingBox::merge(const BoundingSphere& sphere)
{
    const Vector3 reach(sphere.radius, sphere.radius, sphere.radius);
    // Merges the sphere's axis-aligned bounding cube, so the result may be larger than the sphere
    // needs.
    merge(BoundingBox(sphere.center - reach, sphere.center + reach));
}

void BoundingBox::set(const Vector3& newMin, const Vector3& newMax)
{
    min = newMin;
    max = newMax;
}

void BoundingBox::set(float minX, float minY, float minZ, float maxX, float maxY, float maxZ)
{
    min.set(minX, minY, minZ);
    max.set(maxX, maxY, maxZ);
}

void BoundingBox::set(const BoundingBox& box)
{
    *this = box;
}

void BoundingBox::transform(const Matrix& matrix)
{
    Vector3 corners[8];
    getCorners(corners);
    for (Vector3& corner : corners)
    {
        matrix.transformPoint(&corner);
    }
    // Under rotation any corner can become extreme, so the new bounds come from all eight
    // transformed corners; the result contains the rotated box but may be larger than it.
    min = corners[0];
    max = corners[0];
    for (const Vector3& corner : corners)
    {
        min = componentMin(min, corner);
        max = componentMax(max, corner);
    }
}

} // namespace tessera

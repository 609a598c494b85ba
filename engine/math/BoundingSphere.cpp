/*
 * Sphere bounds given by a centre and radius, with tests against boxes, frustums, planes and rays,
 * and merges that grow the sphere just enough to contain another sphere or a box. A radius of 0
 * counts as empty, and an empty argument leaves the sphere unchanged.
 */
#include "math/BoundingSphere.h"

#include "math/BoundingBox.h"
#include "math/Frustum.h"
#include "math/MathUtil.h"
#include "math/Matrix.h"
#include "math/Plane.h"
#include "math/Ray.h"

#include <algorithm>
#include <cmath>

namespace tessera
{

namespace
{

/** The box bound farther from c along one axis. */
float fartherBound(float min, float max, float c)
{
    return std::fabs(max - c) > std::fabs(min - c) ? max : min;
}

} // namespace

const BoundingSphere& BoundingSphere::empty()
{
    static const BoundingSphere value;
    return value;
}

bool BoundingSphere::intersects(const BoundingSphere& sphere) const
{
    return center.distance(sphere.center) <= radius + sphere.radius;
}

bool BoundingSphere::intersects(const BoundingBox& box) const
{
    // Clamping the centre into the box gives the box point nearest to it, so the test is one
    // distance against the radius.
    const Vector3 closest(MathUtil::clamp(center.x, box.min.x, box.max.x),
                          MathUtil::clamp(center.y, box.min.y, box.max.y),
                          MathUtil::clamp(center.z, box.min.z, box.max.z));
    return center.distance(closest) <= radius;
}

bool BoundingSphere::intersects(const Frustum& frustum) const
{
    return !frustum.liesBehindAnyPlane(*this);
}

float BoundingSphere::intersects(const Plane& plane) const
{
    const float d = plane.distance(center);
    if (std::fabs(d) <= radius)
    {
        return Plane::INTERSECTS_INTERSECTING;
    }
    return d > 0.0f ? Plane::INTERSECTS_FRONT : Plane::INTERSECTS_BACK;
}

float BoundingSphere::intersects(const Ray& ray) const
{
    return ray.intersects(*this);
}

bool BoundingSphere::isEmpty() const
{
    return radius == 0.0f;
}

void BoundingSphere::merge(const BoundingSphere& sphere)
{
    if (sphere.isEmpty())
    {
        return;
    }
    const float d = center.distance(sphere.center);
    // If either sphere holds the other, the larger is kept; these checks also catch equal centres,
    // so d is above zero in the division below.
    if (sphere.radius - radius >= d)
    {
        // The other sphere already holds this one.
        *this = sphere;
        return;
    }
    if (radius - sphere.radius >= d)
    {
        return;
    }
    // The new sphere spans from the far side of one to the far side of the other. Example: centres
    // at x=0 and x=10, both radius 1: d=10, newRadius=6, centre 10+(0-10)*(5/10)=5.
    const float newRadius = (d + radius + sphere.radius) * 0.5f;
    center = sphere.center + (center - sphere.center) * ((newRadius - sphere.radius) / d);
    radius = newRadius;
}

void BoundingSphere::merge(const BoundingBox& box)
{
    if (box.isEmpty())
    {
        return;
    }
    // The box corner farthest from the centre, taken axis by axis.
    const Vector3 far(fartherBound(box.min.x, box.max.x, center.x), fartherBound(box.min.y, box.max.y, center.y),
                      fartherBound(box.min.z, box.max.z, center.z));
    const float d = center.distance(far);
    // Since d exceeds the radius past this point, it is above zero for the division.
    if (radius >= d)
    {
        return;
    }
    // Spans from the far corner to the opposite side of the old sphere. Example: centre at the
    // origin, radius 1, far corner (3,0,0): newRadius=2, centre (3,0,0)+(-3,0,0)*(2/3)=(1,0,0).
    const float newRadius = (radius + d) * 0.5f;
    center = far + (center - far) * (newRadius / d);
    radius = newRadius;
}

void BoundingSphere::set(const Vector3& newCenter, float newRadius)
{
    center = newCenter;
    radius = newRadius;
}

void BoundingSphere::set(const BoundingSphere& sphere)
{
    *this = sphere;
}

void BoundingSphere::transform(const Matrix& matrix)
{
    matrix.transformPoint(&center);
    Vector3 scale;
    matrix.getScale(&scale);
    // The largest axis scale keeps the sphere around the transformed shape even under uneven
    // scaling.
    radius *= std::max(scale.x, std::max(scale.y, scale.z));
}

} // namespace tessera

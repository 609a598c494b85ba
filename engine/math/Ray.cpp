/*
 * Implements a ray whose direction every setter renormalises, so the intersects methods can read
 * distances along it straight from their formulas. The sphere, box and plane tests return the
 * distance to the hit or INTERSECTS_NONE. The frustum test combines six plane tests, and Plane
 * forwards its own ray test here.
 */
#include "math/Ray.h"

#include "foundation/Logger.h"
#include "math/BoundingBox.h"
#include "math/BoundingSphere.h"
#include "math/Frustum.h"
#include "math/MathUtil.h"
#include "math/Matrix.h"
#include "math/Plane.h"

#include <cmath>
#include <utility>

namespace tessera
{

Ray::Ray()
{
}

Ray::Ray(const Vector3& origin, const Vector3& direction)
{
    set(origin, direction);
}

Ray::Ray(float originX, float originY, float originZ, float dirX, float dirY, float dirZ)
{
    set(Vector3(originX, originY, originZ), Vector3(dirX, dirY, dirZ));
}

void Ray::setOrigin(const Vector3& origin)
{
    _origin = origin;
}

void Ray::setOrigin(float x, float y, float z)
{
    _origin.set(x, y, z);
}

void Ray::setDirection(const Vector3& direction)
{
    _direction = direction;
    normalize();
}

void Ray::setDirection(float x, float y, float z)
{
    setDirection(Vector3(x, y, z));
}

float Ray::intersects(const BoundingSphere& sphere) const
{
    const Vector3 offset = _origin - sphere.center;
    // With a unit direction the quadratic's leading coefficient is 1, hence the halving below.
    // Origin (0,0,−5) heading +z at a unit sphere about the origin gives b = −10, c = 24 and roots
    // 4 and 6, so 4 is returned.
    const float b = 2.0f * _direction.dot(offset);
    const float c = offset.dot(offset) - sphere.radius * sphere.radius;
    const float discriminant = b * b - 4.0f * c;
    if (discriminant < 0.0f)
    {
        return INTERSECTS_NONE;
    }
    const float root = std::sqrt(discriminant);
    const float t0 = (-b - root) * 0.5f;
    const float t1 = (root - b) * 0.5f;
    return t0 > 0.0f && t0 < t1 ? t0 : t1;
}

float Ray::intersects(const BoundingBox& box) const
{
    float entry = -INFINITY;
    float exit = INFINITY;
    const float origin[3] = {_origin.x, _origin.y, _origin.z};
    const float direction[3] = {_direction.x, _direction.y, _direction.z};
    const float min[3] = {box.min.x, box.min.y, box.min.z};
    const float max[3] = {box.max.x, box.max.y, box.max.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        // A zero component makes the inverse infinite: that slab then holds the ray everywhere or nowhere.
        const float inverse = 1.0f / direction[axis];
        // Per axis, the ray lies between the two faces for distances near to far, swapped when the
        // ray runs toward smaller coordinates. entry and exit keep the tightest bounds over all
        // axes, and the ray misses once they cross or the box is wholly behind. The ray above
        // against the box from −1 to 1 gets 4 and 6 on z, and the result is 4.
        float near = (min[axis] - origin[axis]) * inverse;
        float far = (max[axis] - origin[axis]) * inverse;
        if (inverse < 0.0f)
        {
            std::swap(near, far);
        }
        if (near > entry)
        {
            entry = near;
        }
        if (far < exit)
        {
            exit = far;
        }
        if (entry > exit || exit < 0.0f)
        {
            return INTERSECTS_NONE;
        }
    }
    return entry;
}

float Ray::intersects(const Frustum& frustum) const
{
    // Zero marks that no positive hit has been seen yet; the smallest positive plane distance
    // wins, and 0 comes back if none was found.
    float nearest = 0.0f;
    for (const Plane* plane : {&frustum.getNear(), &frustum.getFar(), &frustum.getLeft(), &frustum.getRight(),
                               &frustum.getBottom(), &frustum.getTop()})
    {
        const float d = intersects(*plane);
        // Outside this plane and heading away from it: the ray never enters.
        if (plane->distance(_origin) < 0.0f && d < 0.0f)
        {
            return INTERSECTS_NONE;
        }
        if (d > 0.0f && (nearest == 0.0f || d < nearest))
        {
            nearest = d;
        }
    }
    return nearest;
}

float Ray::intersects(const Plane& plane) const
{
    const float originDistance = plane.distance(_origin);
    // An origin on the plane counts as a hit at distance 0.
    if (std::fabs(originDistance) < MATH_EPSILON)
    {
        return 0.0f;
    }
    const float approach = _direction.dot(plane.getNormal());
    // The direction runs along the plane and the origin is off it, so they never meet.
    if (approach == 0.0f)
    {
        return INTERSECTS_NONE;
    }
    const float t = -originDistance / approach;
    // A negative t means the plane lies behind the origin.
    return t < 0.0f ? INTERSECTS_NONE : t;
}

void Ray::set(const Vector3& origin, const Vector3& direction)
{
    _origin = origin;
    _direction = direction;
    normalize();
}

void Ray::set(const Ray& ray)
{
    *this = ray;
}

void Ray::transform(const Matrix& matrix)
{
    matrix.transformPoint(&_origin);
    matrix.transformVector(&_direction);
    // Deliberately the lenient vector rule: a degenerate matrix may collapse the direction without a report.
    _direction.normalize();
}

void Ray::normalize()
{
    if (_direction.isZero())
    {
        TESSERA_ERROR("Invalid ray object; a ray's direction must be non-zero.");
    }
    const float factor = 1.0f / _direction.length();
    if (factor != 1.0f)
    {
        _direction.scale(factor);
    }
}

} // namespace tessera

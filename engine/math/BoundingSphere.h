#pragma once

#include "math/Vector3.h"

namespace tessera
{

class BoundingBox;
class Frustum;
class Matrix;
class Plane;
class Ray;

class BoundingSphere
{
public:
    Vector3 center;
    float radius = 0.0f;

    BoundingSphere() = default;
    BoundingSphere(const Vector3& center, float radius) : center(center), radius(radius) {}
    BoundingSphere(const BoundingSphere& copy) = default;
    BoundingSphere& operator=(const BoundingSphere& copy) = default;

    static const BoundingSphere& empty();

    /** Touching counts as intersecting. */
    bool intersects(const BoundingSphere& sphere) const;
    bool intersects(const BoundingBox& box) const;
    /** False only when the sphere lies wholly behind one of the frustum's planes. */
    bool intersects(const Frustum& frustum) const;
    /** A side code of Plane. */
    float intersects(const Plane& plane) const;
    /** The distance along the ray, or Ray::INTERSECTS_NONE. */
    float intersects(const Ray& ray) const;

    bool isEmpty() const;
    void merge(const BoundingSphere& sphere);
    void merge(const BoundingBox& box);
    void set(const Vector3& center, float radius);
    void set(const BoundingSphere& sphere);
    void transform(const Matrix& matrix);
};

} // namespace tessera

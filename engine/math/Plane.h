#pragma once

#include "math/Vector3.h"

namespace tessera
{

class BoundingBox;
class BoundingSphere;
class Frustum;
class Matrix;
class Ray;

/**
 * A plane of the points p with normal·p + distance = 0. The normal is kept at unit length:
 * the constructors, set and setNormal rescale normal and distance together.
 */
class Plane
{
public:
    /** Side codes of the intersects tests against a plane. */
    static constexpr float INTERSECTS_BACK = -1.0f;
    static constexpr float INTERSECTS_INTERSECTING = 0.0f;
    static constexpr float INTERSECTS_FRONT = 1.0f;

    /** The plane y = 0. */
    Plane();
    Plane(const Vector3& normal, float distance);
    Plane(float normalX, float normalY, float normalZ, float distance);
    Plane(const Plane& copy) = default;
    Plane& operator=(const Plane& copy) = default;

    const Vector3& getNormal() const { return _normal; }
    void setNormal(const Vector3& normal);
    void setNormal(float x, float y, float z);
    float getDistance() const { return _distance; }
    void setDistance(float distance);

    /** The signed distance of a point: positive in front of the plane. */
    float distance(const Vector3& point) const;

    /** The point common to three planes; point is left alone when they do not meet in one point. */
    static void intersection(const Plane& p1, const Plane& p2, const Plane& p3, Vector3* point);

    float intersects(const BoundingSphere& sphere) const;
    float intersects(const BoundingBox& box) const;
    float intersects(const Frustum& frustum) const;
    float intersects(const Plane& plane) const;
    float intersects(const Ray& ray) const;

    /** True when the normals are exactly parallel. */
    bool isParallel(const Plane& plane) const;

    void set(const Vector3& normal, float distance);
    void set(const Plane& plane);

    /** Nothing changes when the matrix cannot be inverted. */
    void transform(const Matrix& matrix);

private:
    void normalize();

    Vector3 _normal{0.0f, 1.0f, 0.0f};
    float _distance = 0.0f;
};

} // namespace tessera

#pragma once

#include "math/Vector3.h"

namespace tessera
{

class BoundingBox;
class BoundingSphere;
class Frustum;
class Matrix;
class Plane;

/** A half-line; the direction is kept at unit length and a zero direction is fatal. */
class Ray
{
public:
    /** The distance reported when a ray misses. */
    static constexpr float INTERSECTS_NONE = -1.0f;

    /** From the origin along +z. */
    Ray();
    Ray(const Vector3& origin, const Vector3& direction);
    Ray(float originX, float originY, float originZ, float dirX, float dirY, float dirZ);
    Ray(const Ray& copy) = default;
    Ray& operator=(const Ray& copy) = default;

    const Vector3& getOrigin() const { return _origin; }
    void setOrigin(const Vector3& origin);
    void setOrigin(float x, float y, float z);
    const Vector3& getDirection() const { return _direction; }
    void setDirection(const Vector3& direction);
    void setDirection(float x, float y, float z);

    /** Each returns the distance along the ray to the hit, or INTERSECTS_NONE. */
    float intersects(const BoundingSphere& sphere) const;
    float intersects(const BoundingBox& box) const;
    float intersects(const Frustum& frustum) const;
    float intersects(const Plane& plane) const;

    void set(const Vector3& origin, const Vector3& direction);
    void set(const Ray& ray);

    /** A matrix that collapses the direction leaves it zero without a report. */
    void transform(const Matrix& matrix);

private:
    void normalize();

    Vector3 _origin;
    Vector3 _direction{0.0f, 0.0f, 1.0f};
};

} // namespace tessera

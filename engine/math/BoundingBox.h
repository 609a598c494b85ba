#pragma once

#include "math/Vector3.h"

namespace tessera
{

class BoundingSphere;
class Frustum;
class Matrix;
class Plane;
class Ray;

/** An axis-aligned box. */
class BoundingBox
{
public:
    Vector3 min;
    Vector3 max;

    BoundingBox() = default;
    BoundingBox(const Vector3& min, const Vector3& max) : min(min), max(max) {}
    BoundingBox(float minX, float minY, float minZ, float maxX, float maxY, float maxZ)
        : min(minX, minY, minZ), max(maxX, maxY, maxZ)
    {
    }
    BoundingBox(const BoundingBox& copy) = default;
    BoundingBox& operator=(const BoundingBox& copy) = default;

    static const BoundingBox& empty();

    Vector3 getCenter() const;
    void getCenter(Vector3* dst) const;
    /**
     * Eight corners: the near face (max z) counter-clockwise from its top left, then the far face
     * (min z) from its top right.
     */
    void getCorners(Vector3* dst) const;

    /** Touching counts as intersecting. */
    bool intersects(const BoundingBox& box) const;
    bool intersects(const BoundingSphere& sphere) const;
    bool intersects(const Frustum& frustum) const;
    float intersects(const Plane& plane) const;
    float intersects(const Ray& ray) const;

    bool isEmpty() const;
    void merge(const BoundingBox& box);
    void merge(const BoundingSphere& sphere);
    void set(const Vector3& min, const Vector3& max);
    void set(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
    void set(const BoundingBox& box);
    void transform(const Matrix& matrix);
};

} // namespace tessera

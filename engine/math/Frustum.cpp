/*
 * Derives the six clip planes from a stored matrix and answers containment and corner queries from
 * them. set(matrix) stores the matrix and then rebuilds every plane, so the planes and the matrix
 * stay in step; the copying set and the copy operations carry both over together. Corners come
 * from three-plane intersections, and each volume test is handed to the other shape's own frustum
 * test.
 */
#include "math/Frustum.h"

#include "math/BoundingBox.h"
#include "math/BoundingSphere.h"
#include "math/Ray.h"

namespace tessera
{

Frustum::Frustum()
{
    // The default Matrix is the identity, so the planes bound the cube from -1 to 1 on each axis:
    // the near plane becomes (0, 0, 1, 1), that is z > -1.
    updatePlanes();
}

Frustum::Frustum(const Matrix& matrix)
{
    set(matrix);
}

void Frustum::getMatrix(Matrix* dst) const
{
    *dst = _matrix;
}

void Frustum::getNearCorners(Vector3* corners) const
{
    Plane::intersection(_near, _left, _top, &corners[0]);
    Plane::intersection(_near, _left, _bottom, &corners[1]);
    Plane::intersection(_near, _right, _bottom, &corners[2]);
    Plane::intersection(_near, _right, _top, &corners[3]);
}

void Frustum::getFarCorners(Vector3* corners) const
{
    Plane::intersection(_far, _right, _top, &corners[0]);
    Plane::intersection(_far, _right, _bottom, &corners[1]);
    Plane::intersection(_far, _left, _bottom, &corners[2]);
    Plane::intersection(_far, _left, _top, &corners[3]);
}

void Frustum::getCorners(Vector3* corners) const
{
    getNearCorners(corners);
    // The array must hold eight vectors: the near corners fill 0 to 3 and the far corners fill 4
    // to 7.
    getFarCorners(corners + 4);
}

bool Frustum::intersects(const Vector3& point) const
{
    for (const Plane* plane : {&_near, &_far, &_left, &_right, &_bottom, &_top})
    {
        if (plane->distance(point) <= 0.0f)
        {
            return false;
        }
    }
    return true;
}

bool Frustum::intersects(float x, float y, float z) const
{
    return intersects(Vector3(x, y, z));
}

bool Frustum::intersects(const BoundingSphere& sphere) const
{
    return sphere.intersects(*this);
}

bool Frustum::intersects(const BoundingBox& box) const
{
    return box.intersects(*this);
}

float Frustum::intersects(const Plane& plane) const
{
    return plane.intersects(*this);
}

float Frustum::intersects(const Ray& ray) const
{
    return ray.intersects(*this);
}

void Frustum::set(const Frustum& frustum)
{
    *this = frustum;
}

void Frustum::set(const Matrix& matrix)
{
    _matrix = matrix;
    updatePlanes();
}

void Frustum::updatePlanes()
{
    const float* m = _matrix.m;
    // Row r of the matrix is (m[r], m[4 + r], m[8 + r], m[12 + r]); each plane is row 3 plus or minus another.
    auto combine = [m](int row, float sign)
    {
        return Plane(m[3] + sign * m[row], m[7] + sign * m[4 + row], m[11] + sign * m[8 + row],
                     m[15] + sign * m[12 + row]);
    };
    // Row 3 plus row 2 is the clip-space test w + z > 0, so the near plane keeps z > -w; row 3
    // minus row 2 keeps z < w for the far plane, and the same holds for x and y.
    _near = combine(2, 1.0f);
    _far = combine(2, -1.0f);
    _bottom = combine(1, 1.0f);
    _top = combine(1, -1.0f);
    _left = combine(0, 1.0f);
    _right = combine(0, -1.0f);
}

} // namespace tessera

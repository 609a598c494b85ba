#pragma once

#include "math/Matrix.h"
#include "math/Plane.h"

#include <initializer_list>

namespace tessera
{

class BoundingBox;
class BoundingSphere;
class Ray;

/** The six planes of a view-projection matrix, with their normals pointing inside. */
class Frustum
{
public:
    /** The frustum of the identity matrix. */
    Frustum();
    explicit Frustum(const Matrix& matrix);
    Frustum(const Frustum& copy) = default;
    Frustum& operator=(const Frustum& copy) = default;

    const Plane& getNear() const { return _near; }
    const Plane& getFar() const { return _far; }
    const Plane& getBottom() const { return _bottom; }
    const Plane& getTop() const { return _top; }
    const Plane& getLeft() const { return _left; }
    const Plane& getRight() const { return _right; }

    void getMatrix(Matrix* dst) const;
    const Matrix& getMatrix() const { return _matrix; }

    /** Near top-left, bottom-left, bottom-right, top-right. */
    void getNearCorners(Vector3* corners) const;
    /** Far top-right, bottom-right, bottom-left, top-left. */
    void getFarCorners(Vector3* corners) const;
    /** The four near corners, then the four far corners. */
    void getCorners(Vector3* corners) const;

    /** Strictly inside every plane; a point on a plane is outside. */
    bool intersects(const Vector3& point) const;
    bool intersects(float x, float y, float z) const;
    bool intersects(const BoundingSphere& sphere) const;
    bool intersects(const BoundingBox& box) const;
    float intersects(const Plane& plane) const;
    float intersects(const Ray& ray) const;

    /** True when the volume (anything with a plane test) lies wholly behind one of the six planes. */
    template <class Volume>
    bool liesBehindAnyPlane(const Volume& volume) const
    {
        for (const Plane* plane : {&_near, &_far, &_left, &_right, &_bottom, &_top})
        {
            if (volume.intersects(*plane) == Plane::INTERSECTS_BACK)
            {
                return true;
            }
        }
        return false;
    }

    void set(const Frustum& frustum);
    void set(const Matrix& matrix);

private:
    void updatePlanes();

    Plane _near;
    Plane _far;
    Plane _bottom;
    Plane _top;
    Plane _left;
    Plane _right;
    Matrix _matrix;
};

} // namespace tessera

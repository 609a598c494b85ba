#pragma once

#include "math/Matrix.h"
#include "math/Quaternion.h"
#include "math/Vector3.h"

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include <cmath>

namespace tessera
{

// The engine's vectors and Bullet's side by side: the physics files' only conversions.

inline btVector3 toBullet(const Vector3& v)
{
    return btVector3(v.x, v.y, v.z);
}

inline btQuaternion toBullet(const Quaternion& q)
{
    return btQuaternion(q.x, q.y, q.z, q.w);
}

inline Vector3 fromBullet(const btVector3& v)
{
    return Vector3(v.x(), v.y(), v.z());
}

/** The rotation and translation of a world matrix as Bullet's pose; the matrix's scale takes no part. */
inline btTransform toBulletPose(const Matrix& world)
{
    Quaternion rotation;
    world.getRotation(&rotation);
    Vector3 translation;
    world.getTranslation(&translation);
    return btTransform(toBullet(rotation), toBullet(translation));
}

/** `v` at length 1; a vector already that long, or too short to have a direction, as it is. */
inline Vector3 normalized(Vector3 v)
{
    const float lengthSquared = v.lengthSquared();
    if (lengthSquared == 1.0f)
        return v;
    const float length = std::sqrt(lengthSquared);
    if (length < 2e-37f)
        return v;
    return v * (1.0f / length);
}

} // namespace tessera

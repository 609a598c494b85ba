#pragma once

#include "math/Vector3.h"
#include "math/Vector4.h"

#include <cstring>

namespace tessera
{

class Plane;
class Quaternion;

/**
 * A 4x4 float matrix in column-major order: m[0..3] is the first column and m[12..14] the
 * translation, so the array goes to OpenGL uniforms unchanged. A point p transforms as M·(p, 1).
 *
 * Every operation with a destination reads all of its inputs before writing, so any input may
 * also be the destination. Compound transforms (rotate, scale, translate) multiply on the right:
 * the new transform applies before the existing one.
 */
class Matrix
{
public:
    float m[16];

    /** The identity. */
    Matrix() { setIdentity(); }
    /** Sixteen values in row-major reading order (m11, m12, m13, m14, m21, ...). */
    Matrix(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31, float m32,
           float m33, float m34, float m41, float m42, float m43, float m44);
    /** Sixteen values already in column-major order. */
    explicit Matrix(const float* array) { set(array); }
    Matrix(const Matrix& copy) = default;
    Matrix& operator=(const Matrix& copy) = default;

    static const Matrix& identity();
    static const Matrix& zero();

    static void createLookAt(const Vector3& eyePosition, const Vector3& targetPosition, const Vector3& up, Matrix* dst);
    static void createLookAt(float eyePositionX, float eyePositionY, float eyePositionZ, float targetPositionX,
                             float targetPositionY, float targetPositionZ, float upX, float upY, float upZ,
                             Matrix* dst);
    /** fieldOfView in degrees; a field of view whose half angle is a multiple of 90 degrees is fatal. */
    static void createPerspective(float fieldOfView, float aspectRatio, float zNearPlane, float zFarPlane, Matrix* dst);
    static void createOrthographic(float width, float height, float zNearPlane, float zFarPlane, Matrix* dst);
    static void createOrthographicOffCenter(float left, float right, float bottom, float top, float zNearPlane,
                                            float zFarPlane, Matrix* dst);
    static void createBillboard(const Vector3& objectPosition, const Vector3& cameraPosition,
                                const Vector3& cameraUpVector, Matrix* dst);
    static void createBillboard(const Vector3& objectPosition, const Vector3& cameraPosition,
                                const Vector3& cameraUpVector, const Vector3& cameraForwardVector, Matrix* dst);
    static void createReflection(const Plane& plane, Matrix* dst);
    static void createScale(const Vector3& scale, Matrix* dst);
    static void createScale(float xScale, float yScale, float zScale, Matrix* dst);
    static void createRotation(const Quaternion& quat, Matrix* dst);
    static void createRotation(const Vector3& axis, float angle, Matrix* dst);
    static void createRotationX(float angle, Matrix* dst);
    static void createRotationY(float angle, Matrix* dst);
    static void createRotationZ(float angle, Matrix* dst);
    static void createTranslation(const Vector3& translation, Matrix* dst);
    static void createTranslation(float xTranslation, float yTranslation, float zTranslation, Matrix* dst);

    void add(float scalar);
    void add(float scalar, Matrix* dst) const;
    void add(const Matrix& matrix);
    static void add(const Matrix& m1, const Matrix& m2, Matrix* dst);
    void subtract(const Matrix& matrix);
    static void subtract(const Matrix& m1, const Matrix& m2, Matrix* dst);
    void negate();
    void negate(Matrix* dst) const;
    void multiply(float scalar);
    void multiply(float scalar, Matrix* dst) const;
    static void multiply(const Matrix& matrix, float scalar, Matrix* dst);
    /** this = this × matrix. */
    void multiply(const Matrix& matrix);
    /** dst = m1 × m2 (applied to a point, m2 acts first). */
    static void multiply(const Matrix& m1, const Matrix& m2, Matrix* dst);
    void transpose();
    void transpose(Matrix* dst) const;

    /** Translation, scale and rotation; each output may be null. False when a scale is too small for a rotation. */
    bool decompose(Vector3* scale, Quaternion* rotation, Vector3* translation) const;
    float determinant() const;
    void getScale(Vector3* scale) const;
    bool getRotation(Quaternion* rotation) const;
    void getTranslation(Vector3* translation) const;
    void getUpVector(Vector3* dst) const;
    void getDownVector(Vector3* dst) const;
    void getLeftVector(Vector3* dst) const;
    void getRightVector(Vector3* dst) const;
    void getForwardVector(Vector3* dst) const;
    void getBackVector(Vector3* dst) const;

    /** False (and nothing written) when the matrix is singular. */
    bool invert();
    bool invert(Matrix* dst) const;
    /** Element-wise float comparison with the identity (-0.0 equals 0.0). */
    bool isIdentity() const;

    void rotate(const Quaternion& q);
    void rotate(const Quaternion& q, Matrix* dst) const;
    void rotate(const Vector3& axis, float angle);
    void rotate(const Vector3& axis, float angle, Matrix* dst) const;
    void rotateX(float angle);
    void rotateX(float angle, Matrix* dst) const;
    void rotateY(float angle);
    void rotateY(float angle, Matrix* dst) const;
    void rotateZ(float angle);
    void rotateZ(float angle, Matrix* dst) const;
    void scale(float value);
    void scale(float value, Matrix* dst) const;
    void scale(float xScale, float yScale, float zScale);
    void scale(float xScale, float yScale, float zScale, Matrix* dst) const;
    void scale(const Vector3& s);
    void scale(const Vector3& s, Matrix* dst) const;
    void translate(float x, float y, float z);
    void translate(float x, float y, float z, Matrix* dst) const;
    void translate(const Vector3& t);
    void translate(const Vector3& t, Matrix* dst) const;

    void set(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
             float m32, float m33, float m34, float m41, float m42, float m43, float m44);
    void set(const float* array);
    void set(const Matrix& matrix);
    void setIdentity();
    void setZero();

    /** As a point (w = 1: the translation applies). */
    void transformPoint(Vector3* point) const;
    void transformPoint(const Vector3& point, Vector3* dst) const;
    /** As a direction (w = 0: no translation). */
    void transformVector(Vector3* vector) const;
    void transformVector(const Vector3& vector, Vector3* dst) const;
    void transformVector(float x, float y, float z, float w, Vector3* dst) const;
    void transformVector(Vector4* vector) const;
    void transformVector(const Vector4& vector, Vector4* dst) const;

    Matrix operator+(const Matrix& matrix) const;
    Matrix operator-(const Matrix& matrix) const;
    Matrix operator-() const;
    Matrix operator*(const Matrix& matrix) const;
    Matrix& operator+=(const Matrix& matrix);
    Matrix& operator-=(const Matrix& matrix);
    Matrix& operator*=(const Matrix& matrix);

private:
    // For results that every element is written to at once: no identity fill first.
    enum class Uninitialized
    {
        TAG
    };
    explicit Matrix(Uninitialized) {}

    /** dst = m1 × m2 for a dst that is neither input. */
    static void multiplyDistinct(const Matrix& m1, const Matrix& m2, float* dst);
};

// The small members are defined here so that callers in other files inline them.

inline void Matrix::set(const float* array)
{
    // memmove: the array may be this matrix's own.
    std::memmove(m, array, sizeof(m));
}

inline void Matrix::set(const Matrix& matrix)
{
    set(matrix.m);
}

inline void Matrix::setIdentity()
{
    static constexpr float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(m, IDENTITY, sizeof(m));
}

inline void Matrix::setZero()
{
    std::memset(m, 0, sizeof(m));
}

inline void Matrix::add(const Matrix& m1, const Matrix& m2, Matrix* dst)
{
    for (int i = 0; i < 16; ++i)
        dst->m[i] = m1.m[i] + m2.m[i];
}

inline void Matrix::add(const Matrix& matrix)
{
    add(*this, matrix, this);
}

inline void Matrix::subtract(const Matrix& m1, const Matrix& m2, Matrix* dst)
{
    for (int i = 0; i < 16; ++i)
        dst->m[i] = m1.m[i] - m2.m[i];
}

inline void Matrix::subtract(const Matrix& matrix)
{
    subtract(*this, matrix, this);
}

inline void Matrix::multiplyDistinct(const Matrix& m1, const Matrix& m2, float* dst)
{
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 4; ++row)
        {
            dst[column * 4 + row] = m1.m[row] * m2.m[column * 4] + m1.m[4 + row] * m2.m[column * 4 + 1] +
                                    m1.m[8 + row] * m2.m[column * 4 + 2] + m1.m[12 + row] * m2.m[column * 4 + 3];
        }
    }
}

inline void Matrix::multiply(const Matrix& m1, const Matrix& m2, Matrix* dst)
{
    // Into a temporary first: dst may be either input.
    float product[16];
    multiplyDistinct(m1, m2, product);
    std::memcpy(dst->m, product, sizeof(product));
}

inline void Matrix::multiply(const Matrix& matrix)
{
    multiply(*this, matrix, this);
}

inline void Matrix::transformVector(float x, float y, float z, float w, Vector3* dst) const
{
    dst->set(x * m[0] + y * m[4] + z * m[8] + w * m[12], x * m[1] + y * m[5] + z * m[9] + w * m[13],
             x * m[2] + y * m[6] + z * m[10] + w * m[14]);
}

inline void Matrix::transformPoint(Vector3* point) const
{
    transformVector(point->x, point->y, point->z, 1.0f, point);
}

inline void Matrix::transformPoint(const Vector3& point, Vector3* dst) const
{
    transformVector(point.x, point.y, point.z, 1.0f, dst);
}

inline void Matrix::transformVector(Vector3* vector) const
{
    transformVector(vector->x, vector->y, vector->z, 0.0f, vector);
}

inline void Matrix::transformVector(const Vector3& vector, Vector3* dst) const
{
    transformVector(vector.x, vector.y, vector.z, 0.0f, dst);
}

inline void Matrix::transformVector(const Vector4& v, Vector4* dst) const
{
    dst->set(v.x * m[0] + v.y * m[4] + v.z * m[8] + v.w * m[12], v.x * m[1] + v.y * m[5] + v.z * m[9] + v.w * m[13],
             v.x * m[2] + v.y * m[6] + v.z * m[10] + v.w * m[14], v.x * m[3] + v.y * m[7] + v.z * m[11] + v.w * m[15]);
}

inline void Matrix::transformVector(Vector4* vector) const
{
    transformVector(*vector, vector);
}

inline Matrix Matrix::operator+(const Matrix& matrix) const
{
    Matrix result(Uninitialized::TAG);
    add(*this, matrix, &result);
    return result;
}

inline Matrix Matrix::operator-(const Matrix& matrix) const
{
    Matrix result(Uninitialized::TAG);
    subtract(*this, matrix, &result);
    return result;
}

inline Matrix Matrix::operator-() const
{
    Matrix result;
    negate(&result);
    return result;
}

inline Matrix Matrix::operator*(const Matrix& matrix) const
{
    // The result is a fresh matrix, never an input: the product goes straight into it.
    Matrix result(Uninitialized::TAG);
    multiplyDistinct(*this, matrix, result.m);
    return result;
}

inline Matrix& Matrix::operator+=(const Matrix& matrix)
{
    add(matrix);
    return *this;
}

inline Matrix& Matrix::operator-=(const Matrix& matrix)
{
    subtract(matrix);
    return *this;
}

inline Matrix& Matrix::operator*=(const Matrix& matrix)
{
    multiply(matrix);
    return *this;
}

/** M·v with v's own w. */
inline Vector4 operator*(const Matrix& m, const Vector4& v)
{
    Vector4 result;
    m.transformVector(v, &result);
    return result;
}

} // namespace tessera

#include "bindings/Bindings.h"

#include "math/BoundingBox.h"
#include "math/BoundingSphere.h"
#include "math/Curve.h"
#include "math/Frustum.h"
#include "math/MathUtil.h"
#include "math/Matrix.h"
#include "math/Plane.h"
#include "math/Quaternion.h"
#include "math/Ray.h"
#include "math/Rectangle.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"
#include "script/ScriptBinding.h"

namespace tessera
{
namespace
{

// A public float field as a member: obj:x() reads it, obj:x(value) writes it.
template <class T, float T::*Field>
void field(ClassBinding<T>& c, const char* name)
{
    c.method(
        name, [](T* self) { return self->*Field; }, [](T* self, float value) { self->*Field = value; });
}

// What Vector2, Vector3 and Vector4 share.
template <class V>
void vectorMembers(ClassBinding<V>& c)
{
    c.method("add", [](V* self, const V& v) { self->add(v); })
        .method("subtract", [](V* self, const V& v) { self->subtract(v); })
        .method("negate", [](V* self) { self->negate(); })
        .method("scale", [](V* self, float s) { self->scale(s); })
        .method("dot", [](V* self, const V& v) { return self->dot(v); })
        .method("length", &V::length)
        .method("lengthSquared", &V::lengthSquared)
        .method("distance", &V::distance)
        .method("distanceSquared", &V::distanceSquared)
        .method("isZero", &V::isZero)
        .method("isOne", &V::isOne)
        .method(
            "normalize", [](V* self) { self->normalize(self); }, [](V* self, V* dst) { self->normalize(dst); })
        .method("clamp", [](V* self, const V& min, const V& max) { self->clamp(min, max); })
        .method(
            "set", [](V* self, const V& v) { self->set(v); },
            [](V* self, const V& p1, const V& p2) { self->set(p1, p2); })
        .staticMethod("add", [](const V& a, const V& b, V* dst) { V::add(a, b, dst); })
        .staticMethod("subtract", [](const V& a, const V& b, V* dst) { V::subtract(a, b, dst); })
        .staticMethod("dot", [](const V& a, const V& b) { return V::dot(a, b); })
        .staticMethod("angle", [](const V& a, const V& b) { return V::angle(a, b); });
}

void bindVectors(lua_State* L)
{
    ClassBinding<Vector2> v2(L, "Vector2");
    v2.constructor<>().constructor<float, float>().members(vectorMembers<Vector2>);
    v2.method("set", [](Vector2* self, float x, float y) { self->set(x, y); });
    field<Vector2, &Vector2::x>(v2, "x");
    field<Vector2, &Vector2::y>(v2, "y");

    ClassBinding<Vector3> v3(L, "Vector3");
    v3.constructor<>().constructor<float, float, float>().members(vectorMembers<Vector3>);
    v3.method("set", [](Vector3* self, float x, float y, float z) { self->set(x, y, z); })
        .method("cross", [](Vector3* self, const Vector3& v) { self->cross(v); })
        .staticMethod("cross", [](const Vector3& a, const Vector3& b, Vector3* dst) { Vector3::cross(a, b, dst); });
    field<Vector3, &Vector3::x>(v3, "x");
    field<Vector3, &Vector3::y>(v3, "y");
    field<Vector3, &Vector3::z>(v3, "z");

    ClassBinding<Vector4> v4(L, "Vector4");
    v4.constructor<>().constructor<float, float, float, float>().members(vectorMembers<Vector4>);
    v4.method("set", [](Vector4* self, float x, float y, float z, float w) { self->set(x, y, z, w); })
        .staticMethod("fromColor", [](unsigned int color) { return Vector4::fromColor(color); });
    field<Vector4, &Vector4::x>(v4, "x");
    field<Vector4, &Vector4::y>(v4, "y");
    field<Vector4, &Vector4::z>(v4, "z");
    field<Vector4, &Vector4::w>(v4, "w");
}

void bindQuaternion(lua_State* L)
{
    ClassBinding<Quaternion> q(L, "Quaternion");
    q.constructor<>()
        .constructor<float, float, float, float>()
        .constructor<const Vector3&, float>()
        .method("isIdentity", &Quaternion::isIdentity)
        .method("isZero", &Quaternion::isZero)
        .method("conjugate", [](Quaternion* self) { self->conjugate(); })
        .method("inverse", [](Quaternion* self) { return self->inverse(); })
        .method("multiply", [](Quaternion* self, const Quaternion& other) { self->multiply(other); })
        .method("normalize", [](Quaternion* self) { self->normalize(); })
        .method("setIdentity", &Quaternion::setIdentity)
        .method(
            "set", [](Quaternion* self, float x, float y, float z, float w) { self->set(x, y, z, w); },
            [](Quaternion* self, const Vector3& axis, float angle) { self->set(axis, angle); },
            [](Quaternion* self, const Quaternion& other) { self->set(other); })
        .method("toAxisAngle", &Quaternion::toAxisAngle)
        .staticMethod("identity", []() -> const Quaternion& { return Quaternion::identity(); })
        .staticMethod("createFromAxisAngle", [](const Vector3& axis, float angle, Quaternion* dst)
                      { Quaternion::createFromAxisAngle(axis, angle, dst); })
        .staticMethod("multiply", [](const Quaternion& a, const Quaternion& b, Quaternion* dst)
                      { Quaternion::multiply(a, b, dst); })
        .staticMethod("lerp", [](const Quaternion& a, const Quaternion& b, float t, Quaternion* dst)
                      { Quaternion::lerp(a, b, t, dst); })
        .staticMethod("slerp", [](const Quaternion& a, const Quaternion& b, float t, Quaternion* dst)
                      { Quaternion::slerp(a, b, t, dst); });
    field<Quaternion, &Quaternion::x>(q, "x");
    field<Quaternion, &Quaternion::y>(q, "y");
    field<Quaternion, &Quaternion::z>(q, "z");
    field<Quaternion, &Quaternion::w>(q, "w");
}

void bindMatrix(lua_State* L)
{
    ClassBinding<Matrix>(L, "Matrix")
        .constructor<>()
        .constructor<const Matrix&>()
        .method("setIdentity", &Matrix::setIdentity)
        .method("determinant", &Matrix::determinant)
        .method(
            "multiply", [](Matrix* self, const Matrix& other) { self->multiply(other); },
            [](Matrix* self, float scalar) { self->multiply(scalar); })
        .method("transpose", [](Matrix* self) { self->transpose(); })
        .method("invert", [](Matrix* self) { return self->invert(); })
        .method("translate", [](Matrix* self, float x, float y, float z) { self->translate(x, y, z); })
        .method("scale", [](Matrix* self, float x, float y, float z) { self->scale(x, y, z); })
        .method("getTranslation", &Matrix::getTranslation)
        .method("getScale", &Matrix::getScale)
        .method("getRotation", &Matrix::getRotation)
        .method("transformPoint", [](Matrix* self, Vector3* point) { self->transformPoint(point); })
        .staticMethod("identity", []() -> const Matrix& { return Matrix::identity(); })
        .staticMethod("createTranslation",
                      [](float x, float y, float z, Matrix* dst) { Matrix::createTranslation(x, y, z, dst); })
        .staticMethod("createScale", [](float x, float y, float z, Matrix* dst) { Matrix::createScale(x, y, z, dst); })
        .staticMethod("createRotation",
                      [](const Vector3& axis, float angle, Matrix* dst) { Matrix::createRotation(axis, angle, dst); })
        .staticMethod("createPerspective", &Matrix::createPerspective)
        .staticMethod("createOrthographic", &Matrix::createOrthographic)
        .staticMethod("createLookAt", [](const Vector3& eye, const Vector3& target, const Vector3& up, Matrix* dst)
                      { Matrix::createLookAt(eye, target, up, dst); });
}

void bindRectangle(lua_State* L)
{
    ClassBinding<Rectangle> r(L, "Rectangle");
    r.constructor<>()
        .constructor<float, float>()
        .constructor<float, float, float, float>()
        .method("isEmpty", &Rectangle::isEmpty)
        .method("set", [](Rectangle* self, float x, float y, float w, float h) { self->set(x, y, w, h); })
        .method("setPosition", &Rectangle::setPosition)
        .method(
            "contains", [](Rectangle* self, float x, float y) { return self->contains(x, y); },
            [](Rectangle* self, const Rectangle& other) { return self->contains(other); })
        .method("intersects", [](Rectangle* self, const Rectangle& other) { return self->intersects(other); })
        .method("inflate", &Rectangle::inflate)
        .staticMethod("combine", &Rectangle::combine)
        .staticMethod("intersect", &Rectangle::intersect);
    field<Rectangle, &Rectangle::x>(r, "x");
    field<Rectangle, &Rectangle::y>(r, "y");
    field<Rectangle, &Rectangle::width>(r, "width");
    field<Rectangle, &Rectangle::height>(r, "height");
}

void bindVolumes(lua_State* L)
{
    ClassBinding<BoundingBox>(L, "BoundingBox")
        .constructor<>()
        .constructor<const Vector3&, const Vector3&>()
        .method("isEmpty", &BoundingBox::isEmpty)
        .method("getCenter", [](BoundingBox* self) { return self->getCenter(); })
        .method(
            "intersects", [](BoundingBox* self, const BoundingBox& box) { return self->intersects(box); },
            [](BoundingBox* self, const BoundingSphere& sphere) { return self->intersects(sphere); })
        .method("merge", [](BoundingBox* self, const BoundingBox& box) { self->merge(box); })
        .method("transform", &BoundingBox::transform);

    ClassBinding<BoundingSphere>(L, "BoundingSphere")
        .constructor<>()
        .constructor<const Vector3&, float>()
        .method("isEmpty", &BoundingSphere::isEmpty)
        .method(
            "intersects", [](BoundingSphere* self, const BoundingSphere& sphere) { return self->intersects(sphere); },
            [](BoundingSphere* self, const BoundingBox& box) { return self->intersects(box); })
        .method("merge", [](BoundingSphere* self, const BoundingSphere& sphere) { self->merge(sphere); })
        .method("transform", &BoundingSphere::transform);

    ClassBinding<Plane>(L, "Plane")
        .constructor<>()
        .constructor<const Vector3&, float>()
        .constructor<float, float, float, float>()
        .method("getNormal", &Plane::getNormal)
        .method("getDistance", &Plane::getDistance)
        .method("distance", &Plane::distance);

    ClassBinding<Ray>(L, "Ray")
        .constructor<>()
        .constructor<const Vector3&, const Vector3&>()
        .method("getOrigin", &Ray::getOrigin)
        .method("getDirection", &Ray::getDirection)
        .method(
            "intersects", [](Ray* self, const BoundingBox& box) { return self->intersects(box); },
            [](Ray* self, const BoundingSphere& sphere) { return self->intersects(sphere); },
            [](Ray* self, const Plane& plane) { return self->intersects(plane); });

    ClassBinding<Frustum>(L, "Frustum")
        .constructor<>()
        .constructor<const Matrix&>()
        .method(
            "intersects", [](Frustum* self, const BoundingBox& box) { return self->intersects(box); },
            [](Frustum* self, const BoundingSphere& sphere) { return self->intersects(sphere); },
            [](Frustum* self, float x, float y, float z) { return self->intersects(x, y, z); })
        .method("set", [](Frustum* self, const Matrix& matrix) { self->set(matrix); });
}

void bindCurve(lua_State* L)
{
    ClassBinding<Curve>(L, "Curve")
        .method("getPointCount", &Curve::getPointCount)
        .method("getComponentCount", &Curve::getComponentCount)
        .method("getStartTime", &Curve::getStartTime)
        .method("getEndTime", &Curve::getEndTime)
        // The curve reads and writes component count floats through each array. Setting a point
        // or tangent leaves a null array's part alone; evaluating needs somewhere to write.
        .method("setPoint",
                [](Curve* self, unsigned index, float time, LuaArray<float> value, Curve::InterpolationType type)
                { return self->setPoint(index, time, checkedArray(value, self->getComponentCount(), 3, true), type); })
        .method("setTangent",
                [](Curve* self, unsigned index, Curve::InterpolationType type, LuaArray<float> in, LuaArray<float> out)
                {
                    const unsigned int components = self->getComponentCount();
                    return self->setTangent(index, type, checkedArray(in, components, 3, true),
                                            checkedArray(out, components, 4, true));
                })
        .method("evaluate", [](Curve* self, float time, LuaArray<float> dst)
                { self->evaluate(time, checkedArray(dst, self->getComponentCount(), 2)); })
        .staticMethod("create",
                      [](unsigned points, unsigned components) { return owned(Curve::create(points, components)); })
        .staticMethod("lerp", &Curve::lerp)
        .enumeration<Curve::InterpolationType>();
}

void bindMathUtil(lua_State* L)
{
    ClassBinding<MathUtil>(L, "MathUtil")
        .staticMethod(
            "smooth",
            // The value smoothed is the array's first number.
            [](LuaArray<float> x, float target, float elapsed, float response)
            { MathUtil::smooth(checkedArray(x, 1, 1), target, elapsed, response); },
            [](LuaArray<float> x, float target, float elapsed, float rise, float fall)
            { MathUtil::smooth(checkedArray(x, 1, 1), target, elapsed, rise, fall); });
}

} // namespace

void bindMathClasses(lua_State* L)
{
    bindVectors(L);
    bindQuaternion(L);
    bindMatrix(L);
    bindRectangle(L);
    bindVolumes(L);
    bindCurve(L);
    bindMathUtil(L);
}

} // namespace tessera

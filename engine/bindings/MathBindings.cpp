/*
 * Registers the engine's math types with Lua scripts: the three vector classes, Quaternion,
 * Matrix, Rectangle, the bounding volumes and Frustum, Curve and MathUtil. Each type goes through
 * a ClassBinding builder whose chained calls add constructors, members, statics, overload lists
 * and fields. bindMathClasses is the only function outside the anonymous namespace, and it calls
 * one helper per group. A name with several overloads tries them in the order written, so forms
 * taking Exactly<C> come before a plain catch-all of the same shape. Script arrays arrive as
 * LuaArray values and pass through checkedArray; corner getters use a hand-written overload that
 * copies results back into a table's vectors.
 */
#include "bindings/BindingHelpers.h"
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
// Overloads of one member that differ only in the class of an object (intersects of a box, of a
// sphere, of a plane ...) share their Lua types, so the first would take every call: one taking
// Exactly<C> is chosen only for C's own objects. Each such group ends with a plain overload that
// takes whatever the others refused, so a wrong object still gets the usual conversion error.
namespace
{

// This is the selection test for the corner overloads. Argument 1 must be a userdata, the object
// itself, and stack index 2 must be something ObjectArg<Vector3> accepts. A call that fails this
// test is never passed to cornersInto.
bool acceptsCorners(lua_State* L)
{
    return lua_type(L, 1) == LUA_TUSERDATA && binding::ObjectArg<Vector3>::accepts(L, 2);
}

/**
 * getCorners and its kin: the engine writes Count corners into the array the script passes. The
 * vectors of a table arrive as copies, so the corners are copied back into the table's own vectors
 * afterwards; without that the script would never see them.
 */
template <class T, void (T::*Corners)(Vector3*) const, size_t Count>
int cornersInto(lua_State* L, const void*, ScriptUtil::CallError& error)
{
    // selfOf fills error and yields null when argument 1 is no usable T. Every failure path here
    // returns -1, and success returns 0.
    const T* self = binding::selfOf<T>(L, error);
    if (!self)
        return -1;
    // The destination is loaded from stack index 2. For a table, its vectors arrive as copies,
    // which is why the copy-back loop below exists.
    binding::Arg<LuaArray<Vector3>> corners;
    if (!corners.load(L, 2, 1, error))
        return -1;
    Vector3* dst = nullptr;
    try
    {
        // checkedArray gets the number of corners the engine will write and the argument's
        // position (1, the first after self). It may refuse by throwing ArgumentError, so an array
        // too short for Count vectors never reaches the engine's write.
        dst = checkedArray(corners.get(), Count, 1);
    }
    catch (const binding::ArgumentError& refused)
    {
        // The refusal's text is passed through a literal "%s" format. A '%' inside the message is
        // therefore printed, not read as a conversion.
        ScriptUtil::fail(L, error, "%s", refused.message.c_str());
        return -1;
    }
    (self->*Corners)(dst);
    // Copy-back is done only when argument 2 is a Lua table, whose elements are separate Vector3
    // objects.
    if (lua_istable(L, 2))
    {
        for (size_t i = 0; i < Count; ++i)
        {
            // Lua tables start at 1. dst[0] goes back to t[1], and for a box dst[7] goes to t[8].
            lua_rawgeti(L, 2, static_cast<int>(i + 1));
            // An element that is not a Vector3 object, or whose instance is null, is left as it
            // is. Its corner is simply not copied.
            if (ScriptUtil::LuaObject* element = ScriptUtil::getSelf(L, lua_gettop(L), "Vector3"))
            {
                if (element->instance)
                    *static_cast<Vector3*>(element->instance) = dst[i];
            }
            // This pops the element pushed by lua_rawgeti, so the stack is back at the same height
            // for each round.
            lua_pop(L, 1);
        }
    }
    // No values are returned: the corners reach the script only through the array it passed.
    return 0;
}

// Wraps cornersInto as a two-argument overload guarded by acceptsCorners. Count fixes how many
// corners are checked and copied back: 8 for a box, 4 for each face of a frustum.
template <class T, void (T::*Corners)(Vector3*) const, size_t Count>
ScriptUtil::Overload corners()
{
    return ScriptUtil::Overload{2, &acceptsCorners, &cornersInto<T, Corners, Count>, nullptr};
}

// What Vector2, Vector3 and Vector4 share. Each member name gets all its overloads before the
// static of the same name, as a name's member overloads must be given together.
template <class V>
void vectorMembers(ClassBinding<V>& c)
{
    // The component count is taken from the type's size. With 4-byte floats, Vector3's x, y, z
    // give 12 / 4 = 3. This holds only while V contains nothing but floats.
    static constexpr size_t components = sizeof(V) / sizeof(float);
    // `new` from an array of components, from two points (second minus first) or as a copy.
    c.staticMethod(
         "new", [](LuaArray<float> array) { return owned(new V(checkedArray(array, components, 1))); },
         [](const V& p1, const V& p2) { return owned(new V(p1, p2)); },
         [](const V& copy) { return owned(new V(copy)); })
        .method("add", [](V* self, const V& v) { self->add(v); })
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
            "set", [](V* self, LuaArray<float> array) { self->set(checkedArray(array, components, 1)); },
            [](V* self, Exactly<V> v) { self->set(*v); }, [](V* self, const V& p1, const V& p2) { self->set(p1, p2); },
            [](V* self, const V& v) { self->set(v); })
        .staticMethod("add", [](const V& a, const V& b, V* dst) { V::add(a, b, dst); })
        .staticMethod("subtract", [](const V& a, const V& b, V* dst) { V::subtract(a, b, dst); })
        .staticMethod("dot", [](const V& a, const V& b) { return V::dot(a, b); })
        .staticMethod("angle", [](const V& a, const V& b) { return V::angle(a, b); })
        .staticMethod("clamp", [](const V& v, const V& min, const V& max, V* dst) { V::clamp(v, min, max, dst); })
        // The constants are the engine's own: scripts get copies, so changing one changes no other.
        .staticMethod("zero", []() { return V::zero(); })
        .staticMethod("unitX", []() { return V::unitX(); })
        .staticMethod("unitY", []() { return V::unitY(); });
}

// Each vector class first gets its own float constructors, then the shared members through
// vectorMembers, then its own extra forms and finally its component fields.
void bindVectors(lua_State* L)
{
    ClassBinding<Vector2> v2(L, "Vector2");
    // The two constructors are bound before vectorMembers adds the static new forms for an array,
    // two points and a copy. new from an array takes exactly components numbers, here 2.
    v2.constructor<>().constructor<float, float>().members(vectorMembers<Vector2>);
    // These add Vector2's own forms to names that vectorMembers already bound (set, scale), and
    // bind names only Vector2 gets here (rotate, smooth, one).
    v2.method("set", [](Vector2* self, float x, float y) { self->set(x, y); })
        .method("scale", [](Vector2* self, const Vector2& s) { self->scale(s); })
        .method("rotate", [](Vector2* self, const Vector2& point, float angle) { self->rotate(point, angle); })
        .method("smooth", [](Vector2* self, const Vector2& target, float elapsedTime, float responseTime)
                { self->smooth(target, elapsedTime, responseTime); })
        .staticMethod("one", []() { return Vector2::one(); });
    // binding::field takes the member pointer as a template argument and exposes that member under
    // the given name on the script object.
    binding::field<&Vector2::x>(v2, "x");
    binding::field<&Vector2::y>(v2, "y");

    ClassBinding<Vector3> v3(L, "Vector3");
    v3.constructor<>().constructor<float, float, float>().members(vectorMembers<Vector3>);
    // Vector3's extras are cross in member and static form, fromColor from an unsigned colour
    // value, one and unitZ, beside the shared unitX and unitY.
    v3.method("set", [](Vector3* self, float x, float y, float z) { self->set(x, y, z); })
        .method("scale", [](Vector3* self, const Vector3& s) { self->scale(s); })
        .method("cross", [](Vector3* self, const Vector3& v) { self->cross(v); })
        .method("smooth", [](Vector3* self, const Vector3& target, float elapsedTime, float responseTime)
                { self->smooth(target, elapsedTime, responseTime); })
        .staticMethod("cross", [](const Vector3& a, const Vector3& b, Vector3* dst) { Vector3::cross(a, b, dst); })
        .staticMethod("fromColor", [](unsigned int color) { return Vector3::fromColor(color); })
        .staticMethod("one", []() { return Vector3::one(); })
        .staticMethod("unitZ", []() { return Vector3::unitZ(); });
    binding::field<&Vector3::x>(v3, "x");
    binding::field<&Vector3::y>(v3, "y");
    binding::field<&Vector3::z>(v3, "z");

    ClassBinding<Vector4> v4(L, "Vector4");
    v4.constructor<>().constructor<float, float, float, float>().members(vectorMembers<Vector4>);
    // Apart from the shared members, Vector4 adds only its four-number set and the static
    // fromColor, one, unitZ and unitW. It has no scale or smooth of its own beyond the shared
    // ones.
    v4.method("set", [](Vector4* self, float x, float y, float z, float w) { self->set(x, y, z, w); })
        .staticMethod("fromColor", [](unsigned int color) { return Vector4::fromColor(color); })
        .staticMethod("one", []() { return Vector4::one(); })
        .staticMethod("unitZ", []() { return Vector4::unitZ(); })
        .staticMethod("unitW", []() { return Vector4::unitW(); });
    binding::field<&Vector4::x>(v4, "x");
    binding::field<&Vector4::y>(v4, "y");
    binding::field<&Vector4::z>(v4, "z");
    binding::field<&Vector4::w>(v4, "w");
}

void bindQuaternion(lua_State* L)
{
    ClassBinding<Quaternion> q(L, "Quaternion");
    // The constructors and the static new forms are interleaved. new from a four-number array or
    // from exactly a Matrix sits between the float constructors and those taking an axis-angle
    // pair or a copy. In set, Exactly<Matrix> likewise comes before the axis-angle and copy forms,
    // so a Quaternion object passes the matrix form by and reaches the copy form. conjugate,
    // inverse and normalize each have a form that changes self and a const form that writes into
    // dst.
    q.constructor<>()
        .constructor<float, float, float, float>()
        .staticMethod(
            "new", [](LuaArray<float> array) { return owned(new Quaternion(checkedArray(array, 4, 1))); },
            [](Exactly<Matrix> m) { return owned(new Quaternion(*m)); })
        .constructor<const Vector3&, float>()
        .constructor<const Quaternion&>()
        .method("isIdentity", &Quaternion::isIdentity)
        .method("isZero", &Quaternion::isZero)
        .method(
            "conjugate", [](Quaternion* self) { self->conjugate(); },
            [](const Quaternion* self, Quaternion* dst) { self->conjugate(dst); })
        .method(
            "inverse", [](Quaternion* self) { return self->inverse(); },
            [](const Quaternion* self, Quaternion* dst) { return self->inverse(dst); })
        .method("multiply", [](Quaternion* self, const Quaternion& other) { self->multiply(other); })
        .method(
            "normalize", [](Quaternion* self) { self->normalize(); },
            [](const Quaternion* self, Quaternion* dst) { self->normalize(dst); })
        .method("setIdentity", &Quaternion::setIdentity)
        .method(
            "set", [](Quaternion* self, float x, float y, float z, float w) { self->set(x, y, z, w); },
            [](Quaternion* self, LuaArray<float> array) { self->set(checkedArray(array, 4, 1)); },
            [](Quaternion* self, Exactly<Matrix> m) { self->set(*m); },
            [](Quaternion* self, const Vector3& axis, float angle) { self->set(axis, angle); },
            [](Quaternion* self, const Quaternion& other) { self->set(other); })
        .method("toAxisAngle", &Quaternion::toAxisAngle)
        // Copies, as for the vectors' constants.
        .staticMethod("identity", []() { return Quaternion::identity(); })
        .staticMethod("zero", []() { return Quaternion::zero(); })
        .staticMethod("createFromRotationMatrix",
                      [](const Matrix& m, Quaternion* dst) { Quaternion::createFromRotationMatrix(m, dst); })
        .staticMethod("createFromAxisAngle", [](const Vector3& axis, float angle, Quaternion* dst)
                      { Quaternion::createFromAxisAngle(axis, angle, dst); })
        .staticMethod("multiply", [](const Quaternion& a, const Quaternion& b, Quaternion* dst)
                      { Quaternion::multiply(a, b, dst); })
        .staticMethod("lerp", [](const Quaternion& a, const Quaternion& b, float t, Quaternion* dst)
                      { Quaternion::lerp(a, b, t, dst); })
        .staticMethod(
            "slerp",
            [](const Quaternion& a, const Quaternion& b, float t, Quaternion* dst) { Quaternion::slerp(a, b, t, dst); },
            [](float q1x, float q1y, float q1z, float q1w, float q2x, float q2y, float q2z, float q2w, float t,
               LuaArray<float> dstx, LuaArray<float> dsty, LuaArray<float> dstz, LuaArray<float> dstw)
            {
                // The all-numbers form writes each result component into the first element of its
                // own array. Positions 10 to 13 are the four arrays' places after the eight
                // components and t, so any refusal names the right argument.
                Quaternion::slerp(q1x, q1y, q1z, q1w, q2x, q2y, q2z, q2w, t, checkedArray(dstx, 1, 10),
                                  checkedArray(dsty, 1, 11), checkedArray(dstz, 1, 12), checkedArray(dstw, 1, 13));
            })
        .staticMethod("squad",
                      [](const Quaternion& q1, const Quaternion& q2, const Quaternion& s1, const Quaternion& s2,
                         float t, Quaternion* dst) { Quaternion::squad(q1, q2, s1, s2, t, dst); });
    // The components are script fields, as for the vectors.
    binding::field<&Quaternion::x>(q, "x");
    binding::field<&Quaternion::y>(q, "y");
    binding::field<&Quaternion::z>(q, "z");
    binding::field<&Quaternion::w>(q, "w");
}

// Naming the getter through a parameter of type void (Matrix::*)(Vector3*) const fixes which form
// is bound. The binding then sees a plain function taking the const self and the destination
// vector.
template <void (Matrix::*Get)(Vector3*) const>
void directionOf(const Matrix* self, Vector3* dst)
{
    (self->*Get)(dst);
}

// Most operations come in pairs. One form takes a non-const self and changes the matrix. The other
// takes a const self and writes into a dst object the script passes, so the matrix itself is left
// alone.
void bindMatrix(lua_State* L)
{
    // transformVector needs its Exactly forms because Vector3 and Vector4 objects share a Lua
    // type. For m:transformVector(v4), the Vector3 exact forms refuse it and Exactly<Vector4>
    // takes it. The plain Vector3 forms come last, so a wrong object gets the usual conversion
    // error. new from an array and set from an array both take 16 numbers, the array being
    // argument 1.
    ClassBinding<Matrix>(L, "Matrix")
        .constructor<>()
        .constructor<float, float, float, float, float, float, float, float, float, float, float, float, float, float,
                     float, float>()
        .staticMethod("new", [](LuaArray<float> array) { return owned(new Matrix(checkedArray(array, 16, 1))); })
        .constructor<const Matrix&>()
        .method(
            "add", [](Matrix* self, float scalar) { self->add(scalar); },
            [](const Matrix* self, float scalar, Matrix* dst) { self->add(scalar, dst); },
            [](Matrix* self, const Matrix& other) { self->add(other); })
        .method("subtract", [](Matrix* self, const Matrix& other) { self->subtract(other); })
        .method(
            "negate", [](Matrix* self) { self->negate(); }, [](const Matrix* self, Matrix* dst) { self->negate(dst); })
        .method(
            "multiply", [](Matrix* self, float scalar) { self->multiply(scalar); },
            [](const Matrix* self, float scalar, Matrix* dst) { self->multiply(scalar, dst); },
            [](Matrix* self, const Matrix& other) { self->multiply(other); })
        .method(
            "transpose", [](Matrix* self) { self->transpose(); },
            [](const Matrix* self, Matrix* dst) { self->transpose(dst); })
        // Each output may be nil: that part is not asked for.
        .method("decompose",
                [](const Matrix* self, Nullable<Vector3> scale, Nullable<Quaternion> rotation,
                   Nullable<Vector3> translation) { return self->decompose(scale, rotation, translation); })
        .method("determinant", &Matrix::determinant)
        .method("getScale", &Matrix::getScale)
        .method("getRotation", &Matrix::getRotation)
        .method("getTranslation", &Matrix::getTranslation)
        .method("getUpVector", &directionOf<&Matrix::getUpVector>)
        .method("getDownVector", &directionOf<&Matrix::getDownVector>)
        .method("getLeftVector", &directionOf<&Matrix::getLeftVector>)
        .method("getRightVector", &directionOf<&Matrix::getRightVector>)
        .method("getForwardVector", &directionOf<&Matrix::getForwardVector>)
        .method("getBackVector", &directionOf<&Matrix::getBackVector>)
        .method(
            "invert", [](Matrix* self) { return self->invert(); },
            [](const Matrix* self, Matrix* dst) { return self->invert(dst); })
        .method("isIdentity", &Matrix::isIdentity)
        .method(
            "rotate", [](Matrix* self, const Quaternion& q) { self->rotate(q); },
            [](const Matrix* self, const Quaternion& q, Matrix* dst) { self->rotate(q, dst); },
            [](Matrix* self, const Vector3& axis, float angle) { self->rotate(axis, angle); },
            [](const Matrix* self, const Vector3& axis, float angle, Matrix* dst) { self->rotate(axis, angle, dst); })
        .method(
            "rotateX", [](Matrix* self, float angle) { self->rotateX(angle); },
            [](const Matrix* self, float angle, Matrix* dst) { self->rotateX(angle, dst); })
        .method(
            "rotateY", [](Matrix* self, float angle) { self->rotateY(angle); },
            [](const Matrix* self, float angle, Matrix* dst) { self->rotateY(angle, dst); })
        .method(
            "rotateZ", [](Matrix* self, float angle) { self->rotateZ(angle); },
            [](const Matrix* self, float angle, Matrix* dst) { self->rotateZ(angle, dst); })
        .method(
            "scale", [](Matrix* self, float value) { self->scale(value); },
            [](const Matrix* self, float value, Matrix* dst) { self->scale(value, dst); },
            [](Matrix* self, float x, float y, float z) { self->scale(x, y, z); },
            [](const Matrix* self, float x, float y, float z, Matrix* dst) { self->scale(x, y, z, dst); },
            [](Matrix* self, const Vector3& s) { self->scale(s); },
            [](const Matrix* self, const Vector3& s, Matrix* dst) { self->scale(s, dst); })
        .method(
            "translate", [](Matrix* self, float x, float y, float z) { self->translate(x, y, z); },
            [](const Matrix* self, float x, float y, float z, Matrix* dst) { self->translate(x, y, z, dst); },
            [](Matrix* self, const Vector3& t) { self->translate(t); },
            [](const Matrix* self, const Vector3& t, Matrix* dst) { self->translate(t, dst); })
        .method(
            "set",
            [](Matrix* self, float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
               float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44)
            { self->set(m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44); },
            [](Matrix* self, LuaArray<float> array) { self->set(checkedArray(array, 16, 1)); },
            [](Matrix* self, const Matrix& other) { self->set(other); })
        .method("setIdentity", &Matrix::setIdentity)
        .method("setZero", &Matrix::setZero)
        .method(
            "transformPoint", [](const Matrix* self, Vector3* point) { self->transformPoint(point); },
            [](const Matrix* self, const Vector3& point, Vector3* dst) { self->transformPoint(point, dst); })
        .method(
            "transformVector", [](const Matrix* self, Exactly<Vector3> v) { self->transformVector(v.pointer); },
            [](const Matrix* self, Exactly<Vector3> v, Vector3* dst) { self->transformVector(*v, dst); },
            [](const Matrix* self, float x, float y, float z, float w, Vector3* dst)
            { self->transformVector(x, y, z, w, dst); },
            [](const Matrix* self, Exactly<Vector4> v) { self->transformVector(v.pointer); },
            [](const Matrix* self, Exactly<Vector4> v, Vector4* dst) { self->transformVector(*v, dst); },
            [](const Matrix* self, Vector3* v) { self->transformVector(v); },
            [](const Matrix* self, const Vector3& v, Vector3* dst) { self->transformVector(v, dst); })
        // Copies, as for the vectors' constants.
        .staticMethod("identity", []() { return Matrix::identity(); })
        .staticMethod("zero", []() { return Matrix::zero(); })
        .staticMethod(
            "createLookAt",
            [](const Vector3& eye, const Vector3& target, const Vector3& up, Matrix* dst)
            { Matrix::createLookAt(eye, target, up, dst); },
            [](float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX, float upY,
               float upZ, Matrix* dst)
            { Matrix::createLookAt(eyeX, eyeY, eyeZ, targetX, targetY, targetZ, upX, upY, upZ, dst); })
        .staticMethod("createPerspective", &Matrix::createPerspective)
        .staticMethod("createOrthographic", &Matrix::createOrthographic)
        .staticMethod("createOrthographicOffCenter", &Matrix::createOrthographicOffCenter)
        .staticMethod(
            "createBillboard",
            [](const Vector3& object, const Vector3& camera, const Vector3& up, Matrix* dst)
            { Matrix::createBillboard(object, camera, up, dst); },
            [](const Vector3& object, const Vector3& camera, const Vector3& up, const Vector3& forward, Matrix* dst)
            { Matrix::createBillboard(object, camera, up, forward, dst); })
        .staticMethod("createReflection", [](const Plane& plane, Matrix* dst) { Matrix::createReflection(plane, dst); })
        .staticMethod(
            "createScale", [](const Vector3& scale, Matrix* dst) { Matrix::createScale(scale, dst); },
            [](float x, float y, float z, Matrix* dst) { Matrix::createScale(x, y, z, dst); })
        .staticMethod(
            "createRotation", [](const Quaternion& q, Matrix* dst) { Matrix::createRotation(q, dst); },
            [](const Vector3& axis, float angle, Matrix* dst) { Matrix::createRotation(axis, angle, dst); })
        .staticMethod("createRotationX", [](float angle, Matrix* dst) { Matrix::createRotationX(angle, dst); })
        .staticMethod("createRotationY", [](float angle, Matrix* dst) { Matrix::createRotationY(angle, dst); })
        .staticMethod("createRotationZ", [](float angle, Matrix* dst) { Matrix::createRotationZ(angle, dst); })
        .staticMethod(
            "createTranslation", [](const Vector3& t, Matrix* dst) { Matrix::createTranslation(t, dst); },
            [](float x, float y, float z, Matrix* dst) { Matrix::createTranslation(x, y, z, dst); })
        .staticMethod("add", [](const Matrix& a, const Matrix& b, Matrix* dst) { Matrix::add(a, b, dst); })
        .staticMethod("subtract", [](const Matrix& a, const Matrix& b, Matrix* dst) { Matrix::subtract(a, b, dst); })
        .staticMethod(
            "multiply", [](const Matrix& m, float scalar, Matrix* dst) { Matrix::multiply(m, scalar, dst); },
            [](const Matrix& a, const Matrix& b, Matrix* dst) { Matrix::multiply(a, b, dst); });
}

void bindRectangle(lua_State* L)
{
    ClassBinding<Rectangle> r(L, "Rectangle");
    // contains is tried as a point (two numbers), then a rectangle given as four numbers, then
    // another Rectangle. intersects offers only the four-number and Rectangle forms. combine and
    // intersect are the engine's statics, bound directly.
    r.constructor<>()
        .constructor<float, float>()
        .constructor<float, float, float, float>()
        .constructor<const Rectangle&>()
        .method("isEmpty", &Rectangle::isEmpty)
        .method(
            "set", [](Rectangle* self, const Rectangle& other) { self->set(other); },
            [](Rectangle* self, float x, float y, float w, float h) { self->set(x, y, w, h); })
        .method("setPosition", &Rectangle::setPosition)
        .method("left", &Rectangle::left)
        .method("top", &Rectangle::top)
        .method("right", &Rectangle::right)
        .method("bottom", &Rectangle::bottom)
        .method(
            "contains", [](Rectangle* self, float x, float y) { return self->contains(x, y); },
            [](Rectangle* self, float x, float y, float w, float h) { return self->contains(x, y, w, h); },
            [](Rectangle* self, const Rectangle& other) { return self->contains(other); })
        .method(
            "intersects",
            [](Rectangle* self, float x, float y, float w, float h) { return self->intersects(x, y, w, h); },
            [](Rectangle* self, const Rectangle& other) { return self->intersects(other); })
        .method("inflate", &Rectangle::inflate)
        .staticMethod("empty", []() { return Rectangle::empty(); })
        .staticMethod("combine", &Rectangle::combine)
        .staticMethod("intersect", &Rectangle::intersect);
    // x, y, width and height are script fields. left, top, right and bottom stay methods.
    binding::field<&Rectangle::x>(r, "x");
    binding::field<&Rectangle::y>(r, "y");
    binding::field<&Rectangle::width>(r, "width");
    binding::field<&Rectangle::height>(r, "height");
}

// The intersection tests every volume offers against the others, in the engine's order; the
// last overload takes whatever the exact ones refused as the first of the class's own order.
template <class T, class First>
void intersectsVolumes(ClassBinding<T>& c)
{
    // Each T must offer intersects for all five classes. A call on a box with, say, a Vector3 is
    // refused by every exact form and falls to the First form, whose conversion reports the error.
    c.method(
        "intersects", [](const T* self, Exactly<BoundingSphere> sphere) { return self->intersects(*sphere); },
        [](const T* self, Exactly<BoundingBox> box) { return self->intersects(*box); },
        [](const T* self, Exactly<Frustum> frustum) { return self->intersects(*frustum); },
        [](const T* self, Exactly<Plane> plane) { return self->intersects(*plane); },
        [](const T* self, Exactly<Ray> ray) { return self->intersects(*ray); },
        [](const T* self, const First& first) { return self->intersects(first); });
}

void bindVolumes(lua_State* L)
{
    ClassBinding<BoundingBox> box(L, "BoundingBox");
    // getCorners is the hand-written overload with 8 corners, so a table of eight Vector3 objects
    // gets them written back. merge tells a box from a sphere by Exactly, with the plain box form
    // last. set takes two corner vectors, six numbers or another box.
    box.constructor<>()
        .constructor<const Vector3&, const Vector3&>()
        .constructor<float, float, float, float, float, float>()
        .constructor<const BoundingBox&>()
        .method("isEmpty", &BoundingBox::isEmpty)
        .method(
            "getCenter", [](const BoundingBox* self) { return self->getCenter(); },
            [](const BoundingBox* self, Vector3* dst) { self->getCenter(dst); })
        .overload("getCorners", corners<BoundingBox, &BoundingBox::getCorners, 8>())
        .members(intersectsVolumes<BoundingBox, BoundingBox>)
        .method(
            "merge", [](BoundingBox* self, Exactly<BoundingBox> other) { self->merge(*other); },
            [](BoundingBox* self, Exactly<BoundingSphere> sphere) { self->merge(*sphere); },
            [](BoundingBox* self, const BoundingBox& other) { self->merge(other); })
        .method(
            "set", [](BoundingBox* self, const Vector3& min, const Vector3& max) { self->set(min, max); },
            [](BoundingBox* self, float minX, float minY, float minZ, float maxX, float maxY, float maxZ)
            { self->set(minX, minY, minZ, maxX, maxY, maxZ); },
            [](BoundingBox* self, const BoundingBox& other) { self->set(other); })
        .method("transform", &BoundingBox::transform)
        .staticMethod("empty", []() { return BoundingBox::empty(); });
    // min and max are script fields for the box's two corner vectors.
    binding::field<&BoundingBox::min>(box, "min");
    binding::field<&BoundingBox::max>(box, "max");

    ClassBinding<BoundingSphere> sphere(L, "BoundingSphere");
    // The sphere shares the intersection list with the box through intersectsVolumes, with
    // BoundingSphere as its catch-all. merge mirrors the box's, the exact sphere form first.
    sphere.constructor<>()
        .constructor<const Vector3&, float>()
        .constructor<const BoundingSphere&>()
        .method("isEmpty", &BoundingSphere::isEmpty)
        .members(intersectsVolumes<BoundingSphere, BoundingSphere>)
        .method(
            "merge", [](BoundingSphere* self, Exactly<BoundingSphere> other) { self->merge(*other); },
            [](BoundingSphere* self, Exactly<BoundingBox> box) { self->merge(*box); },
            [](BoundingSphere* self, const BoundingSphere& other) { self->merge(other); })
        .method(
            "set", [](BoundingSphere* self, const Vector3& center, float radius) { self->set(center, radius); },
            [](BoundingSphere* self, const BoundingSphere& other) { self->set(other); })
        .method("transform", &BoundingSphere::transform)
        .staticMethod("empty", []() { return BoundingSphere::empty(); });
    binding::field<&BoundingSphere::center>(sphere, "center");
    binding::field<&BoundingSphere::radius>(sphere, "radius");

    // The getters below hand out copies: a reference into a plane, ray or frustum would outlive
    // the object once the script dropped it, and writing through it would skip the normalising.
    ClassBinding<Plane> plane(L, "Plane");
    // Plane's intersects list ends with a BoundingSphere form, so a wrong object gets the sphere's
    // conversion error. setNormal takes a vector or three numbers. intersection is the engine's
    // static, bound directly.
    plane.constructor<>()
        .constructor<const Vector3&, float>()
        .constructor<float, float, float, float>()
        .constructor<const Plane&>()
        .method("getNormal", [](const Plane* self) { return self->getNormal(); })
        .method(
            "setNormal", [](Plane* self, const Vector3& normal) { self->setNormal(normal); },
            [](Plane* self, float x, float y, float z) { self->setNormal(x, y, z); })
        .method("getDistance", &Plane::getDistance)
        .method("setDistance", &Plane::setDistance)
        .method("distance", &Plane::distance)
        .members(intersectsVolumes<Plane, BoundingSphere>)
        .method("isParallel", &Plane::isParallel)
        .method(
            "set", [](Plane* self, const Vector3& normal, float distance) { self->set(normal, distance); },
            [](Plane* self, const Plane& other) { self->set(other); })
        .method("transform", &Plane::transform)
        .staticMethod("intersection", &Plane::intersection);

    ClassBinding<Ray> ray(L, "Ray");
    // Ray's intersects list is written out rather than taken from intersectsVolumes: it has no Ray
    // form, and its catch-all is the sphere form. setOrigin and setDirection each take a vector or
    // three numbers.
    ray.constructor<>()
        .constructor<const Vector3&, const Vector3&>()
        .constructor<float, float, float, float, float, float>()
        .constructor<const Ray&>()
        .method("getOrigin", [](const Ray* self) { return self->getOrigin(); })
        .method(
            "setOrigin", [](Ray* self, const Vector3& origin) { self->setOrigin(origin); },
            [](Ray* self, float x, float y, float z) { self->setOrigin(x, y, z); })
        .method("getDirection", [](const Ray* self) { return self->getDirection(); })
        .method(
            "setDirection", [](Ray* self, const Vector3& direction) { self->setDirection(direction); },
            [](Ray* self, float x, float y, float z) { self->setDirection(x, y, z); })
        .method(
            "intersects", [](const Ray* self, Exactly<BoundingSphere> sphere) { return self->intersects(*sphere); },
            [](const Ray* self, Exactly<BoundingBox> box) { return self->intersects(*box); },
            [](const Ray* self, Exactly<Frustum> frustum) { return self->intersects(*frustum); },
            [](const Ray* self, Exactly<Plane> plane) { return self->intersects(*plane); },
            [](const Ray* self, const BoundingSphere& sphere) { return self->intersects(sphere); })
        .method(
            "set", [](Ray* self, const Vector3& origin, const Vector3& direction) { self->set(origin, direction); },
            [](Ray* self, const Ray& other) { self->set(other); })
        .method("transform", &Ray::transform);

    ClassBinding<Frustum> frustum(L, "Frustum");
    // new from exactly a Frustum comes before the Matrix constructor. Otherwise a frustum object
    // would be taken by the Matrix form and fail there. The corner getters use the hand-written
    // overload: 4 near, 4 far, 8 in all. intersects tries a point, as exactly a Vector3 or as
    // three numbers, before the volumes, with a plain Vector3 form last. set likewise tries
    // exactly a Frustum before a Matrix.
    frustum.constructor<>()
        .staticMethod("new", [](Exactly<Frustum> copy) { return owned(new Frustum(*copy)); })
        .constructor<const Matrix&>()
        .method("getNear", [](const Frustum* self) { return self->getNear(); })
        .method("getFar", [](const Frustum* self) { return self->getFar(); })
        .method("getBottom", [](const Frustum* self) { return self->getBottom(); })
        .method("getTop", [](const Frustum* self) { return self->getTop(); })
        .method("getLeft", [](const Frustum* self) { return self->getLeft(); })
        .method("getRight", [](const Frustum* self) { return self->getRight(); })
        .method(
            "getMatrix", [](const Frustum* self, Matrix* dst) { self->getMatrix(dst); },
            [](const Frustum* self) { return self->getMatrix(); })
        .overload("getNearCorners", corners<Frustum, &Frustum::getNearCorners, 4>())
        .overload("getFarCorners", corners<Frustum, &Frustum::getFarCorners, 4>())
        .overload("getCorners", corners<Frustum, &Frustum::getCorners, 8>())
        .method(
            "intersects", [](const Frustum* self, Exactly<Vector3> point) { return self->intersects(*point); },
            [](const Frustum* self, float x, float y, float z) { return self->intersects(x, y, z); },
            [](const Frustum* self, Exactly<BoundingSphere> sphere) { return self->intersects(*sphere); },
            [](const Frustum* self, Exactly<BoundingBox> box) { return self->intersects(*box); },
            [](const Frustum* self, Exactly<Plane> plane) { return self->intersects(*plane); },
            [](const Frustum* self, Exactly<Ray> ray) { return self->intersects(*ray); },
            [](const Frustum* self, const Vector3& point) { return self->intersects(point); })
        // Any volume with a side test against a plane.
        .method(
            "liesBehindAnyPlane",
            [](const Frustum* self, Exactly<BoundingSphere> sphere) { return self->liesBehindAnyPlane(*sphere); },
            [](const Frustum* self, Exactly<BoundingBox> box) { return self->liesBehindAnyPlane(*box); },
            [](const Frustum* self, Exactly<Frustum> other) { return self->liesBehindAnyPlane(*other); },
            [](const Frustum* self, Exactly<Plane> plane) { return self->liesBehindAnyPlane(*plane); },
            [](const Frustum* self, const BoundingSphere& sphere) { return self->liesBehindAnyPlane(sphere); })
        .method(
            "set", [](Frustum* self, Exactly<Frustum> other) { self->set(*other); },
            [](Frustum* self, const Matrix& matrix) { self->set(matrix); });
}

void bindCurve(lua_State* L)
{
    // No constructor is bound. Curve objects come from the static create, wrapped in owned, with a
    // point count and a component count.
    ClassBinding<Curve>(L, "Curve")
        .method("getPointCount", &Curve::getPointCount)
        .method("getComponentCount", &Curve::getComponentCount)
        .method("getStartTime", &Curve::getStartTime)
        .method("getEndTime", &Curve::getEndTime)
        // The curve reads and writes component count floats through each array. Setting a point
        // or tangent leaves a null array's part alone; evaluating needs somewhere to write.
        .method(
            "setPoint",
            [](Curve* self, unsigned index, float time, LuaArray<float> value, Curve::InterpolationType type)
            { return self->setPoint(index, time, checkedArray(value, self->getComponentCount(), 3, true), type); },
            [](Curve* self, unsigned index, float time, LuaArray<float> value, Curve::InterpolationType type,
               LuaArray<float> in)
            {
                // The component count is read once and used for every array. On a 3-component
                // curve, value (argument 3) and in (argument 5) must each hold 3 numbers;
                // positions count from the first argument after self, so index is 1 and type is 4.
                const unsigned int components = self->getComponentCount();
                return self->setPoint(index, time, checkedArray(value, components, 3, true), type,
                                      checkedArray(in, components, 5, true));
            },
            [](Curve* self, unsigned index, float time, LuaArray<float> value, Curve::InterpolationType type,
               LuaArray<float> in, LuaArray<float> out)
            {
                // out is argument 6. All three arrays carry the trailing true, as in the shorter
                // forms.
                const unsigned int components = self->getComponentCount();
                return self->setPoint(index, time, checkedArray(value, components, 3, true), type,
                                      checkedArray(in, components, 5, true), checkedArray(out, components, 6, true));
            })
        .method("setTangent",
                [](Curve* self, unsigned index, Curve::InterpolationType type, LuaArray<float> in, LuaArray<float> out)
                {
                    // Here type is argument 2, so in and out are arguments 3 and 4.
                    const unsigned int components = self->getComponentCount();
                    return self->setTangent(index, type, checkedArray(in, components, 3, true),
                                            checkedArray(out, components, 4, true));
                })
        .method("setQuaternionOffset", &Curve::setQuaternionOffset)
        .method("getQuaternionOffset", &Curve::getQuaternionOffset)
        .method(
            "evaluate",
            [](Curve* self, float time, LuaArray<float> dst)
            { self->evaluate(time, checkedArray(dst, self->getComponentCount(), 2)); },
            [](Curve* self, float time, float startTime, float endTime, float loopBlendTime, LuaArray<float> dst) {
                // With the time range and blend time first, dst is argument 5. Without the
                // trailing true, a nil array is not let through to the engine.
                self->evaluate(time, startTime, endTime, loopBlendTime,
                               checkedArray(dst, self->getComponentCount(), 5));
            })
        .staticMethod("create",
                      [](unsigned points, unsigned components) { return owned(Curve::create(points, components)); })
        .staticMethod("getInterpolationType", &Curve::getInterpolationType)
        .staticMethod("lerp", &Curve::lerp)
        .enumeration<Curve::InterpolationType>();
}

template <class V>
void normalizeVector(Exactly<V> v)
{
    // Exactly<V> lets the three vector classes share one MathUtil name. The engine works on the
    // script's own object through the pointer, so the result lands in that object.
    MathUtil::normalizeVector(v.pointer);
}

template <class V>
void smoothVector(Exactly<V> v, const V& target, float elapsedTime, float responseTime)
{
    // As in normalizeVector, the smoothed vector is the script's object itself. target is taken as
    // a plain V.
    MathUtil::smoothVector(v.pointer, target, elapsedTime, responseTime);
}

void bindMathUtil(lua_State* L)
{
    // normalizeVector and smoothVector try Vector2, Vector3 and Vector4 exactly, then a plain
    // Vector3 form last, so any other object gets Vector3's conversion error. smooth's second form
    // takes separate rise and fall times in place of one response time. clamp is the engine's
    // static, bound directly.
    ClassBinding<MathUtil>(L, "MathUtil")
        .staticMethod(
            "smooth",
            // The value smoothed is the array's first number.
            [](LuaArray<float> x, float target, float elapsed, float response)
            { MathUtil::smooth(checkedArray(x, 1, 1), target, elapsed, response); },
            [](LuaArray<float> x, float target, float elapsed, float rise, float fall)
            { MathUtil::smooth(checkedArray(x, 1, 1), target, elapsed, rise, fall); })
        .staticMethod("clamp", &MathUtil::clamp)
        // The vector forms, for each vector class.
        .staticMethod("normalizeVector", &normalizeVector<Vector2>, &normalizeVector<Vector3>,
                      &normalizeVector<Vector4>, [](Vector3* v) { MathUtil::normalizeVector(v); })
        .staticMethod("smoothVector", &smoothVector<Vector2>, &smoothVector<Vector3>, &smoothVector<Vector4>,
                      [](Vector3* v, const Vector3& target, float elapsedTime, float responseTime)
                      { MathUtil::smoothVector(v, target, elapsedTime, responseTime); });
}

} // namespace

// This is the single entry point for the math classes. It runs each group's helper once on the
// given state, in the order listed.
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

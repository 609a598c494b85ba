/*
 * Checks that math value types reached from Lua behave like their C++ counterparts. The fixture's
 * helpers pull the engine object out of a script global so results can be compared with direct
 * engine calls; simpler results are compared as evaluated text. The tests cover copies handed out
 * by constants and getters, constructor and setter overloads, overload choice by argument class,
 * outputs written into vectors or arrays the script supplies, and the exact error text of
 * malformed calls. Each test asserts that its setup chunk runs cleanly first, since later checks
 * read the globals it defines.
 */
#include "ScriptFixture.h"

#include "math/BoundingBox.h"
#include "math/BoundingSphere.h"
#include "math/Frustum.h"
#include "math/Matrix.h"
#include "math/Quaternion.h"
#include "math/Rectangle.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"
#include "script/ScriptUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

using namespace tessera;

namespace
{

// Adds helpers that read engine objects straight from script globals, so checks can use the C++
// types and operators instead of printed text.
class MathMembersFromScriptsTest : public test::ScriptFixture
{
protected:
    // The engine object behind a script global, to compare with the engine's own results.
    template <class T>
    T& object(const char* name)
    {
        // The global's userdata is taken as the LuaObject wrapping it, and its instance pointer is
        // cast to T. The value is popped before returning, so the reference stays usable only
        // while the global still holds the userdata. A missing or empty object throws, and gtest
        // reports that as a failure of the running test.
        lua_getglobal(L, name);
        auto* held = static_cast<ScriptUtil::LuaObject*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        if (!held || !held->instance)
            throw std::runtime_error(std::string("no object in ") + name);
        return *static_cast<T*>(held->instance);
    }

    // Each component must lie within 1e-6, and the trace names the global so a failure says which
    // vector was wrong.
    void expectVector(const char* name, float x, float y, float z)
    {
        SCOPED_TRACE(name);
        const Vector3& v = object<Vector3>(name);
        EXPECT_NEAR(v.x, x, 1e-6f);
        EXPECT_NEAR(v.y, y, 1e-6f);
        EXPECT_NEAR(v.z, z, 1e-6f);
    }

    struct Expression
    {
        const char* expression;
        const char* value;
    };

    void expectGlobals(std::initializer_list<Expression> cases)
    {
        for (const Expression& c : cases)
        {
            SCOPED_TRACE(c.expression);
            EXPECT_EQ(global(c.expression), c.value);
        }
    }
};

// Every mutator here is called on a value a constant factory returned. The checks then read the
// constants again, so they pass only if each call handed the script a copy of its own.
TEST_F(MathMembersFromScriptsTest, ConstantsAreCopiesTheScriptCannotSpoil)
{
    ASSERT_EQ(run("Vector2.zero():set(1, 1) Vector3.zero():set(1, 2, 3) Vector3.unitZ():scale(5) "
                  "Vector4.one():negate() Rectangle.empty():set(1, 2, 3, 4) Matrix.identity():setZero() "
                  "Matrix.zero():setIdentity() Quaternion.zero():setIdentity() Quaternion.identity():set(1, 2, 3, 4) "
                  "BoundingBox.empty():set(0, 0, 0, 1, 1, 1) BoundingSphere.empty():set(Vector3.one(), 2)"),
              "");
    expectGlobals({{"Vector2.zero():isZero()", "true"},
                   {"Vector3.zero():isZero()", "true"},
                   {"Vector3.unitZ():z()", "1"},
                   {"Vector4.one():isOne()", "true"},
                   {"Rectangle.empty():isEmpty()", "true"},
                   {"Matrix.identity():isIdentity()", "true"},
                   {"Matrix.zero():determinant()", "0"},
                   {"Quaternion.zero():isZero()", "true"},
                   {"Quaternion.identity():isIdentity()", "true"},
                   {"BoundingBox.empty():isEmpty()", "true"},
                   {"BoundingSphere.empty():isEmpty()", "true"},
                   {"Vector4.unitW():w()", "1"},
                   {"Vector2.unitY():y()", "1"},
                   {"Vector2.one():isOne()", "true"}});
    // The engine's own statics must be untouched as well, not just the values scripts see.
    EXPECT_TRUE(Vector3::zero().isZero());
    EXPECT_TRUE(Matrix::identity().isIdentity());
    EXPECT_TRUE(Quaternion::identity().isIdentity());
    EXPECT_TRUE(Rectangle::empty().isEmpty());
}

TEST_F(MathMembersFromScriptsTest, VectorsAndRectanglesReachTheirNewMembers)
{
    // Worked values: rotating (3, 2) by a quarter turn about (2, 2) turns the offset (1, 0) into
    // (0, 1), giving (2, 3). clamp puts (5, -5) into [0, 1] as (1, 0). Scaling by a vector
    // multiplies componentwise, so (1, 2, 3) by (2, 3, 4) gives (2, 6, 12). smooth with elapsed
    // and response both 1 moves halfway, from 0 to 5.
    ASSERT_EQ(run("colour = Vector3.fromColor(0xFF8000) "
                  "turned = Vector2.new(3, 2) turned:rotate(Vector2.new(2, 2), math.pi / 2) "
                  "followed = Vector3.new() followed:smooth(Vector3.new(10, 0, 0), 1, 1) "
                  "clamped = Vector2.new() Vector2.clamp(Vector2.new(5, -5), Vector2.zero(), Vector2.one(), clamped) "
                  "scaled = Vector3.new(1, 2, 3) scaled:scale(Vector3.new(2, 3, 4)) "
                  "filled = Vector3.new() filled:set({4, 5, 6}) "
                  "copied = Vector3.new() copied:set(filled) "
                  "r = Rectangle.new(1, 2, 3, 4) s = Rectangle.new() s:set(r)"),
              "");
    // The expected components are the colour's bytes scaled by 1/255.
    expectVector("colour", 1.0f, 128.0f / 255.0f, 0.0f);
    expectVector("followed", 5, 0, 0);
    expectVector("scaled", 2, 6, 12);
    expectVector("filled", 4, 5, 6);
    expectVector("copied", 4, 5, 6);
    const Vector2& turned = object<Vector2>("turned");
    EXPECT_NEAR(turned.x, 2.0f, 1e-6f);
    EXPECT_NEAR(turned.y, 3.0f, 1e-6f);
    EXPECT_EQ(object<Vector2>("clamped"), Vector2(1, 0));
    EXPECT_EQ(object<Rectangle>("s"), Rectangle(1, 2, 3, 4));
    // Rectangle.new takes x, y, width and height, so right is 1 + 3 = 4 and bottom is 2 + 4 = 6. A
    // rectangle touching only at the corner (4, 6) still intersects; one starting at x = 5 does
    // not.
    expectGlobals({{"r:left() .. ',' .. r:top() .. ',' .. r:right() .. ',' .. r:bottom()", "1,2,4,6"},
                   {"r:contains(1, 2, 3, 4)", "true"},
                   {"r:contains(0, 0, 1, 1)", "false"},
                   {"r:intersects(4, 6, 1, 1)", "true"},
                   {"r:intersects(5, 0, 1, 1)", "false"},
                   {"Vector4.unitZ():z()", "1"}});
}

TEST_F(MathMembersFromScriptsTest, ConstructorsAndFieldsOfValueClasses)
{
    // Vector3.new of two points gives their difference: (2, 3, 4) - (1, 1, 1) = (1, 2, 3).
    // box:max() and sphere:center() return copies, so setting corner and centre leaves max at (1,
    // 1, 1) and the centre at (1, 2, 3). The setters box:min and sphere:radius do change the
    // objects.
    ASSERT_EQ(
        run("fromArray = Vector3.new({1, 2, 3}) between = Vector3.new(Vector3.new(1, 1, 1), Vector3.new(2, 3, 4)) "
            "copy = Vector3.new(fromArray) copy:x(9) "
            "rotation = Quaternion.new({0, 0, 1, 0}) fromMatrix = Quaternion.new(Matrix.new()) "
            "sameRotation = Quaternion.new(rotation) "
            "moved = Matrix.new({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1}) movedCopy = Matrix.new(moved) "
            "ortho = Matrix.new() Matrix.createOrthographic(4, 4, 1, 10, ortho) "
            "frustumCopy = Frustum.new(Frustum.new(ortho)) "
            "box = BoundingBox.new(0, 0, 0, 1, 1, 1) boxCopy = BoundingBox.new(box) corner = box:max() "
            "corner:x(7) box:min(Vector3.new(-1, -2, -3)) "
            "sphere = BoundingSphere.new(Vector3.new(1, 2, 3), 4) sphere:radius(5) centre = sphere:center() "
            "centre:set(0, 0, 0)"),
        "");
    expectVector("fromArray", 1, 2, 3);
    expectVector("between", 1, 2, 3);
    expectVector("copy", 9, 2, 3);
    EXPECT_EQ(object<Quaternion>("rotation"), Quaternion(0, 0, 1, 0));
    EXPECT_EQ(object<Quaternion>("sameRotation"), Quaternion(0, 0, 1, 0));
    EXPECT_TRUE(object<Quaternion>("fromMatrix").isIdentity());
    // Element 14 of the column-major array holds the z translation, so the copy must carry the 9
    // over.
    EXPECT_FLOAT_EQ(object<Matrix>("movedCopy").m[14], 9.0f);
    Matrix ortho;
    Matrix::createOrthographic(4, 4, 1, 10, &ortho);
    // Frustums are compared through the left plane's distance, against a frustum built in C++ from
    // the same orthographic matrix.
    EXPECT_EQ(object<Frustum>("frustumCopy").getLeft().getDistance(), Frustum(ortho).getLeft().getDistance());
    EXPECT_EQ(object<BoundingBox>("box").min, Vector3(-1, -2, -3));
    EXPECT_EQ(object<BoundingBox>("box").max, Vector3(1, 1, 1));
    EXPECT_EQ(object<BoundingBox>("boxCopy").min, Vector3(0, 0, 0));
    EXPECT_EQ(object<BoundingSphere>("sphere").radius, 5.0f);
    EXPECT_EQ(object<BoundingSphere>("sphere").center, Vector3(1, 2, 3));
    expectGlobals({{"sphere:radius()", "5"}, {"box:max():x()", "1"}});
}

TEST_F(MathMembersFromScriptsTest, MatrixOverloadsGiveTheEngineResults)
{
    // Scalar, two-operand and output-argument overloads are mixed here. Worked values: identity
    // plus identity has 2 on the diagonal, so sum minus identity is identity, negating gives -2,
    // and times 3 gives 6. Translating by (1, 2, 3) and then scaling by (2, 3, 4) decomposes back
    // to those vectors, with nil skipping the rotation output.
    ASSERT_EQ(run("a = Matrix.new() a:add(1) b = Matrix.new() a:add(1, b) "
                  "sum = Matrix.new() Matrix.add(Matrix.identity(), Matrix.identity(), sum) "
                  "difference = Matrix.new() Matrix.subtract(sum, Matrix.identity(), difference) "
                  "negated = Matrix.new() sum:negate(negated) "
                  "product = Matrix.new() Matrix.multiply(sum, 3, product) "
                  "m = Matrix.new() Matrix.createTranslation(1, 2, 3, m) m:scale(2, 3, 4) "
                  "scale = Vector3.new() translation = Vector3.new() decomposed = m:decompose(scale, nil, translation) "
                  "z = Matrix.new() Matrix.createRotationZ(math.pi / 2, z) "
                  "up = Vector3.new() z:getUpVector(up) left = Vector3.new() z:getLeftVector(left) "
                  "forward = Vector3.new() z:getForwardVector(forward) "
                  "turned = Matrix.new() turned:rotate(Quaternion.new(Vector3.unitZ(), math.pi / 2)) "
                  "byAxis = Matrix.new() Matrix.new():rotate(Vector3.unitZ(), math.pi / 2, byAxis) "
                  "mirror = Matrix.new() Matrix.createReflection(Plane.new(0, 1, 0, 0), mirror) "
                  "mirrored = Vector3.new(1, 2, 3) mirror:transformPoint(mirrored) "
                  "look = Matrix.new() Matrix.createLookAt(0, 0, 5, 0, 0, 0, 0, 1, 0, look) "
                  "seen = Vector3.new() look:getTranslation(seen) "
                  "t = Matrix.new() Matrix.createTranslation(5, 0, 0, t) "
                  "direction = Vector3.new(1, 0, 0) t:transformVector(direction) "
                  "point4 = Vector4.new(1, 0, 0, 1) t:transformVector(point4) "
                  "out4 = Vector4.new() t:transformVector(Vector4.new(1, 0, 0, 1), out4) "
                  "out3 = Vector3.new() t:transformVector(1, 0, 0, 1, out3) "
                  "filled = Matrix.new() filled:set({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1})"),
              "");
    // b was written by a:add(1, b) after a:add(1), so the engine replays both steps on one matrix,
    // and the arrays are compared bit for bit.
    Matrix expected;
    expected.add(1.0f);
    expected.add(1.0f, &expected);
    EXPECT_EQ(0, std::memcmp(object<Matrix>("b").m, expected.m, sizeof(expected.m)));
    Matrix twice = Matrix::identity() + Matrix::identity();
    EXPECT_EQ(0, std::memcmp(object<Matrix>("sum").m, twice.m, sizeof(twice.m)));
    EXPECT_TRUE(object<Matrix>("difference").isIdentity());
    EXPECT_FLOAT_EQ(object<Matrix>("negated").m[0], -2.0f);
    EXPECT_FLOAT_EQ(object<Matrix>("product").m[5], 6.0f);
    EXPECT_EQ(global("decomposed"), "true");
    expectVector("scale", 2, 3, 4);
    expectVector("translation", 1, 2, 3);
    // A quarter turn about z takes the x axis to y. The up vector therefore becomes (-1, 0, 0) and
    // left becomes (0, -1, 0), while forward stays on -z.
    expectVector("up", -1, 0, 0);
    expectVector("left", 0, -1, 0);
    expectVector("forward", 0, 0, -1);
    // Reflecting across the plane y = 0 negates only y. Looking from (0, 0, 5) at the origin puts
    // the view translation at (0, 0, -5).
    expectVector("mirrored", 1, -2, 3);
    expectVector("seen", 0, 0, -5);
    expectVector("direction", 1, 0, 0); // a direction ignores the translation
    // With w = 1 the translation of 5 applies, so x goes from 1 to 6, both when written in place
    // and when written through the output argument.
    expectVector("out3", 6, 0, 0);
    EXPECT_EQ(object<Vector4>("point4"), Vector4(6, 0, 0, 1));
    EXPECT_EQ(object<Vector4>("out4"), Vector4(6, 0, 0, 1));
    // Both rotation overloads, by quaternion and by axis and angle, must take the x axis to the y
    // axis.
    for (const char* name : {"turned", "byAxis"})
    {
        SCOPED_TRACE(name);
        Vector3 x(1, 0, 0);
        object<Matrix>(name).transformPoint(&x);
        EXPECT_NEAR(x.x, 0.0f, 1e-6f);
        EXPECT_NEAR(x.y, 1.0f, 1e-6f);
    }
    EXPECT_FLOAT_EQ(object<Matrix>("filled").m[13], 8.0f);
    expectGlobals({{"Matrix.zero():isIdentity()", "false"}, {"Matrix.new():isIdentity()", "true"}});
}

TEST_F(MathMembersFromScriptsTest, QuaternionsComeFromMatricesAndInterpolate)
{
    ASSERT_EQ(run("z = Matrix.new() Matrix.createRotationZ(math.pi / 2, z) "
                  "q = Quaternion.new(0, 0, 0, 0) Quaternion.createFromRotationMatrix(z, q) "
                  "built = Quaternion.new(z) "
                  "quarter = Quaternion.new(Vector3.unitZ(), math.pi / 2) "
                  "half = Quaternion.new() Quaternion.squad(Quaternion.identity(), quarter, Quaternion.identity(), "
                  "quarter, 0.5, half) "
                  "conjugated = Quaternion.new() quarter:conjugate(conjugated) "
                  "kept = Quaternion.new(1, 2, 3, 4) inverted = Quaternion.zero():inverse(kept)"),
              "");
    // A quarter turn about z has z = sin(pi/4) and w = cos(pi/4), which are equal, so one value s
    // checks both.
    const float s = std::sin(static_cast<float>(M_PI) / 4);
    const Quaternion& q = object<Quaternion>("q");
    EXPECT_NEAR(q.z, s, 1e-6f);
    EXPECT_NEAR(q.w, s, 1e-6f);
    EXPECT_EQ(object<Quaternion>("built"), q);
    // squad halfway between identity and the quarter turn, with those same rotations as controls,
    // gives an eighth turn with components sin(pi/8) and cos(pi/8).
    const Quaternion& half = object<Quaternion>("half");
    EXPECT_NEAR(half.z, std::sin(static_cast<float>(M_PI) / 8), 1e-6f);
    EXPECT_NEAR(half.w, std::cos(static_cast<float>(M_PI) / 8), 1e-6f);
    EXPECT_NEAR(object<Quaternion>("conjugated").z, -s, 1e-6f);
    // The zero quaternion has no inverse, so inverse returns false and leaves its output argument
    // as it was.
    EXPECT_EQ(global("inverted"), "false");
    EXPECT_EQ(object<Quaternion>("kept"), Quaternion(1, 2, 3, 4));
}

// Overloads that differ only in the class of their object each reach their own engine test.
TEST_F(MathMembersFromScriptsTest, IntersectionTestsPickTheOverloadOfTheObjectPassed)
{
    // A plane here means n·p + d = 0, so (0, 1, 0, -0.5) is y = 0.5, crossing the unit box, and
    // (0, 1, 0, -5) is y = 5, above it. Volume tests give booleans. Plane tests give -1 for
    // behind, 0 for crossing and 1 for in front. A ray gives the distance to its hit, or -1 for a
    // miss: starting at x = -1 and heading along +x, it reaches the box at distance 1.
    ASSERT_EQ(run("box = BoundingBox.new(0, 0, 0, 1, 1, 1) "
                  "touching = BoundingSphere.new(Vector3.new(2, 0.5, 0.5), 1) "
                  "away = BoundingSphere.new(Vector3.new(5, 5, 5), 1) "
                  "through = Plane.new(0, 1, 0, -0.5) above = Plane.new(0, 1, 0, -5) "
                  "ray = Ray.new(Vector3.new(-1, 0.5, 0.5), Vector3.new(1, 0, 0)) "
                  "frustum = Frustum.new()"),
              "");
    // Frustum.new() without a matrix spans -1 to 1 on each axis, as the corner test below also
    // shows. So the origin lies inside and (2, 0, 0) does not.
    expectGlobals({{"box:intersects(box)", "true"},
                   {"box:intersects(touching)", "true"},
                   {"box:intersects(away)", "false"},
                   {"box:intersects(through)", "0"},
                   {"box:intersects(above)", "-1"},
                   {"box:intersects(ray)", "1"},
                   {"box:intersects(frustum)", "true"},
                   {"touching:intersects(box)", "true"},
                   {"away:intersects(box)", "false"},
                   {"away:intersects(through)", "1"},
                   {"away:intersects(frustum)", "false"},
                   {"through:intersects(box)", "0"},
                   {"through:intersects(away)", "1"},
                   {"through:intersects(above)", "0"},
                   {"ray:intersects(box)", "1"},
                   {"ray:intersects(away)", "-1"},
                   {"ray:intersects(above)", "-1"},
                   {"frustum:intersects(Vector3.new(0, 0, 0))", "true"},
                   {"frustum:intersects(Vector3.new(2, 0, 0))", "false"},
                   {"frustum:intersects(away)", "false"},
                   {"frustum:intersects(box)", "true"},
                   {"frustum:intersects(above)", "-1"},
                   {"frustum:liesBehindAnyPlane(away)", "true"},
                   {"frustum:liesBehindAnyPlane(box)", "false"}});
    // Merging grows a volume to enclose another. The unit box taking the sphere of radius 1 at (5,
    // 5, 5) reaches (6, 6, 6). The unit sphere at the origin taking the box out to x = 3 spans -1
    // to 3, so its centre x is 1 and its radius is 2.
    ASSERT_EQ(run("grown = BoundingBox.new(0, 0, 0, 1, 1, 1) grown:merge(away) "
                  "sphere = BoundingSphere.new(Vector3.new(0, 0, 0), 1) sphere:merge(BoundingBox.new(0, 0, 0, "
                  "3, 0, 0))"),
              "");
    EXPECT_EQ(object<BoundingBox>("grown").max, Vector3(6, 6, 6));
    const BoundingSphere& sphere = object<BoundingSphere>("sphere");
    EXPECT_FLOAT_EQ(sphere.radius, 2.0f);
    EXPECT_EQ(sphere.center, Vector3(1, 0, 0));
}

TEST_F(MathMembersFromScriptsTest, CornersAreWrittenIntoTheScriptsVectors)
{
    // vectors(n) builds a table of n fresh vectors for the getters to fill. Lua tables start at 1,
    // so boxCorners[1] and [5] match engine corners 0 and 4. getCorners lists the four near
    // corners first, so all[5] is the first far corner.
    ASSERT_EQ(run("function vectors(n) local t = {} for i = 1, n do t[i] = Vector3.new() end return t end "
                  "box = BoundingBox.new(0, 0, 0, 1, 2, 3) boxCorners = vectors(8) box:getCorners(boxCorners) "
                  "frustum = Frustum.new() near = vectors(4) far = vectors(4) all = vectors(8) "
                  "frustum:getNearCorners(near) frustum:getFarCorners(far) frustum:getCorners(all) "
                  "b1 = boxCorners[1] b5 = boxCorners[5] n1 = near[1] f1 = far[1] a5 = all[5]"),
              "");
    Vector3 engineCorners[8];
    BoundingBox(0, 0, 0, 1, 2, 3).getCorners(engineCorners);
    EXPECT_EQ(object<Vector3>("b1"), engineCorners[0]);
    EXPECT_EQ(object<Vector3>("b5"), engineCorners[4]);
    expectVector("n1", -1, 1, -1);
    expectVector("f1", 1, 1, 1);
    expectVector("a5", 1, 1, 1);
}

TEST_F(MathMembersFromScriptsTest, PlanesRaysAndFrustumsSetAndReport)
{
    // The planes x = 1, y = 2 and z = 3 meet at (1, 2, 3). setNormal(0, 2, 0) is stored
    // normalised, so q reads y = 1, while the distance 4 is kept. The ray direction (0, 0, 2)
    // becomes (0, 0, 1), and the x translation moves the origin to (2, 2, 3). A normal pointing
    // the opposite way still counts as parallel.
    ASSERT_EQ(run("point = Vector3.new() Plane.intersection(Plane.new(1, 0, 0, -1), Plane.new(0, 1, 0, -2), "
                  "Plane.new(0, 0, 1, -3), point) "
                  "p = Plane.new() p:setNormal(0, 2, 0) p:setDistance(4) q = Plane.new() q:set(p) "
                  "moved = Matrix.new() Matrix.createTranslation(1, 0, 0, moved) "
                  "ray = Ray.new() ray:set(Vector3.new(1, 2, 3), Vector3.new(0, 0, 2)) ray:transform(moved) "
                  "origin = ray:getOrigin() direction = ray:getDirection() "
                  "ortho = Matrix.new() Matrix.createOrthographic(4, 4, 1, 10, ortho) f = Frustum.new(ortho) "
                  "g = Frustum.new() g:set(f) gm = g:getMatrix() into = Matrix.new() g:getMatrix(into) "
                  "planes = {g:getNear(), g:getFar(), g:getBottom(), g:getTop(), g:getLeft(), g:getRight()} "
                  "for i, plane in ipairs(planes) do _G['plane' .. i] = plane end"),
              "");
    expectVector("point", 1, 2, 3);
    expectVector("origin", 2, 2, 3);
    expectVector("direction", 0, 0, 1);
    expectGlobals({{"q:getNormal():y() .. ',' .. q:getDistance()", "1,4"},
                   {"p:isParallel(Plane.new(0, -3, 0, 1))", "true"},
                   {"p:isParallel(Plane.new(1, 0, 0, 0))", "false"}});
    Matrix ortho;
    Matrix::createOrthographic(4, 4, 1, 10, &ortho);
    const Frustum engine(ortho);
    const Plane* expected[] = {&engine.getNear(), &engine.getFar(),  &engine.getBottom(),
                               &engine.getTop(),  &engine.getLeft(), &engine.getRight()};
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        // The chunk stored the planes as plane1 to plane6 so each can be fetched by name, in the
        // same near, far, bottom, top, left, right order as expected.
        const Plane& plane = object<Plane>(("plane" + std::to_string(i + 1)).c_str());
        EXPECT_EQ(plane.getNormal(), expected[i]->getNormal());
        EXPECT_EQ(plane.getDistance(), expected[i]->getDistance());
    }
    // Both getMatrix forms must give back, bit for bit, the matrix the copied frustum was built
    // from.
    EXPECT_EQ(0, std::memcmp(object<Matrix>("gm").m, object<Matrix>("ortho").m, sizeof(Matrix::m)));
    EXPECT_EQ(0, std::memcmp(object<Matrix>("into").m, object<Matrix>("ortho").m, sizeof(Matrix::m)));
}

// A getter's vector or plane is the script's own copy: it outlives the object it came from, and
// changing it leaves that object as it was.
TEST_F(MathMembersFromScriptsTest, GettersOfValueObjectsHandOutCopies)
{
    // Each getter here reads from a temporary object. Two full collections give the collector the
    // chance to free those temporaries before the saved results are read.
    ASSERT_EQ(run("normal = Plane.new(0, 1, 0, 3):getNormal() direction = Ray.new():getDirection() "
                  "near = Frustum.new():getNear() matrix = Frustum.new():getMatrix() "
                  "collectgarbage() collectgarbage() "
                  "p = Plane.new() p:getNormal():set(5, 5, 5) r = Ray.new() r:getOrigin():set(1, 1, 1)"),
              "");
    expectGlobals({{"normal:y()", "1"},
                   {"direction:z()", "1"},
                   {"near:getDistance()", "1"},
                   {"matrix:isIdentity()", "true"},
                   {"p:getNormal():y()", "1"},
                   {"r:getOrigin():isZero()", "true"}});
}

TEST_F(MathMembersFromScriptsTest, CurvesAndMathUtilReachTheirNewMembers)
{
    // The C array reaches the script as light userdata, so evaluate writes straight into this
    // test's memory.
    float out[2] = {-1, -1};
    lua_pushlightuserdata(L, out);
    lua_setglobal(L, "out");
    ASSERT_EQ(run("c = Curve.create(3, 1) c:setPoint(0, 0, {0}, 'LINEAR') c:setPoint(1, 0.5, {10}, "
                  "'LINEAR', {0}, {0}) "
                  "c:setPoint(2, 1, {20}, 'LINEAR', {0}) c:evaluate(0.5, 0, 0.5, 0, out) "
                  "q = Curve.create(2, 5) "
                  "v2 = Vector2.new(0, 3) v3 = Vector3.new(0, 0, 2) v4 = Vector4.new(2, 0, 0, 0) "
                  "MathUtil.normalizeVector(v2) MathUtil.normalizeVector(v3) MathUtil.normalizeVector(v4) "
                  "s2 = Vector2.new() MathUtil.smoothVector(s2, Vector2.new(4, 0), 1, 1) "
                  "s3 = Vector3.new() MathUtil.smoothVector(s3, Vector3.new(0, 4, 0), 1, 3) "
                  "s4 = Vector4.new() MathUtil.smoothVector(s4, Vector4.new(0, 0, 0, 4), 1, 0)"),
              "");
    EXPECT_FLOAT_EQ(out[0], 5.0f);
    EXPECT_FLOAT_EQ(out[1], -1.0f); // one component written
    // q has five components and starts with no quaternion offset, which reads -1. Offset 1 uses
    // components 1 to 4 and fits. Offset 2 would need components 2 to 5, one past the last, so it
    // returns false, keeps 1 and logs the warning checked below. Interpolation names match
    // case-sensitively, and nil gives -1.
    expectGlobals({{"q:getQuaternionOffset()", "-1"},
                   {"q:setQuaternionOffset(1)", "true"},
                   {"q:getQuaternionOffset()", "1"},
                   {"q:setQuaternionOffset(2)", "false"},
                   {"q:getQuaternionOffset()", "1"},
                   {"Curve.getInterpolationType('BOUNCE_OUT_IN')", "46"},
                   {"Curve.getInterpolationType('bounce_out_in')", "-1"},
                   {"Curve.getInterpolationType(nil)", "-1"},
                   {"MathUtil.clamp(5, 0, 1)", "1"},
                   {"MathUtil.clamp(-5, 0, 1)", "0"},
                   {"MathUtil.clamp(0.5, 1, 0)", "0"}});
    EXPECT_NE(warnings().find("does not fit in 5 components"), std::string::npos) << warnings();
    // Each smoothed result equals the gap times elapsed / (elapsed + response): 4 × 1/2 = 2 and 4
    // × 1/4 = 1, while response 0 jumps straight to the target.
    EXPECT_EQ(object<Vector2>("v2"), Vector2(0, 1));
    EXPECT_EQ(object<Vector3>("v3"), Vector3(0, 0, 1));
    EXPECT_EQ(object<Vector4>("v4"), Vector4(1, 0, 0, 0));
    EXPECT_EQ(object<Vector2>("s2"), Vector2(2, 0));
    EXPECT_EQ(object<Vector3>("s3"), Vector3(0, 1, 0));
    EXPECT_EQ(object<Vector4>("s4"), Vector4(0, 0, 0, 4));
}

// What a script may get wrong: each call ends in a Lua error naming the parameter, never in the
// engine reading or writing through a short array or a null pointer.
TEST_F(MathMembersFromScriptsTest, HostileCallsAreScriptErrors)
{
    // The globals made here are shared by every case below. run returns the script's error text,
    // which is empty when a chunk succeeds.
    ASSERT_EQ(run("box = BoundingBox.new(0, 0, 0, 1, 1, 1) frustum = Frustum.new() m = Matrix.new() "
                  "v = Vector3.new() function vectors(n) local t = {} for i = 1, n do t[i] = "
                  "Vector3.new() end "
                  "return t end"),
              "");
    struct Case
    {
        const char* snippet;
        const char* error;
    };
    // Counts are checked against what the engine will touch: eight corners for a box or a whole
    // frustum, four for one face, sixteen numbers for a matrix. A lone vector counts as one value,
    // and nil is reported as null. The parameter count includes self, so getCorners expects 2.
    // Positions count every argument, so slerp's empty table is parameter 12. A wrong self fails
    // in Lua's own argument check, whose message carries the chunk name.
    const Case cases[] = {
        {"box:getCorners(vectors(7))", "Parameter 1 holds 7 values where 8 are needed."},
        {"box:getCorners({})", "Parameter 1 holds 0 values where 8 are needed."},
        {"box:getCorners(v)", "Parameter 1 holds 1 values where 8 are needed."},
        {"box:getCorners(nil)", "Parameter 1 is null where 8 values are needed."},
        {"frustum:getNearCorners(vectors(3))", "Parameter 1 holds 3 values where 4 are needed."},
        {"frustum:getCorners(vectors(4))", "Parameter 1 holds 4 values where 8 are needed."},
        {"box:getCorners(vectors(8), 1)", "Invalid number of parameters (expected 2)."},
        {"box.getCorners(frustum, vectors(8))", "[string \"box.getCorners(frustum, vectors(8))\"]:1: bad argument #1 "
                                                "to 'getCorners' ('BoundingBox' expected.)"},
        {"box:getCorners({1, 2, 3, 4, 5, 6, 7, 8})", ""},
        {"m:getUpVector(nil)", "Failed to convert parameter 1 to type 'Vector3'."},
        {"m:add(1, nil)", "Failed to convert parameter 2 to type 'Matrix'."},
        {"m:transformVector(nil)", "Failed to convert parameter 1 to type 'Vector3'."},
        {"m:transformVector(Vector4.new(), v)", "Failed to convert parameter 2 to type 'Vector4'."},
        {"m:set({1, 2, 3})", "Parameter 1 holds 3 values where 16 are needed."},
        {"v:set({1, 2})", "Parameter 1 holds 2 values where 3 are needed."},
        {"Quaternion.new():set({1})", "Parameter 1 holds 1 values where 4 are needed."},
        {"Quaternion.slerp(0, 0, 0, 1, 0, 0, 0, 1, 0.5, {0}, {0}, {}, {0})",
         "Parameter 12 holds 0 values where 1 are needed."},
        {"Plane.intersection(Plane.new(), Plane.new(), Plane.new(), nil)",
         "Failed to convert parameter 4 to type 'Vector3'."},
        {"box:intersects(v)", "Failed to convert parameter 1 to type 'BoundingBox'."},
        {"box:intersects(nil)", "Failed to convert parameter 1 to type 'BoundingBox'."},
        {"frustum:intersects(m)", "Failed to convert parameter 1 to type 'Vector3'."},
        {"MathUtil.normalizeVector(nil)", "Failed to convert parameter 1 to type 'Vector3'."},
        {"MathUtil.normalizeVector(m)", "Failed to convert parameter 1 to type 'Vector3'."},
        {"Vector3.new({1})", "Parameter 1 holds 1 values where 3 are needed."},
        {"Matrix.new({})", "Parameter 1 holds 0 values where 16 are needed."},
        {"Frustum.new(Vector3.new())", "Failed to convert parameter 1 to type 'Matrix'."},
        {"Curve.create(2, 1):evaluate(0, 0, 1, 0, {})", "Parameter 5 holds 0 values where 1 are needed."},
        {"Curve.create(2, 2):setPoint(0, 0, {1, 2}, 'LINEAR', {1})", "Parameter 5 holds 1 values where 2 are needed."},
        {"Quaternion.createFromRotationMatrix(m, nil)", "Failed to convert parameter 2 to type 'Quaternion'."},
    };
    // Error texts must match exactly, so any change to a message's wording fails here too.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.snippet);
        EXPECT_EQ(run(c.snippet), c.error);
    }
}

} // namespace

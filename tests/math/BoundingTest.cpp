/*
 * Unit tests for bounding boxes, spheres, planes, the frustum and rays, covering construction,
 * intersection, merging and transformation by matrices. Most checks are table driven, and each
 * pair is asserted both ways round so that a.intersects(b) and b.intersects(a) must agree. Tests
 * against a plane expect a side code rather than a bool, and ray tests expect a distance along the
 * ray or Ray::INTERSECTS_NONE. cameraFrustum supplies one perspective frustum whose planes,
 * corners and hits are checked against hand-worked values.
 */
#include "MathExpect.h"

#include "math/BoundingBox.h"
#include "math/BoundingSphere.h"
#include "math/Frustum.h"
#include "math/MathUtil.h"
#include "math/Plane.h"
#include "math/Ray.h"

#include <cmath>

namespace tessera
{
namespace
{

const BoundingBox UNIT_BOX(-1, -1, -1, 1, 1, 1);

/** A camera at the origin looking down -z: 90 degrees wide and high, depth 1 to 10. */
Frustum cameraFrustum()
{
    // The frustum is built from the projection alone, so it sits in view space with the camera at
    // the origin.
    Matrix projection;
    Matrix::createPerspective(90.0f, 1.0f, 1.0f, 10.0f, &projection);
    return Frustum(projection);
}

TEST(BoundingBoxTest, BasicsAndCorners)
{
    EXPECT_TRUE(BoundingBox().isEmpty());
    EXPECT_TRUE(BoundingBox::empty().isEmpty());
    EXPECT_FALSE(UNIT_BOX.isEmpty());
    EXPECT_EQ(BoundingBox(0, 0, 0, 2, 4, 6).getCenter(), Vector3(1, 2, 3));

    Vector3 corners[8];
    BoundingBox(1, 2, 3, 4, 5, 6).getCorners(corners);
    // The z = 6 face comes first, starting at min x and max y and going counter-clockwise as seen
    // from +z. The z = 3 face follows, starting at max x and max y.
    const Vector3 expected[8] = {{1, 5, 6}, {1, 2, 6}, {4, 2, 6}, {4, 5, 6},
                                 {4, 5, 3}, {4, 2, 3}, {1, 2, 3}, {1, 5, 3}};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(corners[i], expected[i]) << "corner " << i;
    }
}

TEST(BoundingBoxTest, Intersections)
{
    struct Case
    {
        BoundingBox other;
        bool expected;
    };
    // The third case overlaps on x and y but ends at z = -1.5, short of the box's z = -1.
    const Case cases[] = {
        {BoundingBox(1, 1, 1, 2, 2, 2), true},      // touching at a corner counts
        {BoundingBox(1.01f, 0, 0, 2, 1, 1), false}, // apart on x
        {BoundingBox(0, 0, -3, 0.5f, 0.5f, -1.5f), false},
        {BoundingBox(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f), true}, // inside
        {BoundingBox(-5, -5, -5, 5, 5, 5), true},                   // around
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(UNIT_BOX.intersects(c.other), c.expected);
        EXPECT_EQ(c.other.intersects(UNIT_BOX), c.expected);
    }

    // A sphere touching a face at one point intersects; one touching an edge's neighbourhood does not.
    EXPECT_TRUE(UNIT_BOX.intersects(BoundingSphere(Vector3(3, 0, 0), 2)));
    EXPECT_TRUE(BoundingSphere(Vector3(3, 0, 0), 2).intersects(UNIT_BOX));
    // The box point nearest (2, 2, 0) is the edge point (1, 1, 0), about 1.4142 away, so radius
    // 1.4 falls short and 1.415 reaches it.
    EXPECT_FALSE(UNIT_BOX.intersects(BoundingSphere(Vector3(2, 2, 0), 1.4f)));
    EXPECT_TRUE(UNIT_BOX.intersects(BoundingSphere(Vector3(2, 2, 0), 1.415f)));
}

TEST(BoundingBoxTest, PlaneSides)
{
    struct Case
    {
        Plane plane;
        float expected;
    };
    // Plane(a, b, c, d) holds the points where a x + b y + c z + d = 0, and FRONT means the whole
    // box lies on the side the normal points to. For Plane(1, 1, 1, -3.5), the box's largest x + y
    // + z is 3, below 3.5, so the whole box is behind.
    const Case cases[] = {
        {Plane(0, 1, 0, 2), Plane::INTERSECTS_FRONT},        // y = -2: box above
        {Plane(0, 1, 0, -2), Plane::INTERSECTS_BACK},        // y = 2: box below
        {Plane(0, 1, 0, 1), Plane::INTERSECTS_INTERSECTING}, // touching the bottom face
        {Plane(1, 1, 0, -1.5f), Plane::INTERSECTS_INTERSECTING},
        {Plane(1, 1, 1, -3.5f), Plane::INTERSECTS_BACK}, // slanted, beyond the (1, 1, 1) corner
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(UNIT_BOX.intersects(c.plane), c.expected);
        EXPECT_EQ(c.plane.intersects(UNIT_BOX), c.expected);
    }
}

TEST(BoundingBoxTest, MergeAndTransform)
{
    BoundingBox box(0, 0, 0, 1, 1, 1);
    // merge takes the per-axis minimum and maximum; z stays at [0, 1] because the other box's z
    // range lies inside it.
    box.merge(BoundingBox(-1, 2, 0, 0, 3, 0.5f));
    EXPECT_EQ(box.min, Vector3(-1, 0, 0));
    EXPECT_EQ(box.max, Vector3(1, 3, 1));

    // A sphere is merged as its box, centre plus or minus radius: here [4, 6] on x and [-1, 1] on
    // y and z.
    box.merge(BoundingSphere(Vector3(5, 0, 0), 1));
    EXPECT_EQ(box.min, Vector3(-1, -1, -1));
    EXPECT_EQ(box.max, Vector3(6, 3, 1));

    // A quarter turn about z of a box that is longer along x gives one longer along y.
    BoundingBox turned(0, 0, 0, 4, 2, 1);
    Matrix rotation;
    Matrix::createRotationZ(MATH_PIOVER2, &rotation);
    // m[12] acts as the x translation. The quarter turn maps x in [0, 4] and y in [0, 2] to x in
    // [-2, 0] and y in [0, 4], and the shift of 10 gives x in [8, 10].
    rotation.m[12] = 10;
    turned.transform(rotation);
    EXPECT_TRUE(near(turned.min, Vector3(8, 0, 0), 1e-5f));
    EXPECT_TRUE(near(turned.max, Vector3(10, 4, 1), 1e-5f));
}

TEST(BoundingSphereTest, Intersections)
{
    const BoundingSphere sphere(Vector3(0, 0, 0), 1);
    // The centres are 3 apart, exactly 1 + 2, so touching counts as intersecting.
    EXPECT_TRUE(sphere.intersects(BoundingSphere(Vector3(3, 0, 0), 2))); // touching
    EXPECT_FALSE(sphere.intersects(BoundingSphere(Vector3(3.01f, 0, 0), 2)));
    EXPECT_TRUE(BoundingSphere().isEmpty());

    struct Case
    {
        Plane plane;
        float expected;
    };
    const Case cases[] = {
        {Plane(0, 1, 0, 1), Plane::INTERSECTS_INTERSECTING}, // tangent
        {Plane(0, 1, 0, 1.5f), Plane::INTERSECTS_FRONT},
        {Plane(0, 1, 0, -1.5f), Plane::INTERSECTS_BACK},
        {Plane(0, 1, 0, 0), Plane::INTERSECTS_INTERSECTING},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(sphere.intersects(c.plane), c.expected);
        EXPECT_EQ(c.plane.intersects(sphere), c.expected);
    }
}

TEST(BoundingSphereTest, MergeSpheres)
{
    BoundingSphere sphere(Vector3(0, 0, 0), 1);
    // A zero-radius sphere leaves this one unchanged, even though its centre lies far outside.
    sphere.merge(BoundingSphere(Vector3(100, 0, 0), 0));
    EXPECT_EQ(sphere.center, Vector3(0, 0, 0));
    EXPECT_EQ(sphere.radius, 1.0f);

    // Already inside, or holding this one.
    sphere.merge(BoundingSphere(Vector3(0.5f, 0, 0), 0.5f));
    EXPECT_EQ(sphere.radius, 1.0f);
    // The other sphere holds this one, since the centre distance of 1 plus radius 1 is at most 3,
    // so merge adopts it as it is.
    sphere.merge(BoundingSphere(Vector3(1, 0, 0), 3));
    EXPECT_EQ(sphere.center, Vector3(1, 0, 0));
    EXPECT_EQ(sphere.radius, 3.0f);

    // Apart: the smallest sphere around both.
    BoundingSphere a(Vector3(0, 0, 0), 1);
    // The spheres span from x = -1 to x = 5, giving radius (4 + 1 + 1) / 2 = 3 about x = 2.
    a.merge(BoundingSphere(Vector3(4, 0, 0), 1));
    EXPECT_TRUE(near(a.center, Vector3(2, 0, 0)));
    EXPECT_FLOAT_EQ(a.radius, 3.0f);
}

TEST(BoundingSphereTest, MergeBox)
{
    BoundingSphere sphere(Vector3(0, 0, 0), 1);
    // A box whose min equals max leaves the sphere unchanged, even though that point lies outside
    // it.
    sphere.merge(BoundingBox(Vector3(5, 5, 5), Vector3(5, 5, 5)));
    EXPECT_EQ(sphere.radius, 1.0f);

    sphere.merge(BoundingBox(0, 0, 0, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(sphere.radius, 1.0f);

    // The far corner (-3, 0, 0) lies outside: the sphere grows to reach it.
    sphere.merge(BoundingBox(-3, 0, 0, 0.5f, 0, 0));
    // The result spans from the old sphere's far side at x = 1 to the corner at x = -3: centre (1
    // - 3) / 2 = -1 and radius 2.
    EXPECT_TRUE(near(sphere.center, Vector3(-1, 0, 0), 1e-5f));
    EXPECT_NEAR(sphere.radius, 2.0f, 1e-5f);
    EXPECT_NEAR(sphere.center.distance(Vector3(-3, 0, 0)), sphere.radius, 1e-5f);
}

TEST(BoundingSphereTest, TransformScalesByTheLargestFactor)
{
    BoundingSphere sphere(Vector3(1, 0, 0), 2);
    Matrix m;
    Matrix::createTranslation(0, 5, 0, &m);
    m.scale(1, 3, 2);
    // With m = translation times scale, the centre (1, 0, 0) is scaled, which leaves it in place,
    // and then lifted 5 on y. The radius grows by the largest factor, 2 * 3 = 6.
    sphere.transform(m);
    EXPECT_EQ(sphere.center, Vector3(1, 5, 0));
    EXPECT_FLOAT_EQ(sphere.radius, 6.0f);
}

TEST(PlaneTest, NormalisationAndDistance)
{
    // Dividing by the normal's length 2 gives normal (0, 1, 0) and distance 2, the plane y = -2;
    // the point at y = 3 is then 3 + 2 = 5 from it.
    const Plane plane(0, 2, 0, 4);
    EXPECT_EQ(plane.getNormal(), Vector3(0, 1, 0));
    EXPECT_EQ(plane.getDistance(), 2.0f);
    EXPECT_FLOAT_EQ(plane.distance(Vector3(7, 3, 9)), 5.0f);

    // A zero normal is kept as it is, with its distance.
    const Plane degenerate(0, 0, 0, 3);
    EXPECT_TRUE(degenerate.getNormal().isZero());
    EXPECT_EQ(degenerate.getDistance(), 3.0f);

    Plane set;
    EXPECT_EQ(set.getNormal(), Vector3(0, 1, 0));
    set.setNormal(3, 0, 0);
    EXPECT_EQ(set.getNormal(), Vector3(1, 0, 0));
    set.setDistance(7);
    EXPECT_EQ(set.getDistance(), 7.0f);
}

TEST(PlaneTest, PlaneAgainstPlane)
{
    const Plane ground(0, 1, 0, 0);
    EXPECT_EQ(ground.intersects(Plane(0, 1, 0, 5)), Plane::INTERSECTS_INTERSECTING);
    // With opposite normals, Plane(0, -1, 0, 5) is y = 5, in front of the ground, and Plane(0, -1,
    // 0, -5) is y = -5, behind it.
    EXPECT_EQ(ground.intersects(Plane(0, -1, 0, 5)), Plane::INTERSECTS_FRONT);
    EXPECT_EQ(ground.intersects(Plane(0, -1, 0, -5)), Plane::INTERSECTS_BACK);
    EXPECT_EQ(ground.intersects(Plane(1, 0, 0, 5)), Plane::INTERSECTS_INTERSECTING);
    // isParallel ignores the normal's sign and length, so (0, -3, 0) counts as parallel.
    EXPECT_TRUE(ground.isParallel(Plane(0, -3, 0, 1)));
    EXPECT_FALSE(ground.isParallel(Plane(0, 1, 0.01f, 1)));
}

TEST(PlaneTest, ThreePlaneIntersection)
{
    Vector3 point;
    // Each plane fixes one coordinate, x = 1, y = 2 and z = 3, so they meet at (1, 2, 3).
    Plane::intersection(Plane(1, 0, 0, -1), Plane(0, 1, 0, -2), Plane(0, 0, 1, -3), &point);
    EXPECT_TRUE(near(point, Vector3(1, 2, 3)));

    // x + y = 2 and y = x meet where x = y = 1, on z = 0.
    Plane::intersection(Plane(1, 1, 0, -2), Plane(-1, 1, 0, 0), Plane(0, 0, 1, 0), &point);
    EXPECT_TRUE(near(point, Vector3(1, 1, 0)));

    // Two parallel planes: no single point, and the output is left alone.
    Vector3 untouched(9, 9, 9);
    Plane::intersection(Plane(1, 0, 0, -1), Plane(1, 0, 0, -2), Plane(0, 0, 1, -3), &untouched);
    EXPECT_EQ(untouched, Vector3(9, 9, 9));
}

TEST(PlaneTest, Transform)
{
    Plane plane(0, 1, 0, -1); // y = 1
    Matrix m;
    Matrix::createTranslation(0, 2, 0, &m);
    m.rotateZ(-MATH_PIOVER2); // turns +y onto +x, then lifts by 2
    // Points are rotated first, so y = 1 becomes x = 1, and the lift along y slides within that
    // plane, which leaves the distance at -1.
    plane.transform(m);
    // The plane x = 1, lifted: still x = 1, facing +x.
    EXPECT_TRUE(near(plane.getNormal(), Vector3(1, 0, 0)));
    EXPECT_NEAR(plane.getDistance(), -1.0f, 1e-6f);

    Plane scaled(0, 1, 0, -1);
    Matrix::createScale(1, 4, 1, &m);
    // Scaling y by 4 moves y = 1 to y = 4, so the normalised distance becomes -4.
    scaled.transform(m);
    EXPECT_TRUE(near(scaled.getNormal(), Vector3(0, 1, 0)));
    EXPECT_NEAR(scaled.getDistance(), -4.0f, 1e-6f);

    // A singular matrix changes nothing.
    Plane kept(0, 1, 0, -1);
    kept.transform(Matrix::zero());
    EXPECT_EQ(kept.getNormal(), Vector3(0, 1, 0));
    EXPECT_EQ(kept.getDistance(), -1.0f);
}

TEST(FrustumTest, PlanesAndCorners)
{
    const Frustum frustum = cameraFrustum();
    // The planes face inward: the near plane z = -1 has normal (0, 0, -1), the far plane z = -10
    // has normal (0, 0, 1), and the side normals tilt 45 degrees because the field of view is 90
    // degrees.
    EXPECT_TRUE(near(frustum.getNear().getNormal(), Vector3(0, 0, -1)));
    EXPECT_NEAR(frustum.getNear().getDistance(), -1.0f, 1e-5f);
    EXPECT_TRUE(near(frustum.getFar().getNormal(), Vector3(0, 0, 1)));
    EXPECT_NEAR(frustum.getFar().getDistance(), 10.0f, 1e-4f);
    const float h = std::sqrt(0.5f);
    EXPECT_TRUE(near(frustum.getLeft().getNormal(), Vector3(h, 0, -h)));
    EXPECT_TRUE(near(frustum.getRight().getNormal(), Vector3(-h, 0, -h)));
    EXPECT_TRUE(near(frustum.getBottom().getNormal(), Vector3(0, h, -h)));
    EXPECT_TRUE(near(frustum.getTop().getNormal(), Vector3(0, -h, -h)));

    Vector3 corners[8];
    frustum.getCorners(corners);
    // At 90 degrees the half-width equals the depth, so the corners lie at plus or minus 1 for z =
    // -1 and plus or minus 10 for z = -10.
    const Vector3 expected[8] = {{-1, 1, -1},   {-1, -1, -1},   {1, -1, -1},     {1, 1, -1},
                                 {10, 10, -10}, {10, -10, -10}, {-10, -10, -10}, {-10, 10, -10}};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_TRUE(near(corners[i], expected[i], 1e-4f)) << "corner " << i;
    }

    Matrix m;
    frustum.getMatrix(&m);
    // m[11] of -1 is the perspective term that copies -z into w.
    EXPECT_EQ(m.m[11], -1.0f);

    // The default frustum comes from the identity: the cube [-1, 1].
    const Frustum cube;
    EXPECT_TRUE(cube.getMatrix().isIdentity());
    EXPECT_TRUE(cube.intersects(0, 0, 0));
    EXPECT_FALSE(cube.intersects(0, 1.5f, 0));
}

TEST(FrustumTest, PointsSpheresAndBoxes)
{
    const Frustum frustum = cameraFrustum();
    struct PointCase
    {
        Vector3 point;
        bool inside;
    };
    const PointCase points[] = {
        {Vector3(0, 0, -5), true},    {Vector3(0, 0, 5), false}, // behind the camera
        {Vector3(0, 0, -11), false},                             // beyond the far plane
        {Vector3(2, 0, -2), false},                              // exactly on the right plane counts as outside
        {Vector3(1.9f, 0, -2), true},
    };
    for (const PointCase& c : points)
    {
        EXPECT_EQ(frustum.intersects(c.point), c.inside) << c.point.x << ", " << c.point.z;
    }

    // Tangent to the near plane of the unit cube from outside: still intersecting.
    const Frustum cube;
    // The cube's z = -1 face is 1 from the centre at z = -2, so radius 1 just touches it and 0.999
    // falls short.
    EXPECT_TRUE(cube.intersects(BoundingSphere(Vector3(0, 0, -2), 1)));
    EXPECT_FALSE(cube.intersects(BoundingSphere(Vector3(0, 0, -2), 0.999f)));
    // (0, 0, 2) lies 3 behind the near plane z = -1, so radius 3 just reaches it and 0.5 does not.
    EXPECT_TRUE(BoundingSphere(Vector3(0, 0, 2), 3).intersects(frustum));
    EXPECT_FALSE(BoundingSphere(Vector3(0, 0, 2), 0.5f).intersects(frustum));

    EXPECT_TRUE(frustum.intersects(BoundingBox(-1, -1, -6, 1, 1, -4)));
    EXPECT_TRUE(BoundingBox(4, -1, -5, 6, 1, -4).intersects(frustum)); // straddles the right side
    // At z = -5 the frustum reaches out to x = 5, so a box starting at x = 7 lies wholly outside,
    // while the box from 4 to 6 above straddles that edge.
    EXPECT_FALSE(frustum.intersects(BoundingBox(7, -1, -5, 8, 1, -4)));
}

TEST(FrustumTest, PlaneSides)
{
    const Frustum frustum = cameraFrustum();
    // z = 0.5 facing -z has the whole frustum, z from -1 to -10, in front of it; the same plane
    // facing +z has the frustum behind.
    EXPECT_EQ(frustum.intersects(Plane(0, 0, -1, 0.5f)), Plane::INTERSECTS_FRONT);
    EXPECT_EQ(Plane(0, 0, 1, -0.5f).intersects(frustum), Plane::INTERSECTS_BACK);
    EXPECT_EQ(frustum.intersects(Plane(0, 0, 1, 5)), Plane::INTERSECTS_INTERSECTING);
    EXPECT_EQ(frustum.intersects(Plane(1, 0, 0, 0)), Plane::INTERSECTS_INTERSECTING);
}

TEST(RayTest, ConstructionNormalises)
{
    const Ray defaultRay;
    EXPECT_EQ(defaultRay.getOrigin(), Vector3(0, 0, 0));
    EXPECT_EQ(defaultRay.getDirection(), Vector3(0, 0, 1));

    Ray ray(1, 2, 3, 0, 5, 0);
    EXPECT_EQ(ray.getDirection(), Vector3(0, 1, 0));
    ray.setDirection(3, 0, 4);
    EXPECT_TRUE(near(ray.getDirection(), Vector3(0.6f, 0, 0.8f)));
    ray.setOrigin(Vector3(4, 4, 4));
    EXPECT_EQ(ray.getOrigin(), Vector3(4, 4, 4));
}

using RayDeathTest = ::testing::Test;

TEST_F(RayDeathTest, ZeroDirectionIsFatal)
{
    // Normalising a zero direction is fatal both in the constructor and in setDirection, with exit
    // code 255.
    EXPECT_EXIT(Ray(Vector3(1, 2, 3), Vector3::zero()), ::testing::ExitedWithCode(255),
                "tessera::Ray::normalize -- Invalid ray object; a ray's direction must be non-zero\\.");
    Ray ray;
    EXPECT_EXIT(ray.setDirection(0, 0, 0), ::testing::ExitedWithCode(255), "must be non-zero");
}

TEST(RayTest, TransformByZeroMatrixCollapsesWithoutReport)
{
    Ray ray(Vector3(1, 1, 1), Vector3(0, 0, 1));
    ray.transform(Matrix::zero());
    EXPECT_TRUE(ray.getDirection().isZero());
    EXPECT_TRUE(ray.getOrigin().isZero());

    Ray moved(Vector3(0, 0, 0), Vector3(1, 0, 0));
    Matrix m;
    Matrix::createTranslation(0, 0, 5, &m);
    m.scale(3);
    // The origin, transformed as a point, picks up only the translation, and the scaled direction
    // is normalised back to (1, 0, 0).
    moved.transform(m);
    EXPECT_EQ(moved.getOrigin(), Vector3(0, 0, 5));
    EXPECT_EQ(moved.getDirection(), Vector3(1, 0, 0));
}

TEST(RayTest, AgainstPlanes)
{
    struct Case
    {
        Ray ray;
        Plane plane;
        float expected;
    };
    // Distances run along the normalised direction. From the origin along (0, 1, 1), the plane y =
    // 2 is reached at (0, 2, 2), sqrt(8) away, and a ray lying in the plane gives 0.
    const Case cases[] = {
        {Ray(0, 5, 0, 0, -1, 0), Plane(0, 1, 0, 0), 5.0f},
        {Ray(0, 5, 0, 0, 1, 0), Plane(0, 1, 0, 0), Ray::INTERSECTS_NONE}, // heading away
        {Ray(0, 5, 0, 1, 0, 0), Plane(0, 1, 0, 0), Ray::INTERSECTS_NONE}, // parallel, off the plane
        {Ray(3, 0, 0, 1, 0, 0), Plane(0, 1, 0, 0), 0.0f},                 // parallel, on the plane
        {Ray(0, 0, 0, 0, 1, 1), Plane(0, 1, 0, -2), std::sqrt(8.0f)},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(c.ray.intersects(c.plane), c.expected, 1e-6f);
        EXPECT_NEAR(c.plane.intersects(c.ray), c.expected, 1e-6f);
    }
}

TEST(RayTest, AgainstSpheresAndBoxes)
{
    struct Case
    {
        const char* name;
        Ray ray;
        float sphere; // distance to the unit sphere at the origin
        float box;    // distance to UNIT_BOX
    };
    const Case cases[] = {
        {"hit from outside", Ray(0, 0, -5, 0, 0, 1), 4.0f, 4.0f},
        {"miss", Ray(0, 3, -5, 0, 0, 1), Ray::INTERSECTS_NONE, Ray::INTERSECTS_NONE},
        // From inside, the sphere gives the exit distance and the box a negative entry distance.
        {"inside", Ray(0, 0, 0, 1, 0, 0), 1.0f, -1.0f},
        // Pointing away: the box misses, the sphere's far root is behind the origin.
        {"away", Ray(0, 0, 5, 0, 0, 1), -4.0f, Ray::INTERSECTS_NONE},
        {"diagonal", Ray(-3, -3, 0, 1, 1, 0), 3 * std::sqrt(2.0f) - 1, 2 * std::sqrt(2.0f)},
    };
    // In the diagonal case the ray passes through the origin: it meets the sphere 1 short of the
    // centre's distance of 3 * sqrt(2), and the box at its (-1, -1, 0) edge, 2 * sqrt(2) away.
    const BoundingSphere sphere(Vector3::zero(), 1);
    for (const Case& c : cases)
    {
        EXPECT_NEAR(c.ray.intersects(sphere), c.sphere, 1e-5f) << c.name;
        EXPECT_NEAR(sphere.intersects(c.ray), c.sphere, 1e-5f) << c.name;
        EXPECT_NEAR(c.ray.intersects(UNIT_BOX), c.box, 1e-5f) << c.name;
        EXPECT_NEAR(UNIT_BOX.intersects(c.ray), c.box, 1e-5f) << c.name;
    }
}

TEST(RayTest, AgainstFrustum)
{
    // The result is the distance to the nearest frustum plane ahead. From (20, 0, -5) heading -x,
    // the right plane at z = -5 is reached at x = 5, 15 along the ray.
    const Frustum frustum = cameraFrustum();
    // From the camera: the nearest plane ahead is the near plane.
    EXPECT_NEAR(Ray(0, 0, 0, 0, 0, -1).intersects(frustum), 1.0f, 1e-5f);
    EXPECT_NEAR(frustum.intersects(Ray(0, 0, 0, 0, 0, -1)), 1.0f, 1e-5f);
    // Behind the camera, heading away.
    EXPECT_EQ(Ray(0, 0, 5, 0, 0, 1).intersects(frustum), Ray::INTERSECTS_NONE);
    // Outside to the side, heading into the frustum.
    EXPECT_NEAR(Ray(20, 0, -5, -1, 0, 0).intersects(frustum), 15.0f, 1e-4f);
}

} // namespace
} // namespace tessera

// Ray and sweep queries with their hit filters.
#include "physics/PhysicsFixture.h"

#include "graphics/HeightField.h"
#include "math/Ray.h"

using namespace tessera;

namespace
{

using Shape = PhysicsCollisionShape;
using Hit = PhysicsController::HitResult;

/** Skips one object and rejects hits on another. */
class Filter : public PhysicsController::HitFilter
{
public:
    // Returning true from filter takes the object out before any hit is made on it; hit counts
    // each call, and returning false throws that hit away, so the query goes on to the next
    // object.
    bool filter(PhysicsCollisionObject* object) override { return object == skip; }
    bool hit(const Hit& result) override
    {
        ++asked;
        return result.object != reject;
    }

    PhysicsCollisionObject* skip = nullptr;
    PhysicsCollisionObject* reject = nullptr;
    int asked = 0;
};

// Two static unit boxes on the z axis, one at the origin and one at z = 5, both in the path of the
// ray below.
class PhysicsQueryTest : public test::PhysicsTest
{
protected:
    void SetUp() override
    {
        test::PhysicsTest::SetUp();
        nearBox = box(Vector3(0, 0, 0), Vector3::one(), 0.0f)->getCollisionObject();
        farBox = box(Vector3(0, 0, 5), Vector3::one(), 0.0f)->getCollisionObject();
    }

    // From (0, 0, -10) along +z over 20 units.
    bool ray(Hit* hit, PhysicsController::HitFilter* filter = nullptr)
    {
        // Starts at z = -10 and runs 20 units, so it ends at z = 10, beyond both boxes.
        return physics->rayTest(Ray(Vector3(0, 0, -10), Vector3(0, 0, 1)), 20.0f, hit, filter);
    }

    PhysicsCollisionObject* nearBox = nullptr;
    PhysicsCollisionObject* farBox = nullptr;
};

TEST_F(PhysicsQueryTest, RayReportsTheNearestHit)
{
    Hit hit;
    ASSERT_TRUE(ray(&hit));
    EXPECT_EQ(hit.object, nearBox);
    // The near box's front face at z = -0.5 is 9.5 units from the start: a fraction of 9.5 / 20 =
    // 0.475, with the normal facing back along -z.
    EXPECT_NEAR(hit.point.z, -0.5f, 1e-4f);
    EXPECT_NEAR(hit.fraction, 9.5f / 20.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    // No result pointer is needed to learn that something was hit.
    EXPECT_TRUE(ray(nullptr));
}

TEST_F(PhysicsQueryTest, FiltersSkipObjectsAndRejectHits)
{
    struct Case
    {
        const char* name;
        PhysicsCollisionObject* skip;
        PhysicsCollisionObject* reject;
        PhysicsCollisionObject* expected; // null: no hit
    };
    // Skipping the near box and rejecting the far one leaves nothing to hit.
    const Case cases[] = {
        {"nothing filtered", nullptr, nullptr, nearBox},
        {"nearest skipped", nearBox, nullptr, farBox},
        {"nearest hit rejected", nullptr, nearBox, farBox},
        {"everything refused", nearBox, farBox, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Filter filter;
        filter.skip = c.skip;
        filter.reject = c.reject;
        Hit hit;
        // 42 is no fraction a hit along the ray could give, so finding it afterwards shows a miss
        // wrote nothing.
        hit.fraction = 42.0f;
        EXPECT_EQ(ray(&hit, &filter), c.expected != nullptr);
        if (c.expected)
            EXPECT_EQ(hit.object, c.expected);
        else
            EXPECT_EQ(hit.fraction, 42.0f) << "a miss leaves the result alone";
        // hit is asked at least once whenever a hit is reported; with both boxes refused it may
        // never be asked, the near one being skipped first.
        EXPECT_GE(filter.asked, c.expected ? 1 : 0);
    }
}

TEST_F(PhysicsQueryTest, RaysOfNoLengthHitNothing)
{
    Hit hit;
    // Lengths of 0 and -0.0 both count as no length; the third ray has length but points away from
    // both boxes.
    EXPECT_FALSE(physics->rayTest(Ray(Vector3(0, 0, 0), Vector3(0, 0, 1)), 0.0f, &hit));
    EXPECT_FALSE(physics->rayTest(Ray(Vector3(0, 0, -10), Vector3(0, 0, 1)), -0.0f, &hit));
    EXPECT_FALSE(physics->rayTest(Ray(Vector3(0, 0, -10), Vector3(0, 0, -1)), 2.0f, &hit)) << "pointing away";
}

TEST_F(PhysicsQueryTest, SphereSweepStopsWhereItFirstTouches)
{
    Node* ball = node("ball");
    ball->setTranslation(0, 0, -10);
    ball->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT, Shape::sphere(0.5f));
    PhysicsCollisionObject* sphere = ball->getCollisionObject();

    Hit hit;
    // The second argument is where the sphere is swept to: from z = -10 to 10, 20 units; with
    // radius 0.5 it touches the face at -0.5 when its centre reaches -1, 9 units in, so 9 / 20.
    ASSERT_TRUE(physics->sweepTest(sphere, Vector3(0, 0, 10), &hit));
    EXPECT_EQ(hit.object, nearBox) << "never itself";
    EXPECT_NEAR(hit.fraction, 9.0f / 20.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_NEAR(hit.point.z, -0.5f, 1e-3f);

    Filter filter;
    filter.skip = nearBox;
    ASSERT_TRUE(physics->sweepTest(sphere, Vector3(0, 0, 10), &hit, &filter));
    EXPECT_EQ(hit.object, farBox);
    // With the near box skipped, it touches the far one's face at 4.5 with its centre at 4: 14
    // units in, so 14 / 20.
    EXPECT_NEAR(hit.fraction, 14.0f / 20.0f, 1e-3f);

    EXPECT_FALSE(physics->sweepTest(sphere, Vector3(0, 0, -12), &hit)) << "away from both boxes";
}

TEST_F(PhysicsQueryTest, OnlyBoxesSpheresAndCapsulesSweep)
{
    HeightField* field = HeightField::create(4, 4);
    Node* ground = node("ground");
    ground->setTranslation(0, 0, -10);
    ground->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, Shape::heightfield(field));
    field->release();
    // A height field and a null object cannot be swept, and both answer false.
    EXPECT_FALSE(physics->sweepTest(ground->getCollisionObject(), Vector3(0, 0, 10)));
    EXPECT_FALSE(physics->sweepTest(nullptr, Vector3(0, 0, 10)));

    Node* capsule = node("capsule");
    capsule->setTranslation(0, 0, -10);
    capsule->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT, Shape::capsule(0.5f, 2.0f));
    // A capsule can, and its sweep along the same line hits something.
    EXPECT_TRUE(physics->sweepTest(capsule->getCollisionObject(), Vector3(0, 0, 10)));
}

} // namespace

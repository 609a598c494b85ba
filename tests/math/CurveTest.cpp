/*
 * Exercises Curve through its public calls: creation limits, point and tangent setters, name
 * lookup, and evaluate over whole curves, sub-ranges and loop blends. Each test builds curves
 * through small helpers that hold the pointer from Curve::create in CurvePtr, so that reference is
 * dropped when the helper's result leaves scope. Expected values are traced from interpolation
 * formulas at exact binary fractions such as 0.25 and 0.125, which lets many checks demand exact
 * equality. Quaternion checks read components 1 to 4 of a six-component curve and compare them
 * with rotations about z.
 */
#include "MathExpect.h"

#include "math/Curve.h"
#include "math/MathUtil.h"
#include "support/LogCapture.h"

#include <cmath>
#include <string>

namespace tessera
{
namespace
{

/** A reference held by the test, released at the end. */
struct CurvePtr
{
    // Takes over the single reference that Curve::create returns; the test adds none of its own.
    explicit CurvePtr(Curve* curve) : curve(curve) {}
    // Drops the held reference when the wrapper leaves scope.
    ~CurvePtr() { safeRelease(curve); }
    Curve* operator->() const { return curve; }
    // Public so a test can compare it with nullptr before calling through operator->.
    Curve* curve;
};

/** One component from 0 at time 0 to 1 at time 1, with out tangent 2 and in tangent 3. */
CurvePtr unitSegment(Curve::InterpolationType type)
{
    // The tangents go only where a segment reads them: the out tangent of the first point and the
    // in tangent of the second, with nullptr for the unused sides.
    CurvePtr curve(Curve::create(2, 1));
    const float zero = 0.0f, one = 1.0f, two = 2.0f, three = 3.0f;
    curve->setPoint(0, 0.0f, &zero, type, nullptr, &two);
    curve->setPoint(1, 1.0f, &one, type, &three, nullptr);
    return curve;
}

float evaluateAt(const CurvePtr& curve, float time)
{
    // A sentinel far from every expected value, so a call that leaves the output untouched shows
    // up as -99 in the failure message.
    float value = -99.0f;
    curve->evaluate(time, &value);
    return value;
}

TEST(CurveTest, CreateGivesLinearPointsFromZeroToOne)
{
    // A fresh curve spans times 0 to 1, has no quaternion part (offset -1) and evaluates to zero
    // before any point is set; the 7s make an unwritten output visible.
    CurvePtr curve(Curve::create(3, 2));
    ASSERT_NE(curve.curve, nullptr);
    EXPECT_EQ(curve->getRefCount(), 1u);
    EXPECT_EQ(curve->getPointCount(), 3u);
    EXPECT_EQ(curve->getComponentCount(), 2u);
    EXPECT_EQ(curve->getStartTime(), 0.0f);
    EXPECT_EQ(curve->getEndTime(), 1.0f);
    EXPECT_EQ(curve->getQuaternionOffset(), -1);
    float value[2] = {7, 7};
    curve->evaluate(0.5f, value);
    EXPECT_EQ(value[0], 0.0f);
    EXPECT_EQ(value[1], 0.0f);
}

TEST(CurveTest, RefusesWhatWouldReachOutsideThePoints)
{
    // Captures warnings for the whole test, so the later text searches see everything logged since
    // this line.
    test::LogCapture warnings;
    // Zero points is refused, with a warning prefixed by the method's qualified name.
    EXPECT_EQ(Curve::create(0, 3), nullptr);
    EXPECT_NE(warnings.text().find("tessera::Curve::create -- "), std::string::npos);

    CurvePtr curve(Curve::create(3, 1));
    const float value = 5.0f;
    // Index 3 on a three-point curve is one past the end; setTangent with index 7 must be refused
    // as well.
    EXPECT_FALSE(curve->setPoint(3, 0.5f, &value, Curve::LINEAR));
    EXPECT_FALSE(curve->setTangent(7, Curve::LINEAR, &value, &value));
    EXPECT_NE(warnings.text().find("Point index 3 is out of range"), std::string::npos);

    // A quaternion needs four components starting at the offset, and this curve has only one.
    EXPECT_FALSE(curve->setQuaternionOffset(0));
}

TEST(CurveTest, CountsAreCappedBeforeAnythingIsAllocated)
{
    test::LogCapture warnings;
    struct Case
    {
        unsigned int points;
        unsigned int components;
    };
    // Every row must be refused. The second overflows a 32-bit product, and in the last 65536 ×
    // 65536 is 2^32, which wraps to exactly 0 in unsigned int, so a limit checked on the wrapped
    // total would let it through.
    const Case refused[] = {
        {Curve::MAX_POINT_COUNT + 1, 1},
        {4000000000u, 4000000000u},
        {2, Curve::MAX_VALUE_COUNT},
        {1u << 16, 1u << 16},
    };
    for (const Case& c : refused)
    {
        // The streamed counts name the failing row in the gtest output.
        EXPECT_EQ(Curve::create(c.points, c.components), nullptr) << c.points << " x " << c.components;
    }
    EXPECT_NE(warnings.text().find("is too large"), std::string::npos);
}

TEST(CurveTest, PointsAreReTimedInAnyOrder)
{
    // Re-timing 0, 0.5, 1 to 0, 0.1, 0.2 from the end: the last point briefly lies before the middle one.
    CurvePtr curve(Curve::create(3, 1));
    const float values[] = {0.0f, 10.0f, 20.0f};
    const float before[] = {0.0f, 0.5f, 1.0f};
    const float after[] = {0.0f, 0.1f, 0.2f};
    // Lays the points out at 0, 0.5 and 1 first, so every later re-timing starts from ordered
    // data.
    for (unsigned int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(curve->setPoint(i, before[i], &values[i], Curve::LINEAR));
    }
    // Counts i down from 2 to 0; the unsigned test i-- > 0 stops after 0 without wrapping.
    for (unsigned int i = 3; i-- > 0;)
    {
        EXPECT_TRUE(curve->setPoint(i, after[i], &values[i], Curve::LINEAR)) << "point " << i;
    }
    EXPECT_FLOAT_EQ(curve->getEndTime(), 0.2f);
    // 0.15 lies half way between time 0.1 (value 10) and time 0.2 (value 20), so linear gives 15.
    EXPECT_FLOAT_EQ(evaluateAt(curve, 0.15f), 15.0f);
    EXPECT_EQ(evaluateAt(curve, 1.0f), 20.0f) << "clamped to the new end";
}

TEST(CurveTest, TimesOutOfOrderEvaluateInsideThePoints)
{
    // Falling, repeated and unordered times: every type, plain, over sub-ranges and looping.
    const float times[] = {0.0f, 0.8f, 0.2f, 0.2f, 1.0f, 0.5f};
    const float values[] = {0.0f, 8.0f, 2.0f, 3.0f, 10.0f, 5.0f};
    // Casts each integer from BEZIER to BOUNCE_OUT_IN, covering every enumerator value between
    // them.
    for (int type = Curve::BEZIER; type <= Curve::BOUNCE_OUT_IN; ++type)
    {
        CurvePtr curve(Curve::create(6, 1));
        for (unsigned int i = 0; i < 6; ++i)
        {
            curve->setPoint(i, times[i], &values[i], static_cast<Curve::InterpolationType>(type));
        }
        // Steps of 0.125 are an exact binary fraction, so the loop reaches 1.5 without drift:
        // seventeen samples before, inside and after the points.
        for (float time = -0.5f; time <= 1.5f; time += 0.125f)
        {
            // NaN fails isfinite, so an output left unwritten is caught as well as one computed as
            // NaN or infinity.
            float value = NAN;
            curve->evaluate(time, &value);
            // Only the types up to STEP are checked for a finite result; the easing types only
            // have to run.
            if (type <= Curve::STEP)
            {
                EXPECT_TRUE(std::isfinite(value)) << "type " << type << " at " << time;
            }
            // The three sub-range and loop forms run on the same unordered points at each sample.
            curve->evaluate(time, 0.3f, 0.9f, 0.0f, &value);
            curve->evaluate(time, 0.1f, 0.7f, 0.25f, &value);
            curve->evaluate(time, 0.0f, 1.0f, 0.25f, &value);
        }
    }
}

TEST(CurveTest, InterpolationTypeNames)
{
    // Lookup matches the exact upper-case enumerator name; lower case, a trailing space, an empty
    // string and nullptr all give -1.
    EXPECT_EQ(Curve::getInterpolationType("BEZIER"), Curve::BEZIER);
    EXPECT_EQ(Curve::getInterpolationType("LINEAR"), Curve::LINEAR);
    EXPECT_EQ(Curve::getInterpolationType("QUADRATIC_IN_OUT"), Curve::QUADRATIC_IN_OUT);
    // ELASTIC_OUT_IN is 38 and BOUNCE_OUT_IN, where the type loops stop, is 46.
    EXPECT_EQ(Curve::getInterpolationType("ELASTIC_OUT_IN"), 38);
    EXPECT_EQ(Curve::getInterpolationType("BOUNCE_OUT_IN"), 46);
    EXPECT_EQ(Curve::getInterpolationType("linear"), -1);
    EXPECT_EQ(Curve::getInterpolationType("LINEAR "), -1);
    EXPECT_EQ(Curve::getInterpolationType(""), -1);
    EXPECT_EQ(Curve::getInterpolationType(nullptr), -1);
    // lerp(0.25, 2, 6) = 2 + 0.25 · (6 − 2) = 3.
    EXPECT_FLOAT_EQ(Curve::lerp(0.25f, 2.0f, 6.0f), 3.0f);
}

TEST(CurveTest, CubicTypesFollowTheirFormulas)
{
    // Values 0 and 1, from's out tangent 2, to's in tangent 3.
    struct Case
    {
        Curve::InterpolationType type;
        float quarter;
        float half;
    };
    const Case cases[] = {
        // 2·3t(1 − t)² + 3·3t²(1 − t) + t³
        {Curve::BEZIER, 2 * 3 * 0.25f * 0.5625f + 3 * 3 * 0.0625f * 0.75f + 0.015625f, 0.75f + 1.125f + 0.125f},
        // (3t² − 2t³) + 2·(t³ − 2t² + t) + 3·(t³ − t²)
        {Curve::HERMITE, 0.15625f + 2 * 0.140625f + 3 * -0.046875f, 0.5f + 2 * 0.125f + 3 * -0.125f},
        {Curve::FLAT, 0.15625f, 0.5f},
        // Two points: both computed tangents are the chord, which makes the curve a straight line.
        {Curve::SMOOTH, 0.25f, 0.5f},
        // The neighbours are the ends themselves: (−3t³ + 3t² + 3t + 1)/6 + t³/6
        {Curve::BSPLINE, (-3 * 0.015625f + 3 * 0.0625f + 0.75f + 1) / 6 + 0.015625f / 6,
         (-0.375f + 0.75f + 1.5f + 1) / 6 + 0.125f / 6},
        {Curve::LINEAR, 0.25f, 0.5f},
        {Curve::STEP, 0.0f, 0.0f},
    };
    // For BEZIER the tangents act as inner control values 2 and 3, giving 1.28125 at 0.25 and 2 at
    // 0.5; HERMITE treats them as slopes, giving 0.296875 and 0.375; FLAT ignores them.
    for (const Case& c : cases)
    {
        // Rebuilt per case so both points carry the case's type.
        const CurvePtr curve = unitSegment(c.type);
        EXPECT_EQ(evaluateAt(curve, 0.0f), 0.0f) << c.type;
        // 1e-6 allows for float rounding in the cubic terms; the ends must come out exact.
        EXPECT_NEAR(evaluateAt(curve, 0.25f), c.quarter, 1e-6f) << c.type;
        EXPECT_NEAR(evaluateAt(curve, 0.5f), c.half, 1e-6f) << c.type;
        EXPECT_EQ(evaluateAt(curve, 1.0f), 1.0f) << c.type;
    }
}

TEST(CurveTest, EasingTypesFollowTheirFormulas)
{
    struct Case
    {
        Curve::InterpolationType type;
        float quarter;
        float half;
    };
    // Computed independently in double precision from the easing definitions.
    const Case cases[] = {
        {Curve::QUADRATIC_IN, 0.0625, 0.25},
        {Curve::QUADRATIC_OUT, 0.4375, 0.75},
        {Curve::QUADRATIC_IN_OUT, 0.125, 0.5},
        {Curve::QUADRATIC_OUT_IN, 0.375, 0.5},
        {Curve::CUBIC_IN, 0.015625, 0.125},
        {Curve::CUBIC_OUT, 0.578125, 0.875},
        {Curve::CUBIC_IN_OUT, 0.0625, 0.5},
        {Curve::CUBIC_OUT_IN, 0.4375, 0.5},
        {Curve::QUARTIC_IN, 0.00390625, 0.0625},
        {Curve::QUARTIC_OUT, 0.68359375, 0.9375},
        {Curve::QUARTIC_IN_OUT, 0.03125, 0.5},
        {Curve::QUARTIC_OUT_IN, 0.46875, 0.5},
        {Curve::QUINTIC_IN, 0.0009765625, 0.03125},
        {Curve::QUINTIC_OUT, 0.762695312, 0.96875},
        {Curve::QUINTIC_IN_OUT, 0.015625, 0.5},
        {Curve::QUINTIC_OUT_IN, 0.484375, 0.5},
        {Curve::SINE_IN, 0.0761204675, 0.292893219},
        {Curve::SINE_OUT, 0.382683432, 0.707106781},
        {Curve::SINE_IN_OUT, 0.146446609, 0.5},
        {Curve::SINE_OUT_IN, 0.353553391, 0.5},
        {Curve::EXPONENTIAL_IN, 0.00055308437, 0.006737947},
        {Curve::EXPONENTIAL_OUT, 0.917915001, 0.993262053},
        {Curve::EXPONENTIAL_IN_OUT, 0.0033689735, 0.5},
        {Curve::EXPONENTIAL_OUT_IN, 0.496631027, 0.5000227},
        {Curve::CIRCULAR_IN, 0.0317541634, 0.133974596},
        {Curve::CIRCULAR_OUT, 0.661437828, 0.866025404},
        {Curve::CIRCULAR_IN_OUT, 0.0669872981, 0.5},
        {Curve::CIRCULAR_OUT_IN, 0.433012702, 0.5},
        {Curve::ELASTIC_IN, -0.00055308437, -0.0033689735},
        {Curve::ELASTIC_OUT, 0.958957501, 1.00336897},
        {Curve::ELASTIC_IN_OUT, 0.00258078343, 0.5},
        {Curve::ELASTIC_OUT_IN, 0.497419217, 0.499996058},
        {Curve::OVERSHOOT_IN, -0.0641365625, -0.0876975},
        {Curve::OVERSHOOT_OUT, 0.817409688, 1.0876975},
        {Curve::OVERSHOOT_IN_OUT, -0.0996818375, 0.5},
        {Curve::OVERSHOOT_OUT_IN, 0.599681838, 0.5},
        {Curve::BOUNCE_IN, 0.0273437687, 0.23437499},
        {Curve::BOUNCE_OUT, 0.47265625, 0.76562501},
        {Curve::BOUNCE_IN_OUT, 0.117187495, 0.5},
        {Curve::BOUNCE_OUT_IN, 0.3828125, 0.5},
    };
    // ELASTIC and OVERSHOOT leave [0, 1] in the middle, yet every easing must still land exactly
    // on 0 and 1 at the ends.
    for (const Case& c : cases)
    {
        const CurvePtr curve = unitSegment(c.type);
        EXPECT_EQ(evaluateAt(curve, 0.0f), 0.0f) << c.type;
        // The looser 2e-6 leaves room for float rounding of the sine, exponential and root terms
        // against the double-precision expectations.
        EXPECT_NEAR(evaluateAt(curve, 0.25f), c.quarter, 2e-6f) << c.type;
        EXPECT_NEAR(evaluateAt(curve, 0.5f), c.half, 2e-6f) << c.type;
        EXPECT_EQ(evaluateAt(curve, 1.0f), 1.0f) << c.type;
    }
}

TEST(CurveTest, EqualEndValuesHoldForEveryType)
{
    // Starts at -1, the value name lookup gives for unknown names, so an unknown type is covered
    // too.
    for (int type = -1; type <= Curve::BOUNCE_OUT_IN; ++type)
    {
        CurvePtr curve(Curve::create(2, 1));
        // Tangents of 40 on both sides would pull BEZIER or HERMITE far from 5, so the exact 5
        // required at every sample means equal end values come back unchanged whatever the
        // tangents and type.
        const float five = 5.0f, tangent = 40.0f;
        curve->setPoint(0, 0.0f, &five, static_cast<Curve::InterpolationType>(type), &tangent, &tangent);
        curve->setPoint(1, 1.0f, &five, static_cast<Curve::InterpolationType>(type), &tangent, &tangent);
        for (float t : {0.1f, 0.3f, 0.77f})
        {
            EXPECT_EQ(evaluateAt(curve, t), 5.0f) << "type " << type << " at " << t;
        }
    }
}

TEST(CurveTest, UnknownTypeEvaluatesAsLinear)
{
    // Lower-case "linear" is not a known name, so the curve gets type -1; getting 0.25 back
    // matches straight interpolation.
    const CurvePtr curve = unitSegment(static_cast<Curve::InterpolationType>(Curve::getInterpolationType("linear")));
    EXPECT_FLOAT_EQ(evaluateAt(curve, 0.25f), 0.25f);
}

/** Four points with uneven spacing: times 0, 0.25, 0.75, 1 and values 0, 1, 3, 2. */
CurvePtr fourPoints(Curve::InterpolationType type)
{
    CurvePtr curve(Curve::create(4, 1));
    const float times[] = {0.0f, 0.25f, 0.75f, 1.0f};
    const float values[] = {0.0f, 1.0f, 3.0f, 2.0f};
    for (unsigned int i = 0; i < 4; ++i)
    {
        // No tangents are passed, so SMOOTH and BSPLINE must take their shape from the
        // neighbouring points.
        curve->setPoint(i, times[i], &values[i], type);
    }
    return curve;
}

// SMOOTH's Hermite basis at t = 0.5 is 0.5, 0.5, 0.125 and −0.125, so the middle segment gives
// 0.5·1 + 0.5·3 + 0.125·1 − 0.125·(2/3) ≈ 2.0417; the B-spline sum is 94/48 ≈ 1.958.
TEST(CurveTest, NeighbouringPointsShapeSmoothAndBSpline)
{
    // Middle segment at its half way: SMOOTH's tangents are 3·0.25/0.75 = 1 out and 1·0.5/0.75 in.
    EXPECT_NEAR(evaluateAt(fourPoints(Curve::SMOOTH), 0.5f), 0.5f + 1.5f + 0.125f - 0.125f * 2 / 3, 1e-6f);
    // B-spline weights at t = 0.5: 1/48, 23/48, 23/48, 1/48.
    EXPECT_NEAR(evaluateAt(fourPoints(Curve::BSPLINE), 0.5f), (0 + 23 + 69 + 2) / 48.0f, 1e-6f);
    // The first segment: t = 0.5 between times 0 and 0.25.
    EXPECT_NEAR(evaluateAt(fourPoints(Curve::LINEAR), 0.125f), 0.5f, 1e-6f);
    // 0.875 is half way from time 0.75 (value 3) to time 1 (value 2): 2.5.
    EXPECT_NEAR(evaluateAt(fourPoints(Curve::LINEAR), 0.875f), 2.5f, 1e-6f);
    // Exactly on a point's time the point's own value comes back.
    EXPECT_EQ(evaluateAt(fourPoints(Curve::LINEAR), 0.75f), 3.0f);
}

CurvePtr rampToTen()
{
    // Two linear points, 0 at time 0 and 10 at time 1, shared by the clamping and loop checks.
    CurvePtr curve(Curve::create(2, 1));
    const float zero = 0.0f, ten = 10.0f;
    curve->setPoint(0, 0.0f, &zero, Curve::LINEAR);
    curve->setPoint(1, 1.0f, &ten, Curve::LINEAR);
    return curve;
}

TEST(CurveTest, ClampingAndLoopBlending)
{
    const CurvePtr curve = rampToTen();
    EXPECT_FLOAT_EQ(evaluateAt(curve, 0.25f), 2.5f);
    // Outside [0, 1] with no blend time the value clamps to the nearer end.
    EXPECT_EQ(evaluateAt(curve, 1.5f), 10.0f);
    EXPECT_EQ(evaluateAt(curve, -0.5f), 0.0f);

    // Past the end with a loop blend time: half way back from the last value to the first.
    float value = 0.0f;
    // 0.25 past the end with a blend time of 0.5 is half the blend, so the value is 10 − 0.5 · 10
    // = 5.
    curve->evaluate(1.25f, 0.0f, 1.0f, 0.5f, &value);
    EXPECT_FLOAT_EQ(value, 5.0f);
    // 0.125 past the end is a quarter of the blend: 10 − 2.5 = 7.5.
    curve->evaluate(1.125f, 0.0f, 1.0f, 0.5f, &value);
    EXPECT_FLOAT_EQ(value, 7.5f);
    // Before the start: from the first point towards the last.
    curve->evaluate(-0.125f, 0.0f, 1.0f, 0.5f, &value);
    // 0.125 before the start is a quarter of the blend time, which gives 2.5 on the 0-to-10 range.
    EXPECT_FLOAT_EQ(value, 2.5f);
}

/** Values 0, 10, 20 at the times firstTime, 0.5 and 1. */
CurvePtr threePoints(float firstTime)
{
    CurvePtr curve(Curve::create(3, 1));
    const float times[] = {firstTime, 0.5f, 1.0f};
    const float values[] = {0.0f, 10.0f, 20.0f};
    for (unsigned int i = 0; i < 3; ++i)
    {
        curve->setPoint(i, times[i], &values[i], Curve::LINEAR);
    }
    return curve;
}

TEST(CurveTest, SubRanges)
{
    struct Case
    {
        float firstTime;
        float time;
        float startTime;
        float endTime;
        float expected;
    };
    // The time is a fraction of the sub-range: in [0.5, 1], 0.5 maps to time 0.75 and value 15.
    // The fourth case expects 5, the value at 0.25, so its end of 0.75 resolves to the point at
    // 0.5 and the fraction spans [0, 0.5]. In the fifth the range [0.2, 1] puts 0.5 at time 0.6, a
    // fifth of the way from 10 to 20: 12.
    const Case cases[] = {
        {0.0f, 0.0f, 0.5f, 1.0f, 10.0f}, // the range starts on the middle point
        {0.0f, 0.5f, 0.5f, 1.0f, 15.0f},
        {0.0f, 1.0f, 0.5f, 1.0f, 20.0f},
        {0.0f, 0.5f, 0.0f, 0.75f, 5.0f}, // it ends on the segment holding the end time: [0, 0.5]
        // A start time before every point: the range starts at the first point.
        {0.2f, 0.5f, 0.1f, 1.0f, 12.0f},
        {0.2f, 0.0f, 0.1f, 0.05f, 0.0f},
    };
    for (const Case& c : cases)
    {
        const CurvePtr curve = threePoints(c.firstTime);
        float value = -1.0f;
        curve->evaluate(c.time, c.startTime, c.endTime, 0.0f, &value);
        // Streams every input of the case, so a failure names the case without counting rows.
        EXPECT_FLOAT_EQ(value, c.expected)
            << "time " << c.time << " in [" << c.startTime << ", " << c.endTime << "], first point at " << c.firstTime;
    }
}

TEST(CurveTest, SinglePointCurve)
{
    // One point leaves no segment, so any time, range and blend must return its values unchanged,
    // even with an easing type.
    CurvePtr curve(Curve::create(1, 2));
    const float value[] = {3.0f, 4.0f};
    curve->setPoint(0, 0.0f, value, Curve::BOUNCE_IN);
    float dst[2] = {0, 0};
    curve->evaluate(0.7f, 0.2f, 0.9f, 0.5f, dst);
    EXPECT_EQ(dst[0], 3.0f);
    EXPECT_EQ(dst[1], 4.0f);
}

/** Components: a scale, then a quaternion turning a quarter about z, then a trailing scalar. */
CurvePtr rotationCurve(Curve::InterpolationType type, float outTangent = 0.0f)
{
    // Six components: the quaternion takes slots 1 to 4 as x, y, z, w, leaving 0 and 5 as plain
    // values.
    CurvePtr curve(Curve::create(2, 6));
    EXPECT_TRUE(curve->setQuaternionOffset(1));
    // s = sin(π/4) = cos(π/4), so (0, 0, s, s) is a quarter turn about z and (0, 0, 0, 1) the
    // identity.
    const float s = std::sin(MATH_PI / 4);
    const float from[] = {0, 0, 0, 0, 1, 100};
    const float to[] = {10, 0, 0, s, s, 200};
    // Only the quaternion slots get outTangent; the plain components keep zero tangents in every
    // call.
    const float tangent[] = {0, outTangent, outTangent, outTangent, outTangent, 0};
    curve->setPoint(0, 0.0f, from, type, tangent, tangent);
    curve->setPoint(1, 1.0f, to, type, tangent, tangent);
    return curve;
}

Quaternion quaternionAt(const CurvePtr& curve, float time, float* first = nullptr, float* last = nullptr)
{
    float dst[6];
    curve->evaluate(time, dst);
    if (first)
    {
        *first = dst[0];
    }
    if (last)
    {
        *last = dst[5];
    }
    // Slots 1 to 4 are read in x, y, z, w order, matching the offset set in rotationCurve.
    return Quaternion(dst[1], dst[2], dst[3], dst[4]);
}

Quaternion aboutZ(float angle)
{
    // Half-angle form: a turn by angle about z has z = sin(angle / 2) and w = cos(angle / 2).
    return Quaternion(0, 0, std::sin(angle / 2), std::cos(angle / 2));
}

TEST(CurveTest, QuaternionComponentsInterpolateSpherically)
{
    // Offset 2 would put w at index 5, past the last of five components.
    EXPECT_FALSE(CurvePtr(Curve::create(2, 5))->setQuaternionOffset(2));

    float first = 0, last = 0;
    // At 0.5 the plain components are linear, 0 to 10 giving 5 and 100 to 200 giving 150, while
    // the rotation is half the quarter turn, π/4.
    const Quaternion linear = quaternionAt(rotationCurve(Curve::LINEAR), 0.5f, &first, &last);
    EXPECT_TRUE(near(linear, aboutZ(MATH_PI / 4)));
    EXPECT_FLOAT_EQ(first, 5.0f);
    EXPECT_FLOAT_EQ(last, 150.0f);

    // Easing reshapes the parameter: QUADRATIC_IN at 0.5 turns a quarter of the way.
    EXPECT_TRUE(near(quaternionAt(rotationCurve(Curve::QUADRATIC_IN), 0.5f), aboutZ(MATH_PI / 8), 1e-5f));

    // BEZIER with zero tangents from time 0 to time 1: the parameter is t³.
    // The plain component follows the same cubic: 10·t³.
    const Quaternion bezier = quaternionAt(rotationCurve(Curve::BEZIER), 0.5f, &first);
    EXPECT_TRUE(near(bezier, aboutZ(MATH_PIOVER2 * 0.125f), 1e-5f));
    EXPECT_FLOAT_EQ(first, 1.25f);

    // FLAT: the parameter is 3t² − 2t³.
    EXPECT_TRUE(near(quaternionAt(rotationCurve(Curve::FLAT), 0.25f), aboutZ(MATH_PIOVER2 * 0.15625f), 1e-5f));

    // STEP holds the first point's value until the end, so the identity is required exactly, with
    // zero tolerance.
    EXPECT_TRUE(near(quaternionAt(rotationCurve(Curve::STEP), 0.5f), Quaternion::identity(), 0.0f));
}

TEST(CurveTest, NegativeQuaternionParameterSwapsTheEnds)
{
    // HERMITE with tangents of -2 at both ends: at t = 0.25 the parameter is
    // 0.15625 − 2·0.140625 − 2·(−0.046875) < 0.
    const CurvePtr curve = rotationCurve(Curve::HERMITE, -2.0f);
    // 0.15625 − 0.28125 + 0.09375 = −0.03125.
    const float s = 0.15625f - 2.0f * 0.140625f - 2.0f * -0.046875f;
    Quaternion expected;
    // The expectation slerps from the end rotation toward the identity with that negative
    // parameter as it stands.
    Quaternion::slerp(aboutZ(MATH_PIOVER2), Quaternion::identity(), s, &expected);
    EXPECT_TRUE(near(quaternionAt(curve, 0.25f), expected));
}

} // namespace
} // namespace tessera

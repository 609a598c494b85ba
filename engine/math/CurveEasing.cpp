/*
 * Maps a segment fraction t through the easing named by a curve interpolation type, so that
 * Curve's linear blend follows the eased fraction. easeCurveFraction sorts the type into a family
 * by enumerator ranges and hands it to that family's function. Types below QUADRATIC_IN or above
 * BOUNCE_OUT_IN return t unchanged. The dispatch relies on Curve.h listing each family's variants
 * consecutively as in, out, in-out, out-in.
 */
#include "math/CurveEasing.h"

#include "math/Curve.h"
#include "math/MathUtil.h"

#include <cmath>

namespace tessera
{

namespace
{

// Piecewise parabolas with one shared leading coefficient. Traced: bounce(0) is 0, and bounce(1)
// shifts s to 0.04545456, giving 7.5625 · 0.00206612 + 0.984375 = 1.
float bounce(float s)
{
    if (s < 0.36363637f)
    {
        return 7.5625f * s * s;
    }
    if (s < 0.72727275f)
    {
        s -= 0.54545456f;
        return 7.5625f * s * s + 0.75f;
    }
    if (s < 0.90909094f)
    {
        s -= 0.8181818f;
        return 7.5625f * s * s + 0.9375f;
    }
    s -= 0.95454544f;
    return 7.5625f * s * s + 0.984375f;
}

// With k = 15.125t, each branch is a quadratic in t. At t = 0 the result is 0, at t = 0.5 it is
// 8.25 · 0.5 − 3.625 = 0.5, and at t = 1 it is 15.125 − 14.125 = 1.
float bounceOutIn(float t)
{
    const float k = 15.125f * t;
    if (t < 0.18181819f)
    {
        return k * t;
    }
    if (t < 0.36363637f)
    {
        return (k - 8.25f) * t + 1.5f;
    }
    if (t < 0.45454547f)
    {
        return (k - 12.375f) * t + 3.0f;
    }
    if (t < 0.5f)
    {
        return (k - 14.4375f) * t + 3.9375f;
    }
    if (t <= 0.54545456f)
    {
        return (15.8125f - k) * t - 3.625f;
    }
    if (t <= 0.6363636f)
    {
        return (17.875f - k) * t - 4.75f;
    }
    if (t <= 0.8181818f)
    {
        return (22.0f - k) * t - 7.375f;
    }
    return (30.25f - k) * t - 14.125f;
}

// Repeated multiplication; an exponent of 0 or less gives 1. Only exponents 3 to 5 reach it here.
float power(float value, int exponent)
{
    float result = 1.0f;
    for (int i = 0; i < exponent; ++i)
    {
        result *= value;
    }
    return result;
}

/** The polynomial families: t^n eased in, out, in then out, and out then in. */
float polynomial(int family, int exponent, float t)
{
    // Example for t = 0.5: CUBIC_OUT gives (−0.5)³ + 1 = 0.875 and QUARTIC_OUT gives 1 − 0.0625 =
    // 0.9375. At t = 0.25, CUBIC_OUT_IN gives (−0.125 + 1) · 0.5 = 0.4375.
    const float u = 2.0f * t - 1.0f;
    switch (family)
    {
    case 0:
        return power(t, exponent);
    case 1:
        // An odd power's curve mirrors through the end point; an even one's is folded back up.
        return exponent % 2 ? power(t - 1.0f, exponent) + 1.0f : 1.0f - power(t - 1.0f, exponent);
    case 2:
        if (2.0f * t < 1.0f)
        {
            return power(2.0f * t, exponent) * 0.5f;
        }
        return exponent % 2 ? (power(2.0f * t - 2.0f, exponent) + 2.0f) * 0.5f
                            : -(power(2.0f * t - 2.0f, exponent) - 2.0f) * 0.5f;
    default:
        if (exponent % 2)
        {
            return (power(u, exponent) + 1.0f) * 0.5f;
        }
        return u < 0.0f ? (1.0f - power(u, exponent)) * 0.5f : (power(u, exponent) + 1.0f) * 0.5f;
    }
}

float quadratic(int type, float t)
{
    const float u = 2.0f * t - 1.0f;
    switch (type)
    {
    case Curve::QUADRATIC_IN:
        return t * t;
    case Curve::QUADRATIC_OUT:
        return t * (2.0f - t);
    case Curve::QUADRATIC_IN_OUT:
        return 2.0f * t < 1.0f ? 2.0f * t * 2.0f * t * 0.5f : (1.0f - u * (u - 2.0f)) * 0.5f;
    default:
        // OUT_IN: t = 0.25 gives 2 · 0.25 · 0.75 = 0.375 and t = 0.75 gives 0.625; both halves
        // meet at 0.5.
        return t < 0.5f ? 2.0f * t * (1.0f - t) : 2.0f * t * (t - 1.0f) + 1.0f;
    }
}

float sine(int type, float t)
{
    const float u = 2.0f * t - 1.0f;
    switch (type)
    {
    case Curve::SINE_IN:
        return 1.0f - std::cos(t * MATH_PIOVER2);
    case Curve::SINE_OUT:
        return std::sin(t * MATH_PIOVER2);
    case Curve::SINE_IN_OUT:
        return (1.0f - std::cos(t * MATH_PI)) * 0.5f;
    default:
        // At t = 0.5 both halves give 0.5, since sin(π/2) · 0.5 and 1 − cos(0) · 0.5 agree.
        return t < 0.5f ? std::sin(t * MATH_PI) * 0.5f : 1.0f - std::cos(u * MATH_PIOVER2) * 0.5f;
    }
}

float exponential(int type, float t)
{
    const float u = 2.0f * t - 1.0f;
    switch (type)
    {
    case Curve::EXPONENTIAL_IN:
        // The end checks pin the results exactly, because the exponentials only approach 0 and 1;
        // EXPONENTIAL_IN at t = 0 would otherwise give exp(−10).
        return t == 0.0f ? 0.0f : std::exp(10.0f * (t - 1.0f));
    case Curve::EXPONENTIAL_OUT:
        return t == 1.0f ? 1.0f : 1.0f - std::exp(-10.0f * t);
    case Curve::EXPONENTIAL_IN_OUT:
        if (t == 0.0f || t == 1.0f)
        {
            return t;
        }
        return t < 0.5f ? std::exp(10.0f * u) * 0.5f : 1.0f - std::exp(-10.0f * u) * 0.5f;
    default:
        if (t == 0.0f || t == 1.0f)
        {
            return t;
        }
        return t < 0.5f ? 0.5f - std::exp(-20.0f * t) * 0.5f : 0.5f + std::exp(20.0f * (t - 1.0f)) * 0.5f;
    }
}

float circular(int type, float t)
{
    const float u = 2.0f * t - 1.0f;
    // For t in [0, 1], each square root's argument stays between 0 and 1.
    switch (type)
    {
    case Curve::CIRCULAR_IN:
        return 1.0f - std::sqrt(1.0f - t * t);
    case Curve::CIRCULAR_OUT:
        return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Curve::CIRCULAR_IN_OUT:
        if (2.0f * t < 1.0f)
        {
            return (1.0f - std::sqrt(1.0f - 4.0f * t * t)) * 0.5f;
        }
        return (std::sqrt(1.0f - (2.0f * t - 2.0f) * (2.0f * t - 2.0f)) + 1.0f) * 0.5f;
    default:
        return u < 0.0f ? std::sqrt(1.0f - u * u) * 0.5f : (2.0f - std::sqrt(1.0f - u * u)) * 0.5f;
    }
}

float elastic(int type, float t)
{
    // Pins the ends so that every elastic variant starts at exactly 0 and ends at exactly 1.
    if (t == 0.0f || t == 1.0f)
    {
        return t;
    }
    const float u = 2.0f * t - 1.0f;
    switch (type)
    {
    case Curve::ELASTIC_IN:
        return -std::sin((t - 1.0f - 0.075f) * MATH_PIX2 / 0.3f) * std::exp(10.0f * (t - 1.0f));
    case Curve::ELASTIC_OUT:
        return std::sin((t - 0.075f) * MATH_PIX2 / 0.3f) * std::exp(-10.0f * t) + 1.0f;
    case Curve::ELASTIC_IN_OUT:
    {
        const float a = (u - 0.1125f) * MATH_PIX2 / 0.45f;
        return u < 0.0f ? -std::sin(a) * std::exp(10.0f * u) * 0.5f : std::sin(a) * std::exp(-10.0f * u) * 0.5f + 1.0f;
    }
    default:
    {
        // The decay exponent is 0 at both ends and −10 at t = 0.5 from either side, so the
        // oscillation is largest at the ends and smallest in the middle.
        const float k = 2.0f * t >= 1.0f ? 10.0f * (2.0f * t - 2.0f) : -20.0f * t;
        return std::sin((2.0f * t - 0.1125f) * MATH_PIX2 / 0.45f) * std::exp(k) * 0.5f + 0.5f;
    }
    }
}

float overshoot(int type, float t)
{
    const float u = 2.0f * t - 1.0f;
    switch (type)
    {
    case Curve::OVERSHOOT_IN:
        // The curve dips below 0 before rising: at t = 0.5 it is (1.35079 − 1.70158) · 0.25, about
        // −0.088.
        return (2.70158f * t - 1.70158f) * t * t;
    case Curve::OVERSHOOT_OUT:
        return (2.70158f * (t - 1.0f) + 1.70158f) * (t - 1.0f) * (t - 1.0f) + 1.0f;
    case Curve::OVERSHOOT_IN_OUT:
    {
        if (2.0f * t < 1.0f)
        {
            return 2.0f * t * 2.0f * t * (3.5949094f * 2.0f * t - 2.5949094f) * 0.5f;
        }
        const float s = 2.0f * t - 2.0f;
        return ((3.5949094f * s + 2.5949094f) * s * s + 2.0f) * 0.5f;
    }
    default:
    {
        // The slope term flips with the sign of u, so each half overshoots away from the middle
        // value 0.5.
        const float slope = u >= 0.0f ? 3.5949094f * u - 2.5949094f : 3.5949094f * u + 2.5949094f;
        return (slope * u * u + 1.0f) * 0.5f;
    }
    }
}

float bouncing(int type, float t)
{
    switch (type)
    {
    case Curve::BOUNCE_IN:
        // IN mirrors bounce through both axes; IN_OUT runs that mirror over the first half and
        // bounce over the second, each scaled into half the range.
        return 1.0f - bounce(1.0f - t);
    case Curve::BOUNCE_OUT:
        return bounce(t);
    case Curve::BOUNCE_IN_OUT:
        return t < 0.5f ? (1.0f - bounce(1.0f - 2.0f * t)) * 0.5f : bounce(2.0f * t - 1.0f) * 0.5f + 0.5f;
    default:
        return bounceOutIn(t);
    }
}

} // namespace

float easeCurveFraction(int type, float t)
{
    // BEZIER through STEP are below QUADRATIC_IN, so the cubic bases and LINEAR receive the raw
    // fraction.
    if (type < Curve::QUADRATIC_IN || type > Curve::BOUNCE_OUT_IN)
    {
        return t;
    }
    if (type <= Curve::QUADRATIC_OUT_IN)
    {
        return quadratic(type, t);
    }
    if (type <= Curve::QUINTIC_OUT_IN)
    {
        // Cubic, quartic and quintic come in groups of four: in, out, in-out, out-in.
        const int offset = type - Curve::CUBIC_IN;
        // Offset 3 (CUBIC_OUT_IN) gives family 3 with exponent 3, offset 4 (QUARTIC_IN) gives
        // family 0 with exponent 4, and offset 11 (QUINTIC_OUT_IN) gives family 3 with exponent 5.
        return polynomial(offset % 4, 3 + offset / 4, t);
    }
    if (type <= Curve::SINE_OUT_IN)
    {
        return sine(type, t);
    }
    if (type <= Curve::EXPONENTIAL_OUT_IN)
    {
        return exponential(type, t);
    }
    if (type <= Curve::CIRCULAR_OUT_IN)
    {
        return circular(type, t);
    }
    if (type <= Curve::ELASTIC_OUT_IN)
    {
        return elastic(type, t);
    }
    if (type <= Curve::OVERSHOOT_OUT_IN)
    {
        return overshoot(type, t);
    }
    return bouncing(type, t);
}

} // namespace tessera

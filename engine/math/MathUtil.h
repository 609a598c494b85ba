#pragma once

#include <cmath>

namespace tessera
{

constexpr float MATH_PI = 3.14159265358979323846f;
constexpr float MATH_PIOVER2 = 1.57079632679489661923f;
constexpr float MATH_PIX2 = 6.28318530717958647693f;
constexpr float MATH_DEG_TO_RAD_FACTOR = 0.0174532925f;
constexpr float MATH_RAD_TO_DEG_FACTOR = 57.29577951f;
/** Below this length a vector is treated as zero and never divided by. */
constexpr float MATH_FLOAT_SMALL = 2e-37f;
constexpr float MATH_EPSILON = 1e-6f;

inline constexpr float degreesToRadians(float degrees)
{
    return degrees * MATH_DEG_TO_RAD_FACTOR;
}
inline constexpr float radiansToDegrees(float radians)
{
    return radians * MATH_RAD_TO_DEG_FACTOR;
}

/** Scalar helpers shared by the math types. */
class MathUtil
{
public:
    MathUtil() = delete;

    /**
     * Moves *x towards target by elapsedTime / (elapsedTime + responseTime): a frame-rate
     * independent low-pass filter. Nothing happens unless elapsedTime > 0.
     */
    static void smooth(float* x, float target, float elapsedTime, float responseTime);

    /** As above, with riseTime used while the value climbs towards the target and fallTime otherwise. */
    static void smooth(float* x, float target, float elapsedTime, float riseTime, float fallTime);

    /** Raised to min first, then lowered to max, so an inverted range gives max. */
    static float clamp(float value, float min, float max)
    {
        const float raised = value < min ? min : value;
        return raised > max ? max : raised;
    }

    /** The integer nearest zero within the int range: larger numbers saturate, and NaN is 0. */
    static int saturatingInt(double value)
    {
        if (!(value == value))
        {
            return 0;
        }
        if (value >= 2147483647.0)
        {
            return 2147483647;
        }
        if (value <= -2147483648.0)
        {
            return -2147483647 - 1;
        }
        return static_cast<int>(value);
    }

    /**
     * The vectors' normalisation: a vector of length exactly 1 is left bit for bit, and one too
     * short to divide by (a zero vector above all) is left as it is.
     */
    template <class Vector>
    static void normalizeVector(Vector* v)
    {
        const float n = v->lengthSquared();
        if (n == 1.0f)
        {
            return;
        }
        const float len = std::sqrt(n);
        if (len < MATH_FLOAT_SMALL)
        {
            return;
        }
        v->scale(1.0f / len);
    }

    /** The vector form of smooth. */
    template <class Vector>
    static void smoothVector(Vector* v, const Vector& target, float elapsedTime, float responseTime)
    {
        if (elapsedTime > 0)
        {
            *v += (target - *v) * (elapsedTime / (elapsedTime + responseTime));
        }
    }
};

} // namespace tessera

/*
 * Shared gtest helpers for the math tests: the PrintTo overloads make gtest print vectors and
 * quaternions as component tuples in failure output, and the near overloads compare components one
 * by one against an absolute tolerance, returning an AssertionResult that names the first
 * component out of range. Each typed overload passes the address of its first member, x or the
 * matrix array m, with a count of 2, 3, 4 or 16, so it depends on those members lying next to each
 * other in memory.
 */
#pragma once

#include "math/Matrix.h"
#include "math/Quaternion.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessera
{

// Default absolute tolerance for near; tests pass 0 where the arithmetic is exact.
constexpr float MATH_TOLERANCE = 1e-6f;

inline void PrintTo(const Vector2& v, std::ostream* os)
{
    *os << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(const Vector3& v, std::ostream* os)
{
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline void PrintTo(const Vector4& v, std::ostream* os)
{
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline void PrintTo(const Quaternion& q, std::ostream* os)
{
    *os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

inline ::testing::AssertionResult near(const float* actual, const float* expected, int count, float tolerance)
{
    for (int i = 0; i < count; ++i)
    {
        // Written as a negated <= so a NaN on either side fails; with tolerance 0 only equal
        // values pass, and −0 against 0 counts as equal.
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
        {
            return ::testing::AssertionFailure() << "component " << i << " is " << actual[i] << ", expected "
                                                 << expected[i] << " within " << tolerance;
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult near(const Vector2& actual, const Vector2& expected, float tolerance = MATH_TOLERANCE)
{
    return near(&actual.x, &expected.x, 2, tolerance);
}

inline ::testing::AssertionResult near(const Vector3& actual, const Vector3& expected, float tolerance = MATH_TOLERANCE)
{
    return near(&actual.x, &expected.x, 3, tolerance);
}

inline ::testing::AssertionResult near(const Vector4& actual, const Vector4& expected, float tolerance = MATH_TOLERANCE)
{
    return near(&actual.x, &expected.x, 4, tolerance);
}

inline ::testing::AssertionResult near(const Quaternion& actual, const Quaternion& expected,
                                       float tolerance = MATH_TOLERANCE)
{
    return near(&actual.x, &expected.x, 4, tolerance);
}

inline ::testing::AssertionResult near(const Matrix& actual, const Matrix& expected, float tolerance = MATH_TOLERANCE)
{
    return near(actual.m, expected.m, 16, tolerance);
}

} // namespace tessera

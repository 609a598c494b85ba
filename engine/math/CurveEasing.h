#pragma once

namespace tessera
{

/**
 * The fraction t of a curve segment reshaped by an easing interpolation type (a
 * Curve::InterpolationType from QUADRATIC_IN to BOUNCE_OUT_IN); t itself for any other type.
 */
float easeCurveFraction(int type, float t);

} // namespace tessera

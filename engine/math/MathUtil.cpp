/*
 * Pulls a float towards a target by a fraction of the frame time, optionally with separate rise
 * and fall times.
 */
#include "math/MathUtil.h"

namespace tessera
{

void MathUtil::smooth(float* x, float target, float elapsedTime, float responseTime)
{
    if (elapsedTime > 0)
    {
        *x += (target - *x) * elapsedTime / (elapsedTime + responseTime);
    }
}

void MathUtil::smooth(float* x, float target, float elapsedTime, float riseTime, float fallTime)
{
    const float delta = target - *x;
    // Equal values take fallTime, which does no harm because the step is then zero.
    smooth(x, target, elapsedTime, delta > 0 ? riseTime : fallTime);
}

} // namespace tessera

#include "animation/AnimationValue.h"

#include "foundation/Logger.h"
#include "math/Curve.h"

#include <algorithm>

namespace tessera
{

namespace
{
// Reporter names are part of the log format that tests and log readers match, so they are fixed
// text rather than the name of whichever function happens to send the report.
const char* const ANIMATION_VALUE_REPORTER = "tessera::AnimationValue::AnimationValue";
} // namespace

AnimationValue::AnimationValue(unsigned int componentCount)
{
    // Scripts construct values with any count; no property has more components than a curve.
    if (componentCount > Curve::MAX_VALUE_COUNT)
    {
        Logger::report(Logger::LEVEL_WARN, ANIMATION_VALUE_REPORTER,
                       "An animation value of %u components is too large (at most %u); it is left empty.",
                       componentCount, Curve::MAX_VALUE_COUNT);
        return;
    }
    _values.assign(componentCount, 0.0f);
}

float AnimationValue::getFloat(unsigned int index) const
{
    return index < _values.size() ? _values[index] : 0.0f;
}

void AnimationValue::setFloat(unsigned int index, float value)
{
    if (index < _values.size())
        _values[index] = value;
}

// The ranges are clipped to the buffer: a caller's miscount must not reach past it.
void AnimationValue::getFloats(unsigned int index, float* values, unsigned int count) const
{
    if (index >= _values.size())
        return;
    count = std::min<unsigned int>(count, static_cast<unsigned int>(_values.size()) - index);
    std::copy_n(_values.data() + index, count, values);
}

void AnimationValue::setFloats(unsigned int index, const float* values, unsigned int count)
{
    if (index >= _values.size())
        return;
    count = std::min<unsigned int>(count, static_cast<unsigned int>(_values.size()) - index);
    std::copy_n(values, count, _values.data() + index);
}

} // namespace tessera

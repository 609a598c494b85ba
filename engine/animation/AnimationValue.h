#pragma once

#include <vector>

namespace tessera
{

/**
 * The float components of one animated property. Clips keep one per channel and reuse it
 * every frame, so it is sized once and never grows.
 */
class AnimationValue
{
public:
    /** An empty value (no components) with a warning when the count exceeds Curve::MAX_VALUE_COUNT. */
    explicit AnimationValue(unsigned int componentCount);

    unsigned int getComponentCount() const { return static_cast<unsigned int>(_values.size()); }

    /** Size of the components in bytes. */
    unsigned int getByteSize() const { return getComponentCount() * sizeof(float); }

    float getFloat(unsigned int index) const;
    void setFloat(unsigned int index, float value);

    /** Copies `count` components starting at `index` into `values`. */
    void getFloats(unsigned int index, float* values, unsigned int count) const;

    /** Copies `count` components from `values` starting at `index`. */
    void setFloats(unsigned int index, const float* values, unsigned int count);

    float* data() { return _values.data(); }
    const float* data() const { return _values.data(); }

private:
    std::vector<float> _values;
};

} // namespace tessera

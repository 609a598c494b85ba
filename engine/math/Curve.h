#pragma once

#include "foundation/EnumTable.h"
#include "foundation/Ref.h"

#include <vector>

namespace tessera
{

/**
 * Keyframes of a fixed number of float components, evaluated at any time between them. A
 * contiguous group of four components may be marked as a rotation quaternion, which then
 * interpolates spherically.
 */
class Curve : public Ref
{
public:
    enum InterpolationType : int
    {
        BEZIER,
        BSPLINE,
        FLAT,
        HERMITE,
        LINEAR,
        SMOOTH,
        STEP,
        QUADRATIC_IN,
        QUADRATIC_OUT,
        QUADRATIC_IN_OUT,
        QUADRATIC_OUT_IN,
        CUBIC_IN,
        CUBIC_OUT,
        CUBIC_IN_OUT,
        CUBIC_OUT_IN,
        QUARTIC_IN,
        QUARTIC_OUT,
        QUARTIC_IN_OUT,
        QUARTIC_OUT_IN,
        QUINTIC_IN,
        QUINTIC_OUT,
        QUINTIC_IN_OUT,
        QUINTIC_OUT_IN,
        SINE_IN,
        SINE_OUT,
        SINE_IN_OUT,
        SINE_OUT_IN,
        EXPONENTIAL_IN,
        EXPONENTIAL_OUT,
        EXPONENTIAL_IN_OUT,
        EXPONENTIAL_OUT_IN,
        CIRCULAR_IN,
        CIRCULAR_OUT,
        CIRCULAR_IN_OUT,
        CIRCULAR_OUT_IN,
        ELASTIC_IN,
        ELASTIC_OUT,
        ELASTIC_IN_OUT,
        ELASTIC_OUT_IN,
        OVERSHOOT_IN,
        OVERSHOOT_OUT,
        OVERSHOOT_IN_OUT,
        OVERSHOOT_OUT_IN,
        BOUNCE_IN,
        BOUNCE_OUT,
        BOUNCE_IN_OUT,
        BOUNCE_OUT_IN
    };

    /** The most points a curve may have. */
    static constexpr unsigned int MAX_POINT_COUNT = 1u << 20;
    /** The most values (points times components) a curve may hold in each of its three arrays. */
    static constexpr unsigned int MAX_VALUE_COUNT = 1u << 22;

    /**
     * A curve of pointCount points (times 0, except 1 for the last), all values zero and LINEAR.
     * Null with a warning when pointCount is 0 or the counts exceed the caps above.
     */
    static Curve* create(unsigned int pointCount, unsigned int componentCount);

    /** The type of an exact enumerator name, -1 for any other name. */
    static int getInterpolationType(const char* name);

    /** from + s·(to − from). */
    static float lerp(float s, float from, float to);

    unsigned int getPointCount() const;
    unsigned int getComponentCount() const;
    float getStartTime() const;
    float getEndTime() const;

    /**
     * Sets a point's time and type and copies each given array of component count floats;
     * arrays not given stay as they were. The time is taken as given, in or out of order with the
     * other points. Refused with a warning (false) when the index is out of range.
     */
    bool setPoint(unsigned int index, float time, const float* value, InterpolationType type,
                  const float* inValue = nullptr, const float* outValue = nullptr);

    /** Sets a point's type and copies the given tangent arrays; false with a warning for a bad index. */
    bool setTangent(unsigned int index, InterpolationType type, const float* inValue, const float* outValue);

    /**
     * Marks the four components from offset as a rotation quaternion; false with a warning when
     * they do not fit in the component count.
     */
    bool setQuaternionOffset(unsigned int offset);
    /** The quaternion offset, or -1 when there is none. */
    int getQuaternionOffset() const;

    /** Evaluates at time in [0, 1] over the whole curve. */
    void evaluate(float time, float* dst) const;

    /**
     * Evaluates at time in [0, 1] over the part of the curve between startTime and endTime (both
     * fractions of the curve). With a loopBlendTime, times beyond the ends blend between the last
     * and the first point instead of clamping. Writes component count floats.
     */
    void evaluate(float time, float startTime, float endTime, float loopBlendTime, float* dst) const;

private:
    struct Point
    {
        float time = 0.0f;
        float* value = nullptr;
        float* inValue = nullptr;
        float* outValue = nullptr;
        int type = LINEAR;
    };

    Curve(unsigned int pointCount, unsigned int componentCount);
    Curve(const Curve&) = delete;
    Curve& operator=(const Curve&) = delete;

    struct Segment;

    bool checkIndex(unsigned int index) const;
    unsigned int determineIndex(float time, unsigned int min, unsigned int max) const;
    void interpolate(float t, unsigned int fromIndex, unsigned int toIndex, float* dst) const;
    void interpolateComponents(float t, const Segment& segment, unsigned int begin, unsigned int end, float* dst) const;
    void interpolateQuaternion(float t, const Segment& segment, float* dst) const;

    unsigned int _pointCount;
    unsigned int _componentCount;
    int _quaternionOffset = -1;
    std::vector<Point> _points;
    std::vector<float> _storage;
};

/** Script names of the enumerators; the script binding of Curve registers them. */
template <>
const EnumTable& enumTable<Curve::InterpolationType>();

} // namespace tessera

/*
 * Stores keyframe points of a fixed number of float components and evaluates the curve at a given
 * time. The value, in-tangent and out-tangent arrays of every point live in one flat storage
 * vector, and each Point holds pointers into it. That vector is never resized after construction,
 * so the pointers stay valid. evaluate picks the active range of points, then clamps or
 * loop-blends the time and finds the segment with determineIndex. It passes a 0–1 fraction to
 * interpolate, which eases it, gathers the neighbouring points into a Segment, and fills the plain
 * components and the optional quaternion separately. Points begin LINEAR with zero values and time
 * 0, except the last at time 1, until setPoint changes them.
 */
#include "math/Curve.h"

#include "foundation/Logger.h"
#include "math/CurveEasing.h"
#include "math/MathUtil.h"
#include "math/Quaternion.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tessera
{

namespace
{

// Reporter names are part of the log format that tests and log readers match, so they are fixed
// text rather than the name of whichever function happens to send the report.
const char* const CURVE_CHECK_INDEX_REPORTER = "tessera::Curve::checkIndex";

// Indexed by InterpolationType value. getInterpolationType walks it from 0 to BOUNCE_OUT_IN and
// returns the index of the match, so its order and length must follow the enum's.
const char* const INTERPOLATION_NAMES[] = {"BEZIER",
                                           "BSPLINE",
                                           "FLAT",
                                           "HERMITE",
                                           "LINEAR",
                                           "SMOOTH",
                                           "STEP",
                                           "QUADRATIC_IN",
                                           "QUADRATIC_OUT",
                                           "QUADRATIC_IN_OUT",
                                           "QUADRATIC_OUT_IN",
                                           "CUBIC_IN",
                                           "CUBIC_OUT",
                                           "CUBIC_IN_OUT",
                                           "CUBIC_OUT_IN",
                                           "QUARTIC_IN",
                                           "QUARTIC_OUT",
                                           "QUARTIC_IN_OUT",
                                           "QUARTIC_OUT_IN",
                                           "QUINTIC_IN",
                                           "QUINTIC_OUT",
                                           "QUINTIC_IN_OUT",
                                           "QUINTIC_OUT_IN",
                                           "SINE_IN",
                                           "SINE_OUT",
                                           "SINE_IN_OUT",
                                           "SINE_OUT_IN",
                                           "EXPONENTIAL_IN",
                                           "EXPONENTIAL_OUT",
                                           "EXPONENTIAL_IN_OUT",
                                           "EXPONENTIAL_OUT_IN",
                                           "CIRCULAR_IN",
                                           "CIRCULAR_OUT",
                                           "CIRCULAR_IN_OUT",
                                           "CIRCULAR_OUT_IN",
                                           "ELASTIC_IN",
                                           "ELASTIC_OUT",
                                           "ELASTIC_IN_OUT",
                                           "ELASTIC_OUT_IN",
                                           "OVERSHOOT_IN",
                                           "OVERSHOOT_OUT",
                                           "OVERSHOOT_IN_OUT",
                                           "OVERSHOOT_OUT_IN",
                                           "BOUNCE_IN",
                                           "BOUNCE_OUT",
                                           "BOUNCE_IN_OUT",
                                           "BOUNCE_OUT_IN"};

/** The four basis weights of a cubic segment at t. */
struct Basis
{
    // Each weight multiplies the argument in the same position of apply; which points those
    // arguments are differs by basis, as the call sites show.
    float a, b, c, d;

    float apply(float p0, float p1, float p2, float p3) const { return p0 * a + p1 * b + p2 * c + p3 * d; }
};

// At t = 0.5 the weights are 0.125, 0.375, 0.375 and 0.125. At t = 0 only a is 1, so the segment
// starts exactly at its first argument.
Basis bezierBasis(float t)
{
    const float s = 1.0f - t;
    return {s * s * s, 3.0f * t * s * s, 3.0f * t * t * s, t * t * t};
}

/** Weights of from, to, from's out tangent and to's in tangent. */
Basis hermiteBasis(float t)
{
    // At t = 0.5 (t2 = 0.25, t3 = 0.125) the weights are 0.5, 0.5, 0.125 and −0.125: the midpoint
    // is the average of the ends, nudged by one eighth of the difference between the two tangents.
    const float t2 = t * t;
    const float t3 = t2 * t;
    return {2.0f * t3 - 3.0f * t2 + 1.0f, 3.0f * t2 - 2.0f * t3, t3 - 2.0f * t2 + t, t3 - t2};
}

// Weights of prev, from, to and next. At t = 0 they are 1/6, 4/6, 1/6 and 0, so a BSPLINE segment
// passes through a blend of from's value with its neighbours rather than through from's value
// itself.
Basis bsplineBasis(float t)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float s = 1.0f - t;
    return {s * s * s / 6.0f, (3.0f * t3 - 6.0f * t2 + 4.0f) / 6.0f, (-3.0f * t3 + 3.0f * t2 + 3.0f * t + 1.0f) / 6.0f,
            t3 / 6.0f};
}

} // namespace

/**
 * The neighbourhood of a segment: its two ends, the points around them, and the times that the
 * computed tangents of SMOOTH are scaled by.
 */
struct Curve::Segment
{
    // The point before from, or from itself at the curve's start; it is a real neighbour only when
    // hasPrev is set.
    const Point* prev;
    const Point* from;
    const Point* to;
    // The point after to, or to itself near the curve's end; it is a real neighbour only when
    // hasNext is set.
    const Point* next;
    bool hasPrev;
    bool hasNext;

    /**
     * SMOOTH: a Hermite curve whose tangents come from the neighbouring points. Times set out of
     * order can leave a neighbour's span empty or reversed; that side then has no neighbour.
     */
    float smooth(const Basis& h, float prevValue, float fromValue, float toValue, float nextValue) const
    {
        // Worked example: prev, from and to at times 0, 1 and 2 with values 0, 10 and 30 give
        // prevSpan 2 and outTangent 1/2 · (30 − 0) = 15. Without a previous point the tangent
        // would be 30 − 10 = 20.
        const float prevSpan = to->time - prev->time;
        const float nextSpan = next->time - from->time;
        const float outTangent = hasPrev && prevSpan > 0.0f
                                     ? (from->time - prev->time) / prevSpan * (toValue - prevValue)
                                     : toValue - fromValue;
        // The in tangent mirrors this: the from-to-next rise is scaled by the share of the
        // from-to-next time that this segment covers.
        const float inTangent = hasNext && nextSpan > 0.0f
                                    ? (to->time - from->time) / nextSpan * (nextValue - fromValue)
                                    : toValue - fromValue;
        // The argument order (from, to, from's out tangent, to's in tangent) matches the weights
        // of hermiteBasis.
        return h.apply(fromValue, toValue, outTangent, inTangent);
    }
};

Curve* Curve::create(unsigned int pointCount, unsigned int componentCount)
{
    // Zero points are refused here because evaluate and the start and end time getters read the
    // first and last point unconditionally.
    if (pointCount == 0)
    {
        TESSERA_WARN("A curve needs at least one point.");
        return nullptr;
    }
    // Counts come from scripts and files: they may ask for any size, so the curve is capped.
    if (pointCount > MAX_POINT_COUNT || componentCount > MAX_VALUE_COUNT / pointCount)
    {
        // The cap test divides MAX_VALUE_COUNT by pointCount instead of multiplying the two
        // counts, so it cannot overflow. With 1024 points, at most 4194304 / 1024 = 4096
        // components pass.
        TESSERA_WARN("A curve of %u points with %u components is too large (at most %u points and %u values).",
                     pointCount, componentCount, MAX_POINT_COUNT, MAX_VALUE_COUNT);
        return nullptr;
    }
    // The constructor is private, so curves made through create always satisfy the caps above.
    return new Curve(pointCount, componentCount);
}

// _storage holds 3 · componentCount floats per point. The size_t cast computes that product in a
// wider type, and create's caps bound it to 3 · 4194304.
Curve::Curve(unsigned int pointCount, unsigned int componentCount)
    : _pointCount(pointCount), _componentCount(componentCount), _points(pointCount),
      _storage(static_cast<size_t>(pointCount) * componentCount * 3, 0.0f)
{
    // Each point's value, inValue and outValue are consecutive slices of componentCount floats.
    // With 2 components, point 0 uses floats 0–1, 2–3 and 4–5, and point 1 starts at float 6.
    float* storage = _storage.data();
    for (Point& point : _points)
    {
        point.value = storage;
        point.inValue = storage + componentCount;
        point.outValue = storage + 2 * componentCount;
        storage += 3 * componentCount;
    }
    // Only the last point is moved to time 1. A one-point curve therefore has time 1, and every
    // other point stays at 0 until setPoint re-times it.
    _points.back().time = 1.0f;
}

int Curve::getInterpolationType(const char* name)
{
    // A null name is treated like an unknown one.
    if (!name)
    {
        return -1;
    }
    // The search is linear and case-sensitive, so "linear" in lower case gives −1.
    for (int type = 0; type <= BOUNCE_OUT_IN; ++type)
    {
        if (std::strcmp(name, INTERPOLATION_NAMES[type]) == 0)
        {
            return type;
        }
    }
    return -1;
}

// With s = 0.25, from 2 and to 6 the result is 3. Values of s outside [0, 1] extrapolate past the
// ends.
float Curve::lerp(float s, float from, float to)
{
    return from + s * (to - from);
}

unsigned int Curve::getPointCount() const
{
    return _pointCount;
}

unsigned int Curve::getComponentCount() const
{
    return _componentCount;
}

float Curve::getStartTime() const
{
    // This is the first point's time, which is the earliest only while the times are in order,
    // since setPoint takes times as given.
    return _points.front().time;
}

float Curve::getEndTime() const
{
    return _points.back().time;
}

bool Curve::checkIndex(unsigned int index) const
{
    // Shared guard of setPoint and setTangent: an index at or past the point count logs a warning
    // and is refused before _points is touched.
    if (index < _pointCount)
    {
        return true;
    }
    Logger::report(Logger::LEVEL_WARN, CURVE_CHECK_INDEX_REPORTER,
                   "Point index %u is out of range; the curve has %u points.", index, _pointCount);
    return false;
}

bool Curve::setPoint(unsigned int index, float time, const float* value, InterpolationType type, const float* inValue,
                     const float* outValue)
{
    if (!checkIndex(index))
    {
        return false;
    }
    // The time is taken as given: a curve is re-timed point by point, later points first or not,
    // and evaluation stays inside the points whatever their order.
    Point& point = _points[index];
    point.time = time;
    point.type = type;
    // A null value leaves the point's values as they were, so a caller can re-time or re-type a
    // point on its own.
    if (value)
    {
        std::copy_n(value, _componentCount, point.value);
    }
    // setTangent repeats the index check and the type assignment. The index was already checked
    // above, so its true is the result.
    return setTangent(index, type, inValue, outValue);
}

bool Curve::setTangent(unsigned int index, InterpolationType type, const float* inValue, const float* outValue)
{
    if (!checkIndex(index))
    {
        return false;
    }
    Point& point = _points[index];
    point.type = type;
    // Null tangent arrays keep their previous contents, which start as zeros.
    if (inValue)
    {
        std::copy_n(inValue, _componentCount, point.inValue);
    }
    if (outValue)
    {
        std::copy_n(outValue, _componentCount, point.outValue);
    }
    return true;
}

bool Curve::setQuaternionOffset(unsigned int offset)
{
    // The count is tested against 4 first so that _componentCount − 4 cannot wrap around as an
    // unsigned value. With 7 components, offsets 0 to 3 are accepted and 4 is refused.
    if (_componentCount < 4 || offset > _componentCount - 4)
    {
        TESSERA_WARN("A quaternion at component %u does not fit in %u components.", offset, _componentCount);
        return false;
    }
    // Only one quaternion can be marked; a later call replaces the offset.
    _quaternionOffset = static_cast<int>(offset);
    return true;
}

int Curve::getQuaternionOffset() const
{
    return _quaternionOffset;
}

void Curve::evaluate(float time, float* dst) const
{
    // Full range with no loop blend: time is compared directly with the point times and clamped to
    // the first and last point's times.
    evaluate(time, 0.0f, 1.0f, 0.0f, dst);
}

void Curve::evaluate(float time, float startTime, float endTime, float loopBlendTime, float* dst) const
{
    const unsigned int lastPoint = _pointCount - 1;
    // A one-point curve has no segment, so its values are returned for any time.
    if (lastPoint == 0)
    {
        std::copy_n(_points[0].value, _componentCount, dst);
        return;
    }

    unsigned int first = 0;
    unsigned int last = lastPoint;
    if (startTime > 0.0f || endTime < 1.0f)
    {
        // A sub-range: time runs over the segments holding the start and end times.
        first = determineIndex(startTime, 0, lastPoint);
        // The end search starts at first, and determineIndex never returns below its min, so last
        // is never before first.
        last = determineIndex(endTime, first, lastPoint);
        // Example: with points at 0, 0.5 and 1, startTime 0.25 and endTime 0.75 give first 0 and
        // last 1, and time 0.5 maps to 0.5 · (0.5 − 0) + 0 = 0.25.
        time = time * (_points[last].time - _points[first].time) + _points[first].time;
    }
    const float firstTime = _points[first].time;
    const float lastTime = _points[last].time;

    // Time is clamped only when there is no loop blend; with one, times past either end are kept
    // and blended below.
    if (loopBlendTime == 0.0f)
    {
        time = MathUtil::clamp(time, firstTime, lastTime);
    }
    // Exact end times copy the point's values and skip interpolation entirely, including easing
    // and tangent shaping.
    if (time == firstTime)
    {
        std::copy_n(_points[first].value, _componentCount, dst);
        return;
    }
    if (time == lastTime)
    {
        std::copy_n(_points[last].value, _componentCount, dst);
        return;
    }

    // With loopBlendTime 0.5 and lastTime 1, time 1.25 gives fraction 0.5 from the last point
    // toward the first, shaped by the last point's type.
    if (time > lastTime)
    {
        // Blending from the end back to the start of a loop.
        interpolate((time - lastTime) / loopBlendTime, last, first, dst);
    }
    else if (time < firstTime)
    {
        // Before the start the roles swap: the fraction grows with the distance before firstTime
        // and runs from the first point toward the last, using the first point's type.
        interpolate((firstTime - time) / loopBlendTime, first, last, dst);
    }
    else
    {
        const unsigned int from = determineIndex(time, first, last);
        // When determineIndex returns last, to stays at last instead of stepping outside the
        // range.
        const unsigned int to = from == last ? from : from + 1;
        const float span = _points[to].time - _points[from].time;
        // A zero or negative span, which times set out of order can produce, gives fraction 0
        // rather than a division by it.
        interpolate(span > 0.0f ? (time - _points[from].time) / span : 0.0f, from, to, dst);
    }
}

// Binary search between min and max for the point whose time is at or before time and whose
// successor's time is after it. With times 0, 0.5 and 1: time 0.7 stops at mid 1; time −1 drives
// hi to −1 and falls back to min 0; time 2 reaches mid 2, the last point.
unsigned int Curve::determineIndex(float time, unsigned int min, unsigned int max) const
{
    const int lastPoint = static_cast<int>(_pointCount) - 1;
    int lo = static_cast<int>(min);
    int hi = static_cast<int>(max);
    while (lo <= hi)
    {
        const int mid = (lo + hi) / 2;
        // mid + 1 is read only when mid is not the curve's last point, so the lookup stays inside
        // _points.
        if (_points[mid].time <= time && (mid == lastPoint || time < _points[mid + 1].time))
        {
            return static_cast<unsigned int>(mid);
        }
        if (time < _points[mid].time)
        {
            hi = mid - 1;
        }
        else
        {
            lo = mid + 1;
        }
    }
    // A time before the first point of the range would give the index before it: stay inside the range.
    return static_cast<unsigned int>(hi < static_cast<int>(min) ? static_cast<int>(min) : hi);
}

void Curve::interpolate(float t, unsigned int fromIndex, unsigned int toIndex, float* dst) const
{
    const Point& from = _points[fromIndex];
    // STEP holds from's values over the whole segment, so no easing or neighbour lookup is needed.
    if (from.type == STEP)
    {
        std::copy_n(from.value, _componentCount, dst);
        return;
    }
    // Only the easing types change t here; the cubic types and LINEAR pass it through and shape
    // the values later.
    t = easeCurveFraction(from.type, t);

    // Neighbours outside the curve stand in as the segment's own ends.
    const bool hasPrev = fromIndex > 0;
    // Neighbours are taken around fromIndex alone. In a loop blend, where toIndex is not fromIndex
    // + 1, next is still the point two after from.
    const bool hasNext = fromIndex + 2 < _pointCount;
    const Point* prev = hasPrev ? &_points[fromIndex - 1] : &from;
    const Point* next = hasNext ? &_points[fromIndex + 2] : &_points[toIndex];
    const Segment segment{prev, &from, &_points[toIndex], next, hasPrev, hasNext};

    // Without a quaternion, every component goes through the per-component path.
    if (_quaternionOffset < 0)
    {
        interpolateComponents(t, segment, 0, _componentCount, dst);
        return;
    }
    const unsigned int q = static_cast<unsigned int>(_quaternionOffset);
    // The components are split into those before the quaternion, its four, and those after; each
    // call writes only its own indices of dst.
    interpolateComponents(t, segment, 0, q, dst);
    interpolateQuaternion(t, segment, dst + q);
    interpolateComponents(t, segment, q + 4, _componentCount, dst);
}

void Curve::interpolateComponents(float t, const Segment& segment, unsigned int begin, unsigned int end,
                                  float* dst) const
{
    const Point& from = *segment.from;
    const Point& to = *segment.to;
    // All three bases are built once per call, because t is shared by every component.
    const Basis bezier = bezierBasis(t);
    const Basis hermite = hermiteBasis(t);
    const Basis bspline = bsplineBasis(t);
    for (unsigned int i = begin; i < end; ++i)
    {
        const float fromValue = from.value[i];
        const float toValue = to.value[i];
        // When both ends are equal the result is that value for every type, so tangents and
        // neighbours have no effect on such a component.
        if (fromValue == toValue)
        {
            dst[i] = fromValue;
            continue;
        }
        switch (from.type)
        {
        case BEZIER:
            // Bezier reads from's out array and to's in array as control positions placed between
            // the two end values.
            dst[i] = bezier.apply(fromValue, from.outValue[i], to.inValue[i], toValue);
            break;
        case HERMITE:
            // Hermite reads the same arrays as tangents, weighted after the two ends.
            dst[i] = hermite.apply(fromValue, toValue, from.outValue[i], to.inValue[i]);
            break;
        case FLAT:
            // FLAT is Hermite with zero tangents, so it eases out of from and into to.
            dst[i] = hermite.apply(fromValue, toValue, 0.0f, 0.0f);
            break;
        case SMOOTH:
            dst[i] = segment.smooth(hermite, segment.prev->value[i], fromValue, toValue, segment.next->value[i]);
            break;
        case BSPLINE:
            // BSPLINE uses the neighbour values, which at the curve's edges are the segment's own
            // ends.
            dst[i] = bspline.apply(segment.prev->value[i], fromValue, toValue, segment.next->value[i]);
            break;
        default:
            // LINEAR and every easing type land here, with any easing already folded into t.
            dst[i] = lerp(t, fromValue, toValue);
            break;
        }
    }
}

void Curve::interpolateQuaternion(float t, const Segment& segment, float* dst) const
{
    const Point& from = *segment.from;
    const Point& to = *segment.to;
    const unsigned int q = static_cast<unsigned int>(_quaternionOffset);

    // The cubic types shape the slerp parameter with the points' times standing in for values.
    float s = t;
    // BSPLINE, LINEAR and the easing types keep s = t.
    switch (from.type)
    {
    case BEZIER:
        s = bezierBasis(t).apply(from.time, from.outValue[q], to.inValue[q], to.time);
        break;
    case HERMITE:
        s = hermiteBasis(t).apply(from.time, to.time, from.outValue[q], to.inValue[q]);
        break;
    case FLAT:
        // With from at time 0 and to at time 1, FLAT gives s = 3t² − 2t³, so t = 0.25 becomes
        // 0.15625.
        s = hermiteBasis(t).apply(from.time, to.time, 0.0f, 0.0f);
        break;
    case SMOOTH:
        s = segment.smooth(hermiteBasis(t), segment.prev->time, from.time, to.time, segment.next->time);
        break;
    default:
        break;
    }

    const float* a = from.value + q;
    const float* b = to.value + q;
    if (s < 0.0f)
    {
        std::swap(a, b);
    }
    // The slerp writes its four results straight into dst at the quaternion's offset.
    Quaternion::slerp(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3], s, &dst[0], &dst[1], &dst[2], &dst[3]);
}

namespace
{

// Pairs the script names with their enumerators for the enumTable specialisation below.
const EnumName interpolationTypeNames[] = {
    {"BEZIER", Curve::BEZIER},
    {"BSPLINE", Curve::BSPLINE},
    {"FLAT", Curve::FLAT},
    {"HERMITE", Curve::HERMITE},
    {"LINEAR", Curve::LINEAR},
    {"SMOOTH", Curve::SMOOTH},
    {"STEP", Curve::STEP},
    {"QUADRATIC_IN", Curve::QUADRATIC_IN},
    {"QUADRATIC_OUT", Curve::QUADRATIC_OUT},
    {"QUADRATIC_IN_OUT", Curve::QUADRATIC_IN_OUT},
    {"QUADRATIC_OUT_IN", Curve::QUADRATIC_OUT_IN},
    {"CUBIC_IN", Curve::CUBIC_IN},
    {"CUBIC_OUT", Curve::CUBIC_OUT},
    {"CUBIC_IN_OUT", Curve::CUBIC_IN_OUT},
    {"CUBIC_OUT_IN", Curve::CUBIC_OUT_IN},
    {"QUARTIC_IN", Curve::QUARTIC_IN},
    {"QUARTIC_OUT", Curve::QUARTIC_OUT},
    {"QUARTIC_IN_OUT", Curve::QUARTIC_IN_OUT},
    {"QUARTIC_OUT_IN", Curve::QUARTIC_OUT_IN},
    {"QUINTIC_IN", Curve::QUINTIC_IN},
    {"QUINTIC_OUT", Curve::QUINTIC_OUT},
    {"QUINTIC_IN_OUT", Curve::QUINTIC_IN_OUT},
    {"QUINTIC_OUT_IN", Curve::QUINTIC_OUT_IN},
    {"SINE_IN", Curve::SINE_IN},
    {"SINE_OUT", Curve::SINE_OUT},
    {"SINE_IN_OUT", Curve::SINE_IN_OUT},
    {"SINE_OUT_IN", Curve::SINE_OUT_IN},
    {"EXPONENTIAL_IN", Curve::EXPONENTIAL_IN},
    {"EXPONENTIAL_OUT", Curve::EXPONENTIAL_OUT},
    {"EXPONENTIAL_IN_OUT", Curve::EXPONENTIAL_IN_OUT},
    {"EXPONENTIAL_OUT_IN", Curve::EXPONENTIAL_OUT_IN},
    {"CIRCULAR_IN", Curve::CIRCULAR_IN},
    {"CIRCULAR_OUT", Curve::CIRCULAR_OUT},
    {"CIRCULAR_IN_OUT", Curve::CIRCULAR_IN_OUT},
    {"CIRCULAR_OUT_IN", Curve::CIRCULAR_OUT_IN},
    {"ELASTIC_IN", Curve::ELASTIC_IN},
    {"ELASTIC_OUT", Curve::ELASTIC_OUT},
    {"ELASTIC_IN_OUT", Curve::ELASTIC_IN_OUT},
    {"ELASTIC_OUT_IN", Curve::ELASTIC_OUT_IN},
    {"OVERSHOOT_IN", Curve::OVERSHOOT_IN},
    {"OVERSHOOT_OUT", Curve::OVERSHOOT_OUT},
    {"OVERSHOOT_IN_OUT", Curve::OVERSHOOT_IN_OUT},
    {"OVERSHOOT_OUT_IN", Curve::OVERSHOOT_OUT_IN},
    {"BOUNCE_IN", Curve::BOUNCE_IN},
    {"BOUNCE_OUT", Curve::BOUNCE_OUT},
    {"BOUNCE_IN_OUT", Curve::BOUNCE_IN_OUT},
    {"BOUNCE_OUT_IN", Curve::BOUNCE_OUT_IN},
};

} // namespace

template <>
const EnumTable& enumTable<Curve::InterpolationType>()
{
    // Built on first use and kept for the rest of the program; a function-local static is
    // initialised once, even when callers arrive concurrently.
    static const EnumTable table = makeEnumTable("Curve::InterpolationType", interpolationTypeNames);
    return table;
}

} // namespace tessera

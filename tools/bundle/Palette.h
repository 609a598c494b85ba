#pragma once

#include <cstdint>

namespace tessera
{
namespace bundle
{

/** Colours and chance for the generators, which must write the same bytes on every run. */
struct Colour
{
    double r = 1;
    double g = 1;
    double b = 1;
};

inline Colour rgb(std::uint32_t hex)
{
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0};
}

inline Colour mix(Colour a, Colour b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

/** A small deterministic generator: the same numbers on every machine and library. */
class Random
{
public:
    explicit Random(std::uint32_t seed) : _state(seed) {}
    /** In [0, 1). */
    double next()
    {
        _state = _state * 1664525u + 1013904223u;
        return (_state >> 8) / 16777216.0;
    }
    double between(double low, double high) { return low + (high - low) * next(); }

private:
    std::uint32_t _state;
};

} // namespace bundle
} // namespace tessera

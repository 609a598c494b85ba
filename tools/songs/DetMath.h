#pragma once

#include <cstdint>

// The generated files are compared byte for byte with the committed ones, so the synthesis must give
// the same bits on every machine. The C library's transcendental functions pick CPU-specific code
// paths at run time, so the few we need are written here from + - * / alone, which IEEE 754 fixes.
namespace songs
{

constexpr double PI = 3.14159265358979323846;

// sin(2 pi phase) for any phase (in turns).
inline double sineTurns(double phase)
{
    double turns = phase - static_cast<double>(static_cast<int64_t>(phase));
    if (turns < 0.0)
    {
        turns += 1.0;
    }
    // Fold onto [-1/4, 1/4] turn, where the Taylor series converges fast.
    double x = turns;
    if (x > 0.75)
    {
        x -= 1.0;
    }
    else if (x > 0.25)
    {
        x = 0.5 - x;
    }
    const double r = x * 2.0 * PI;
    const double r2 = r * r;
    double term = r;
    double sum = r;
    for (int n = 1; n <= 7; ++n)
    {
        term *= -r2 / static_cast<double>((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

// e^x for |x| up to a few hundred: halve until small, sum the series, square back up.
inline double expDet(double x)
{
    int halvings = 0;
    while (x > 0.5 || x < -0.5)
    {
        x *= 0.5;
        ++halvings;
    }
    double term = 1.0;
    double sum = 1.0;
    for (int n = 1; n <= 12; ++n)
    {
        term *= x / static_cast<double>(n);
        sum += term;
    }
    for (int i = 0; i < halvings; ++i)
    {
        sum *= sum;
    }
    return sum;
}

// Frequency of a MIDI note number (69 = A4 = 440 Hz).
inline double noteFrequency(int note)
{
    // 2^(k/12), written out so no pow() is needed.
    static const double kSemitone[12] = {1.0,
                                         1.0594630943592953,
                                         1.1224620483093730,
                                         1.1892071150027210,
                                         1.2599210498948732,
                                         1.3348398541700344,
                                         1.4142135623730951,
                                         1.4983070768766815,
                                         1.5874010519681994,
                                         1.6817928305074290,
                                         1.7817974362806785,
                                         1.8877486253633868};
    int offset = note - 69;
    int octave = 0;
    while (offset < 0)
    {
        offset += 12;
        --octave;
    }
    octave += offset / 12;
    double f = 440.0 * kSemitone[offset % 12];
    for (; octave > 0; --octave)
    {
        f *= 2.0;
    }
    for (; octave < 0; ++octave)
    {
        f *= 0.5;
    }
    return f;
}

// A small fixed-seed generator (xorshift32) for the noise of the drums.
class Noise
{
public:
    explicit Noise(uint32_t seed) : _state(seed ? seed : 1u) {}
    // Uniform in [-1, 1).
    double next()
    {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return static_cast<double>(_state) / 2147483648.0 - 1.0;
    }

private:
    uint32_t _state;
};

} // namespace songs

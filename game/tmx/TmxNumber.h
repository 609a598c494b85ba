#pragma once

#include <cstdint>

/**
 * Numbers as the C library scans them (leading blanks, a sign, digits, the rest ignored), but
 * with values that do not fit their type told apart instead of being undefined.
 */
class TmxNumber
{
public:
    enum Result
    {
        NONE, // nothing could be read: the target keeps its value
        OK,
        OUT_OF_RANGE
    };

    /** `end`, when given, is set past the digits read (to the text itself when none were). */
    static Result scanInt(const char* text, int& value, const char** end = nullptr);

    /** A 32-bit unsigned value; a negative number wraps as the C library's unsigned scan does. */
    static Result scanUnsigned(const char* text, uint32_t& value);

    static Result scanFloat(const char* text, float& value);
    static Result scanDouble(const char* text, double& value);
};

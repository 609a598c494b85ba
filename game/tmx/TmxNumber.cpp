/*
 * Wraps strtoll, strtof and strtod in a three-way result. scanWide reads a base-10 long long and
 * reports whether anything was read and whether strtoll overflowed. scanInt and scanUnsigned
 * narrow that value to their own ranges, while the float and double scans share scanReal. The
 * target is written only when the result is OK.
 */
#include "tmx/TmxNumber.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace
{

TmxNumber::Result scanWide(const char* text, long long& value, const char** endOut = nullptr)
{
    // Set before the null check so that a caller sees no progress even when there is no text.
    if (endOut)
        *endOut = text;
    if (!text)
        return TmxNumber::NONE;
    char* end = nullptr;
    // strtoll sets ERANGE on overflow but never clears errno, so a stale value would otherwise
    // read as overflow.
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    if (endOut)
        *endOut = end;
    if (end == text)
        return TmxNumber::NONE;
    if (errno == ERANGE)
        return TmxNumber::OUT_OF_RANGE;
    value = v;
    return TmxNumber::OK;
}

// Floating-point overflow yields an infinity, which is a value, not undefined behaviour.
template <typename Real>
TmxNumber::Result scanReal(const char* text, Real& value, Real (*parse)(const char*, char**))
{
    if (!text)
        return TmxNumber::NONE;
    char* end = nullptr;
    Real v = parse(text, &end);
    if (end == text)
        return TmxNumber::NONE;
    value = v;
    return TmxNumber::OK;
}

} // namespace

TmxNumber::Result TmxNumber::scanInt(const char* text, int& value, const char** end)
{
    long long v = 0;
    Result result = scanWide(text, v, end);
    if (result != OK)
        return result;
    if (v < INT_MIN || v > INT_MAX)
        return OUT_OF_RANGE;
    value = static_cast<int>(v);
    return OK;
}

TmxNumber::Result TmxNumber::scanUnsigned(const char* text, uint32_t& value)
{
    long long v = 0;
    Result result = scanWide(text, v);
    if (result != OK)
        return result;
    // "-1" passes the check and becomes 4294967295, while "-4294967296" is out of range.
    if (v < -static_cast<long long>(UINT32_MAX) || v > static_cast<long long>(UINT32_MAX))
        return OUT_OF_RANGE;
    value = static_cast<uint32_t>(v);
    return OK;
}

TmxNumber::Result TmxNumber::scanFloat(const char* text, float& value)
{
    return scanReal(text, value, std::strtof);
}

TmxNumber::Result TmxNumber::scanDouble(const char* text, double& value)
{
    return scanReal(text, value, std::strtod);
}

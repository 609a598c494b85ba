// The value parsers of Properties: numbers, vectors, matrices, rotations and colours; and the
// reading of a file for a load, whose refusals the load hands up.

#include "core/Properties.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "math/MathUtil.h"
#include "math/Matrix.h"
#include "math/Quaternion.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

namespace tessera
{
namespace
{

// Reporter names are part of the log format that tests and log readers match, so they are fixed
// text rather than the name of whichever function happens to send the report.
const char* const PROPERTIES_GET_INT_REPORTER = "tessera::Properties::getInt";
const char* const PROPERTIES_GET_FLOAT_REPORTER = "tessera::Properties::getFloat";
const char* const PROPERTIES_GET_LONG_REPORTER = "tessera::Properties::getLong";
const char* const PROPERTIES_GET_MATRIX_REPORTER = "tessera::Properties::getMatrix";
const char* const PROPERTIES_PARSE_COLOR_REPORTER = "tessera::Properties::parseColor";
const char* const PROPERTIES_PARSE_AXIS_ANGLE_REPORTER = "tessera::Properties::parseAxisAngle";

/** strtol, but overflow and an empty number are failures. */
bool readLong(const char* text, long* out)
{
    char* end = nullptr;
    // errno is cleared first because strtol only sets it on failure; end == text means no digits
    // were read, so "" and "abc" fail.
    errno = 0;
    long value = strtol(text, &end, 10);
    if (end == text || errno == ERANGE)
        return false;
    *out = value;
    return true;
}

/** strtof that reports where it stopped; overflow and an empty number are failures. */
bool readFloat(const char* text, float* out, const char** end)
{
    char* stop = nullptr;
    errno = 0;
    float value = strtof(text, &stop);
    // An underflow also sets ERANGE but leaves a tiny or zero value, so only an infinite result
    // counts as overflow: "1e50" fails while "1e-50" reads as zero or near it.
    if (stop == text || (errno == ERANGE && std::isinf(value)))
        return false;
    *out = value;
    *end = stop;
    return true;
}

/** Reads "%f,%f,..." as scanf would: the comma must follow a number directly. Returns how many were read. */
int readFloats(const char* text, float* out, int count)
{
    const char* cursor = text;
    for (int i = 0; i < count; ++i)
    {
        // Before every number but the first, the character right after the previous number must be
        // a comma; strtof skips leading white space itself, so "1, 2" reads two numbers while "1
        // ,2" stops at one.
        if (i > 0 && *cursor++ != ',')
            return i;
        if (!readFloat(cursor, &out[i], &cursor))
            return i;
    }
    return count;
}

/** An optional '-', a digit, then only digits and at most one '.'. */
bool isNumber(const char* text)
{
    // Examples: "-12.5" and "3." pass; "-", ".5", "1.2.3" and "1e3" fail.
    if (*text == '-')
        ++text;
    if (*text < '0' || *text > '9')
        return false;
    bool point = false;
    for (; *text; ++text)
    {
        // A second '.' falls through to the digit test and fails.
        if (*text == '.' && !point)
            point = true;
        else if (*text < '0' || *text > '9')
            return false;
    }
    return true;
}
} // namespace

int Properties::getInt(const char* name) const
{
    const char* value = getString(name);
    // A missing property is not an error: it returns 0 without a report.
    if (!value)
        return 0;
    long number = 0;
    // The bounds matter where long is wider than int: "3000000000" reads as a long there but is
    // refused here; where both have one width, strtol's ERANGE catches it.
    if (!readLong(value, &number) || number < INT_MIN || number > INT_MAX)
    {
        LoadRefusals::refuse(PROPERTIES_GET_INT_REPORTER, "Error attempting to parse property '%s' as an integer.",
                             displayName(name));
        // After the refusal the caller still gets 0, the same value as for a missing property.
        return 0;
    }
    return static_cast<int>(number);
}

float Properties::getFloat(const char* name) const
{
    const char* value = getString(name);
    if (!value)
        return 0.0f;
    float number = 0.0f;
    const char* end = nullptr;
    if (!readFloat(value, &number, &end))
    {
        LoadRefusals::refuse(PROPERTIES_GET_FLOAT_REPORTER, "Error attempting to parse property '%s' as a float.",
                             displayName(name));
        return 0.0f;
    }
    return number;
}

long Properties::getLong(const char* name) const
{
    const char* value = getString(name);
    if (!value)
        return 0;
    long number = 0;
    // Unlike getInt no narrowing check is needed: readLong already refuses anything outside long.
    if (!readLong(value, &number))
    {
        LoadRefusals::refuse(PROPERTIES_GET_LONG_REPORTER, "Error attempting to parse property '%s' as a long integer.",
                             displayName(name));
        return 0;
    }
    return number;
}

bool Properties::getMatrix(const char* name, Matrix* out) const
{
    const char* value = getString(name);
    // Both a missing and a bad property leave `out` as the identity matrix, so callers may use it
    // without checking the result; only the bad one is refused.
    if (!value)
    {
        if (out)
            *out = Matrix::identity();
        return false;
    }
    float m[16];
    // All 16 numbers must read; 15 or fewer, or any other separator, fail as a whole rather than
    // filling part of the matrix.
    if (readFloats(value, m, 16) < 16)
    {
        LoadRefusals::refuse(PROPERTIES_GET_MATRIX_REPORTER, "Error attempting to parse property '%s' as a matrix.",
                             displayName(name));
        if (out)
            *out = Matrix::identity();
        return false;
    }
    if (out)
        *out = Matrix(m);
    return true;
}

bool Properties::getVector2(const char* name, Vector2* out) const
{
    // getString gives null for a missing property, and the parsers treat null as a quiet failure.
    return parseVector2(getString(name), out);
}

bool Properties::getVector3(const char* name, Vector3* out) const
{
    return parseVector3(getString(name), out);
}

bool Properties::getVector4(const char* name, Vector4* out) const
{
    return parseVector4(getString(name), out);
}

bool Properties::getQuaternionFromAxisAngle(const char* name, Quaternion* out) const
{
    return parseAxisAngle(getString(name), out);
}

bool Properties::getColor(const char* name, Vector3* out) const
{
    return parseColor(getString(name), out);
}

bool Properties::getColor(const char* name, Vector4* out) const
{
    return parseColor(getString(name), out);
}

Properties::Type Properties::getType(const char* name) const
{
    const char* value = getString(name);
    if (!value)
        return NONE;
    // The type is judged from the count of commas alone, not from whether the parts are numbers:
    // "a,b" is VECTOR2, "1,2,3,4,5" (four commas) and "abc" are STRING, and "1.5" is NUMBER.
    size_t commas = 0;
    for (const char* c = value; *c; ++c)
        commas += *c == ',';
    switch (commas)
    {
    case 0:
        return isNumber(value) ? NUMBER : STRING;
    case 1:
        return VECTOR2;
    case 2:
        return VECTOR3;
    case 3:
        return VECTOR4;
    // Sixteen comma-separated values, as getMatrix reads them.
    case 15:
        return MATRIX;
    default:
        return STRING;
    }
}

namespace
{

/**
 * Reads `count` comma-separated floats; on failure warns with `message` (unless the text is
 * null) and leaves zeros.
 */
bool parseFloats(const char* text, float* out, int count, const char* reporter, const char* message)
{
    // Any short read fails as a whole: "1,2" read as three values zeroes all three instead of
    // keeping 1 and 2.
    if (text && readFloats(text, out, count) == count)
        return true;
    for (int i = 0; i < count; ++i)
        out[i] = 0.0f;
    // A null text is a missing property, so it fails without a warning; only text that is there
    // but malformed is reported.
    if (text)
        Logger::report(Logger::LEVEL_WARN, reporter, message, text);
    return false;
}

/** '#' and hexadecimal digits in exactly `length` characters, read as the C library's "%x" reads. */
bool parseColorNumber(const char* text, size_t length, unsigned int* color, const char* shapeMessage,
                      const char* digitMessage)
{
    if (!text)
        return false;
    // `length` counts the '#' as well as the digits.
    if (strlen(text) != length || text[0] != '#')
    {
        Logger::report(Logger::LEVEL_WARN, PROPERTIES_PARSE_COLOR_REPORTER, shapeMessage, text);
        return false;
    }
    char* end = nullptr;
    unsigned long value = strtoul(text + 1, &end, 16);
    // end == text + 1 means not one hexadecimal digit followed the '#', as in "#zzzzzz".
    if (end == text + 1)
    {
        Logger::report(Logger::LEVEL_WARN, PROPERTIES_PARSE_COLOR_REPORTER, digitMessage, text);
        return false;
    }
    *color = static_cast<unsigned int>(value);
    return true;
}

} // namespace

namespace
{

template <int N, class Vector>
bool parseVector(const char* str, Vector* out, const char* reporter, const char* message)
{
    float v[N];
    bool ok = parseFloats(str, v, N, reporter, message);
    // `out` is set even on failure, to the zeros parseFloats left, so a bad or missing vector
    // reads as all zeros.
    if (out)
        out->set(v);
    return ok;
}

template <class Color>
bool parseColorInto(const char* str, Color* out, size_t length, const char* shapeMessage, const char* digitMessage)
{
    unsigned int color = 0;
    bool ok = parseColorNumber(str, length, &color, shapeMessage, digitMessage);
    // On failure `out` gets a default-built Color rather than keeping its old value.
    if (out)
        *out = ok ? Color::fromColor(color) : Color();
    return ok;
}

} // namespace

bool Properties::parseVector2(const char* str, Vector2* out)
{
    return parseVector<2>(str, out, "tessera::Properties::parseVector2",
                          "Error attempting to parse property as a two-dimensional vector: %s");
}

bool Properties::parseVector3(const char* str, Vector3* out)
{
    return parseVector<3>(str, out, "tessera::Properties::parseVector3",
                          "Error attempting to parse property as a three-dimensional vector: %s");
}

bool Properties::parseVector4(const char* str, Vector4* out)
{
    return parseVector<4>(str, out, "tessera::Properties::parseVector4",
                          "Error attempting to parse property as a four-dimensional vector: %s");
}

bool Properties::parseAxisAngle(const char* str, Quaternion* out)
{
    float v[4];
    if (!parseFloats(str, v, 4, PROPERTIES_PARSE_AXIS_ANGLE_REPORTER,
                     "Error attempting to parse property as an axis-angle rotation: %s"))
    {
        // Failure leaves the identity rotation, as getMatrix leaves the identity matrix.
        if (out)
            *out = Quaternion::identity();
        return false;
    }
    // The first three numbers are the axis and the fourth the angle in degrees, turned into
    // radians for createFromAxisAngle.
    if (out)
        Quaternion::createFromAxisAngle(Vector3(v[0], v[1], v[2]), degreesToRadians(v[3]), out);
    return true;
}

bool Properties::parseColor(const char* str, Vector3* out)
{
    // 7 characters: '#' and six hexadecimal digits.
    return parseColorInto(str, out, 7,
                          "Error attempting to parse property as an RGB color (not specified as a color string): %s",
                          "Error attempting to parse property as an RGB color: %s");
}

bool Properties::parseColor(const char* str, Vector4* out)
{
    // 9 characters: '#' and eight hexadecimal digits.
    return parseColorInto(str, out, 9,
                          "Error attempting to parse property as an RGBA color (not specified as a color string): %s",
                          "Error attempting to parse property as an RGBA color: %s");
}

namespace
{

// Each of the seven types with the name it goes by in text.
const EnumName typeNames[] = {
    {"NONE", Properties::NONE},       {"STRING", Properties::STRING},   {"NUMBER", Properties::NUMBER},
    {"VECTOR2", Properties::VECTOR2}, {"VECTOR3", Properties::VECTOR3}, {"VECTOR4", Properties::VECTOR4},
    {"MATRIX", Properties::MATRIX},
};

} // namespace

template <>
const EnumTable& enumTable<Properties::Type>()
{
    // A function-local static is built once, on the first call, and C++ makes that first build
    // thread-safe.
    static const EnumTable table = makeEnumTable("Properties::Type", typeNames);
    return table;
}

} // namespace tessera

#pragma once

#include <cstddef>

namespace tessera
{

/** One enumerator as scripts see it: its name and its value. */
struct EnumName
{
    const char* name;
    int value;
};

/**
 * The names of one enumeration. Scripts pass enumeration values as strings equal to the
 * enumerator names, so every enumeration that crosses into scripts needs one table.
 */
struct EnumTable
{
    /** The enumeration's qualified name as it appears in script signatures ("Keyboard::Key"). */
    const char* type;
    const EnumName* names;
    size_t count;

    /** The name of a value; "" for a value that has no name. */
    const char* nameOf(int value) const;

    /** The value of an exactly matching name; the first enumerator for null or an unknown name. */
    int valueOf(const char* name) const;
};

/**
 * The name table of an enumeration. Specialise it next to the enumeration:
 *
 *     template <> const EnumTable& enumTable<Camera::Type>();   // in the header
 *
 * and define it with a static array of EnumName in the class's source file.
 */
template <class E>
const EnumTable& enumTable();

/** Shorthand for a table's definition: makeEnumTable("Camera::Type", names). */
template <size_t N>
constexpr EnumTable makeEnumTable(const char* type, const EnumName (&names)[N])
{
    return EnumTable{type, names, N};
}

} // namespace tessera

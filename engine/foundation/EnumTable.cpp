/*
 * Maps enumerator values to script names and back by a linear search of the table's array.
 */
#include "foundation/EnumTable.h"

#include <cstring>

namespace tessera
{

const char* EnumTable::nameOf(int value) const
{
    for (size_t i = 0; i < count; ++i)
    {
        if (names[i].value == value)
            return names[i].name;
    }
    return "";
}

int EnumTable::valueOf(const char* name) const
{
    if (name)
    {
        for (size_t i = 0; i < count; ++i)
        {
            if (std::strcmp(names[i].name, name) == 0)
                return names[i].value;
        }
    }
    // A null or unknown name falls back to the first entry's value, or to 0 for an empty table.
    return count > 0 ? names[0].value : 0;
}

} // namespace tessera

// Map texts of any shape through the TMX reader: none may crash it, read or write outside a
// layer, or make it allocate beyond its limits.
#include "tmx/TmxMap.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    TmxMap map;
    map.parseText(text.c_str());
    return 0;
}

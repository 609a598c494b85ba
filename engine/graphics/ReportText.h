#pragma once

#include <string>

namespace tessera
{

/** printf into a std::string: the loaders build their report texts before deciding who reports them. */
std::string reportText(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace tessera

#pragma once

#include <string>

namespace tessera
{
namespace test
{

/**
 * The source tree whose data files (res/, the tests' own data) the tests read, without a
 * trailing separator: the folder TESSERA_SOURCE_DIR names when it is set and not empty, else the
 * tree the tests were built from, so a test executable finds it from any working folder.
 */
std::string sourceDir();

} // namespace test
} // namespace tessera

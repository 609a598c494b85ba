#include "support/SourceDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace tessera
{
namespace test
{

std::string sourceDir()
{
    const char* named = std::getenv("TESSERA_SOURCE_DIR");
    const std::string dir = named && *named ? named : TESSERA_TEST_SOURCE_TREE;
    // A folder named by mistake would otherwise show as missing files far from the cause, or end
    // the process when the game cannot find its font.
    if (!std::filesystem::is_directory(std::filesystem::path(dir) / "res"))
        ADD_FAILURE() << "the source tree " << dir << " has no res/ folder"
                      << (named && *named ? " (TESSERA_SOURCE_DIR names it)" : "");
    return dir;
}

} // namespace test
} // namespace tessera

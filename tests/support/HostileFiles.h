#pragma once

#include "support/TempFolder.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tessera
{
namespace test
{

/**
 * Writes the things no loader may read whole into a folder, each named after what it is with
 * the given extension: "folder" (a folder), "zero" (a link to the endless /dev/zero), "pipe" (a
 * FIFO nobody writes to, so a blocking open would hang) and "large" (a sparse file one byte
 * longer than maxSize, which takes no room on disk).
 */
inline void writeHostileFiles(const std::string& folder, const std::string& extension, size_t maxSize)
{
    const std::filesystem::path root(folder);
    // A death test's child runs the test again over what its parent wrote.
    std::error_code ignored;
    for (const char* name : {"folder", "zero", "pipe", "large"})
        std::filesystem::remove_all(root / (name + extension), ignored);
    std::filesystem::create_directories(root / ("folder" + extension));
    std::filesystem::create_symlink("/dev/zero", root / ("zero" + extension));
    ::mkfifo((root / ("pipe" + extension)).c_str(), 0600);
    const std::filesystem::path large = root / ("large" + extension);
    std::ofstream{large};
    std::filesystem::resize_file(large, maxSize + 1);
}

inline void writeHostileFiles(const TempFolder& folder, const std::string& extension, size_t maxSize)
{
    writeHostileFiles(folder.path(), extension, maxSize);
}

} // namespace test
} // namespace tessera

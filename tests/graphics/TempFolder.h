#pragma once

// A temporary folder that is the engine's resource path while it lives, so tests name files
// relative to it as the engine's own data does.

#include "core/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace graphicstest
{

class TempFolder
{
public:
    TempFolder() : _previous(tessera::FileSystem::getResourcePath())
    {
        char pattern[] = "/tmp/tessera-graphics-XXXXXX";
        _path = mkdtemp(pattern);
        tessera::FileSystem::setResourcePath((_path + "/").c_str());
    }

    /**
     * A folder whose name a death test's child process computes the same way as its parent,
     * so the parent can look at what the child left there. Distinct per build folder and per
     * test, so tests run in parallel keep apart.
     */
    explicit TempFolder(const std::string& stableName) : _previous(tessera::FileSystem::getResourcePath())
    {
        std::string name = std::filesystem::current_path().string();
        if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
            name += std::string(test->test_suite_name()) + "." + test->name();
        const std::string unique = stableName + "-" + std::to_string(std::hash<std::string>()(name));
        _path = (std::filesystem::temp_directory_path() / ("tessera-" + unique)).string();
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
        std::filesystem::create_directories(_path);
        tessera::FileSystem::setResourcePath((_path + "/").c_str());
    }

    ~TempFolder()
    {
        tessera::FileSystem::setResourcePath(_previous.c_str());
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    /** Writes `name` (folders created as needed) below the folder. */
    void write(const std::string& name, const std::string& text) const
    {
        writeBytes(name, std::vector<unsigned char>(text.begin(), text.end()));
    }

    void writeBytes(const std::string& name, const std::vector<unsigned char>& bytes) const
    {
        const std::filesystem::path file = std::filesystem::path(_path) / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    /** The file's text, empty when it does not exist. */
    std::string read(const std::string& name) const
    {
        std::ifstream in(std::filesystem::path(_path) / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool exists(const std::string& name) const { return std::filesystem::exists(std::filesystem::path(_path) / name); }

    const std::string& path() const { return _path; }

private:
    std::string _previous;
    std::string _path;
};

} // namespace graphicstest

#pragma once

// Helpers for tests that read files: a private temporary folder that is the resource path
// while a test runs, and a capture of the warnings the engine logs.

#include "core/FileSystem.h"
#include "core/Logger.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tessera_test
{

class TempFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One name per build folder and test: a death test's child, which ends without tearing
        // down, works in its parent's folder, so the parent's tear-down removes what it left.
        std::string key = std::filesystem::current_path().string();
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        key += std::string(test->test_suite_name()) + "." + test->name();
        _folder = (std::filesystem::temp_directory_path() /
                   ("tessera-core-" + std::to_string(std::hash<std::string>()(key)))).string() + "/";
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
        ASSERT_TRUE(std::filesystem::create_directories(_folder));
        tessera::FileSystem::setResourcePath(_folder.c_str());
        warnings().clear();
        tessera::Logger::set(tessera::Logger::LEVEL_WARN, &captureWarning);
    }

    void TearDown() override
    {
        tessera::Logger::set(tessera::Logger::LEVEL_WARN, static_cast<tessera::Logger::LogFunction>(nullptr));
        tessera::FileSystem::setResourcePath("./");
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }

    /** Writes a file below the folder and returns its name relative to the resource path. */
    std::string write(const std::string& name, const std::string& contents)
    {
        std::filesystem::path path = _folder + name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << contents;
        return name;
    }

    const std::string& folder() const { return _folder; }

    /** Every warning logged since the test began, the three parts of each report joined. */
    static std::string& warnings()
    {
        static std::string text;
        return text;
    }

private:
    static void captureWarning(tessera::Logger::Level, const char* message) { warnings() += message; }

    std::string _folder;
};

} // namespace tessera_test

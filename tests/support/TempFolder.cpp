/*
 * Creates a folder under the system temp directory and makes it the engine's resource path;
 * destruction gives the earlier resource path back and deletes the folder. Both constructors save
 * the old resource path before anything else and finish with becomeResourcePath. The file helpers
 * join names onto the folder, and writing creates any missing parent folders.
 */
#include "support/TempFolder.h"

#include "core/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace tessera
{
namespace test
{

TempFolder::TempFolder() : _previous(FileSystem::getResourcePath())
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tessera-XXXXXX").string();
    // mkdtemp replaces the six X characters in place and creates the folder. When it fails, _path
    // stays empty, so becomeResourcePath and the destructor leave the disk alone, though the
    // destructor still restores the resource path.
    if (mkdtemp(pattern.data()))
        _path = pattern;
    else
        ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
    becomeResourcePath();
}

TempFolder::TempFolder(const std::string& stableName) : _previous(FileSystem::getResourcePath())
{
    // The key joins the working folder with the running test's suite and name, so a death-test
    // child computing it again gets the same hash. Outside a running test, only the working folder
    // counts.
    std::string key = std::filesystem::current_path().string();
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
        key += std::string(test->test_suite_name()) + "." + test->name();
    const std::string name = "tessera-" + stableName + "-" + std::to_string(std::hash<std::string>()(key));
    _path = (std::filesystem::temp_directory_path() / name).string();
    std::error_code error;
    std::filesystem::remove_all(_path, error);
    if (!std::filesystem::create_directories(_path, error))
        ADD_FAILURE() << "cannot make the temporary folder " << _path << ": " << error.message();
    becomeResourcePath();
}

TempFolder::~TempFolder()
{
    FileSystem::setResourcePath(_previous.c_str());
    if (_path.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

void TempFolder::becomeResourcePath()
{
    // The resource path gets a trailing slash, which path() does not have.
    if (!_path.empty())
        FileSystem::setResourcePath((_path + "/").c_str());
}

std::string TempFolder::write(const std::string& name, const std::string& text) const
{
    writeBytes(name, std::vector<unsigned char>(text.begin(), text.end()));
    return name;
}

void TempFolder::writeBytes(const std::string& name, const std::vector<unsigned char>& bytes) const
{
    const std::filesystem::path file = std::filesystem::path(_path) / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string TempFolder::read(const std::string& name) const
{
    std::ifstream in(std::filesystem::path(_path) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempFolder::exists(const std::string& name) const
{
    return std::filesystem::exists(std::filesystem::path(_path) / name);
}

} // namespace test
} // namespace tessera

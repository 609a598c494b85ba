#pragma once

#include <string>
#include <vector>

namespace tessera
{
namespace test
{

/**
 * A temporary folder that is the engine's resource path while it lives, so tests name files
 * relative to it as the engine's own data does. Destruction gives the previous resource path
 * back and removes the folder with everything in it.
 *
 *     TempFolder folder;
 *     folder.write("textures/a.png", bytes);   // folders made as needed
 *     Texture::create("textures/a.png");
 */
class TempFolder
{
public:
    /** A fresh folder with a name of its own. */
    TempFolder();

    /**
     * A folder whose name a death test's child process computes the same way as its parent,
     * so the parent can look at what the child left there (a child ends without tearing down,
     * so the parent's destruction removes it). Distinct per build folder and per test, so
     * tests run in parallel keep apart; emptied first, in case an earlier run left it behind.
     */
    explicit TempFolder(const std::string& stableName);

    ~TempFolder();

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    /** Writes `name` (folders created as needed) below the folder and returns `name`. */
    std::string write(const std::string& name, const std::string& text) const;
    void writeBytes(const std::string& name, const std::vector<unsigned char>& bytes) const;

    /** The file's contents, empty when it does not exist. */
    std::string read(const std::string& name) const;

    bool exists(const std::string& name) const;

    /** The folder, without a trailing separator. */
    const std::string& path() const { return _path; }

private:
    void becomeResourcePath();

    std::string _previous;
    std::string _path;
};

} // namespace test
} // namespace tessera

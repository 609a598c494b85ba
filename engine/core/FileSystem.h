#pragma once

#include <cstddef>
#include <string>

namespace tessera
{

class Properties;
class Stream;

/**
 * Turns the relative paths used by data files and code into real file paths and opens them.
 * Paths are relative to one resource path (a plain prefix) unless they carry a drive letter;
 * a path that is "@" followed by an alias name stands for the path the alias names.
 */
class FileSystem
{
public:
    enum StreamMode
    {
        READ = 1,
        WRITE = 2
    };

    FileSystem() = delete;

    /** A null path sets the empty string. */
    static void setResourcePath(const char* path);
    static const char* getResourcePath();

    /**
     * Maps each property of the namespace (name = path) into the alias table; a later
     * definition of a name replaces the earlier one.
     */
    static void loadResourceAliases(Properties* properties);

    /** Loads a Properties file and feeds each of its top-level namespaces to the overload above. */
    static void loadResourceAliases(const char* aliasFilePath);

    /**
     * "@name" becomes the path of the alias `name` when one is defined; any other path, an
     * undefined alias and a lone "@" come back unchanged. The whole rest is the name: "@a/b"
     * looks up the alias "a/b".
     */
    static const char* resolvePath(const char* path);

    static bool fileExists(const char* filePath);

    /** Opens a stream on the full path ("wb" with WRITE, else "rb"); null when that fails. */
    static Stream* open(const char* path, size_t streamMode = READ);

    /**
     * The whole file in a new NUL-terminated buffer (free it with delete[]); its length
     * without the NUL goes to `fileSize` when given. A file that cannot be read whole is fatal.
     */
    static char* readAll(const char* filePath, size_t* fileSize = nullptr);

    /** Drive and directory of the path with a trailing '/', every '\\' turned into '/'. */
    static std::string getDirectoryName(const char* path);

    /** From the last '.' to the end, upper-cased (".PNG"); empty when there is no '.'. */
    static std::string getExtension(const char* path);

    /** True for a path that starts with a drive letter and ':'. */
    static bool isAbsolutePath(const char* filePath);

    /** Assets are ordinary files here: nothing to extract. */
    static void createFileFromAsset(const char* path);
};

/**
 * The real path of a resource: a drive-letter path as it is, any other the resource path
 * followed directly by the resolved alias.
 */
std::string getFullPath(const char* path);

} // namespace tessera

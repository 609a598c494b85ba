#pragma once

#include "foundation/EnumTable.h"

#include <cstddef>
#include <string>

namespace tessera
{

struct LoadError;
class Properties;
class Stream;

/** Why a checked whole-file read (FileSystem::readFile) refused a file. */
struct FileReadError
{
    enum Kind
    {
        NONE,
        CANNOT_OPEN, // missing, unreadable or not permitted
        NOT_A_FILE,  // a folder, a device, a pipe: nothing with a length to trust
        TOO_LARGE,   // longer than the cap of its kind
        SHORT_READ   // fewer (or more) bytes than its length said
    };

    Kind kind = NONE;
    unsigned long long size = 0; // the length the file claimed
    size_t read = 0;             // the bytes read (SHORT_READ)

    /** A phrase for a report, such as "it is a folder, not a file"; empty for NONE. */
    std::string reason() const;
};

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

    /**
     * Opens a stream on the full path ("wb" with WRITE, else "rb"); null when that fails. For
     * reading, anything but a regular file (a folder, a device, a pipe) is refused.
     */
    static Stream* open(const char* path, size_t streamMode = READ);

    /** The largest image and texture file (PNG, PVR, DDS) a loader reads. */
    static constexpr size_t MAX_IMAGE_FILE_SIZE = size_t(64) << 20;
    /** The largest text asset (shader sources, scripts and other text read whole). */
    static constexpr size_t MAX_TEXT_FILE_SIZE = size_t(16) << 20;

    /**
     * The one checked way loaders read a whole file (path as for `open`): only a regular file
     * of at most maxSize bytes is read; a folder, a device or a pipe is refused without being
     * read or waited on. True with the bytes in `bytes`; false with the reason in `error`.
     */
    static bool readFile(const char* path, size_t maxSize, std::string& bytes, FileReadError* error = nullptr);

    /**
     * The whole file in a new NUL-terminated buffer (free it with delete[]); its length
     * without the NUL goes to `fileSize` when given. Read through `readFile` with the cap
     * maxSize; a file that cannot be read whole is fatal.
     */
    static char* readAll(const char* filePath, size_t* fileSize = nullptr, size_t maxSize = MAX_TEXT_FILE_SIZE);

    /**
     * readAll for a reader that hands its refusal up: true with the whole file in `text`, or
     * false with the report readAll would make in `*error`.
     */
    static bool readAllInto(const char* filePath, std::string* text, LoadError* error,
                            size_t maxSize = MAX_TEXT_FILE_SIZE);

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

/** Script names of the enumerators; the script binding of FileSystem registers them. */
template <>
const EnumTable& enumTable<FileSystem::StreamMode>();
template <>
const EnumTable& enumTable<FileReadError::Kind>();

/**
 * `FileSystem::readFile` on a real path, taken as it is (no resource path, no alias), for
 * readers that are handed full paths.
 */
bool readWholeFile(const std::string& fullPath, size_t maxSize, std::string& bytes, FileReadError* error = nullptr);

} // namespace tessera

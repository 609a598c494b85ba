/*
 * Turns resource paths into real paths and reads whole files. getFullPath leaves a drive-letter
 * path as it is and otherwise puts the process-wide resource path before the alias-resolved path;
 * fileExists, open and readFile all go through it. readWholeFile reads through POSIX descriptors
 * and sorts each refusal into a FileReadError. readAllInto turns that error into a LoadError
 * message, and readAll reports it and copies the bytes into a new[] buffer.
 */
#include "core/FileSystem.h"

#include "core/Properties.h"
#include "core/Stream.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "foundation/Text.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace tessera
{

namespace
{

const char* const READ_ALL_REPORTER = "tessera::FileSystem::readAll";

// Both live for the whole process and are never destroyed, so that exit() during a frame
// cannot run their destructors while someone still resolves a path.
std::string& resourcePath()
{
    static std::string* path = new std::string("./");
    return *path;
}

std::map<std::string, std::string>& aliases()
{
    static auto* map = new std::map<std::string, std::string>();
    return *map;
}

bool startsWithDrive(const char* path)
{
    // The ':' test runs only after a letter, so "" stops at the first test and "C" fails at its
    // NUL, and nothing past the terminator is read.
    return path && ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z')) && path[1] == ':';
}

} // namespace

void FileSystem::setResourcePath(const char* path)
{
    // A null path becomes the empty string, so later full paths are the resolved path alone.
    resourcePath() = path ? path : "";
}

const char* FileSystem::getResourcePath()
{
    return resourcePath().c_str();
}

void FileSystem::loadResourceAliases(Properties* properties)
{
    if (!properties)
        return;
    // Rewinding starts the walk at the first property even if the namespace was read before.
    properties->rewind();
    while (const char* name = properties->getNextProperty())
    {
        const char* value = properties->getString();
        // Assigning through operator[] lets a later name replace an earlier one; a null value is
        // stored as "".
        aliases()[name] = value ? value : "";
    }
}

void FileSystem::loadResourceAliases(const char* aliasFilePath)
{
    std::unique_ptr<Properties> file(Properties::create(aliasFilePath));
    if (!file)
        return;
    while (Properties* space = file->getNextNamespace())
        loadResourceAliases(space);
}

const char* FileSystem::resolvePath(const char* path)
{
    // Only the text after '@' is looked up, so a lone "@" comes back unchanged. The returned
    // pointer is the map's string, and reloading that alias may invalidate it.
    if (path && path[0] == '@' && path[1] != '\0')
    {
        auto alias = aliases().find(path + 1);
        if (alias != aliases().end())
            return alias->second.c_str();
    }
    return path;
}

std::string getFullPath(const char* path)
{
    if (!path)
        return resourcePath();
    if (startsWithDrive(path))
        return path;
    // No separator is added: a resource path "res/" with "@tex" aliased to "img/a.png" gives
    // "res/img/a.png", but a resource path "res" with "x" gives "resx".
    return resourcePath() + FileSystem::resolvePath(path);
}

bool FileSystem::fileExists(const char* filePath)
{
    struct stat status;
    // A null path gives false before getFullPath is called.
    return filePath && stat(getFullPath(filePath).c_str(), &status) == 0;
}

Stream* FileSystem::open(const char* path, size_t streamMode)
{
    if (!path)
        return nullptr;
    const std::string fullPath = getFullPath(path);
    if (!(streamMode & WRITE))
    {
        // A stream reader reads to the end: a folder has none to give, /dev/zero never ends, and
        // opening a pipe would wait for a writer. Only a regular file opens for reading.
        struct stat status;
        // When stat fails the check is skipped, and FileStream::create decides.
        if (stat(fullPath.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
            return nullptr;
    }
    return FileStream::create(fullPath.c_str(), (streamMode & WRITE) ? "wb" : "rb");
}

std::string FileReadError::reason() const
{
    switch (kind)
    {
    case NONE:
        break;
    case CANNOT_OPEN:
        return "it cannot be opened";
    case NOT_A_FILE:
        return "it is a folder, a device or a pipe, not a file";
    case TOO_LARGE:
        return "it holds " + std::to_string(size) + " bytes, more than this kind of file may have";
    case SHORT_READ:
        return std::to_string(read) + " of its " + std::to_string(size) + " bytes could be read";
    }
    return std::string();
}

namespace
{

/** Closes the descriptor on every way out. */
class Descriptor
{
public:
    explicit Descriptor(int fd) : _fd(fd) {}
    ~Descriptor()
    {
        // A failed open leaves -1, which is never closed.
        if (_fd >= 0)
            ::close(_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return _fd; }

private:
    int _fd;
};

// Always returns false, so callers can write return fail(...); a null error records nothing.
bool fail(FileReadError* error, FileReadError::Kind kind, unsigned long long size = 0, size_t read = 0)
{
    if (error)
    {
        error->kind = kind;
        error->size = size;
        error->read = read;
    }
    return false;
}

} // namespace

bool readWholeFile(const std::string& fullPath, size_t maxSize, std::string& bytes, FileReadError* error)
{
    bytes.clear();
    // The reset keeps an earlier result from surviving a later success.
    if (error)
        *error = FileReadError();
    // Non-blocking, so that a pipe named as a file cannot hang the open; it is refused below.
    Descriptor file(::open(fullPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0)
        return fail(error, FileReadError::CANNOT_OPEN);
    // Only a regular file has a length worth trusting: a folder or a device reports anything
    // from an error to nothing at all, and /dev/zero never ends.
    if (!S_ISREG(status.st_mode) || status.st_size < 0)
        return fail(error, FileReadError::NOT_A_FILE);
    // For example, with MAX_TEXT_FILE_SIZE of 16 << 20 (16777216 bytes), a file of 16777217 bytes
    // is TOO_LARGE.
    const auto size = static_cast<unsigned long long>(status.st_size);
    if (size > maxSize)
        return fail(error, FileReadError::TOO_LARGE, size);

    // One byte more than the length is asked for, so that a file that grew is caught too.
    bytes.resize(static_cast<size_t>(size) + 1);
    size_t done = 0;
    // The loop stops when the buffer is full, at end of file (n == 0) or on an error; an
    // interrupted read is retried.
    while (done < bytes.size())
    {
        const ssize_t n = ::read(file.get(), &bytes[done], bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    // For example, with a claimed size of 100, a file that grew reads 101 and one that shrank
    // reads 90; both are SHORT_READ, with that count in read.
    if (done != size)
    {
        bytes.clear();
        return fail(error, FileReadError::SHORT_READ, size, done);
    }
    // This drops the spare byte. Every failure path leaves bytes empty.
    bytes.resize(done);
    return true;
}

bool FileSystem::readFile(const char* path, size_t maxSize, std::string& bytes, FileReadError* error)
{
    if (!path)
    {
        bytes.clear();
        return fail(error, FileReadError::CANNOT_OPEN);
    }
    return readWholeFile(getFullPath(path), maxSize, bytes, error);
}

bool FileSystem::readAllInto(const char* filePath, std::string* text, LoadError* error, size_t maxSize)
{
    FileReadError read;
    // text must not be null, because readFile writes straight into *text.
    if (readFile(filePath, maxSize, *text, &read))
        return true;
    const char* path = filePath ? filePath : "";
    if (read.kind == FileReadError::CANNOT_OPEN)
        return LoadError::fail(error, READ_ALL_REPORTER, "Failed to load file: %s", path);
    if (read.kind == FileReadError::SHORT_READ)
        return LoadError::fail(error, READ_ALL_REPORTER,
                               "Failed to read complete contents of file '%s' (amount read vs. file size: %zu < %llu).",
                               path, read.read, read.size);
    return LoadError::fail(error, READ_ALL_REPORTER, "Failed to load file: %s (%s).", path, read.reason().c_str());
}

char* FileSystem::readAll(const char* filePath, size_t* fileSize, size_t maxSize)
{
    std::string bytes;
    LoadError error;
    // If report returns, bytes is empty, so the caller gets a buffer holding only the NUL and a
    // size of 0.
    if (!readAllInto(filePath, &bytes, &error, maxSize))
        error.report();

    const size_t size = bytes.size();
    // The extra byte holds the NUL, so even an empty file gives a one-byte buffer.
    char* buffer = new char[size + 1];
    std::memcpy(buffer, bytes.data(), size);
    buffer[size] = '\0';
    if (fileSize)
        *fileSize = size;
    return buffer;
}

std::string FileSystem::getDirectoryName(const char* path)
{
    // For example, "C:\a\b.txt" gives drive "C:" and directory "\a\", which becomes "C:/a/";
    // "file.txt" gives "", and "C:file" gives "C:".
    if (!path || !*path)
        return std::string();
    std::string text(path);
    std::string drive;
    if (startsWithDrive(path))
    {
        drive = text.substr(0, 2);
        text.erase(0, 2);
    }
    size_t last = text.find_last_of("/\\");
    std::string result = drive + (last == std::string::npos ? std::string() : text.substr(0, last + 1));
    for (char& c : result)
        if (c == '\\')
            c = '/';
    return result;
}

std::string FileSystem::getExtension(const char* path)
{
    // The last '.' may sit in a folder name: "a.d/f" gives ".D/F".
    const char* dot = path ? strrchr(path, '.') : nullptr;
    if (!dot)
        return std::string();
    return upperCase(dot);
}

bool FileSystem::isAbsolutePath(const char* filePath)
{
    // Only drive letters count, so "/usr/x" is not treated as absolute here.
    return startsWithDrive(filePath);
}

void FileSystem::createFileFromAsset(const char* /*path*/)
{
}

namespace
{

const EnumName streamModeNames[] = {{"READ", FileSystem::READ}, {"WRITE", FileSystem::WRITE}};

const EnumName readErrorNames[] = {
    {"NONE", FileReadError::NONE},
    {"CANNOT_OPEN", FileReadError::CANNOT_OPEN},
    {"NOT_A_FILE", FileReadError::NOT_A_FILE},
    {"TOO_LARGE", FileReadError::TOO_LARGE},
    {"SHORT_READ", FileReadError::SHORT_READ},
};

} // namespace

template <>
const EnumTable& enumTable<FileSystem::StreamMode>()
{
    // A static local is built once, on the first call.
    static const EnumTable table = makeEnumTable("FileSystem::StreamMode", streamModeNames);
    return table;
}

template <>
const EnumTable& enumTable<FileReadError::Kind>()
{
    static const EnumTable table = makeEnumTable("FileReadError::Kind", readErrorNames);
    return table;
}

} // namespace tessera

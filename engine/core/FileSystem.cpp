#include "core/FileSystem.h"

#include "core/Properties.h"
#include "core/Stream.h"
#include "foundation/Logger.h"

#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <sys/stat.h>

namespace tessera
{

namespace
{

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
    return path && ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z')) && path[1] == ':';
}

} // namespace

void FileSystem::setResourcePath(const char* path)
{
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
    properties->rewind();
    while (const char* name = properties->getNextProperty())
    {
        const char* value = properties->getString();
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
    return resourcePath() + FileSystem::resolvePath(path);
}

bool FileSystem::fileExists(const char* filePath)
{
    struct stat status;
    return filePath && stat(getFullPath(filePath).c_str(), &status) == 0;
}

Stream* FileSystem::open(const char* path, size_t streamMode)
{
    if (!path)
        return nullptr;
    const char* mode = (streamMode & WRITE) ? "wb" : "rb";
    return FileStream::create(getFullPath(path).c_str(), mode);
}

char* FileSystem::readAll(const char* filePath, size_t* fileSize)
{
    std::unique_ptr<FileStream> stream(filePath ? FileStream::create(getFullPath(filePath).c_str(), "rb") : nullptr);
    // Only a regular file has a length worth trusting: a folder or a device reports
    // anything from an error to an enormous size.
    struct stat status;
    if (!stream || fstat(fileno(stream->getFile()), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0)
        TESSERA_ERROR("Failed to load file: %s", filePath ? filePath : "");

    size_t size = static_cast<size_t>(status.st_size);
    char* buffer = new (std::nothrow) char[size + 1];
    if (!buffer)
        TESSERA_ERROR("Failed to load file: %s", filePath);

    size_t read = stream->read(buffer, 1, size);
    if (read != size)
    {
        delete[] buffer;
        TESSERA_ERROR("Failed to read complete contents of file '%s' (amount read vs. file size: %zu < %zu).", filePath,
                      read, size);
    }
    buffer[size] = '\0';
    if (fileSize)
        *fileSize = size;
    return buffer;
}

std::string FileSystem::getDirectoryName(const char* path)
{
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
    const char* dot = path ? strrchr(path, '.') : nullptr;
    if (!dot)
        return std::string();
    std::string extension(dot);
    for (char& c : extension)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return extension;
}

bool FileSystem::isAbsolutePath(const char* filePath)
{
    return startsWithDrive(filePath);
}

void FileSystem::createFileFromAsset(const char* /*path*/)
{
}

} // namespace tessera

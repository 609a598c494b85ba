#include "tmx/TmxFile.h"

#include "core/FileSystem.h"

TmxMap::Error TmxFile::read(const std::string& fileName, size_t maxSize, std::string& text)
{
    // The engine's checked reader: a folder, a device or a pipe is refused without being read
    // or waited on, and nothing beyond maxSize is read.
    tessera::FileReadError error;
    if (tessera::readWholeFile(fileName, maxSize, text, &error))
        return text.empty() ? TmxMap::ERROR_INVALID_FILE_SIZE : TmxMap::ERROR_NONE;
    switch (error.kind)
    {
    case tessera::FileReadError::TOO_LARGE:
        return TmxMap::ERROR_INVALID_FILE_SIZE;
    case tessera::FileReadError::SHORT_READ:
        // A file that claims no length is refused for its size, whatever it then holds.
        return error.size == 0 ? TmxMap::ERROR_INVALID_FILE_SIZE : TmxMap::ERROR_COULD_NOT_READ;
    default:
        return TmxMap::ERROR_COULD_NOT_OPEN;
    }
}

std::string TmxFile::folderOf(const std::string& fileName)
{
    size_t slash = fileName.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return std::string();
    return fileName.substr(0, slash + 1);
}

#pragma once

#include "tmx/TmxMap.h"

#include <string>

/** Reads a map file whole, refusing anything but a regular file of bounded size. */
class TmxFile
{
public:
    /** Fills `text` with the file's bytes; returns ERROR_NONE or the reason it could not. */
    static TmxMap::Error read(const std::string& fileName, size_t maxSize, std::string& text);

    /** The file name up to and including its last "/"; empty when that "/" is the first character. */
    static std::string folderOf(const std::string& fileName);
};

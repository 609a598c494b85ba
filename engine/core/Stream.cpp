/*
 * Implements Stream over a C FILE: create opens the file and records from the mode string whether
 * it holds an 'r' (readable) or a 'w' (writable), every call does nothing or returns a neutral
 * value once the file is closed, and the destructor closes it.
 */
#include "core/Stream.h"

#include <cstring>

namespace tessera
{

FileStream::FileStream(FILE* file, bool canRead, bool canWrite) : _file(file), _canRead(canRead), _canWrite(canWrite)
{
}

FileStream::~FileStream()
{
    close();
}

FileStream* FileStream::create(const char* filePath, const char* mode)
{
    if (!filePath || !mode)
        return nullptr;
    FILE* file = fopen(filePath, mode);
    if (!file)
        return nullptr;
    return new FileStream(file, strchr(mode, 'r') != nullptr, strchr(mode, 'w') != nullptr);
}

bool FileStream::canRead()
{
    return _file && _canRead;
}

bool FileStream::canWrite()
{
    return _file && _canWrite;
}

bool FileStream::canSeek()
{
    return _file != nullptr;
}

void FileStream::close()
{
    // close can be called more than once: nulling _file makes later calls, and the destructor's
    // close, do nothing.
    if (_file)
        fclose(_file);
    _file = nullptr;
}

size_t FileStream::read(void* ptr, size_t size, size_t count)
{
    return _file ? fread(ptr, size, count, _file) : 0;
}

char* FileStream::readLine(char* str, int num)
{
    return _file ? fgets(str, num, _file) : nullptr;
}

size_t FileStream::write(const void* ptr, size_t size, size_t count)
{
    return _file ? fwrite(ptr, size, count, _file) : 0;
}

bool FileStream::eof()
{
    if (!_file || feof(_file))
        return true;
    long int here = position();
    // Also true once the position has reached the length, before any read has run past the end and
    // set feof; a failed tell counts as the end.
    return here < 0 || static_cast<size_t>(here) >= length();
}

size_t FileStream::length()
{
    if (!canSeek())
        return 0;
    // The current position is restored afterwards, so reading resumes where it was; if that
    // position could not be read, the stream is left at the end.
    long int here = position();
    size_t len = 0;
    if (seek(0, SEEK_END))
    {
        // A failed tell must not turn into a huge length.
        long int end = position();
        len = end > 0 ? static_cast<size_t>(end) : 0;
    }
    if (here >= 0)
        seek(here, SEEK_SET);
    return len;
}

long int FileStream::position()
{
    return _file ? ftell(_file) : -1;
}

bool FileStream::seek(long int offset, int origin)
{
    return _file && fseek(_file, offset, origin) == 0;
}

bool FileStream::rewind()
{
    if (!canSeek())
        return false;
    ::rewind(_file);
    return true;
}

} // namespace tessera

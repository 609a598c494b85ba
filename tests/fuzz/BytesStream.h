/*
 * Hands bytes already in memory to a reader as a Stream that only reads forward: read copies whole
 * items from a moving cursor, while seeking, writing and reading by line all refuse.
 */
#pragma once

#include "core/Stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tessera
{

/** Just enough of a stream to hand the reader bytes already in memory. */
class BytesStream : public Stream
{
public:
    BytesStream(const uint8_t* data, size_t size) : _data(data), _size(size) {}

    bool canRead() override { return true; }
    bool canWrite() override { return false; }
    bool canSeek() override { return false; }
    void close() override {}
    size_t read(void* ptr, size_t size, size_t count) override
    {
        // Only whole items that fit in the rest are taken: with 10 bytes left at size 4, two items
        // are copied and the cursor stops 2 short of the end.
        size_t items = size ? std::min(count, (_size - _pos) / size) : 0;
        memcpy(ptr, _data + _pos, items * size);
        _pos += items * size;
        return items;
    }
    char* readLine(char*, int) override { return nullptr; }
    size_t write(const void*, size_t, size_t) override { return 0; }
    bool eof() override { return _pos >= _size; }
    size_t length() override { return _size; }
    long int position() override { return static_cast<long int>(_pos); }
    bool seek(long int, int) override { return false; }
    bool rewind() override { return false; }

private:
    const uint8_t* _data;
    size_t _size;
    size_t _pos = 0;
};

} // namespace tessera

// The audio decode stage over any bytes: wave and Ogg Vorbis files (told apart by their first
// four bytes) must end in samples or a report, never in a crash, an over-read or an allocation
// beyond what the input could hold. OpenAL is not needed: the decode stage stops before it.
#include "audio/AudioDecoder.h"
#include "core/Stream.h"
#include "foundation/LoadError.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

// The engine's stream interface over the fuzzer's bytes.
class MemoryStream : public tessera::Stream
{
public:
    MemoryStream(const uint8_t* data, size_t size) : _data(data), _size(size) {}

    bool canRead() override { return _open; }
    bool canWrite() override { return false; }
    bool canSeek() override { return _open; }
    void close() override { _open = false; }

    size_t read(void* ptr, size_t size, size_t count) override
    {
        if (!_open || size == 0 || _position >= _size)
            return 0;
        const size_t items = std::min(count, (_size - _position) / size);
        if (items)
            std::memcpy(ptr, _data + _position, items * size);
        _position += items * size;
        return items;
    }

    char* readLine(char*, int) override { return nullptr; }
    size_t write(const void*, size_t, size_t) override { return 0; }
    bool eof() override { return !_open || _position >= _size; }
    size_t length() override { return _size; }
    long int position() override { return static_cast<long int>(_position); }

    bool seek(long int offset, int origin) override
    {
        if (!_open)
            return false;
        long long base = origin == SEEK_SET   ? 0
                         : origin == SEEK_CUR ? static_cast<long long>(_position)
                                              : static_cast<long long>(_size);
        if (offset < 0 && -static_cast<long long>(offset) > base)
            return false;
        if (offset > 0 && static_cast<unsigned long long>(offset) > (1ull << 48))
            return false;
        // Like a file, a stream may be positioned past its end.
        _position = static_cast<size_t>(base + offset);
        return true;
    }

    bool rewind() override
    {
        _position = 0;
        return _open;
    }

private:
    const uint8_t* _data;
    size_t _size;
    size_t _position = 0;
    bool _open = true;
};

// A mutated Ogg page fails its checksum and never reaches the Vorbis decoder; with each page's
// checksum made right again the mutations reach the headers, packets and granule positions.
std::vector<uint8_t> withValidChecksums(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    for (size_t at = 0; at + 27 <= bytes.size() && std::memcmp(&bytes[at], "OggS", 4) == 0;)
    {
        const size_t segments = bytes[at + 26];
        size_t headerLength = 27 + segments;
        if (at + headerLength > bytes.size())
            break;
        size_t bodyLength = 0;
        for (size_t s = 0; s < segments; ++s)
            bodyLength += bytes[at + 27 + s];
        if (at + headerLength + bodyLength > bytes.size())
            break;
        ogg_page page;
        page.header = &bytes[at];
        page.header_len = static_cast<long>(headerLength);
        page.body = bytes.data() + at + headerLength;
        page.body_len = static_cast<long>(bodyLength);
        ogg_page_checksum_set(&page);
        at += headerLength + bodyLength;
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryStream stream(data, size);
    tessera::AudioData decoded;
    tessera::LoadError error;
    tessera::decodeAudio(stream, "fuzz", &decoded, &error);

    // Each decoder also on its own, as the header dispatch would hand it over.
    MemoryStream wav(data, size);
    wav.seek(12, SEEK_SET);
    tessera::AudioData wavData;
    tessera::decodeWav(wav, &wavData, &error);

    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0)
    {
        const std::vector<uint8_t> fixed = withValidChecksums(data, size);
        MemoryStream ogg(fixed.data(), fixed.size());
        tessera::AudioData oggData;
        tessera::decodeOgg(ogg, &oggData, &error);
    }
    return 0;
}

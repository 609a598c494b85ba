/*
 * Decodes a tile layer's data in three independent steps that share no state: base64 text to
 * bytes, zlib or gzip inflation into a buffer the caller sizes, and reading little-endian 32-bit
 * values.
 */
#include "tmx/TmxLayerData.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <zlib.h>

namespace
{

// Gives a character's 6-bit value in the standard alphabet, and -1 for anything else, including
// "=" and blanks inside the text.
int base64Digit(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Tiled wraps the data in line breaks and indentation; without the XML parser's white-space
// condensing they would end the decoding before it starts.
const char* skipBlanks(const char* text)
{
    while (*text && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    return text;
}

} // namespace

std::vector<uint8_t> TmxLayerData::decodeBase64(const char* text)
{
    std::vector<uint8_t> bytes;
    if (!text)
        return bytes;
    uint32_t bits = 0;
    int bitCount = 0;
    for (const char* p = skipBlanks(text); *p; ++p)
    {
        int digit = base64Digit(*p);
        if (digit < 0)
            break;
        // Each digit adds 6 bits. Once 8 or more are held, the top 8 become a byte and only the
        // leftover bits stay. For "AQ": 0, then 16 with 12 bits held, gives the byte 16 >> 4 = 1
        // with 4 zero bits left.
        bits = (bits << 6) | static_cast<uint32_t>(digit);
        bitCount += 6;
        if (bitCount >= 8)
        {
            bitCount -= 8;
            bytes.push_back(static_cast<uint8_t>(bits >> bitCount));
            bits &= (1u << bitCount) - 1;
        }
    }
    return bytes;
}

size_t TmxLayerData::inflateInto(const std::vector<uint8_t>& packed, bool autodetectGzip, std::vector<uint8_t>& out)
{
    // With nothing to read or no room to write, the result is 0 and zlib is never started.
    if (packed.empty() || out.empty())
        return 0;
    z_stream stream = {};
    // 15 is the largest window; adding 32 makes zlib accept a gzip header as well.
    if (inflateInit2(&stream, autodetectGzip ? 15 + 32 : 15) != Z_OK)
        return 0;
    stream.next_in = const_cast<Bytef*>(packed.data());
    // zlib counts in uInt, so both sizes are capped at UINT_MAX; past that, only the first
    // UINT_MAX bytes take part.
    stream.avail_in = static_cast<uInt>(std::min<size_t>(packed.size(), UINT_MAX));
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(std::min<size_t>(out.size(), UINT_MAX));
    int status = Z_OK;
    // Stops at the stream's end or an error (status no longer Z_OK), on a full buffer, or once all
    // input is consumed. The count below comes from next_out in every case.
    while (status == Z_OK && stream.avail_out > 0 && stream.avail_in > 0)
        status = inflate(&stream, Z_NO_FLUSH);
    size_t produced = static_cast<size_t>(stream.next_out - out.data());
    inflateEnd(&stream);
    return produced;
}

uint32_t TmxLayerData::valueAt(const uint8_t* bytes, size_t index)
{
    // index counts 4-byte values: the bytes 01 02 00 00 give 0x0201, which is 513.
    const uint8_t* b = bytes + index * 4;
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

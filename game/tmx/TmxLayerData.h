#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/** Turns the encoded text of a tile layer's data into raw bytes. */
class TmxLayerData
{
public:
    /**
     * Standard-alphabet base64; leading blanks are skipped, and decoding stops at the first
     * "=" or at any other character outside the alphabet.
     */
    static std::vector<uint8_t> decodeBase64(const char* text);

    /**
     * Inflates a zlib stream, or with autodetect a zlib or gzip stream, into `out`, which the
     * caller sizes to what the layer can use: output past that is never produced, so a small
     * stream that expands without end cannot exhaust memory. Returns the bytes written; on a
     * damaged stream, those produced before the damage.
     */
    static size_t inflateInto(const std::vector<uint8_t>& packed, bool autodetectGzip, std::vector<uint8_t>& out);

    /** The little-endian 32-bit value at `index`; the caller keeps index * 4 + 3 inside the bytes. */
    static uint32_t valueAt(const uint8_t* bytes, size_t index);
};

/** Calls f(piece) for every piece of the text between separators (a NUL-terminated copy each). */
template <typename F>
void forEachTmxPiece(const char* text, char separator, F&& f)
{
    if (!text)
        return;
    std::vector<char> piece;
    for (const char* p = text;; ++p)
    {
        if (*p == separator || *p == '\0')
        {
            piece.push_back('\0');
            if (!f(piece.data()))
                return;
            piece.clear();
            if (*p == '\0')
                return;
        }
        else
            piece.push_back(*p);
    }
}

#pragma once

// Builds map texts for the reader's tests: layer data in each encoding, written here with
// zlib's own deflate so that the reader is checked against an independent encoder.

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

namespace tmx_test
{

inline std::string base64(const std::vector<uint8_t>& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3)
    {
        uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            group |= bytes[i + 2];
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += i + 1 < bytes.size() ? alphabet[(group >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? alphabet[group & 63] : '=';
    }
    return text;
}

inline std::vector<uint8_t> littleEndian(const std::vector<uint32_t>& values)
{
    std::vector<uint8_t> bytes;
    for (uint32_t v : values)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(v >> shift));
    return bytes;
}

/** Deflates into a zlib stream (windowBits 15) or a gzip stream (windowBits 31). */
inline std::vector<uint8_t> deflateBytes(const std::vector<uint8_t>& raw, int windowBits)
{
    z_stream stream = {};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> packed(deflateBound(&stream, raw.size()) + 32);
    stream.next_in = const_cast<Bytef*>(raw.data());
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = packed.data();
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

const int ZLIB_WINDOW = 15;
const int GZIP_WINDOW = 31;

/** A map of the given size holding the given tile sets, the layer elements, and nothing else. */
inline std::string mapText(const std::string& body, int width = 3, int height = 2)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.0\" orientation=\"orthogonal\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" tilewidth=\"32\" tileheight=\"32\">\n" + body + "</map>\n";
}

inline std::string layerText(const std::string& dataAttributes, const std::string& data, int width = 3, int height = 2)
{
    return " <layer name=\"ground\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\">\n  <data" + dataAttributes + ">" + data + "</data>\n </layer>\n";
}

/** A private temporary folder for tests that read map files. */
class TempFolderTest : public ::testing::Test
{
protected:
    /** Writes a file into the folder and returns its path. */
    std::string write(const std::string& name, const std::string& contents)
    {
        return folder + _files.write(name, contents);
    }

    tessera::test::TempFolder _files; // before `folder`, which is made from it
    const std::string folder = _files.path() + "/";
};

} // namespace tmx_test

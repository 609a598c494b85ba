/*
 * Each builder takes a spec whose defaults make a small file and whose fields can be set so that
 * the header disagrees with the contents. PNGs go through libpng, which writes into a byte vector
 * through a write callback. PVR and DDS headers are laid out by hand as little-endian 32-bit words
 * at fixed offsets, followed by a pattern payload whose length is set apart from what the header
 * claims. withPngSize patches a finished PNG and expects one as produced by png.
 */
#pragma once

// Builders of small PNG, PVR and DDS files in memory, for the loader tests and the fuzz seeds.

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace imagefiles
{

using Bytes = std::vector<unsigned char>;

struct PngSpec
{
    unsigned width = 2;
    unsigned height = 2;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    // png below pads short or empty pixel data with zero bytes and cuts off any excess.
    Bytes pixels;                   // rows top-down, as PNG stores them
    std::vector<png_color> palette; // for PNG_COLOR_TYPE_PALETTE
    Bytes transparency;             // tRNS alpha per palette entry
    bool interlaced = false;
};

// png_set_write_fn stores the output vector as the io pointer, and every block of bytes libpng
// emits is appended to it.
inline void appendToBytes(png_structp png, png_bytep data, png_size_t length)
{
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline Bytes png(const PngSpec& spec)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendToBytes, nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    if (!spec.transparency.empty())
        png_set_tRNS(png, info, spec.transparency.data(), static_cast<int>(spec.transparency.size()), nullptr);
    png_write_info(png, info);
    // Row size comes from libpng once IHDR is set: 2 RGB pixels at 8 bits give 6 bytes, and 3 RGBA
    // pixels give 12.
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows(spec.height);
    Bytes pixels = spec.pixels;
    // Fitting the copy to exactly rowBytes * height keeps every row pointer inside the buffer; an
    // empty pixels list gives an all-zero picture.
    pixels.resize(rowBytes * spec.height);
    for (unsigned y = 0; y < spec.height; ++y)
        rows[y] = pixels.data() + y * rowBytes;
    png_write_image(png, rows.data());
    png_write_end(png, info);
    // The output vector already holds the whole file after png_write_end, so both structs can be
    // freed.
    png_destroy_write_struct(&png, &info);
    return out;
}

/** A size x size RGBA picture, opaque white: a sprite that shows wherever it is drawn. */
inline Bytes whitePng(unsigned size = 4)
{
    PngSpec spec;
    spec.width = spec.height = size;
    spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    // size * size pixels of four bytes, all 255; the cast makes the product a size_t before
    // multiplying.
    spec.pixels.assign(static_cast<size_t>(size) * size * 4, 255);
    return png(spec);
}

// Little-endian. The buffer grows when the word would pass its end, so a header can be filled at
// any offset.
inline void putU32(Bytes& bytes, size_t at, uint32_t value)
{
    if (bytes.size() < at + 4)
        bytes.resize(at + 4);
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// Big-endian, as PNG stores numbers. Unlike putU32 it never grows the buffer, so at + 4 must lie
// within it.
inline void putBigU32(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * (3 - i)));
}

/** Rewrites the width and height of a PNG's IHDR chunk, with a matching checksum. */
inline Bytes withPngSize(Bytes file, uint32_t width, uint32_t height)
{
    // Offset 12 is the chunk type, so the width goes at 16 and the height at 20.
    const size_t ihdr = 8 + 4; // signature, chunk length
    putBigU32(file, ihdr + 4, width);
    putBigU32(file, ihdr + 8, height);
    // The CRC covers the chunk type and the 13 data bytes, 17 bytes from offset 12, and is stored
    // right after them at 29.
    const uLong crc = crc32(0, file.data() + ihdr, 4 + 13);
    putBigU32(file, ihdr + 4 + 13, static_cast<uint32_t>(crc));
    return file;
}

/** A byte pattern, so that a level's bytes can be told apart after a copy. */
inline Bytes pattern(size_t size, unsigned char seed = 1)
{
    // Byte i is seed + 7 * i modulo 256; because 7 is odd, the first 256 bytes all differ. For
    // example, seed 1 gives 1, 8, 15, 22.
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 7);
    return bytes;
}

/** The header followed by `size` bytes of level data. */
inline Bytes withPayload(Bytes header, size_t size)
{
    const Bytes data = pattern(size);
    header.insert(header.end(), data.begin(), data.end());
    return header;
}

struct PvrLegacySpec
{
    uint32_t width = 8;
    uint32_t height = 8;
    uint32_t mipField = 0; // levels beyond the first
    uint32_t bitsPerPixel = 4;
    uint32_t alphaMask = 0;
    uint32_t dataSize = 32; // the size the header claims
    size_t payload = 32;    // the bytes really there
    const char* tag = "PVR!";
};

inline Bytes pvrLegacy(const PvrLegacySpec& spec)
{
    // A 52-byte header that stores its own size as the first word; every other word is placed at
    // its fixed offset.
    Bytes bytes(52);
    putU32(bytes, 0, 52);
    putU32(bytes, 4, spec.height);
    putU32(bytes, 8, spec.width);
    putU32(bytes, 12, spec.mipField);
    putU32(bytes, 20, spec.dataSize);
    putU32(bytes, 24, spec.bitsPerPixel);
    putU32(bytes, 40, spec.alphaMask);
    // Copies exactly four bytes, so tag must have at least four.
    std::memcpy(&bytes[44], spec.tag, 4);
    putU32(bytes, 48, 1);
    return withPayload(bytes, spec.payload);
}

struct Pvr3Spec
{
    uint32_t formatLow = 2;
    uint32_t formatHigh = 0;
    uint32_t width = 8;
    uint32_t height = 8;
    uint32_t levels = 1;
    uint32_t metadataSize = 0;
    size_t payload = 32;
};

inline Bytes pvr3(const Pvr3Spec& spec)
{
    Bytes bytes(52);
    putU32(bytes, 0, 0x03525650);
    putU32(bytes, 8, spec.formatLow);
    putU32(bytes, 12, spec.formatHigh);
    putU32(bytes, 24, spec.height);
    putU32(bytes, 28, spec.width);
    putU32(bytes, 32, 1);
    putU32(bytes, 36, 1);
    putU32(bytes, 40, 1);
    putU32(bytes, 44, spec.levels);
    putU32(bytes, 48, spec.metadataSize);
    // At most 64 filler bytes are added, so a larger metadataSize claims more metadata than the
    // file holds, and the payload begins inside the claimed metadata.
    bytes.resize(bytes.size() + std::min<size_t>(spec.metadataSize, 64), 0xEE);
    return withPayload(bytes, spec.payload);
}

struct DdsSpec
{
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t levels = 1;
    // When set, 0x20000 is or-ed into the flags word; levels is written either way.
    bool levelsValid = false;
    uint32_t pixelFlags = 0x4;
    const char* fourCC = "DXT1";
    uint32_t bitsPerPixel = 0;
    uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    size_t payload = 8;
};

inline Bytes dds(const DdsSpec& spec)
{
    // The four-byte "DDS " tag, then a 124-byte header whose offsets below count from h, just
    // after the tag.
    Bytes bytes(4 + 124);
    std::memcpy(&bytes[0], "DDS ", 4);
    const size_t h = 4;
    putU32(bytes, h + 0, 124);
    putU32(bytes, h + 4, 0x1007 | (spec.levelsValid ? 0x20000 : 0));
    putU32(bytes, h + 8, spec.height);
    putU32(bytes, h + 12, spec.width);
    putU32(bytes, h + 24, spec.levels);
    putU32(bytes, h + 72, 32);
    putU32(bytes, h + 76, spec.pixelFlags);
    std::memcpy(&bytes[h + 80], spec.fourCC, 4);
    putU32(bytes, h + 84, spec.bitsPerPixel);
    // Four mask words from offset 88, in the order red, green, blue, alpha.
    for (int i = 0; i < 4; ++i)
        putU32(bytes, h + 88 + 4 * i, spec.masks[i]);
    return withPayload(bytes, spec.payload);
}

inline DdsSpec ddsUncompressed(uint32_t bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha,
                               uint32_t width = 2, uint32_t height = 1)
{
    DdsSpec spec;
    spec.width = width;
    spec.height = height;
    // Replaces the default pixel flags 0x4 and clears fourCC, so the bit count and masks describe
    // the pixels.
    spec.pixelFlags = 0x40;
    spec.fourCC = "\0\0\0\0";
    spec.bitsPerPixel = bits;
    spec.masks[0] = red;
    spec.masks[1] = green;
    spec.masks[2] = blue;
    spec.masks[3] = alpha;
    // The payload exactly fills one level: the default 2 by 1 at 32 bits is 8 bytes. Below 8 bits
    // a pixel the division rounds down, so 3 by 1 at 4 bits gives 1 byte.
    spec.payload = size_t(width) * height * bits / 8;
    return spec;
}

} // namespace imagefiles

/*
 * Turns the bytes of a PVR (legacy or version 3) or DDS file into a TextureFile: a GL format, a
 * compressed flag and levels laid out over one copied byte buffer. readPvr and readDds reset the
 * output, check the header, pick the format, and reject zero and oversized dimensions before any
 * level is sized. layOutLevels then sizes each level with overflow-checked arithmetic and stops at
 * the first one that does not fit in the bytes present. Only then is the data copied, and for
 * uncompressed DDS its colour bytes are reordered to R, G, B. Every refusal goes through
 * LoadError::fail under the reporter name of the reader that found it.
 */
#include "graphics/TextureFile.h"

#include "foundation/LoadError.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tessera
{

namespace
{

// These strings match the reporters in Texture.cpp, so a read failure and a malformed file are
// both reported under one name.
const char* const PVR_REPORTER = "tessera::Texture::createCompressedPVRTC";
const char* const PVR3_REPORTER = "tessera::Texture::readCompressedPVRTC";
const char* const PVR_LEGACY_REPORTER = "tessera::Texture::readCompressedPVRTCLegacy";
const char* const DDS_REPORTER = "tessera::Texture::createCompressedDDS";

// Compared against the file's first four bytes read little-endian. Any other value is handled as
// the legacy header.
const uint32_t PVR3_VERSION = 0x03525650;
// Both PVR header forms are checked against this one size before any field is read.
const size_t PVR_HEADER_SIZE = 52;
const size_t DDS_MAGIC_SIZE = 4;
const size_t DDS_HEADER_SIZE = 124;

const unsigned int GL_RGB_FORMAT = 6407;
const unsigned int GL_RGBA_FORMAT = 6408;
const unsigned int PVRTC_RGB_4BPP = 35840;
const unsigned int PVRTC_RGB_2BPP = 35841;
const unsigned int PVRTC_RGBA_4BPP = 35842;
const unsigned int PVRTC_RGBA_2BPP = 35843;

uint32_t readU32(const unsigned char* bytes)
{
    // Little-endian whatever the host order. The caller ensures that four bytes are present.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

/** a x b x c, or false when the product does not fit in 64 bits. */
bool multiply(uint64_t a, uint64_t b, uint64_t c, uint64_t& product)
{
    uint64_t ab = 0;
    // __builtin_mul_overflow returns true when the product overflows, so success needs both steps
    // to be free of overflow.
    return !__builtin_mul_overflow(a, b, &ab) && !__builtin_mul_overflow(ab, c, &product);
}

/** The bytes of one level of `width` x `height` pixels; false when it cannot be represented. */
using LevelSize = bool (*)(uint64_t width, uint64_t height, uint64_t unit, uint64_t& size);

bool pvrtcLevelSize(uint64_t width, uint64_t height, uint64_t bitsPerPixel, uint64_t& size)
{
    // Four-by-four blocks at 4 bits per pixel, eight-by-four at 2, never fewer than two blocks per
    // side, at 8 bytes each. For example, 16x16 at 4 bpp gives 4 x 4 x 8 = 128 bytes, and 8x8 at 2
    // bpp gives the minimum of 2 x 2 x 8 = 32.
    const uint64_t blocksWide = std::max<uint64_t>(width / (bitsPerPixel == 2 ? 8 : 4), 2);
    return multiply(blocksWide, std::max<uint64_t>(height / 4, 2), 8, size);
}

bool blockLevelSize(uint64_t width, uint64_t height, uint64_t blockBytes, uint64_t& size)
{
    // Rounds each side up to whole 4x4 blocks, with at least one. For example, 10x6 with 8-byte
    // blocks gives 3 x 2 x 8 = 48 bytes.
    return multiply(std::max<uint64_t>(1, (width + 3) / 4), std::max<uint64_t>(1, (height + 3) / 4), blockBytes, size);
}

bool pixelLevelSize(uint64_t width, uint64_t height, uint64_t bitsPerPixel, uint64_t& size)
{
    // Whole bytes per pixel: 24 bits gives 3, so 5x3 gives 45 bytes.
    return multiply(width, height, bitsPerPixel / 8, size);
}

/**
 * Lays out `levelCount` levels from the top size down, each one no bigger than what is left of
 * `available` bytes. A header's level count is only believed as far as the data goes: the loop
 * stops at the first level that does not fit, so a huge count costs nothing.
 */
bool layOutLevels(uint32_t width, uint32_t height, uint64_t levelCount, LevelSize levelSize, uint64_t unit,
                  size_t available, std::vector<TextureLevel>& levels)
{
    // Each level starts right where the previous one ends, and offset never passes available, so
    // the subtraction below cannot wrap. For example, 16x16 PVRTC at 4 bpp with three levels gives
    // sizes 128, 32 and 32 at offsets 0, 128 and 160.
    size_t offset = 0;
    for (uint64_t level = 0; level < levelCount; ++level)
    {
        uint64_t size = 0;
        if (!levelSize(width, height, unit, size) || size > available - offset)
            return false;
        levels.push_back({width, height, offset, static_cast<size_t>(size)});
        offset += static_cast<size_t>(size);
        // Halves each side with a floor of 1, so a 4x1 top level goes to 2x1 and then stays at
        // 1x1.
        width = std::max<uint32_t>(width / 2, 1);
        height = std::max<uint32_t>(height / 2, 1);
    }
    return true;
}

size_t dataSize(const std::vector<TextureLevel>& levels)
{
    // The levels are contiguous, so the end of the last one is the number of bytes to copy.
    return levels.empty() ? 0 : levels.back().offset + levels.back().size;
}

bool zeroSized(uint32_t width, uint32_t height)
{
    return width == 0 || height == 0;
}

// GL holds no texture beyond this; refused before any level is laid out or copied.
bool tooLarge(uint32_t width, uint32_t height, const char* reporter, const char* path, LoadError* error)
{
    // MAX_TEXTURE_FILE_SIDE is the bound checked against. The check returns true after reporting,
    // so callers just return false.
    if (width <= MAX_TEXTURE_FILE_SIDE && height <= MAX_TEXTURE_FILE_SIDE)
        return false;
    LoadError::fail(error, reporter, "Texture file '%s' is %u x %u pixels; at most %u pixels per side can be loaded.",
                    path, width, height, MAX_TEXTURE_FILE_SIDE);
    return true;
}

bool readPvrLegacy(const unsigned char* bytes, size_t size, const char* path, TextureFile& file, LoadError* error)
{
    if (size < PVR_HEADER_SIZE)
        return LoadError::fail(error, PVR_LEGACY_REPORTER, "Failed to read file header for pvrtc file '%s'.", path);
    const unsigned char* header = bytes;
    // The tag is checked before any field is trusted. The fields read are height at 4, width at 8,
    // level count at 12, data length at 20, bits per pixel at 24 and the alpha flag at 40.
    if (std::memcmp(header + 44, "PVR!", 4) != 0)
        return LoadError::fail(error, PVR_LEGACY_REPORTER, "Failed to load pvrtc file '%s': invalid header.", path);
    const uint32_t bitsPerPixel = readU32(header + 24);
    if (bitsPerPixel != 4 && bitsPerPixel != 2)
        return LoadError::fail(error, PVR_LEGACY_REPORTER,
                               "Failed to load pvrtc file '%s': invalid pvrtc compressed texture format flags.", path);
    const uint32_t height = readU32(header + 4);
    const uint32_t width = readU32(header + 8);
    if (zeroSized(width, height))
        return LoadError::fail(error, PVR_LEGACY_REPORTER, "Invalid texture size (%u x %u) in PVR file '%s'.", width,
                               height, path);
    if (tooLarge(width, height, PVR_LEGACY_REPORTER, path, error))
        return false;

    const bool alpha = readU32(header + 40) != 0;
    file.format =
        bitsPerPixel == 4 ? (alpha ? PVRTC_RGBA_4BPP : PVRTC_RGB_4BPP) : (alpha ? PVRTC_RGBA_2BPP : PVRTC_RGB_2BPP);

    // The block is as long as the header says, and the levels must fit inside that block.
    const uint32_t blockSize = readU32(header + 20);
    // The stored count plus one, computed in 64 bits so that the largest stored value does not
    // wrap to zero.
    const uint64_t levelCount = static_cast<uint64_t>(readU32(header + 12)) + 1;
    // size is at least the header size here, so the subtraction cannot wrap. Levels must fit in
    // the stated data length, not just in the file.
    if (blockSize > size - PVR_HEADER_SIZE ||
        !layOutLevels(width, height, levelCount, pvrtcLevelSize, bitsPerPixel, blockSize, file.levels))
        return LoadError::fail(error, PVR_LEGACY_REPORTER, "Failed to load texture data for pvrtc file '%s'.", path);
    file.data.assign(bytes + PVR_HEADER_SIZE, bytes + PVR_HEADER_SIZE + dataSize(file.levels));
    return true;
}

bool readPvr3(const unsigned char* bytes, size_t size, const char* path, TextureFile& file, LoadError* error)
{
    if (size < PVR_HEADER_SIZE)
        return LoadError::fail(error, PVR3_REPORTER, "Failed to read PVR header data for file '%s'.", path);
    const unsigned char* header = bytes;
    const uint32_t formatHigh = readU32(header + 12);
    if (formatHigh != 0)
        return LoadError::fail(error, PVR3_REPORTER, "Unsupported pixel format in PVR file '%s'. (MSB == %d != 0)",
                               path, static_cast<int>(formatHigh));
    // Indexed by the low format word: 0 and 1 are 2 bpp without and with alpha, 2 and 3 the same
    // at 4 bpp.
    static const unsigned int formats[] = {PVRTC_RGB_2BPP, PVRTC_RGBA_2BPP, PVRTC_RGB_4BPP, PVRTC_RGBA_4BPP};
    const uint32_t formatLow = readU32(header + 8);
    if (formatLow > 3)
        return LoadError::fail(error, PVR3_REPORTER, "Unsupported pixel format value (%d) in PVR file '%s'.",
                               static_cast<int>(formatLow), path);
    file.format = formats[formatLow];
    const uint32_t height = readU32(header + 24);
    const uint32_t width = readU32(header + 28);
    if (zeroSized(width, height))
        return LoadError::fail(error, PVR3_REPORTER, "Invalid texture size (%u x %u) in PVR file '%s'.", width, height,
                               path);
    if (tooLarge(width, height, PVR3_REPORTER, path, error))
        return false;

    const uint32_t metadataSize = readU32(header + 48);
    // Checked against what follows the header, so start never passes size and size - start cannot
    // wrap.
    if (metadataSize > size - PVR_HEADER_SIZE)
        return LoadError::fail(error, PVR3_REPORTER, "Failed to seek past header meta data in PVR file '%s'.", path);
    const size_t start = PVR_HEADER_SIZE + metadataSize;
    const uint64_t bitsPerPixel = file.format == PVRTC_RGB_2BPP || file.format == PVRTC_RGBA_2BPP ? 2 : 4;
    // The level count at offset 44 is used as stored, with no plus one.
    if (!layOutLevels(width, height, readU32(header + 44), pvrtcLevelSize, bitsPerPixel, size - start, file.levels))
        return LoadError::fail(error, PVR3_REPORTER, "Failed to read texture data from PVR file '%s'.", path);
    file.data.assign(bytes + start, bytes + start + dataSize(file.levels));
    return true;
}

struct FourCC
{
    char code[5];
    unsigned int format;
    unsigned int blockBytes;
};

// Four-character codes mapped to the GL format value and bytes per 4x4 block.
const FourCC COMPRESSED_FORMATS[] = {
    {"DXT1", 33777, 8},  {"DXT3", 33778, 16}, {"DXT5", 33779, 16}, {"ATC ", 35986, 8},
    {"ATCA", 35987, 16}, {"ATCI", 34798, 16}, {"ETC1", 36196, 8},
};

bool readDdsCompressed(const unsigned char* header, const unsigned char* data, size_t available, uint64_t levelCount,
                       const char* path, TextureFile& file, LoadError* error)
{
    const FourCC* found = nullptr;
    // No break: the codes are all distinct, so at most one entry matches.
    for (const FourCC& candidate : COMPRESSED_FORMATS)
        if (std::memcmp(header + 80, candidate.code, 4) == 0)
            found = &candidate;
    if (!found)
        return LoadError::fail(error, DDS_REPORTER, "Unsupported compressed texture format (%d) for DDS file '%s'.",
                               static_cast<int>(readU32(header + 80)), path);
    file.format = found->format;
    file.compressed = true;
    // DDS stores height at 8 and width at 12, so the arguments appear swapped relative to the
    // offsets.
    if (!layOutLevels(readU32(header + 12), readU32(header + 8), levelCount, blockLevelSize, found->blockBytes,
                      available, file.levels))
        return LoadError::fail(error, DDS_REPORTER, "Failed to load dds compressed texture bytes for texture: %s",
                               path);
    file.data.assign(data, data + dataSize(file.levels));
    return true;
}

/** The byte a whole-byte channel mask selects, or -1 for any other mask. */
int maskByte(uint32_t mask)
{
    // For example, 0x00FF0000 gives 2. Partial or multi-byte masks such as 0xF800 give -1.
    for (int index = 0; index < 4; ++index)
        if (mask == 0xFFu << (8 * index))
            return index;
    return -1;
}

/**
 * Where red, green and blue sit in each pixel, or false when the layout is not one we can
 * reorder to R, G, B(, A).
 */
bool uncompressedLayout(const unsigned char* header, uint32_t bitsPerPixel, int order[3])
{
    for (int channel = 0; channel < 3; ++channel)
        order[channel] = maskByte(readU32(header + 88 + 4 * channel));
    if (bitsPerPixel == 24)
    {
        // At 24 bits, any arrangement of the three bytes is accepted, such as blue, green, red
        // giving {2, 1, 0}.
        const bool isPermutation = order[0] >= 0 && order[1] >= 0 && order[2] >= 0 && order[0] < 3 && order[1] < 3 &&
                                   order[2] < 3 && order[0] != order[1] && order[1] != order[2] && order[0] != order[2];
        return isPermutation;
    }
    if (bitsPerPixel == 32)
        return order[1] == 1 && ((order[0] == 0 && order[2] == 2) || (order[0] == 2 && order[2] == 0));
    return false;
}

void reorderToRgb(std::vector<unsigned char>& data, size_t pixelBytes, const int order[3])
{
    if (order[0] == 0 && order[1] == 1 && order[2] == 2)
        return;
    // Works on whole pixels only. The three bytes are copied first so that writing one channel
    // does not clobber a source another still needs.
    for (size_t at = 0; at + pixelBytes <= data.size(); at += pixelBytes)
    {
        const unsigned char pixel[3] = {data[at], data[at + 1], data[at + 2]};
        for (int channel = 0; channel < 3; ++channel)
            data[at + channel] = pixel[order[channel]];
    }
}

bool readDdsUncompressed(const unsigned char* header, const unsigned char* data, size_t available, uint64_t levelCount,
                         const char* path, TextureFile& file, LoadError* error)
{
    const uint32_t bitsPerPixel = readU32(header + 84);
    int order[3];
    if (!uncompressedLayout(header, bitsPerPixel, order))
        return LoadError::fail(error, DDS_REPORTER,
                               "Failed to create texture from uncompressed DDS file '%s': Unsupported color format "
                               "(must be one of R8G8B8, A8R8G8B8, A8B8G8R8, X8R8G8B8, X8B8G8R8.",
                               path);
    // The format follows the same bit counts that uncompressedLayout accepted.
    file.format = bitsPerPixel == 24 ? GL_RGB_FORMAT : GL_RGBA_FORMAT;
    if (!layOutLevels(readU32(header + 12), readU32(header + 8), levelCount, pixelLevelSize, bitsPerPixel, available,
                      file.levels))
        return LoadError::fail(error, DDS_REPORTER, "Failed to load bytes for RGB dds texture: %s", path);
    file.data.assign(data, data + dataSize(file.levels));
    // Runs on the copy, once the byte count is known to cover only whole levels.
    reorderToRgb(file.data, bitsPerPixel / 8, order);
    return true;
}

} // namespace

bool readPvr(const unsigned char* bytes, size_t size, const char* path, TextureFile* out, LoadError* error)
{
    TextureFile& file = *out;
    // Reset first, so a refusal leaves no levels or data from an earlier read.
    file = TextureFile();
    if (size < 4)
        return LoadError::fail(error, PVR_REPORTER, "Failed to read PVR version.");
    // Both PVR forms carry only PVRTC formats.
    file.compressed = true;
    return readU32(bytes) == PVR3_VERSION ? readPvr3(bytes, size, path, file, error)
                                          : readPvrLegacy(bytes, size, path, file, error);
}

bool readDds(const unsigned char* bytes, size_t size, const char* path, TextureFile* out, LoadError* error)
{
    TextureFile& file = *out;
    // Reset first, as in readPvr.
    file = TextureFile();
    if (size < DDS_MAGIC_SIZE || std::memcmp(bytes, "DDS ", DDS_MAGIC_SIZE) != 0)
        return LoadError::fail(error, DDS_REPORTER, "Failed to read DDS file '%s': invalid DDS magic number.", path);
    // The magic check ensures size is at least four, so this subtraction cannot wrap.
    if (size - DDS_MAGIC_SIZE < DDS_HEADER_SIZE)
        return LoadError::fail(error, DDS_REPORTER, "Failed to read header for DDS file '%s'.", path);

    const unsigned char* header = bytes + DDS_MAGIC_SIZE;
    const unsigned char* data = header + DDS_HEADER_SIZE;
    const size_t available = size - DDS_MAGIC_SIZE - DDS_HEADER_SIZE;
    const uint32_t height = readU32(header + 8);
    const uint32_t width = readU32(header + 12);
    if (zeroSized(width, height))
        return LoadError::fail(error, DDS_REPORTER, "Invalid texture size (%u x %u) in DDS file '%s'.", width, height,
                               path);
    if (tooLarge(width, height, DDS_REPORTER, path, error))
        return false;

    // The level count at offset 24 is used only when bit 0x20000 of the header flags is set.
    // Otherwise there is one level.
    const uint64_t levelCount = (readU32(header + 4) & 0x20000) ? readU32(header + 24) : 1;
    const uint32_t pixelFlags = readU32(header + 76);
    // Pixel flag 0x4 is tested before 0x40, so a header with both set is read as compressed.
    if (pixelFlags & 0x4)
        return readDdsCompressed(header, data, available, levelCount, path, file, error);
    if (pixelFlags & 0x40)
        return readDdsUncompressed(header, data, available, levelCount, path, file, error);
    return LoadError::fail(error, DDS_REPORTER, "Failed to create texture from DDS file '%s': unsupported flags (%d).",
                           path, static_cast<int>(pixelFlags));
}

} // namespace tessera

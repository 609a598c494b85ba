/*
 * Checks the PVR and DDS texture readers against byte images built by the imagefiles helpers. Each
 * reader takes a buffer, its length and a file name, and fills a TextureFile with a format, a
 * compressed flag, one data buffer and per-level width, height, size and offset. On refusal it
 * returns false with a LoadError naming the reporting function and its message. Accepted files are
 * checked level by level through expectLevels; refused ones go through expectFailures, which
 * compares the exact reporter and message text.
 */
#include "graphics/TextureFile.h"

#include "foundation/LoadError.h"
#include "graphics/ImageFiles.h"

#include <gtest/gtest.h>

using namespace imagefiles;
using tessera::LoadError;
using tessera::TextureFile;
using tessera::TextureLevel;

namespace
{

struct Level
{
    unsigned width, height;
    size_t size;
};

// Levels must lie end to end in the data buffer: each offset is the sum of the sizes before it,
// and the buffer holds exactly their total, so a gap, an overlap or a trailing byte fails.
void expectLevels(const TextureFile& file, const std::vector<Level>& expected)
{
    // Stops on a count mismatch so the loop never indexes past either vector.
    ASSERT_EQ(file.levels.size(), expected.size());
    size_t offset = 0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(file.levels[i].width, expected[i].width);
        EXPECT_EQ(file.levels[i].height, expected[i].height);
        EXPECT_EQ(file.levels[i].size, expected[i].size);
        EXPECT_EQ(file.levels[i].offset, offset);
        offset += expected[i].size;
    }
    EXPECT_EQ(file.data.size(), offset);
}

using Reader = bool (*)(const unsigned char*, size_t, const char*, TextureFile*, LoadError*);

// A refused file: the name traced on failure, its bytes, and the exact reporter and message the
// LoadError must hold.
struct Failure
{
    const char* name;
    Bytes file;
    std::string reporter;
    std::string message;
};

void expectFailures(Reader read, const std::vector<Failure>& cases)
{
    for (const Failure& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextureFile file;
        LoadError error;
        // Every file is passed under the name t.bin, which is why the expected messages quote it.
        EXPECT_FALSE(read(c.file.data(), c.file.size(), "t.bin", &file, &error));
        EXPECT_EQ(error.reporter, c.reporter);
        EXPECT_EQ(error.message, c.message);
    }
}

} // namespace

TEST(PvrFile, ReadsLegacyAndVersion3LevelsWithTheirFormats)
{
    PvrLegacySpec oneLevel;
    PvrLegacySpec mipmapped2bpp;
    mipmapped2bpp.width = 32;
    mipmapped2bpp.height = 16;
    mipmapped2bpp.mipField = 2;
    mipmapped2bpp.bitsPerPixel = 2;
    mipmapped2bpp.alphaMask = 0xFF;
    // 32 x 16 at 2 bits is 128 bytes and 16 x 8 is 32; the 8 x 4 level is expected at 32 bytes,
    // not the 8 its bits give, so the three levels total 192.
    mipmapped2bpp.dataSize = mipmapped2bpp.payload = 128 + 32 + 32;
    // Fields in order: pixel format low and high words, width, height, level count, metadata bytes
    // and payload; 16 x 16 at 4 bits is 128 bytes, then 32 for 8 x 8 and 32 again for 4 x 4.
    Pvr3Spec rgba4 = {3, 0, 16, 16, 3, 12, 128 + 32 + 32};
    Pvr3Spec rgb2 = {0, 0, 16, 8, 1, 0, 32};

    struct Case
    {
        const char* name;
        Bytes file;
        unsigned format;
        std::vector<Level> levels;
    } cases[] = {
        {"legacy, mip field 0", pvrLegacy(oneLevel), 35840, {{8, 8, 32}}},
        {"legacy 2bpp with alpha", pvrLegacy(mipmapped2bpp), 35843, {{32, 16, 128}, {16, 8, 32}, {8, 4, 32}}},
        {"v3 rgba 4bpp after metadata", pvr3(rgba4), 35842, {{16, 16, 128}, {8, 8, 32}, {4, 4, 32}}},
        {"v3 rgb 2bpp", pvr3(rgb2), 35841, {{16, 8, 32}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextureFile file;
        LoadError error;
        // The reader's message is printed when a valid file is refused.
        ASSERT_TRUE(tessera::readPvr(c.file.data(), c.file.size(), "t.pvr", &file, &error)) << error.message;
        EXPECT_EQ(file.format, c.format);
        EXPECT_TRUE(file.compressed);
        expectLevels(file, c.levels);
        // pattern(1) gives the first payload byte, so a reader whose data began inside the header
        // or the 12 metadata bytes would fail here.
        EXPECT_EQ(file.data.front(), pattern(1).front()) << "data starts after the header and metadata";
    }
}

TEST(PvrFile, RefusesLyingAndMalformedHeaders)
{
    const std::string legacy = "tessera::Texture::readCompressedPVRTCLegacy";
    const std::string v3 = "tessera::Texture::readCompressedPVRTC";
    PvrLegacySpec shortData, claimsMore, tooManyLevels, hugeLevels, badBits, badTag, zeroWidth;
    shortData.dataSize = 16; // less than one 8x8 level
    shortData.payload = 16;
    claimsMore.dataSize = 4096;
    tooManyLevels.mipField = 0xFFFFFFFF; // would wrap to no levels in 32 bits
    tooManyLevels.dataSize = 64;
    tooManyLevels.payload = 64;
    hugeLevels.width = hugeLevels.height = 0xFFFFFFFF;
    badBits.bitsPerPixel = 8;
    badTag.tag = "PVR?";
    zeroWidth.width = 0;
    // 2147483648 pixels per side, reported by the side limit rather than as missing data.
    Pvr3Spec hugeV3 = {2, 0, 0x80000000, 0x80000000, 1, 0, 32};
    Pvr3Spec manyV3 = {2, 0, 8, 8, 0xFFFFFFFF, 0, 64};
    // Sides beyond what GL holds, with every byte of their one level present.
    PvrLegacySpec tooWide;
    // 16385 wide and 4 tall with a 65536-byte payload, so only the side limit, not a missing byte,
    // can refuse it.
    tooWide.width = 16385;
    tooWide.height = 4;
    tooWide.dataSize = 65536;
    tooWide.payload = 65536;
    Pvr3Spec tooTallV3 = {2, 0, 4, 16385, 1, 0, 65536};
    // Claims far more metadata bytes than the file holds, so the seek past them fails.
    Pvr3Spec lyingMetadata = {2, 0, 8, 8, 1, 0xFFFFFF00, 32};
    Pvr3Spec badLow = {7, 0, 8, 8, 1, 0, 32};
    Pvr3Spec badHigh = {2, 1, 8, 8, 1, 0, 32};
    Pvr3Spec zeroHeight = {2, 0, 8, 0, 1, 0, 32};
    Bytes v3Short = pvr3(Pvr3Spec());
    // Cut to 40 bytes: the version is read, but the rest of the header is not.
    v3Short.resize(40);

    expectFailures(
        tessera::readPvr,
        {
            {"empty", {}, "tessera::Texture::createCompressedPVRTC", "Failed to read PVR version."},
            {"legacy short header", Bytes(20, 1), legacy, "Failed to read file header for pvrtc file 't.bin'."},
            {"legacy bad tag", pvrLegacy(badTag), legacy, "Failed to load pvrtc file 't.bin': invalid header."},
            {"legacy bad bits", pvrLegacy(badBits), legacy,
             "Failed to load pvrtc file 't.bin': invalid pvrtc compressed texture format flags."},
            {"legacy zero width", pvrLegacy(zeroWidth), legacy, "Invalid texture size (0 x 8) in PVR file 't.bin'."},
            {"legacy levels beyond the data size", pvrLegacy(shortData), legacy,
             "Failed to load texture data for pvrtc file 't.bin'."},
            {"legacy data size beyond the file", pvrLegacy(claimsMore), legacy,
             "Failed to load texture data for pvrtc file 't.bin'."},
            {"legacy huge mip count", pvrLegacy(tooManyLevels), legacy,
             "Failed to load texture data for pvrtc file 't.bin'."},
            {"legacy huge size", pvrLegacy(hugeLevels), legacy,
             "Texture file 't.bin' is 4294967295 x 4294967295 pixels; at most 16384 pixels per side can be loaded."},
            {"legacy one pixel too wide, with its data", pvrLegacy(tooWide), legacy,
             "Texture file 't.bin' is 16385 x 4 pixels; at most 16384 pixels per side can be loaded."},
            {"v3 short header", v3Short, v3, "Failed to read PVR header data for file 't.bin'."},
            {"v3 bad format", pvr3(badLow), v3, "Unsupported pixel format value (7) in PVR file 't.bin'."},
            {"v3 channel format", pvr3(badHigh), v3, "Unsupported pixel format in PVR file 't.bin'. (MSB == 1 != 0)"},
            {"v3 zero height", pvr3(zeroHeight), v3, "Invalid texture size (8 x 0) in PVR file 't.bin'."},
            {"v3 metadata beyond the file", pvr3(lyingMetadata), v3,
             "Failed to seek past header meta data in PVR file 't.bin'."},
            {"v3 huge size", pvr3(hugeV3), v3,
             "Texture file 't.bin' is 2147483648 x 2147483648 pixels; at most 16384 pixels per side can be loaded."},
            {"v3 one pixel too tall, with its data", pvr3(tooTallV3), v3,
             "Texture file 't.bin' is 4 x 16385 pixels; at most 16384 pixels per side can be loaded."},
            {"v3 huge mip count", pvr3(manyV3), v3, "Failed to read texture data from PVR file 't.bin'."},
        });
}

TEST(DdsFile, ReadsCompressedLevelsByFourCC)
{
    struct Case
    {
        const char* fourCC;
        unsigned format;
        size_t block;
    } cases[] = {
        {"DXT1", 33777, 8},  {"DXT3", 33778, 16}, {"DXT5", 33779, 16}, {"ATC ", 35986, 8},
        {"ATCA", 35987, 16}, {"ATCI", 34798, 16}, {"ETC1", 36196, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fourCC);
        DdsSpec spec;
        spec.fourCC = c.fourCC;
        spec.width = 8;
        spec.height = 6;
        spec.levels = 4;
        spec.levelsValid = true;
        // 8 x 6 in 4 x 4 blocks is 2 x 2 = 4 blocks, and the 4 x 3, 2 x 1 and 1 x 1 levels need
        // one block each, so 7 blocks in all.
        spec.payload = (4 + 1 + 1 + 1) * c.block;
        Bytes bytes = dds(spec);
        TextureFile file;
        LoadError error;
        ASSERT_TRUE(tessera::readDds(bytes.data(), bytes.size(), "t.dds", &file, &error)) << error.message;
        EXPECT_EQ(file.format, c.format);
        EXPECT_TRUE(file.compressed);
        expectLevels(file, {{8, 6, 4 * c.block}, {4, 3, c.block}, {2, 1, c.block}, {1, 1, c.block}});
    }
}

TEST(DdsFile, MipCountCountsOnlyWhenFlaggedValid)
{
    DdsSpec spec;
    spec.levels = 3;
    // Three levels' worth of data, yet without levelsValid only the first level is read.
    spec.payload = 3 * 8;
    Bytes bytes = dds(spec);
    TextureFile file;
    LoadError error;
    ASSERT_TRUE(tessera::readDds(bytes.data(), bytes.size(), "t.dds", &file, &error));
    EXPECT_EQ(file.levels.size(), 1u);
}

TEST(DdsFile, ReordersUncompressedPixelsToRgbOrder)
{
    // Source pixels are pattern(): 1, 8, 15, 22, 29, 36, 43, 50 ...
    struct Case
    {
        const char* name;
        DdsSpec spec;
        unsigned format;
        // Bytes expected after reordering to red, green, blue and, at 32 bits, alpha.
        Bytes pixels;
    } cases[] = {
        {"R8G8B8 in memory", ddsUncompressed(24, 0xFF, 0xFF00, 0xFF0000, 0), 6407, {1, 8, 15, 22, 29, 36}},
        {"B8G8R8 in memory", ddsUncompressed(24, 0xFF0000, 0xFF00, 0xFF, 0), 6407, {15, 8, 1, 36, 29, 22}},
        {"R, G, B, A in memory",
         ddsUncompressed(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000),
         6408,
         {1, 8, 15, 22, 29, 36, 43, 50}},
        {"B, G, R, A in memory",
         ddsUncompressed(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000),
         6408,
         {15, 8, 1, 22, 43, 36, 29, 50}},
        {"B, G, R, X in memory", ddsUncompressed(32, 0xFF0000, 0xFF00, 0xFF, 0), 6408, {15, 8, 1, 22, 43, 36, 29, 50}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes bytes = dds(c.spec);
        TextureFile file;
        LoadError error;
        ASSERT_TRUE(tessera::readDds(bytes.data(), bytes.size(), "t.dds", &file, &error)) << error.message;
        EXPECT_EQ(file.format, c.format);
        EXPECT_FALSE(file.compressed);
        // With masks 0xFF0000, 0xFF00 and 0xFF the third source byte is red, so pattern bytes 1,
        // 8, 15 come out as 15, 8, 1; a zero alpha mask still yields four bytes per pixel, with
        // the fourth byte kept.
        EXPECT_EQ(file.data, c.pixels);
    }
}

TEST(DdsFile, RefusesLyingAndMalformedHeaders)
{
    const std::string reporter = "tessera::Texture::createCompressedDDS";
    // One message for every refused uncompressed layout: 16 bits, 24 bits with a mask beyond three
    // bytes or with two channels on one byte, and 32 bits with red and green swapped.
    const std::string badColor =
        "Failed to create texture from uncompressed DDS file 't.bin': Unsupported color format (must be one of "
        "R8G8B8, A8R8G8B8, A8B8G8R8, X8R8G8B8, X8B8G8R8.";
    DdsSpec truncated, manyLevels, huge, unknown, noFlags, zeroWidth;
    truncated.width = truncated.height = 8; // needs 32 bytes, has 8
    manyLevels.levels = 0xFFFFFFFF;
    manyLevels.levelsValid = true;
    manyLevels.payload = 64;
    huge.width = huge.height = 0xFFFFFFFF;
    // An unknown FourCC; the expected message quotes it as the reader's integer value.
    unknown.fourCC = "DXT9";
    // Pixel flags with neither the compressed nor the RGB bit, reported as unsupported flags (1).
    noFlags.pixelFlags = 0x1;
    zeroWidth.width = 0;
    // Height 0 with a huge level count: the zero side is reported rather than any level failure.
    DdsSpec zeroSizedPixels = ddsUncompressed(24, 0xFF, 0xFF00, 0xFF0000, 0, 1, 0);
    zeroSizedPixels.levels = 0xFFFFFFFF;
    zeroSizedPixels.levelsValid = true;
    DdsSpec hugeRgb = ddsUncompressed(32, 0xFF, 0xFF00, 0xFF0000, 0);
    hugeRgb.width = hugeRgb.height = 0xFFFFFFFF;
    DdsSpec tooWide;
    tooWide.width = 16385;
    // 16385 pixels need 4097 blocks of 4, and the default height of 4 is one block row, so 4097
    // eight-byte blocks supply the whole level.
    tooWide.payload = 4097 * 8;
    DdsSpec shortRgb = ddsUncompressed(24, 0xFF, 0xFF00, 0xFF0000, 0);
    // One byte short of the 6 bytes the 24-bit default yields, as the R8G8B8 case above reads.
    shortRgb.payload = 5;
    Bytes shortHeader = dds(DdsSpec());
    // Cut to 100 bytes: the magic passes, but the header does not fit.
    shortHeader.resize(100);
    Bytes badMagic = dds(DdsSpec());
    // Changes only the fourth magic byte.
    badMagic[3] = 'X';

    expectFailures(
        tessera::readDds,
        {
            {"empty", {}, reporter, "Failed to read DDS file 't.bin': invalid DDS magic number."},
            {"bad magic", badMagic, reporter, "Failed to read DDS file 't.bin': invalid DDS magic number."},
            {"short header", shortHeader, reporter, "Failed to read header for DDS file 't.bin'."},
            {"zero width", dds(zeroWidth), reporter, "Invalid texture size (0 x 4) in DDS file 't.bin'."},
            {"zero-sized pixel levels", dds(zeroSizedPixels), reporter,
             "Invalid texture size (1 x 0) in DDS file 't.bin'."},
            {"unknown FourCC", dds(unknown), reporter,
             "Unsupported compressed texture format (961828932) for DDS file 't.bin'."},
            {"neither compressed nor RGB", dds(noFlags), reporter,
             "Failed to create texture from DDS file 't.bin': unsupported flags (1)."},
            {"truncated level", dds(truncated), reporter,
             "Failed to load dds compressed texture bytes for texture: t.bin"},
            {"huge mip count", dds(manyLevels), reporter,
             "Failed to load dds compressed texture bytes for texture: t.bin"},
            {"huge compressed size", dds(huge), reporter,
             "Texture file 't.bin' is 4294967295 x 4294967295 pixels; at most 16384 pixels per side can be loaded."},
            {"one pixel too wide, with its data", dds(tooWide), reporter,
             "Texture file 't.bin' is 16385 x 4 pixels; at most 16384 pixels per side can be loaded."},
            {"huge pixel size", dds(hugeRgb), reporter,
             "Texture file 't.bin' is 4294967295 x 4294967295 pixels; at most 16384 pixels per side can be loaded."},
            {"short pixels", dds(shortRgb), reporter, "Failed to load bytes for RGB dds texture: t.bin"},
            {"16 bits", dds(ddsUncompressed(16, 0xF800, 0x7E0, 0x1F, 0)), reporter, badColor},
            {"24 bits with alpha byte", dds(ddsUncompressed(24, 0xFF000000, 0xFF00, 0xFF, 0)), reporter, badColor},
            {"24 bits repeating a byte", dds(ddsUncompressed(24, 0xFF, 0xFF, 0xFF0000, 0)), reporter, badColor},
            {"32 bits G, R, B", dds(ddsUncompressed(32, 0xFF00, 0xFF, 0xFF0000, 0)), reporter, badColor},
        });
}

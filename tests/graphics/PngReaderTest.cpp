/*
 * Checks readPng against PNG files built in memory from PngSpec descriptions. Every supported
 * layout must come out as 8-bit samples with the bottom row first. Unsupported or malformed files
 * must fail with a fixed error text and no pixels. decode always passes the name res/a.png, which
 * is why every expected error quotes it, and failureOf adds the no-pixels check to each refusal.
 */
#include "graphics/PngReader.h"

#include "graphics/ImageFiles.h"

#include <gtest/gtest.h>

using namespace imagefiles;
using tessera::PngPicture;
using tessera::readPng;

namespace
{

bool decode(const Bytes& file, PngPicture& picture, std::string& error)
{
    return readPng(file.data(), file.size(), "res/a.png", picture, error);
}

std::string failureOf(const Bytes& file)
{
    PngPicture picture;
    std::string error;
    EXPECT_FALSE(decode(file, picture, error));
    // A failed read must leave pixels empty, not partly filled.
    EXPECT_TRUE(picture.pixels.empty());
    return error;
}

// This 1 by 2 picture has its top row stripped to 0x10 0x20 0x30 0x40 and its bottom row to 0x50
// 0x60 0x70 0x80, so the expected bytes list 0x50 to 0x80 first.
PngSpec rgba16()
{
    PngSpec spec;
    spec.width = 1;
    spec.height = 2;
    spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    spec.bitDepth = 16;
    // Big-endian 16-bit samples: the high byte survives the strip to 8 bits.
    spec.pixels = {0x10, 0xFF, 0x20, 0xFF, 0x30, 0xFF, 0x40, 0xFF, 0x50, 0, 0x60, 0, 0x70, 0, 0x80, 0};
    return spec;
}

// With the transparency table, index 0 takes alpha 128 and index 1 takes alpha 255, so each pixel
// grows to four bytes and hasAlpha becomes true; without it each pixel is three bytes.
PngSpec palette(bool withTransparency)
{
    PngSpec spec;
    spec.width = 2;
    spec.height = 1;
    spec.colorType = PNG_COLOR_TYPE_PALETTE;
    spec.bitDepth = 1;
    spec.palette = {{200, 100, 50}, {1, 2, 3}};
    if (withTransparency)
        spec.transparency = {128, 255};
    spec.pixels = {0x40}; // index 0 then index 1
    return spec;
}

} // namespace

TEST(PngReader, DecodesEverySupportedLayoutTo8BitRowsBottomUp)
{
    // The expected rgb bytes read the default spec as two rows of six bytes, so 7 to 12 come out
    // ahead of 1 to 6; the interlaced copy must give exactly the same bytes.
    PngSpec rgb;
    rgb.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    PngSpec interlaced = rgb;
    interlaced.interlaced = true;
    PngSpec rgba = rgb;
    rgba.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    rgba.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

    struct Case
    {
        const char* name;
        PngSpec spec;
        bool alpha;
        Bytes pixels; // bottom row first
    } cases[] = {
        {"rgb", rgb, false, {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}},
        {"interlaced rgb", interlaced, false, {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}},
        {"rgba", rgba, true, {9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"16-bit rgba", rgba16(), true, {0x50, 0x60, 0x70, 0x80, 0x10, 0x20, 0x30, 0x40}},
        {"palette", palette(false), false, {200, 100, 50, 1, 2, 3}},
        {"palette with transparency", palette(true), true, {200, 100, 50, 128, 1, 2, 3, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PngPicture picture;
        std::string error;
        ASSERT_TRUE(decode(png(c.spec), picture, error)) << error;
        EXPECT_EQ(picture.width, c.spec.width);
        EXPECT_EQ(picture.height, c.spec.height);
        EXPECT_EQ(picture.hasAlpha, c.alpha);
        EXPECT_EQ(picture.pixels, c.pixels);
    }
}

TEST(PngReader, RefusesUnsupportedAndMalformedFiles)
{
    PngSpec grey;
    grey.colorType = PNG_COLOR_TYPE_GRAY;
    PngSpec greyAlpha = grey;
    greyAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    PngSpec large;
    large.width = 64;
    large.height = 64;
    large.pixels = pattern(64 * 64 * 3);
    Bytes valid = png(large);
    // The first half of a valid file is reported as a libpng failure, not as a file that is no
    // PNG.
    Bytes truncated(valid.begin(), valid.begin() + valid.size() / 2);
    Bytes badSignature = valid;
    // Changing byte 1 breaks the eight-byte PNG signature while the rest of the file stays valid.
    badSignature[1] = 'Q';

    const std::string libpngFailure = "Failed to set up error handling for reading PNG file 'res/a.png'.";
    const std::string notPng = "Failed to load file 'res/a.png'; not a valid PNG.";
    // Seven bytes is one short of the signature, so it gets the same report as an empty file.
    // Sides of 16384 pass the reader's own limit and fail only inside libpng. A side of 16385 or
    // more is refused by the reader, which quotes both sides, and 1000000 is refused the same way.
    struct Case
    {
        const char* name;
        Bytes file;
        std::string error;
    } cases[] = {
        {"empty", {}, notPng},
        {"shorter than the signature", Bytes(valid.begin(), valid.begin() + 7), notPng},
        {"bad signature", badSignature, notPng},
        {"grey", png(grey), "Unsupported PNG color type (0) for image file 'res/a.png'."},
        {"grey with alpha", png(greyAlpha), "Unsupported PNG color type (4) for image file 'res/a.png'."},
        {"truncated", truncated, libpngFailure},
        {"zero width", withPngSize(valid, 0, 64), libpngFailure},
        // Sizes a texture can hold that the file's few bytes could never hold.
        {"lying size", withPngSize(valid, 16384, 16384), libpngFailure},
        {"lying height", withPngSize(valid, 64, 16384), libpngFailure},
        // Beyond what a texture can hold, refused before anything is allocated.
        {"wider than a texture", withPngSize(valid, 30000, 30000),
         "Image file 'res/a.png' is 30000 x 30000 pixels; at most 16384 pixels per side can be loaded."},
        {"taller than a texture", withPngSize(valid, 64, 16385),
         "Image file 'res/a.png' is 64 x 16385 pixels; at most 16384 pixels per side can be loaded."},
        {"within libpng's own limits", withPngSize(valid, 1000000, 1000000),
         "Image file 'res/a.png' is 1000000 x 1000000 pixels; at most 16384 pixels per side can be loaded."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf(c.file), c.error);
    }
}

/*
 * Checks Image loading from PNG files and creation from raw pixels, and checks that missing,
 * malformed, oversized or non-file inputs end the process with a message giving the reason. Files
 * are built in memory by the imagefiles builders and written into a temporary folder. A loaded
 * image starts with one reference, and the test releases it.
 */
#include "graphics/Image.h"

#include "core/FileSystem.h"
#include "graphics/ImageFiles.h"
#include "support/HostileFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using tessera::Image;
using tessera::test::TempFolder;
using tessera::test::writeHostileFiles;
using namespace imagefiles;

TEST(Image, LoadsAPngWithTheTopLeftPixelAtTheStartOfTheLastRow)
{
    TempFolder folder;
    PngSpec spec;
    spec.width = 2;
    spec.height = 3;
    spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    // Pattern bytes make every row different, so the comparison below shows which row landed
    // where.
    spec.pixels = pattern(2 * 3 * 4);
    folder.writeBytes("pics/a.png", png(spec));

    Image* image = Image::create("pics/a.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getRefCount(), 1u);
    EXPECT_EQ(image->getFormat(), Image::RGBA);
    EXPECT_EQ(image->getWidth(), 2u);
    EXPECT_EQ(image->getHeight(), 3u);
    const Bytes topRow(spec.pixels.begin(), spec.pixels.begin() + 8);
    // Rows are stored bottom-up: with three rows of two RGBA pixels, 8 bytes each, the picture's
    // top row is the third row, at offset 16.
    EXPECT_EQ(Bytes(image->getData() + 2 * 8, image->getData() + 3 * 8), topRow);
    image->release();
}

TEST(Image, MadeFromRawPixelsCopiesThemOrAllocatesBySize)
{
    unsigned char pixels[2 * 2 * 3];
    for (unsigned i = 0; i < sizeof(pixels); ++i)
        pixels[i] = static_cast<unsigned char>(i);
    Image* copy = Image::create(2, 2, Image::RGB, pixels);
    EXPECT_EQ(Bytes(copy->getData(), copy->getData() + sizeof(pixels)), Bytes(pixels, pixels + sizeof(pixels)));
    copy->release();

    // With no pixels given, a buffer of the right size is still allocated.
    Image* blank = Image::create(3, 1, Image::RGBA);
    ASSERT_NE(blank->getData(), nullptr);
    EXPECT_EQ(blank->getWidth(), 3u);
    blank->release();

    // An unknown format value gives an image with no data, which is still an object that must be
    // released.
    Image* unknown = Image::create(4, 4, static_cast<Image::Format>(7), pixels);
    EXPECT_EQ(unknown->getData(), nullptr);
    unknown->release();
}

// Each case must exit with code 255 and print a message that matches the regular expression, hence
// the escaped dots and parentheses.
TEST(ImageDeathTest, UnreadableFilesAreFatalWithTheirReason)
{
    TempFolder folder("image-death");
    PngSpec grey;
    grey.colorType = PNG_COLOR_TYPE_GRAY;
    folder.writeBytes("grey.png", png(grey));
    // Only the first four bytes of a PNG signature.
    folder.write("short.png", "\x89PNG");
    PngSpec small;
    small.pixels = pattern(2 * 2 * 3);
    // A valid 2 by 2 PNG whose header is rewritten to 30000 by 30000 with a correct CRC, so the
    // size check is what refuses it.
    folder.writeBytes("huge.png", withPngSize(png(small), 30000, 30000));
    // Writes folder.png, zero.png, pipe.png and large.png for the cases below.
    writeHostileFiles(folder, ".png", tessera::FileSystem::MAX_IMAGE_FILE_SIZE);
    struct Case
    {
        const char* path;
        const char* message;
    } cases[] = {
        {"absent.png", "tessera::Image::create -- Failed to open image file 'absent.png'\\."},
        {"short.png", "Failed to load file 'short.png'; not a valid PNG\\."},
        {"grey.png", "Unsupported PNG color type \\(0\\) for image file 'grey.png'\\."},
        {"huge.png", "tessera::Image::create -- Image file 'huge.png' is 30000 x 30000 pixels; at most 16384"},
        {"folder.png", "Failed to open image file 'folder.png': it is a folder, a device or a pipe, not a file\\."},
        {"zero.png", "Failed to open image file 'zero.png': it is a folder, a device or a pipe, not a file\\."},
        {"pipe.png", "Failed to open image file 'pipe.png': it is a folder, a device or a pipe, not a file\\."},
        {"large.png", "Failed to open image file 'large.png': it holds 67108865 bytes, more than this kind"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // A death test runs the call in a child process, so the exit does not end the test run.
        EXPECT_EXIT(Image::create(c.path), ::testing::ExitedWithCode(255), c.message);
    }
}

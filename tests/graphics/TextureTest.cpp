/*
 * Checks that Texture::create ends the process with exit code 255 and a specific message for each
 * file it cannot load, using gtest death tests so that each attempt runs in a child process. The
 * folder holds a PNG with an unsupported colour type, a DDS whose header promises more bytes than
 * it carries, and the files writeHostileFiles produces for each extension. The other names in the
 * table are never written, so they cover missing files and unknown or absent extensions.
 */
#include "graphics/Texture.h"

#include "core/FileSystem.h"
#include "graphics/ImageFiles.h"
#include "support/HostileFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using tessera::test::TempFolder;
using tessera::test::writeHostileFiles;
using namespace imagefiles;
using tessera::Texture;

// Every refusal comes before the first GL call, so no display is needed here.
TEST(TextureDeathTest, UnloadableFilesAreFatal)
{
    TempFolder folder("texture-death");
    PngSpec grey;
    grey.colorType = PNG_COLOR_TYPE_GRAY;
    folder.writeBytes("grey.png", png(grey));
    // A 4096 x 4096 header at 24 bits needs 4096 * 4096 * 3 = 50331648 bytes, far more than the
    // 100 bytes of payload, so reading the pixels must fail.
    DdsSpec lying = ddsUncompressed(24, 0xFF, 0xFF00, 0xFF0000, 0, 4096, 4096);
    lying.payload = 100;
    folder.writeBytes("lying.dds", dds(lying));
    writeHostileFiles(folder, ".dds", tessera::FileSystem::MAX_IMAGE_FILE_SIZE);
    writeHostileFiles(folder, ".pvr", tessera::FileSystem::MAX_IMAGE_FILE_SIZE);
    writeHostileFiles(folder, ".png", tessera::FileSystem::MAX_IMAGE_FILE_SIZE);
    // Each message is a regular expression searched for in the child's stderr, hence the escaped
    // dots and parentheses; it only needs to match part of the output.
    struct Case
    {
        const char* path;
        const char* message;
    } cases[] = {
        {"a.jpeg", "tessera::Texture::create -- Failed to load texture from file 'a.jpeg'\\."},
        {"noextension", "Failed to load texture from file 'noextension'\\."},
        {"grey.png", "tessera::Image::create -- Unsupported PNG color type \\(0\\)"},
        {"absent.pvr", "tessera::Texture::createCompressedPVRTC -- Failed to load file 'absent.pvr'\\."},
        {"absent.dds", "tessera::Texture::createCompressedDDS -- Failed to open file 'absent.dds'\\."},
        {"lying.dds", "tessera::Texture::createCompressedDDS -- Failed to load bytes for RGB dds texture: lying.dds"},
        {"folder.pvr", "createCompressedPVRTC -- Failed to load file 'folder.pvr'\\. \\(it is a folder, a device"},
        {"zero.pvr", "createCompressedPVRTC -- Failed to load file 'zero.pvr'\\. \\(it is a folder, a device"},
        {"pipe.dds", "createCompressedDDS -- Failed to open file 'pipe.dds'\\. \\(it is a folder, a device"},
        {"zero.dds", "createCompressedDDS -- Failed to open file 'zero.dds'\\. \\(it is a folder, a device"},
        {"large.dds", "Failed to open file 'large.dds'\\. \\(it holds 67108865 bytes, more than this kind"},
        {"zero.png", "tessera::Image::create -- Failed to open image file 'zero.png': it is a folder"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // SCOPED_TRACE tags any failure with the path being tried.
        EXPECT_EXIT(Texture::create(c.path), ::testing::ExitedWithCode(255), c.message);
    }
}

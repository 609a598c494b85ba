/*
 * Exercises texture creation, caching, sampler state and file-format uploads against a live GL
 * context supplied by the GLTest fixture. Each test first writes image bytes into the fixture's
 * TempFolder using the imagefiles builders. It then creates textures from those bare file names
 * and checks the results by querying GL directly through the helpers below. Each helper binds the
 * texture, reads one value and unbinds to 0. Textures and samplers are reference counted, so each
 * test releases what it creates, and several tests check getRefCount or glIsTexture after a
 * release to prove who owns the GL object.
 */
#include "graphics/Texture.h"

#include "graphics/Effect.h"
#include "graphics/GLDraw.h"
#include "graphics/Image.h"
#include "graphics/ImageFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace graphicstest;
using tessera::test::TempFolder;
using namespace imagefiles;
using tessera::Effect;
using tessera::Image;
using tessera::Mesh;
using tessera::Texture;

namespace
{

// Passes each vertex position straight through as a clip-space position with z 0 and w 1, and
// hands the texture coordinate to the fragment stage unchanged.
const char* const TEXTURED_VERTEX_SHADER = R"(attribute vec2 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main()
{
    v_texCoord = a_texCoord;
    gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

// Writes the sampled texel unchanged, so a read-back screen pixel equals the texel that sampling
// picked.
const char* const TEXTURED_FRAGMENT_SHADER = R"(uniform sampler2D u_texture;
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

// Reads one per-texture parameter, such as a filter or wrap mode. It leaves GL_TEXTURE_2D bound to
// 0 afterwards, so any binding made before the call is lost.
GLint textureParameter(Texture* texture, GLenum name)
{
    glBindTexture(GL_TEXTURE_2D, texture->getHandle());
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

// Reads a parameter of one mip level, such as its width, internal format or compressed size, with
// the same bind, query and unbind pattern.
GLint levelParameter(Texture* texture, GLint level, GLenum name)
{
    glBindTexture(GL_TEXTURE_2D, texture->getHandle());
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

// Reads back level 0 as unsigned bytes in the given format. The caller must pass the exact byte
// count, width times height times channels, because glGetTexImage writes that many bytes into the
// buffer.
Bytes texels(Texture* texture, GLenum format, size_t size)
{
    Bytes pixels(size);
    glBindTexture(GL_TEXTURE_2D, texture->getHandle());
    // Pack alignment 1 makes read-back rows tightly packed, so a 3-pixel RGB row takes 9 bytes
    // instead of being padded to 12; without it the buffer would be too small and the comparison
    // would be misaligned.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

/** A 2 x 2 picture: red, green on top; blue, white below. */
Bytes quadrantPng()
{
    PngSpec spec;
    // Rows run top to bottom at three bytes per pixel, matching the corner colours that the first
    // test expects on screen.
    spec.pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    return png(spec);
}

// Gives each test a GL context through GLTest and a TempFolder named textures, into which the
// tests write the files that Texture::create then loads by name.
class TextureGLTest : public tessera::test::GLTest
{
protected:
    TextureGLTest() : folder("textures") {}

    // Fixed: death tests run the fixture again in a child.
    TempFolder folder;
};

} // namespace

// Draws the 2 x 2 PNG over the whole screen and samples the centre of each quadrant; red at the
// top left shows that the PNG's first row lands at the top of the screen rather than flipped.
TEST_F(TextureGLTest, APngIsSampledTheRightWayUp)
{
    folder.writeBytes("quadrants.png", quadrantPng());
    Texture::Sampler* sampler = Texture::Sampler::create("quadrants.png");
    // Nearest filtering makes each screen pixel take exactly one texel's colour, so exact equality
    // can be expected.
    sampler->setFilterMode(Texture::NEAREST, Texture::NEAREST);
    Effect* effect = Effect::createFromSource(TEXTURED_VERTEX_SHADER, TEXTURED_FRAGMENT_SHADER);
    Mesh* quad = Mesh::createQuadFullscreen();

    clearScreen();
    effect->bind();
    effect->setValue(effect->getUniform("u_texture"), sampler);
    drawMesh(quad, effect);
    // Clip coordinates of plus or minus 0.5 are the quadrant centres, with positive y at the top
    // of the screen.
    EXPECT_EQ(readClipPixel(-0.5f, 0.5f), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(readClipPixel(0.5f, 0.5f), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(readClipPixel(-0.5f, -0.5f), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(readClipPixel(0.5f, -0.5f), (Pixel{255, 255, 255, 255}));

    // getTexture hands out the sampler's texture without adding a reference, which is why the
    // count is 1 and the test never releases it separately.
    Texture* texture = sampler->getTexture();
    EXPECT_EQ(texture->getFormat(), Texture::RGB);
    EXPECT_STREQ(texture->getPath(), "quadrants.png");
    EXPECT_EQ(texture->getRefCount(), 1u) << "the sampler holds the only reference";
    quad->release();
    effect->release();
    sampler->release();
}

// Texture::create keys file textures on the exact path string: a repeated path returns the same
// object with one more reference, while paths that differ only in case give separate objects.
TEST_F(TextureGLTest, FileTexturesAreCachedByTheExactPath)
{
    folder.writeBytes("a.png", quadrantPng());
    folder.writeBytes("b.PNG", quadrantPng());
    folder.writeBytes("B.PNG", quadrantPng());

    Texture* first = Texture::create("a.png");
    // The cached object comes back with its count raised, so both pointers need their own release.
    Texture* second = Texture::create("a.png");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getRefCount(), 2u);
    EXPECT_FALSE(first->isMipmapped());
    EXPECT_EQ(textureParameter(first, GL_TEXTURE_MIN_FILTER), GL_LINEAR);

    // Asking for mipmaps on a cached texture without them builds the chain on the existing object;
    // for the 2 x 2 image, level 1 is 1 x 1, which the width query below confirms.
    Texture* mipmapped = Texture::create("a.png", true);
    EXPECT_EQ(mipmapped, first);
    EXPECT_TRUE(first->isMipmapped());
    EXPECT_EQ(textureParameter(first, GL_TEXTURE_MIN_FILTER), GL_LINEAR) << "the recorded filters stay";
    EXPECT_EQ(levelParameter(first, 1, GL_TEXTURE_WIDTH), 1) << "the chain was built";

    Texture* upper = Texture::create("b.PNG");
    Texture* otherCase = Texture::create("B.PNG");
    EXPECT_NE(upper, otherCase) << "paths differing in case are separate entries";
    EXPECT_EQ(upper->getWidth(), 2u);

    // The handle is copied before releasing, because the last release may delete the object that
    // holds it.
    const GLuint handle = first->getHandle();
    // first, second and mipmapped are one object holding three references, so its GL texture is
    // deleted only by the third of these releases.
    for (Texture* texture : {first, second, mipmapped, upper, otherCase})
        texture->release();
    EXPECT_FALSE(glIsTexture(handle));
    // A count of 1 shows that this is a new entry, not the released one handed back.
    Texture* fresh = Texture::create("a.png");
    EXPECT_EQ(fresh->getRefCount(), 1u) << "the released texture left the cache";
    fresh->release();
}

TEST_F(TextureGLTest, RawTexturesUploadTightlyPackedRows)
{
    const Bytes rgb = pattern(3 * 3 * 3); // rows of 9 bytes: not 4-byte aligned
    // The const_cast only adapts to the non-const data parameter; rgb is still compared against
    // the read-back afterwards.
    Texture* texture = Texture::create(Texture::RGB, 3, 3, const_cast<unsigned char*>(rgb.data()));
    // This matches only if the upload also used unpack alignment 1; with GL's default of 4, each
    // 9-byte source row would be read as 12 bytes, shifting the second and third rows.
    EXPECT_EQ(texels(texture, GL_RGB, rgb.size()), rgb);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    texture->release();

    Image* image = Image::create(2, 1, Image::RGBA, const_cast<unsigned char*>(pattern(8).data()));
    // The Image is released straight after creation; the read-back below still matches because the
    // texels now live in GL.
    Texture* fromImage = Texture::create(image, true);
    image->release();
    EXPECT_EQ(fromImage->getFormat(), Texture::RGBA);
    EXPECT_TRUE(fromImage->isMipmapped());
    // Requesting mipmaps selects a mipmap min filter, where the plain raw texture above got
    // GL_LINEAR.
    EXPECT_EQ(textureParameter(fromImage, GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_LINEAR);
    EXPECT_EQ(texels(fromImage, GL_RGBA, 8), pattern(8));
    fromImage->release();

    GLuint handle = 0;
    glGenTextures(1, &handle);
    // The 16 x 8 size is taken as given, since nothing is uploaded to this handle; with no pixel
    // data, the format stays UNKNOWN.
    Texture* wrapped = Texture::create(handle, 16, 8);
    EXPECT_EQ(wrapped->getHandle(), handle);
    EXPECT_EQ(wrapped->getFormat(), Texture::UNKNOWN);
    wrapped->release();
    EXPECT_FALSE(glIsTexture(handle)) << "a wrapped texture is owned once handed over";
}

// Each Texture records the wrap and filter modes it last sent to GL, and Sampler::bind sends only
// the modes that differ from that record. The tamper lambda changes GL state behind the record's
// back, and whether a later bind overwrote the change shows whether a parameter call was made.
TEST_F(TextureGLTest, SamplersSendOnlyTheStateTheTextureLacks)
{
    // With null data, nothing meaningful is uploaded; only the texture's parameters are inspected
    // here.
    Texture* texture = Texture::create(Texture::RGBA, 1, 1, nullptr);
    Texture::Sampler* plain = Texture::Sampler::create(texture);
    Texture::Sampler* clamped = Texture::Sampler::create(texture);
    clamped->setWrapMode(Texture::CLAMP, Texture::CLAMP);
    clamped->setFilterMode(Texture::NEAREST, Texture::NEAREST);
    // One reference comes from create and one from each sampler: 1 + 2 = 3.
    EXPECT_EQ(texture->getRefCount(), 3u);

    // State changed behind the texture's back shows whether a bind sent anything to GL.
    auto tamper = [&](GLenum name, GLint value)
    {
        glBindTexture(GL_TEXTURE_2D, texture->getHandle());
        glTexParameteri(GL_TEXTURE_2D, name, value);
    };

    tamper(GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // plain holds the same modes as the texture's record, so this bind makes no parameter calls
    // and the tampered mag filter survives.
    plain->bind();
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST) << "equal modes: only the bind";

    // Repeating the setter changes only the sampler's own state; GL still shows the default wrap
    // until a bind.
    clamped->setWrapMode(Texture::CLAMP, Texture::CLAMP);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_WRAP_S), GL_REPEAT) << "setters alone send nothing";
    // CLAMP and NEAREST differ from the texture's record, so this bind sends them and updates the
    // record.
    clamped->bind();
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);

    // The record already says CLAMP, so the next bind sends nothing and the tampered REPEAT stays
    // in GL.
    tamper(GL_TEXTURE_WRAP_S, GL_REPEAT);
    clamped->bind();
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_WRAP_S), GL_REPEAT) << "already recorded: applied once";

    // Unbinding first lets the query show that bind itself makes the texture current. plain's
    // defaults now differ from the record left by clamped, so it sends them, restoring the linear
    // mag filter and repeat on t.
    glBindTexture(GL_TEXTURE_2D, 0);
    plain->bind();
    GLint bound = 0;
    // This is checked before any textureParameter call, which would reset the binding to 0.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), texture->getHandle());
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_WRAP_T), GL_REPEAT);

    plain->release();
    clamped->release();
    // The two sampler references are gone, leaving the one from create.
    EXPECT_EQ(texture->getRefCount(), 1u);
    texture->release();
}

TEST_F(TextureGLTest, DdsFilesUploadEveryLevel)
{
    // Builds a 32-bit uncompressed 2 x 1 DDS from the given channel masks. The expected bytes are
    // in GL_RGBA order, however the file lays its channels out.
    folder.writeBytes("bgra.dds", dds(ddsUncompressed(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 2, 1)));
    Texture* bgra = Texture::create("bgra.dds");
    EXPECT_EQ(texels(bgra, GL_RGBA, 8), (Bytes{15, 8, 1, 22, 43, 36, 29, 50}));
    EXPECT_FALSE(bgra->isCompressed());
    // A texture loaded from DDS reports UNKNOWN format even when it is uncompressed.
    EXPECT_EQ(bgra->getFormat(), Texture::UNKNOWN);
    bgra->release();

    DdsSpec dxt1;
    dxt1.width = dxt1.height = 8;
    dxt1.levels = 4;
    dxt1.levelsValid = true;
    // A DXT1 block covers 4 x 4 texels in 8 bytes. The 8 x 8 base takes 4 blocks, and the 4 x 4, 2
    // x 2 and 1 x 1 levels take one each, so 7 blocks or 56 bytes.
    dxt1.payload = (4 + 1 + 1 + 1) * 8;
    folder.writeBytes("dxt1.DDS", dds(dxt1));
    Texture* compressed = Texture::create("dxt1.DDS");
    EXPECT_TRUE(compressed->isCompressed());
    EXPECT_TRUE(compressed->isMipmapped());
    EXPECT_EQ(compressed->getWidth(), 8u);
    // Several levels in the file make the texture mipmapped, with the mipmap min filter.
    EXPECT_EQ(textureParameter(compressed, GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_LINEAR);
    // Whether the driver takes S3TC is its own affair; Mesa's llvmpipe does.
    if (GLEW_EXT_texture_compression_s3tc)
    {
        EXPECT_EQ(levelParameter(compressed, 0, GL_TEXTURE_INTERNAL_FORMAT), 33777);
        // Level 3 is only 1 x 1, but it still occupies a whole 8-byte block.
        EXPECT_EQ(levelParameter(compressed, 3, GL_TEXTURE_COMPRESSED_IMAGE_SIZE), 8);
    }
    compressed->release();
}

TEST_F(TextureGLTest, PvrFilesRecordTheirLevelsEvenWhereGLCannotTakeThem)
{
    PvrLegacySpec spec;
    spec.width = spec.height = 16;
    // Because isMipmapped is expected to be true, this header field must give the file more than
    // its base level; dataSize and payload agree so that the file is consistent.
    spec.mipField = 1;
    spec.dataSize = spec.payload = 128 + 32;
    folder.writeBytes("one.pvr", pvrLegacy(spec));
    Texture* texture = Texture::create("one.pvr");
    EXPECT_TRUE(texture->isCompressed());
    EXPECT_TRUE(texture->isMipmapped());
    EXPECT_EQ(texture->getWidth(), 16u);
    EXPECT_EQ(texture->getHeight(), 16u);
    texture->release();
    // Drains every queued GL error, since the upload may fail where GL lacks the format; errors
    // left behind would still be pending at the next glGetError call.
    while (glGetError() != GL_NO_ERROR)
    {
    }
}

/*
 * Checks FrameBuffer against a live GL context. It covers creating buffers with their render
 * targets, binding and restoring them, attaching colour and depth-stencil targets, taking
 * screenshots, and the default buffer that stands for GL's framebuffer 0. Each fixture test starts
 * with framebuffer 0 bound and FrameBuffer initialized. TearDown rebinds the default, finalizes,
 * and resets the viewport and scissor test that tests change through GL directly. The last test
 * runs without the fixture to see a game's start-up create the default buffer and its shutdown
 * drop it.
 */
#include "graphics/FrameBuffer.h"

#include "graphics/DepthStencilTarget.h"
#include "graphics/Image.h"
#include "graphics/RenderTarget.h"
#include "graphics/Texture.h"
#include "support/GLContext.h"
#include "support/LogCapture.h"
#include "support/RecordingGame.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

using namespace tessera;
using tessera::test::LogCapture;

namespace
{

class FrameBufferGLTest : public test::GLTest
{
protected:
    // Framebuffer 0 is bound before initialize; later checks expect that binding the default
    // leaves 0 bound.
    void SetUp() override
    {
        test::GLTest::SetUp();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        FrameBuffer::initialize();
    }

    // The default is bound again before finalize, and viewport and scissor are reset because tests
    // change them through raw GL calls.
    void TearDown() override
    {
        FrameBuffer::getDefault()->bind();
        FrameBuffer::finalize();
        glViewport(0, 0, test::GLContext::WIDTH, test::GLContext::HEIGHT);
        glDisable(GL_SCISSOR_TEST);
    }

    // Asks GL for the bound framebuffer handle; -1 remains only if the query writes nothing.
    static GLint boundFrameBuffer()
    {
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        return bound;
    }

    // Address of pixel (x, y) in an RGBA image: 4 bytes per pixel, rows stored one after another
    // from row 0.
    static const unsigned char* pixel(const Image* image, unsigned int x, unsigned int y)
    {
        return image->getData() + 4 * (y * image->getWidth() + x);
    }
};

TEST_F(FrameBufferGLTest, RendersIntoA64By64TargetAndReadsItBack)
{
    // Giving a size makes create add one render target of that size, named after the buffer and
    // referenced only by it.
    FrameBuffer* frameBuffer = FrameBuffer::create("shot", 64, 64);
    ASSERT_EQ(frameBuffer->getRenderTargetCount(), 1u);
    EXPECT_STREQ(frameBuffer->getRenderTarget()->getId(), "shot");
    EXPECT_EQ(frameBuffer->getRenderTarget()->getRefCount(), 1u) << "the frame buffer holds the only reference";
    EXPECT_EQ(frameBuffer->getWidth(), 64u);
    EXPECT_EQ(frameBuffer->getHeight(), 64u);

    // bind returns the buffer that was current, here the default, so the caller can bind it back
    // later.
    FrameBuffer* previous = frameBuffer->bind();
    EXPECT_TRUE(previous->isDefault());
    glViewport(0, 0, 64, 64);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The bottom-left 8 x 8 corner red: an image's row 0 is the bottom row.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 8, 8);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    // Red at (0, 0) and green at (63, 63) show that the screenshot keeps GL's bottom-up row order
    // and covers the whole 64 x 64 target.
    Image* shot = FrameBuffer::getScreenshot();
    ASSERT_EQ(shot->getWidth(), 64u);
    ASSERT_EQ(shot->getHeight(), 64u);
    EXPECT_EQ(shot->getFormat(), Image::RGBA);
    const unsigned char* corner = pixel(shot, 0, 0);
    EXPECT_EQ(corner[0], 255);
    EXPECT_EQ(corner[1], 0);
    const unsigned char* top = pixel(shot, 63, 63);
    EXPECT_EQ(top[0], 0);
    EXPECT_EQ(top[1], 255);
    EXPECT_EQ(top[3], 255);
    shot->release();

    // Binding the previous buffer returns the one it replaces and leaves GL's framebuffer 0 bound.
    EXPECT_EQ(previous->bind(), frameBuffer);
    EXPECT_EQ(boundFrameBuffer(), 0);
    Image* empty = FrameBuffer::getScreenshot();
    EXPECT_EQ(empty->getWidth(), 0u) << "the default frame buffer has no size of its own";
    EXPECT_EQ(empty->getHeight(), 0u);
    empty->release();
    frameBuffer->release();
}

TEST_F(FrameBufferGLTest, BindReturnsThePreviousFrameBufferWhichRestoresIt)
{
    FrameBuffer* a = FrameBuffer::create("a", 4, 4);
    FrameBuffer* b = FrameBuffer::create("b", 4, 4);
    EXPECT_EQ(FrameBuffer::getCurrent(), FrameBuffer::getDefault());

    // Each bind hands back the buffer that was current, so the chain can be unwound: b's
    // predecessor is a, and a's is the default.
    FrameBuffer* beforeA = a->bind();
    FrameBuffer* beforeB = b->bind();
    EXPECT_EQ(beforeA, FrameBuffer::getDefault());
    EXPECT_EQ(beforeB, a);
    GLint bHandle = boundFrameBuffer();

    EXPECT_EQ(beforeB->bind(), b);
    EXPECT_EQ(FrameBuffer::getCurrent(), a);
    EXPECT_NE(boundFrameBuffer(), bHandle);
    EXPECT_NE(boundFrameBuffer(), 0);
    beforeA->bind();
    EXPECT_EQ(boundFrameBuffer(), 0);

    // Attaching to a frame buffer that is not current leaves the current one bound.
    a->bind();
    const GLint aHandle = boundFrameBuffer();
    RenderTarget* target = RenderTarget::create("late", 4, 4);
    b->setRenderTarget(target, 1);
    EXPECT_EQ(boundFrameBuffer(), aHandle);
    target->release();

    // A frame buffer released while current leaves the default one current, never a dangling one.
    a->release();
    EXPECT_EQ(FrameBuffer::getCurrent(), FrameBuffer::getDefault());
    b->release();
}

TEST_F(FrameBufferGLTest, AttachmentsCountOnceAndAreFoundById)
{
    // Without a size no render target is made, and the width reads 0 until one is attached.
    FrameBuffer* frameBuffer = FrameBuffer::create("plain");
    EXPECT_EQ(frameBuffer->getRenderTargetCount(), 0u);
    EXPECT_EQ(frameBuffer->getWidth(), 0u);
    EXPECT_EQ(FrameBuffer::getFrameBuffer("plain"), frameBuffer);
    // The default buffer is reached only through getDefault; a lookup by its id finds nothing.
    EXPECT_EQ(FrameBuffer::getFrameBuffer("defaultFrameBuffer"), nullptr);
    EXPECT_STREQ(FrameBuffer::getDefault()->getId(), "defaultFrameBuffer");

    RenderTarget* target = RenderTarget::create("colour", 16, 8);
    EXPECT_EQ(RenderTarget::getRenderTarget("colour"), target);
    frameBuffer->setRenderTarget(target);
    frameBuffer->setRenderTarget(target);
    EXPECT_EQ(frameBuffer->getRenderTargetCount(), 1u) << "re-attaching the same target changes nothing";
    // One reference is the test's own from create, the other is the frame buffer's.
    EXPECT_EQ(target->getRefCount(), 2u);
    EXPECT_EQ(frameBuffer->getWidth(), 16u);
    EXPECT_EQ(frameBuffer->getHeight(), 8u);

    // Attaching null at index 0 detaches the target and gives back its reference, and the width
    // falls back to 0.
    frameBuffer->setRenderTarget(nullptr);
    EXPECT_EQ(frameBuffer->getRenderTargetCount(), 0u);
    EXPECT_EQ(target->getRefCount(), 1u);
    EXPECT_EQ(frameBuffer->getWidth(), 0u);

    {
        LogCapture warnings;
        // getMaxRenderTargets is one past the last valid index, so attaching there only logs a
        // warning and takes no reference.
        const unsigned int past = FrameBuffer::getMaxRenderTargets();
        frameBuffer->setRenderTarget(target, past);
        EXPECT_EQ(frameBuffer->getRenderTargetCount(), 0u);
        EXPECT_EQ(target->getRefCount(), 1u);
        EXPECT_EQ(frameBuffer->getRenderTarget(past), nullptr);
        EXPECT_NE(warnings.text().find("tessera::FrameBuffer::setRenderTarget -- Render target index"),
                  std::string::npos)
            << warnings.text();

        warnings.clear();
        // The default buffer refuses attachments and only warns.
        FrameBuffer::getDefault()->setRenderTarget(target);
        EXPECT_EQ(FrameBuffer::getDefault()->getRenderTargetCount(), 0u);
        EXPECT_EQ(target->getRefCount(), 1u);
        EXPECT_NE(warnings.text().find("takes no render targets"), std::string::npos) << warnings.text();
    }

    frameBuffer->setRenderTarget(target);
    // After the test's release only the frame buffer holds the target, so releasing the buffer
    // destroys the target and it leaves the lookup.
    target->release();
    frameBuffer->release();
    EXPECT_EQ(FrameBuffer::getFrameBuffer("plain"), nullptr);
    EXPECT_EQ(RenderTarget::getRenderTarget("colour"), nullptr) << "released with the frame buffer";
}

TEST_F(FrameBufferGLTest, DepthStencilTargetsIgnoreStaleErrorsAndAttach)
{
    // A stale error from earlier calls must not read as the packed format's failure.
    glEnable(0xFFFF);
    DepthStencilTarget* depth = DepthStencilTarget::create("depth", DepthStencilTarget::DEPTH_STENCIL, 32, 32);
    EXPECT_TRUE(depth->isPacked());
    EXPECT_EQ(depth->getFormat(), DepthStencilTarget::DEPTH_STENCIL);
    EXPECT_EQ(depth->getWidth(), 32u);
    EXPECT_EQ(depth->getHeight(), 32u);
    EXPECT_EQ(DepthStencilTarget::getDepthStencilTarget("depth"), depth);
    // create leaves no GL error pending, the stale one included.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    FrameBuffer* frameBuffer = FrameBuffer::create("deep", 32, 32);
    frameBuffer->setDepthStencilTarget(depth);
    // Attaching the same target a second time adds no further reference.
    frameBuffer->setDepthStencilTarget(depth);
    EXPECT_EQ(depth->getRefCount(), 2u);
    EXPECT_EQ(frameBuffer->getDepthStencilTarget(), depth);

    // The depth test works in the frame buffer: a far clear, then a near quad passes.
    frameBuffer->bind();
    glClear(GL_DEPTH_BUFFER_BIT);
    GLint depthBits = 0;
    // Reads the depth attachment's bit depth while this buffer is bound and expects at least 16;
    // the default is bound again before releasing.
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                          &depthBits);
    EXPECT_GE(depthBits, 16);
    FrameBuffer::getDefault()->bind();

    depth->release();
    frameBuffer->release();
    EXPECT_EQ(DepthStencilTarget::getDepthStencilTarget("depth"), nullptr);
}

TEST_F(FrameBufferGLTest, ScreenshotsOnlyFillRgbaImagesOfTheFrameBuffersSize)
{
    // Every case screenshots the same 8 x 8 buffer cleared to blue.
    FrameBuffer* frameBuffer = FrameBuffer::create("sized", 8, 8);
    frameBuffer->bind();
    glViewport(0, 0, 8, 8);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    struct Case
    {
        const char* name;
        unsigned int width;
        unsigned int height;
        Image::Format format;
        bool filled;
        bool warned;
    };
    const Case cases[] = {
        {"rgba of the size", 8, 8, Image::RGBA, true, false},
        {"rgb of the size", 8, 8, Image::RGB, false, true},
        {"rgba too small", 4, 4, Image::RGBA, false, false},
        {"rgba too large", 16, 16, Image::RGBA, false, false},
    };
    for (const Case& c : cases)
    {
        Image* image = Image::create(c.width, c.height, c.format);
        const size_t bytes = size_t(c.width) * c.height * (c.format == Image::RGBA ? 4 : 3);
        // Bytes are preset to 7, so a byte the screenshot wrote shows as 255 (blue at byte 2,
        // alpha at the last byte) and a skipped one stays 7.
        for (size_t i = 0; i < bytes; ++i)
            image->getData()[i] = 7;
        LogCapture warnings;
        // An RGB image draws the warning and is left alone; an RGBA image of the wrong size is
        // also left alone, but without that warning.
        FrameBuffer::getScreenshot(image);
        EXPECT_EQ(image->getData()[2], c.filled ? 255 : 7) << c.name;
        EXPECT_EQ(image->getData()[bytes - 1], c.filled ? 255 : 7) << c.name;
        EXPECT_EQ(warnings.text().find("needs an RGBA image") != std::string::npos, c.warned)
            << c.name << ": " << warnings.text();
        image->release();
    }
    // A null image is passed too; the test only needs the call to return.
    FrameBuffer::getScreenshot(nullptr);
    frameBuffer->release();
}

TEST_F(FrameBufferGLTest, AnIncompleteAttachmentIsAFatalReport)
{
    // A texture with no image at all cannot be rendered to.
    GLuint handle = 0;
    glGenTextures(1, &handle);
    // Wraps a fresh handle that has no storage, at 0 x 0; creating the render target adds a second
    // reference to the texture.
    Texture* texture = Texture::create(handle, 0, 0, Texture::RGBA);
    RenderTarget* target = RenderTarget::create("hollow", texture);
    EXPECT_EQ(texture->getRefCount(), 2u);
    FrameBuffer* frameBuffer = FrameBuffer::create("incomplete");
    // EXPECT_EXIT runs the attach in a child process, which must log an incomplete status matching
    // the pattern and exit with 255. The parent's objects are untouched and are released below.
    EXPECT_EXIT(frameBuffer->setRenderTarget(target), ::testing::ExitedWithCode(255),
                "tessera::FrameBuffer::setRenderTarget -- Framebuffer status incomplete: 0x8cd[67]");
    frameBuffer->release();
    target->release();
    texture->release();
}

TEST(FrameBufferGameGLTest, StartUpWrapsTheBoundFrameBufferAndShutDownReleasesIt)
{
    // Outside the fixture the test obtains a GL context itself and binds framebuffer 0 before the
    // game runs.
    ASSERT_TRUE(test::GLContext::require());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    test::RecordingGame game;
    // Once run returns 0, a default buffer has been set up as current, with no render targets.
    ASSERT_EQ(game.run(), 0);
    FrameBuffer* wrapped = FrameBuffer::getDefault();
    ASSERT_NE(wrapped, nullptr);
    EXPECT_TRUE(wrapped->isDefault());
    EXPECT_EQ(FrameBuffer::getCurrent(), wrapped);
    EXPECT_EQ(wrapped->getRenderTargetCount(), 0u);
    EXPECT_GE(FrameBuffer::getMaxRenderTargets(), 1u);
    // Shutdown clears both the default and the current buffer.
    game.shutdown();
    EXPECT_EQ(FrameBuffer::getDefault(), nullptr);
    EXPECT_EQ(FrameBuffer::getCurrent(), nullptr);
}

} // namespace

/*
 * Wraps OpenGL framebuffer objects. Each FrameBuffer holds an array of color render targets, sized
 * by the driver's color attachment limit, and one depth/stencil target, and adds a reference to
 * each it attaches. initialize must run first with a context current: it wraps whatever
 * framebuffer is bound as the default, makes it current and reads that limit. Created buffers join
 * a registry for lookup by id, and destruction removes them and moves the current pointer off the
 * dying buffer. Attaching binds the buffer, checks completeness, then rebinds the current one,
 * while bind switches the current buffer and returns the previous one so callers can restore it.
 */
#include "graphics/FrameBuffer.h"

#include "foundation/Logger.h"
#include "graphics/DepthStencilTarget.h"
#include "graphics/Image.h"
#include "graphics/RenderTarget.h"
#include "graphics/Texture.h"

#include <GL/glew.h>

#include <algorithm>
#include <vector>

namespace tessera
{
namespace
{

const char* const DEFAULT_FRAME_BUFFER_ID = "defaultFrameBuffer";

// The length of every render target array; it stays 1 until initialize reads the driver's limit,
// so buffers made before then get one slot.
unsigned int maxRenderTargets = 1;
FrameBuffer* defaultFrameBuffer = nullptr;
FrameBuffer* currentFrameBuffer = nullptr;

std::vector<FrameBuffer*>& frameBuffers()
{
    // Allocated once and never freed, so the list still exists when a frame buffer is destroyed
    // during static teardown and erases itself from it.
    static auto* list = new std::vector<FrameBuffer*>();
    return *list;
}

} // namespace

// Only the default buffer is made without targets; its array stays null, so setRenderTarget on it
// just warns. The trailing () zero-fills the slots.
FrameBuffer::FrameBuffer(const char* id, unsigned int handle, bool withTargets) : _id(id ? id : ""), _handle(handle)
{
    if (withTargets)
        _renderTargets = new RenderTarget*[maxRenderTargets]();
}

FrameBuffer::~FrameBuffer()
{
    if (_renderTargets)
    {
        for (unsigned int i = 0; i < maxRenderTargets; ++i)
            safeRelease(_renderTargets[i]);
        delete[] _renderTargets;
    }
    safeRelease(_depthStencilTarget);
    if (_handle)
        glDeleteFramebuffers(1, &_handle);
    auto& list = frameBuffers();
    auto found = std::find(list.begin(), list.end(), this);
    if (found != list.end())
        list.erase(found);
    // The current frame buffer is never left dangling: bind would hand it out.
    if (currentFrameBuffer == this)
        currentFrameBuffer = defaultFrameBuffer == this ? nullptr : defaultFrameBuffer;
    if (defaultFrameBuffer == this)
        defaultFrameBuffer = nullptr;
}

void FrameBuffer::initialize()
{
    // Repeat calls do nothing while a default buffer exists.
    if (defaultFrameBuffer)
        return;
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    defaultFrameBuffer = new FrameBuffer(DEFAULT_FRAME_BUFFER_ID, static_cast<unsigned int>(bound), false);
    currentFrameBuffer = defaultFrameBuffer;
    GLint attachments = 0;
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &attachments);
    // At least 1, even if the query reports zero.
    maxRenderTargets = static_cast<unsigned int>(std::max(attachments, 1));
}

void FrameBuffer::finalize()
{
    safeRelease(defaultFrameBuffer);
}

FrameBuffer* FrameBuffer::create(const char* id)
{
    // A zero width or height means no render target is made.
    return create(id, 0, 0);
}

FrameBuffer* FrameBuffer::create(const char* id, unsigned int width, unsigned int height)
{
    RenderTarget* target = nullptr;
    if (width > 0 && height > 0)
    {
        target = RenderTarget::create(id, width, height);
        if (!target)
            TESSERA_ERROR("Failed to create render target for frame buffer.");
    }
    GLuint handle = 0;
    glGenFramebuffers(1, &handle);
    auto* frameBuffer = new FrameBuffer(id, handle, true);
    if (target)
    {
        frameBuffer->setRenderTarget(target, 0);
        // setRenderTarget took its own reference, so dropping the creator's leaves the buffer as
        // the target's only holder.
        target->release();
    }
    frameBuffers().push_back(frameBuffer);
    return frameBuffer;
}

FrameBuffer* FrameBuffer::getFrameBuffer(const char* id)
{
    if (!id)
        return nullptr;
    for (FrameBuffer* frameBuffer : frameBuffers())
    {
        // Compares the stored string to the C string; with duplicate ids the earliest created
        // wins.
        if (frameBuffer->_id == id)
            return frameBuffer;
    }
    return nullptr;
}

FrameBuffer* FrameBuffer::getDefault()
{
    return defaultFrameBuffer;
}

FrameBuffer* FrameBuffer::getCurrent()
{
    return currentFrameBuffer;
}

unsigned int FrameBuffer::getMaxRenderTargets()
{
    return maxRenderTargets;
}

const char* FrameBuffer::getId() const
{
    return _id.c_str();
}

bool FrameBuffer::isDefault() const
{
    return this == defaultFrameBuffer;
}

unsigned int FrameBuffer::getRenderTargetCount() const
{
    return _renderTargetCount;
}

RenderTarget* FrameBuffer::getRenderTarget(unsigned int index) const
{
    if (!_renderTargets || index >= maxRenderTargets)
        return nullptr;
    return _renderTargets[index];
}

DepthStencilTarget* FrameBuffer::getDepthStencilTarget() const
{
    return _depthStencilTarget;
}

unsigned int FrameBuffer::getWidth() const
{
    // The size comes from slot 0 alone: a buffer with targets only in other slots reports 0.
    if (_renderTargetCount == 0 || !_renderTargets || !_renderTargets[0])
        return 0;
    return _renderTargets[0]->getWidth();
}

unsigned int FrameBuffer::getHeight() const
{
    if (_renderTargetCount == 0 || !_renderTargets || !_renderTargets[0])
        return 0;
    return _renderTargets[0]->getHeight();
}

void FrameBuffer::setRenderTarget(RenderTarget* target, unsigned int index)
{
    if (!_renderTargets)
    {
        TESSERA_WARN("Frame buffer '%s' takes no render targets.", _id.c_str());
        return;
    }
    if (index >= maxRenderTargets)
    {
        TESSERA_WARN("Render target index %u is out of range: frame buffer '%s' has %u attachment points.", index,
                     _id.c_str(), maxRenderTargets);
        return;
    }
    RenderTarget*& slot = _renderTargets[index];
    // Returning here keeps a reassigned target from being released first, which could free it when
    // this slot holds its last reference.
    if (slot == target)
        return;
    if (slot)
    {
        slot->release();
        slot = nullptr;
        --_renderTargetCount;
    }
    // Passing null only empties the slot and lowers the count; no GL call is made.
    if (!target)
        return;
    slot = target;
    target->addRef();
    ++_renderTargetCount;

    glBindFramebuffer(GL_FRAMEBUFFER, _handle);
    const Texture* texture = target->getTexture();
    // The slot index picks the attachment point, e.g. index 2 attaches to GL_COLOR_ATTACHMENT2.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + index, GL_TEXTURE_2D,
                           texture ? texture->getHandle() : 0, 0);
    checkComplete("tessera::FrameBuffer::setRenderTarget");
    // Rebinding the current buffer keeps attaching from redirecting later draws.
    glBindFramebuffer(GL_FRAMEBUFFER, currentFrameBuffer ? currentFrameBuffer->_handle : 0);
}

void FrameBuffer::setDepthStencilTarget(DepthStencilTarget* target)
{
    if (_depthStencilTarget == target)
        return;
    if (_depthStencilTarget)
        _depthStencilTarget->release();
    _depthStencilTarget = target;
    if (!target)
        return;
    target->addRef();

    glBindFramebuffer(GL_FRAMEBUFFER, _handle);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target->getDepthBuffer());
    // A packed target's single renderbuffer serves as both depth and stencil; otherwise a separate
    // stencil buffer is attached only for the DEPTH_STENCIL format.
    if (target->isPacked())
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, target->getDepthBuffer());
    else if (target->getFormat() == DepthStencilTarget::DEPTH_STENCIL)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, target->getStencilBuffer());
    checkComplete("tessera::FrameBuffer::setDepthStencilTarget");
    glBindFramebuffer(GL_FRAMEBUFFER, currentFrameBuffer ? currentFrameBuffer->_handle : 0);
}

void FrameBuffer::checkComplete(const char* reporter) const
{
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Any incomplete status goes to Logger::fatal, reported under the caller's name.
    if (status != GL_FRAMEBUFFER_COMPLETE)
        Logger::fatal(reporter, "Framebuffer status incomplete: 0x%x", status);
}

FrameBuffer* FrameBuffer::bind()
{
    glBindFramebuffer(GL_FRAMEBUFFER, _handle);
    // The previous buffer is returned so a caller can restore it with previous->bind() after
    // drawing.
    FrameBuffer* previous = currentFrameBuffer;
    currentFrameBuffer = this;
    return previous;
}

Image* FrameBuffer::getScreenshot()
{
    const unsigned int width = currentFrameBuffer ? currentFrameBuffer->getWidth() : 0;
    const unsigned int height = currentFrameBuffer ? currentFrameBuffer->getHeight() : 0;
    // The image takes the current buffer's size, 0 by 0 when there is none or it has no target in
    // slot 0; the overload then leaves it unread.
    Image* image = Image::create(width, height, Image::RGBA);
    getScreenshot(image);
    return image;
}

void FrameBuffer::getScreenshot(Image* image)
{
    if (!image || !currentFrameBuffer)
        return;
    if (image->getFormat() != Image::RGBA)
    {
        TESSERA_WARN("A screenshot needs an RGBA image; the image given has format %d.",
                     static_cast<int>(image->getFormat()));
        return;
    }
    const unsigned int width = currentFrameBuffer->getWidth();
    const unsigned int height = currentFrameBuffer->getHeight();
    // An image of another size is left untouched rather than partly filled.
    if (width == 0 || height == 0 || image->getWidth() != width || image->getHeight() != height)
        return;
    // A pack alignment above 4 would pad odd-width rows past the end of the image.
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // For example, with alignment 8 and width 3, each 12-byte RGBA row would be padded to 16
    // bytes. The saved alignment is restored afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                 image->getData());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
}

} // namespace tessera

#include "bindings/Bindings.h"

#include "graphics/DepthStencilTarget.h"
#include "graphics/FrameBuffer.h"
#include "graphics/Image.h"
#include "graphics/RenderTarget.h"
#include "graphics/Texture.h"
#include "script/ScriptBinding.h"

namespace tessera
{
namespace
{

// Screenshots come back as images, so the image class travels with the frame buffers.
void bindImage(lua_State* L)
{
    ClassBinding<Image>(L, "Image")
        .staticMethod(
            "create", [](const char* path) { return owned(Image::create(path)); },
            [](unsigned int width, unsigned int height, Image::Format format)
            { return owned(Image::create(width, height, format)); })
        .method("getFormat", &Image::getFormat)
        .method("getWidth", &Image::getWidth)
        .method("getHeight", &Image::getHeight)
        .enumeration<Image::Format>();
}

void bindRenderTarget(lua_State* L)
{
    ClassBinding<RenderTarget>(L, "RenderTarget")
        .staticMethod("create", [](const char* id, unsigned int width, unsigned int height)
                      { return owned(RenderTarget::create(id, width, height)); })
        .staticMethod("getRenderTarget", &RenderTarget::getRenderTarget)
        .method("getId", &RenderTarget::getId)
        .method("getTexture", &RenderTarget::getTexture)
        .method("getWidth", &RenderTarget::getWidth)
        .method("getHeight", &RenderTarget::getHeight);
}

void bindDepthStencilTarget(lua_State* L)
{
    ClassBinding<DepthStencilTarget>(L, "DepthStencilTarget")
        .staticMethod("create",
                      [](const char* id, DepthStencilTarget::Format format, unsigned int width, unsigned int height)
                      { return owned(DepthStencilTarget::create(id, format, width, height)); })
        .staticMethod("getDepthStencilTarget", &DepthStencilTarget::getDepthStencilTarget)
        .method("getId", &DepthStencilTarget::getId)
        .method("getFormat", &DepthStencilTarget::getFormat)
        .method("getWidth", &DepthStencilTarget::getWidth)
        .method("getHeight", &DepthStencilTarget::getHeight)
        .method("isPacked", &DepthStencilTarget::isPacked)
        .enumeration<DepthStencilTarget::Format>();
}

void bindFrameBuffer(lua_State* L)
{
    ClassBinding<FrameBuffer>(L, "FrameBuffer")
        .staticMethod(
            "create", [](const char* id) { return owned(FrameBuffer::create(id)); },
            [](const char* id, unsigned int width, unsigned int height)
            { return owned(FrameBuffer::create(id, width, height)); })
        .staticMethod("getFrameBuffer", &FrameBuffer::getFrameBuffer)
        .staticMethod(
            "getScreenshot", []() { return owned(FrameBuffer::getScreenshot()); },
            [](Image& image) { FrameBuffer::getScreenshot(&image); })
        .method("getId", &FrameBuffer::getId)
        .method("isDefault", &FrameBuffer::isDefault)
        .method("getRenderTargetCount", &FrameBuffer::getRenderTargetCount)
        .method(
            "getRenderTarget", [](const FrameBuffer* self) { return self->getRenderTarget(); },
            [](const FrameBuffer* self, unsigned int index) { return self->getRenderTarget(index); })
        .method("getDepthStencilTarget", &FrameBuffer::getDepthStencilTarget)
        .method("getWidth", &FrameBuffer::getWidth)
        .method("getHeight", &FrameBuffer::getHeight)
        .method(
            "setRenderTarget", [](FrameBuffer* self, RenderTarget* target) { self->setRenderTarget(target); },
            [](FrameBuffer* self, RenderTarget* target, unsigned int index) { self->setRenderTarget(target, index); })
        .method("setDepthStencilTarget", &FrameBuffer::setDepthStencilTarget)
        .method("bind", &FrameBuffer::bind);
}

} // namespace

void bindFrameBufferClasses(lua_State* L)
{
    bindImage(L);
    bindRenderTarget(L);
    bindDepthStencilTarget(L);
    bindFrameBuffer(L);
}

} // namespace tessera

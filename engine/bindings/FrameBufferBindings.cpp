/*
 * Registers the script classes for images, render targets, depth-stencil targets and frame
 * buffers, mostly as lambdas that forward to the engine's own create functions and members.
 * Loading an image from a path goes through readImage, which reads the file and decodes it as PNG,
 * so a missing or undecodable file raises an ArgumentError for the script. The sized Image forms
 * pass through checkedImageBytes, which refuses an oversized side before anything is allocated.
 * Pixel readback is built by pushImageData, which copies the image into a new table of numbers.
 * bindFrameBufferClasses registers the four classes one after another, images first.
 */
#include "bindings/Bindings.h"

#include "bindings/BindingHelpers.h"
#include "bindings/CoreResults.h"
#include "core/FileSystem.h"

#include "graphics/DepthStencilTarget.h"
#include "graphics/FrameBuffer.h"
#include "graphics/Image.h"
#include "graphics/PngReader.h"
#include "graphics/RenderTarget.h"
#include "graphics/Texture.h"
#include "script/ScriptBinding.h"

#include <string>

namespace tessera
{
namespace
{

// Gives 4 for RGBA and 3 for RGB. Any other format gives 0, so every byte count built from it is 0
// as well.
size_t bytesPerPixel(Image::Format format)
{
    return format == Image::RGBA ? 4 : format == Image::RGB ? 3 : 0;
}

/**
 * A file a script names is the script's input: one that cannot be read or decoded is the
 * script's error, where Image::create(path) would end the game.
 */
Image* readImage(const char* path)
{
    // The whole file is read into bytes, up to FileSystem::MAX_IMAGE_FILE_SIZE. On failure
    // readError supplies the reason quoted in the script's error, and a null path is shown as an
    // empty name.
    std::string bytes;
    FileReadError readError;
    if (!FileSystem::readFile(path, FileSystem::MAX_IMAGE_FILE_SIZE, bytes, &readError))
        throw binding::ArgumentError{"Failed to open image file '" + std::string(path ? path : "") +
                                     "': " + readError.reason() + "."};
    PngPicture picture;
    std::string error;
    // The decoder writes its own message into error, and that text becomes the script's error
    // unchanged.
    if (!readPng(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), path, picture, error))
        throw binding::ArgumentError{error};
    // The format follows picture.hasAlpha: RGBA when the picture has alpha, RGB otherwise.
    return Image::create(picture.width, picture.height, picture.hasAlpha ? Image::RGBA : Image::RGB,
                         picture.pixels.data());
}

/** Sizes the decoder would take; anything larger is refused before its pixels are allocated. */
size_t checkedImageBytes(unsigned int width, unsigned int height, Image::Format format)
{
    // Each side is checked on its own before anything is multiplied, so the product below works
    // only with sides within MAX_PNG_SIDE.
    if (width > MAX_PNG_SIDE || height > MAX_PNG_SIDE)
        throw binding::ArgumentError{"An image is at most " + std::to_string(MAX_PNG_SIDE) + " pixels on a side."};
    // width is widened to size_t before the multiply, so the whole product is computed in size_t.
    // For example, 1024 x 512 RGBA gives 1024 * 512 * 4 = 2097152 bytes.
    return static_cast<size_t>(width) * height * bytesPerPixel(format);
}

int pushImageData(lua_State* L, Image* self)
{
    // The count is width x height x bytes per pixel, so a 2 x 3 RGB image pushes 18 numbers.
    binding::pushNumbers(L, self->getData(),
                         static_cast<size_t>(self->getWidth()) * self->getHeight() * bytesPerPixel(self->getFormat()));
    return 1;
}

// Screenshots come back as images, so the image class travels with the frame buffers.
void bindImage(lua_State* L)
{
    // The three create forms are told apart by argument count: a path (1), then width, height and
    // format (3), then those three plus a pixel table (4).
    ClassBinding<Image>(L, "Image")
        .staticMethod(
            "create", [](const char* path) { return owned(readImage(path)); },
            [](unsigned int width, unsigned int height, Image::Format format)
            {
                // Called only for its side check. The byte count it returns matters only when a
                // pixel table has to be measured against it.
                checkedImageBytes(width, height, format);
                return owned(Image::create(width, height, format));
            },
            // The pixels are copied from a table of width x height x (3 or 4) bytes.
            [](unsigned int width, unsigned int height, Image::Format format, LuaArray<unsigned char> data)
            {
                // The table must hold exactly this byte count. The 4 passed to checkedArray is the
                // table's position among the script's arguments.
                const size_t bytes = checkedImageBytes(width, height, format);
                return owned(Image::create(width, height, format, checkedArray(data, bytes, 4)));
            })
        // A copy of the pixels, bottom row first: width x height x (3 or 4) numbers.
        .overload("getData", binding::resultsMember<Image, &pushImageData>(1, &binding::acceptsObject))
        .method("getFormat", &Image::getFormat)
        .method("getWidth", &Image::getWidth)
        .method("getHeight", &Image::getHeight)
        .enumeration<Image::Format>();
}

void bindRenderTarget(lua_State* L)
{
    // One create form takes an id and a width and height; the other takes an id and an existing
    // texture.
    ClassBinding<RenderTarget>(L, "RenderTarget")
        .staticMethod(
            "create",
            [](const char* id, unsigned int width, unsigned int height)
            { return owned(RenderTarget::create(id, width, height)); },
            [](const char* id, Texture* texture) { return owned(RenderTarget::create(id, texture)); })
        .staticMethod("getRenderTarget", &RenderTarget::getRenderTarget)
        .method("getId", &RenderTarget::getId)
        .method("getTexture", &RenderTarget::getTexture)
        .method("getWidth", &RenderTarget::getWidth)
        .method("getHeight", &RenderTarget::getHeight);
}

void bindDepthStencilTarget(lua_State* L)
{
    // create needs the id, a DepthStencilTarget::Format value and the size. The Format enumeration
    // is registered on this class so scripts can name those values.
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
        .method("getDepthBuffer", &DepthStencilTarget::getDepthBuffer)
        .method("getStencilBuffer", &DepthStencilTarget::getStencilBuffer)
        .enumeration<DepthStencilTarget::Format>();
}

void bindFrameBuffer(lua_State* L)
{
    // getScreenshot without arguments returns a new image that the script owns; given an image, it
    // fills that one instead. getRenderTarget and setRenderTarget each have a form with an index
    // and a form without one.
    ClassBinding<FrameBuffer>(L, "FrameBuffer")
        .staticMethod(
            "create", [](const char* id) { return owned(FrameBuffer::create(id)); },
            [](const char* id, unsigned int width, unsigned int height)
            { return owned(FrameBuffer::create(id, width, height)); })
        .staticMethod("getFrameBuffer", &FrameBuffer::getFrameBuffer)
        .staticMethod("getDefault", &FrameBuffer::getDefault)
        .staticMethod("getCurrent", &FrameBuffer::getCurrent)
        .staticMethod("getMaxRenderTargets", &FrameBuffer::getMaxRenderTargets)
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
    // Image is registered before FrameBuffer, whose getScreenshot forms take and return images.
    bindImage(L);
    bindRenderTarget(L);
    bindDepthStencilTarget(L);
    bindFrameBuffer(L);
}

} // namespace tessera

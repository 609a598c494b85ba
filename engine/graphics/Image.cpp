#include "graphics/Image.h"

#include "core/FileSystem.h"
#include "core/Stream.h"
#include "foundation/Logger.h"
#include "graphics/PngReader.h"

#include <cstring>
#include <memory>

namespace tessera
{

namespace
{

/** The whole stream, or false when it cannot be read in full. */
bool readWhole(Stream& stream, std::vector<unsigned char>& bytes)
{
    if (!stream.canRead())
        return false;
    bytes.resize(stream.length());
    return stream.read(bytes.data(), 1, bytes.size()) == bytes.size();
}

} // namespace

Image* Image::create(const char* path)
{
    std::unique_ptr<Stream> stream(FileSystem::open(path));
    std::vector<unsigned char> bytes;
    if (!stream || !readWhole(*stream, bytes))
        TESSERA_ERROR("Failed to open image file '%s'.", path);
    stream.reset();

    PngPicture picture;
    std::string error;
    if (!readPng(bytes.data(), bytes.size(), path, picture, error))
        TESSERA_ERROR("%s", error.c_str());

    Image* image = new Image();
    image->_data = std::move(picture.pixels);
    image->_format = picture.hasAlpha ? RGBA : RGB;
    image->_width = picture.width;
    image->_height = picture.height;
    return image;
}

Image* Image::create(unsigned int width, unsigned int height, Format format, unsigned char* data)
{
    Image* image = new Image();
    image->_format = format;
    image->_width = width;
    image->_height = height;
    const size_t bytesPerPixel = format == RGB ? 3 : format == RGBA ? 4 : 0;
    const size_t size = static_cast<size_t>(width) * height * bytesPerPixel;
    if (data)
        image->_data.assign(data, data + size);
    else
        image->_data.resize(size);
    return image;
}

unsigned char* Image::getData()
{
    return _data.empty() ? nullptr : _data.data();
}

const unsigned char* Image::getData() const
{
    return _data.empty() ? nullptr : _data.data();
}

Image::Format Image::getFormat() const
{
    return _format;
}

unsigned int Image::getWidth() const
{
    return _width;
}

unsigned int Image::getHeight() const
{
    return _height;
}

} // namespace tessera

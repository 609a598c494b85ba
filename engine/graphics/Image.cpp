#include "graphics/Image.h"

#include "core/FileSystem.h"
#include "foundation/Logger.h"
#include "graphics/PngReader.h"

#include <string>

namespace tessera
{

Image* Image::create(const char* path)
{
    std::string bytes;
    FileReadError readError;
    if (!FileSystem::readFile(path, FileSystem::MAX_IMAGE_FILE_SIZE, bytes, &readError))
    {
        if (readError.kind == FileReadError::CANNOT_OPEN)
            TESSERA_ERROR("Failed to open image file '%s'.", path ? path : "");
        TESSERA_ERROR("Failed to open image file '%s': %s.", path ? path : "", readError.reason().c_str());
    }

    PngPicture picture;
    std::string error;
    if (!readPng(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), path, picture, error))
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

namespace
{
const EnumName imageFormatNames[] = {{"RGB", Image::RGB}, {"RGBA", Image::RGBA}};
}

template <>
const EnumTable& enumTable<Image::Format>()
{
    static const EnumTable table = makeEnumTable("Image::Format", imageFormatNames);
    return table;
}

} // namespace tessera

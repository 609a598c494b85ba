/*
 * Turns a PNG file into an Image, or makes one of a given size from raw pixels. The file form runs
 * through parse, which reads the bytes under the engine's image file size limit, decodes them with
 * readPng and moves the decoded pixels into a new Image; create hands parse to loadOrReport. Every
 * refusal is written into the LoadError under one reporter name. An enum table gives the two
 * formats their names.
 */
#include "graphics/Image.h"

#include "core/FileSystem.h"
#include "foundation/LoadError.h"
#include "graphics/PngReader.h"

#include <string>

namespace tessera
{

namespace
{

// The reports keep the name of the load they are known by.
const char* const IMAGE_CREATE_REPORTER = "tessera::Image::create";

} // namespace

Image* Image::create(const char* path)
{
    return loadOrReport<Image>([&](Image** image, LoadError* error) { return parse(path, image, error); });
}

bool Image::parse(const char* path, Image** result, LoadError* error)
{
    *result = nullptr;
    std::string bytes;
    FileReadError readError;
    if (!FileSystem::readFile(path, FileSystem::MAX_IMAGE_FILE_SIZE, bytes, &readError))
    {
        // A file that cannot be opened gets the short message; any other read failure adds the
        // reader's reason. A null path prints as empty.
        if (readError.kind == FileReadError::CANNOT_OPEN)
            return LoadError::fail(error, IMAGE_CREATE_REPORTER, "Failed to open image file '%s'.", path ? path : "");
        return LoadError::fail(error, IMAGE_CREATE_REPORTER, "Failed to open image file '%s': %s.", path ? path : "",
                               readError.reason().c_str());
    }

    PngPicture picture;
    std::string pngError;
    if (!readPng(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), path, picture, pngError))
        return LoadError::fail(error, IMAGE_CREATE_REPORTER, "%s", pngError.c_str());

    Image* image = new Image();
    image->_data = std::move(picture.pixels);
    image->_format = picture.hasAlpha ? RGBA : RGB;
    image->_width = picture.width;
    image->_height = picture.height;
    *result = image;
    return true;
}

Image* Image::create(unsigned int width, unsigned int height, Format format, unsigned char* data)
{
    Image* image = new Image();
    image->_format = format;
    image->_width = width;
    image->_height = height;
    // Any other format counts 0 bytes a pixel, so its pixel array is empty: 4 x 2 RGBA is 32
    // bytes, while 4 x 2 of another format is 0.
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
    // An empty pixel array reads as null rather than as a pointer into nothing.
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

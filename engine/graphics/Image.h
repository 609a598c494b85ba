#pragma once

#include "foundation/EnumTable.h"
#include "foundation/Ref.h"

#include <vector>

namespace tessera
{

struct LoadError;

/** A decoded picture: 8-bit RGB or RGBA, tightly packed, row 0 the bottom row as GL expects. */
class Image : public Ref
{
public:
    enum Format : int
    {
        RGB = 0,
        RGBA = 1
    };

    /** Decodes a PNG file; any failure is fatal. */
    static Image* create(const char* path);
    /** As create, into `*image`; a refusal is false with the report create would make in `error`. */
    static bool parse(const char* path, Image** image, LoadError* error);

    /**
     * width x height pixels of `format`, copied from `data` when given. A format other than RGB
     * or RGBA gives an empty pixel array.
     */
    static Image* create(unsigned int width, unsigned int height, Format format, unsigned char* data = nullptr);

    unsigned char* getData();
    const unsigned char* getData() const;
    Format getFormat() const;
    unsigned int getWidth() const;
    unsigned int getHeight() const;

private:
    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image() override = default;

    std::vector<unsigned char> _data;
    Format _format = RGB;
    unsigned int _width = 0;
    unsigned int _height = 0;
};

template <>
const EnumTable& enumTable<Image::Format>();

} // namespace tessera

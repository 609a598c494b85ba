#include "graphics/PngReader.h"

#include "graphics/ReportText.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace tessera
{

namespace
{

const size_t SIGNATURE_SIZE = 8;

// Deflate cannot expand one input byte into more than 1032 output bytes, so a header that
// promises more pixel bytes than that lies about its size and would only make us allocate.
const unsigned long long MAX_INFLATE_RATIO = 1032;

struct PngSource
{
    const unsigned char* data;
    size_t size;
    size_t position;
};

// Every libpng request must be met in full; a short file is a libpng error, not a short picture.
void readFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->position)
        png_error(png, "Error reading PNG.");
    std::memcpy(out, source->data + source->position, length);
    source->position += length;
}

// libpng would print every complaint about a malformed file; the caller reports once instead.
[[noreturn]] void failQuietly(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp)
{
}

enum class Outcome
{
    OK,
    LIBPNG_ERROR,
    UNSUPPORTED_COLOR,
    TOO_LARGE,
    TOO_WIDE
};

struct Decode
{
    png_structp png;
    png_infop info;
    size_t fileSize;
    PngPicture* picture;
    std::vector<png_bytep>* rows;
    int colorType;
};

bool plausibleSize(const Decode& d)
{
    const unsigned long long width = png_get_image_width(d.png, d.info);
    const unsigned long long height = png_get_image_height(d.png, d.info);
    const unsigned long long bits = png_get_bit_depth(d.png, d.info) * png_get_channels(d.png, d.info);
    const unsigned long long rowBytes = (width * bits + 7) / 8;
    const unsigned long long budget = (static_cast<unsigned long long>(d.fileSize) + 1) * MAX_INFLATE_RATIO;
    return rowBytes > 0 && height <= budget / rowBytes;
}

// Holds no C++ objects of its own, so a longjmp out of libpng leaves nothing undestroyed.
Outcome decodeRows(Decode& d)
{
    if (setjmp(png_jmpbuf(d.png)))
        return Outcome::LIBPNG_ERROR;

    png_set_sig_bytes(d.png, SIGNATURE_SIZE);
    png_read_info(d.png, d.info);
    // What a texture can hold: a picture beyond it would take gigabytes only to be refused by GL.
    if (png_get_image_width(d.png, d.info) > MAX_PNG_SIDE || png_get_image_height(d.png, d.info) > MAX_PNG_SIDE)
        return Outcome::TOO_WIDE;
    if (!plausibleSize(d))
        return Outcome::TOO_LARGE;

    png_set_strip_16(d.png);
    png_set_packing(d.png);
    png_set_expand(d.png);
    png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);

    d.colorType = png_get_color_type(d.png, d.info);
    if (d.colorType != PNG_COLOR_TYPE_RGB && d.colorType != PNG_COLOR_TYPE_RGB_ALPHA)
        return Outcome::UNSUPPORTED_COLOR;

    const size_t rowBytes = png_get_rowbytes(d.png, d.info);
    const png_uint_32 height = png_get_image_height(d.png, d.info);
    d.picture->pixels.resize(rowBytes * height);
    d.rows->resize(height);
    // Rows land bottom-up, as GL expects them, without a second copy.
    for (png_uint_32 i = 0; i < height; ++i)
        (*d.rows)[i] = d.picture->pixels.data() + static_cast<size_t>(height - 1 - i) * rowBytes;
    png_read_image(d.png, d.rows->data());
    png_read_end(d.png, nullptr);

    d.picture->width = png_get_image_width(d.png, d.info);
    d.picture->height = height;
    d.picture->hasAlpha = d.colorType == PNG_COLOR_TYPE_RGB_ALPHA;
    return Outcome::OK;
}

} // namespace

bool readPng(const unsigned char* data, size_t size, const char* path, PngPicture& picture, std::string& error)
{
    if (size < SIGNATURE_SIZE || png_sig_cmp(data, 0, SIGNATURE_SIZE) != 0)
    {
        error = reportText("Failed to load file '%s'; not a valid PNG.", path);
        return false;
    }

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failQuietly, ignoreWarning);
    if (!png)
    {
        error = reportText("Failed to create PNG structure for reading PNG file '%s'.", path);
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = reportText("Failed to create PNG info structure for PNG file '%s'.", path);
        return false;
    }

    PngSource source{data, size, SIGNATURE_SIZE};
    png_set_read_fn(png, &source, readFromMemory);

    std::vector<png_bytep> rows;
    Decode decode{png, info, size, &picture, &rows, 0};
    const Outcome outcome = decodeRows(decode);
    const unsigned int width = png_get_image_width(png, info);
    const unsigned int height = png_get_image_height(png, info);
    png_destroy_read_struct(&png, &info, nullptr);

    switch (outcome)
    {
    case Outcome::OK:
        return true;
    case Outcome::UNSUPPORTED_COLOR:
        error = reportText("Unsupported PNG color type (%d) for image file '%s'.", decode.colorType, path);
        break;
    case Outcome::TOO_WIDE:
        error = reportText("Image file '%s' is %u x %u pixels; at most %u pixels per side can be loaded.", path, width,
                           height, MAX_PNG_SIDE);
        break;
    case Outcome::LIBPNG_ERROR:
    case Outcome::TOO_LARGE:
        error = reportText("Failed to set up error handling for reading PNG file '%s'.", path);
        break;
    }
    picture = PngPicture();
    return false;
}

} // namespace tessera

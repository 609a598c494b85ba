#include "graphics/HeightField.h"

#include "core/FileSystem.h"
#include "foundation/LoadError.h"
#include "foundation/Logger.h"
#include "foundation/RefPtr.h"
#include "graphics/Image.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

namespace tessera
{
namespace
{

// No height map of ours comes near this: a bound keeps a hostile size from asking for gigabytes.
constexpr uint64_t MAX_HEIGHTS = uint64_t(1) << 26;

// A grid needs two samples each way: the lookup interpolates between neighbours and a terrain
// divides its size by the steps between them.
bool sizeIsSane(uint64_t columns, uint64_t rows)
{
    return columns >= 2 && rows >= 2 && columns * rows <= MAX_HEIGHTS;
}

/** The coordinate clamped to [0, last]; NaN (which every comparison fails) counts as 0. */
float clampCoordinate(float value, unsigned int count)
{
    const float last = static_cast<float>(count - 1);
    if (!(value > 0.0f))
        return 0.0f;
    return value < last ? value : last;
}

} // namespace

HeightField::HeightField(unsigned int columns, unsigned int rows)
    : _array(new float[static_cast<size_t>(columns) * rows]), _columns(columns), _rows(rows)
{
}

HeightField::~HeightField()
{
    delete[] _array;
}

HeightField* HeightField::create(unsigned int columns, unsigned int rows)
{
    if (!sizeIsSane(columns, rows))
    {
        TESSERA_WARN("Invalid heightfield size %u x %u.", columns, rows);
        return nullptr;
    }
    return new HeightField(columns, rows);
}

HeightField* HeightField::createFromImage(const char* path, float heightMin, float heightMax)
{
    return create(path, 0, 0, heightMin, heightMax);
}

HeightField* HeightField::createFromRAW(const char* path, unsigned int width, unsigned int height, float heightMin,
                                        float heightMax)
{
    return create(path, width, height, heightMin, heightMax);
}

HeightField* HeightField::create(const char* path, unsigned int width, unsigned int height, float heightMin,
                                 float heightMax)
{
    if (!path)
        path = "";
    const float range = heightMax - heightMin;
    const std::string ext = FileSystem::getExtension(path);
    if (ext == ".PNG")
    {
        // An image the reader refuses is fatal, or the refusal of the load under way (a terrain's).
        Image* parsed = nullptr;
        LoadError error;
        if (!Image::parse(path, &parsed, &error))
        {
            LoadRefusals::refuse(std::move(error));
            return nullptr;
        }
        // Held while the heights are read from it: every return below lets it go.
        RefPtr<Image> image = adoptRef(parsed);
        if (!image)
            return nullptr;
        const unsigned int bytesPerPixel = image->getFormat() == Image::RGB    ? 3
                                           : image->getFormat() == Image::RGBA ? 4
                                                                               : 0;
        if (bytesPerPixel == 0)
        {
            TESSERA_WARN("Unsupported pixel format for heightfield image: %s.", path);
            return nullptr;
        }
        const unsigned int columns = image->getWidth();
        const unsigned int rows = image->getHeight();
        if (!sizeIsSane(columns, rows))
        {
            TESSERA_WARN("Invalid heightfield size %u x %u: %s.", columns, rows, path);
            return nullptr;
        }
        HeightField* field = new HeightField(columns, rows);
        // The image is stored bottom row first, which is the field's row 0 as well.
        const unsigned char* data = image->getData();
        for (size_t i = 0, n = static_cast<size_t>(columns) * rows; i < n; ++i)
        {
            const unsigned char* pixel = data + i * bytesPerPixel;
            const float value = (pixel[0] * 256.0f + pixel[1] + pixel[2] / 256.0f) / 65536.0f;
            field->_array[i] = value * range + heightMin;
        }
        return field;
    }
    if (ext == ".RAW" || ext == ".R16")
    {
        // Checked before anything is read or allocated: a width of -1 arrives here as 4294967295.
        if (width < 2 || height < 2 || heightMax < 0.0f || !sizeIsSane(width, height))
        {
            TESSERA_WARN("Invalid 'width', 'height' or 'heightMax' parameter for RAW heightfield image: %s.", path);
            return nullptr;
        }
        // Three bytes a sample or more can only be refused, so nothing longer is read; a file
        // that cannot be read at all is a warning here, never the end of the program.
        const uint64_t samples = uint64_t(width) * height;
        std::string bytes;
        FileReadError readError;
        if (!FileSystem::readFile(path, static_cast<size_t>(samples * 3), bytes, &readError) &&
            readError.kind != FileReadError::TOO_LARGE)
        {
            TESSERA_WARN("Falied to read bytes from RAW heightfield image: %s.", path);
            return nullptr;
        }
        const uint64_t fileSize = readError.kind == FileReadError::TOO_LARGE ? readError.size : bytes.size();
        if (fileSize == 0)
        {
            TESSERA_WARN("Falied to read bytes from RAW heightfield image: %s.", path);
            return nullptr;
        }
        const uint64_t bits = (fileSize / samples) * 8;
        if (bits != 8 && bits != 16)
        {
            TESSERA_WARN("Invalid RAW file - must be 8-bit or 16-bit, but found neither: %s.", path);
            return nullptr;
        }
        HeightField* field = new HeightField(width, height);
        const unsigned char* raw = reinterpret_cast<const unsigned char*>(bytes.data());
        for (uint64_t i = 0; i < samples; ++i)
        {
            float value;
            if (bits == 16)
                value = (raw[i * 2] | (raw[i * 2 + 1] << 8)) / 65535.0f;
            else
                value = raw[i] / 255.0f;
            field->_array[i] = value * range + heightMin;
        }
        return field;
    }
    TESSERA_WARN("Unsupported heightfield image format: %s.", path);
    return nullptr;
}

float HeightField::getHeight(float column, float row) const
{
    column = clampCoordinate(column, _columns);
    row = clampCoordinate(row, _rows);
    // Past 2^24 a float cannot hold every grid index: the last one may round up beyond the grid.
    const unsigned int x1 = std::min(static_cast<unsigned int>(column), _columns - 1);
    const unsigned int z1 = std::min(static_cast<unsigned int>(row), _rows - 1);
    const unsigned int z2 = z1 + 1;
    const float xf = column - x1;
    const float zf = row - z1;
    auto h = [this](unsigned int c, unsigned int r) { return _array[c + static_cast<size_t>(r) * _columns]; };
    if (x1 + 1 < _columns && z2 < _rows)
        return (1 - xf) * (1 - zf) * h(x1, z1) + xf * (1 - zf) * h(x1 + 1, z1) + (1 - xf) * zf * h(x1, z2) +
               xf * zf * h(x1 + 1, z2);
    if (x1 + 1 >= _columns && z2 < _rows)
        return (1 - zf) * h(x1, z1) + zf * h(x1, z2);
    if (x1 + 1 < _columns && z2 >= _rows)
        return (1 - xf) * h(x1, z1) + xf * h(x1 + 1, z1);
    return h(x1, z1);
}

} // namespace tessera

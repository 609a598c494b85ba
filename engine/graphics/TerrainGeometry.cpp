#include "graphics/TerrainGeometry.h"

#include <algorithm>
#include <cstdint>

namespace tessera
{
namespace
{

Vector3 cross(const Vector3& a, const Vector3& b)
{
    Vector3 result;
    Vector3::cross(a, b, &result);
    return result;
}

/** The grid samples of one axis: x1, x1 + step ... each clamped to x2, which always ends it. */
std::vector<unsigned int> samples(unsigned int from, unsigned int to, unsigned int step)
{
    const unsigned int count = TerrainLevelGeometry::sampleCount(to - from, step);
    std::vector<unsigned int> result(count);
    for (unsigned int i = 0; i < count; ++i)
        result[i] = static_cast<unsigned int>(std::min<uint64_t>(from + uint64_t(i) * step, to));
    result.back() = to;
    return result;
}

} // namespace

unsigned int TerrainLevelGeometry::sampleCount(unsigned int span, unsigned int step)
{
    if (step <= 1)
        return span + 1;
    return span / step + 1 + (span % step ? 1 : 0);
}

unsigned long long TerrainLevelGeometry::stripIndexCount(unsigned int width, unsigned int height)
{
    if (width == 0 || height < 2)
        return 0;
    return 2 * (static_cast<unsigned long long>(width) * (height - 1) + height) - 4;
}

bool TerrainLevelGeometry::build(const Source& source)
{
    const float* heights = source.heights;
    const unsigned int columns = source.columns;
    const unsigned int rows = source.rows;
    if (!heights || source.x1 > source.x2 || source.z1 > source.z2 || source.x2 >= columns || source.z2 >= rows)
        return false;
    const unsigned int step = std::max(source.step, 1u);
    const std::vector<unsigned int> xs = samples(source.x1, source.x2, step);
    const std::vector<unsigned int> zs = samples(source.z1, source.z2, step);
    if (xs.size() < 2 || zs.size() < 2)
        return false;

    const bool skirts = source.skirtScale > 0.0f;
    const unsigned int skirt = skirts ? 1 : 0;
    width = static_cast<unsigned int>(xs.size()) + 2 * skirt;
    height = static_cast<unsigned int>(zs.size()) + 2 * skirt;
    vertexFloats = source.normals ? 8 : 5;
    vertices.clear();
    vertices.reserve(static_cast<size_t>(width) * height * vertexFloats);
    box.set(Vector3::zero(), Vector3::zero());
    bool boxStarted = false;

    const Vector3& s = source.scale;
    auto position = [&](unsigned int x, unsigned int z)
    {
        return Vector3((x + source.xOffset) * s.x, heights[static_cast<size_t>(z) * columns + x] * s.y,
                       (z + source.zOffset) * s.z);
    };
    const uint64_t wideStep = step;

    for (unsigned int row = 0; row < height; ++row)
    {
        // With skirts the first and last sample row (and column) come twice; the outer copy is the skirt.
        const bool skirtRow = skirts && (row == 0 || row == height - 1);
        const unsigned int z = zs[std::min<size_t>(row - std::min(row, skirt), zs.size() - 1)];
        for (unsigned int col = 0; col < width; ++col)
        {
            const bool skirtColumn = skirts && (col == 0 || col == width - 1);
            const unsigned int x = xs[std::min<size_t>(col - std::min(col, skirt), xs.size() - 1)];
            const Vector3 p = position(x, z);
            Vector3 placed = p;
            if (skirtRow || skirtColumn)
                placed.y -= s.y * source.skirtScale;
            else if (!boxStarted)
            {
                box.set(p, p);
                boxStarted = true;
            }
            else
                box.merge(BoundingBox(p, p));
            vertices.push_back(placed.x);
            vertices.push_back(placed.y);
            vertices.push_back(placed.z);

            if (source.normals)
            {
                Vector3 left, right, up, down;
                if (x >= wideStep)
                    left = p - position(x - step, z);
                if (x + wideStep < columns)
                    right = p - position(x + step, z);
                if (z >= wideStep)
                    up = p - position(x, z - step);
                if (z + wideStep < rows)
                    down = p - position(x, z + step);
                Vector3 normal = cross(down, left) + cross(left, up) + cross(right, down) + cross(up, right);
                normal = -normal;
                normal.normalize();
                vertices.push_back(normal.x);
                vertices.push_back(normal.y);
                vertices.push_back(normal.z);
            }

            float u = static_cast<float>(x) / columns;
            float v = 1.0f - static_cast<float>(z) / rows;
            if (skirtColumn)
                u += (col == 0 ? -source.skirtScale : source.skirtScale) / columns;
            else if (skirtRow)
                v += (row == 0 ? -source.skirtScale : source.skirtScale) / rows;
            vertices.push_back(u);
            vertices.push_back(v);
        }
    }

    // Row pairs run left to right, then right to left, joined by repeated indices.
    indices.clear();
    indices.reserve(static_cast<size_t>(stripIndexCount(width, height)));
    for (unsigned int r = 0; r + 1 < height; ++r)
    {
        const uint64_t a = uint64_t(r) * width;
        const uint64_t b = a + width;
        if (r % 2 == 0)
        {
            if (r != 0)
            {
                indices.push_back(indices.back());
                indices.push_back(static_cast<unsigned short>(a));
            }
            for (unsigned int c = 0; c < width; ++c)
            {
                indices.push_back(static_cast<unsigned short>(a + c));
                indices.push_back(static_cast<unsigned short>(b + c));
            }
        }
        else
        {
            indices.push_back(indices.back());
            indices.push_back(static_cast<unsigned short>(b + width - 1));
            for (unsigned int c = width; c-- > 0;)
            {
                indices.push_back(static_cast<unsigned short>(b + c));
                indices.push_back(static_cast<unsigned short>(a + c));
            }
        }
    }
    return true;
}

} // namespace tessera

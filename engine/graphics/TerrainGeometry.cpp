/*
 * Builds the vertex and index data for one detail level of a terrain patch. build samples the
 * patch's grid range at every step along each axis, always ending on the far edge, and can add a
 * ring of skirt vertices around the samples. It writes interleaved positions, optional normals and
 * texture coordinates through LevelVertices. It then joins the rows into a single triangle strip
 * of 16-bit indices.
 */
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
    // From 0 to 10 at step 4 the samples are 0, 4, 8, 10: the min keeps each sample within to, and
    // the last one is set to to.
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
    // A step of 0 or 1 takes every grid line. Otherwise there is one sample per whole step plus
    // the start, and one more for a remainder: span 10 at step 4 gives 2 + 1 + 1 = 4.
    if (step <= 1)
        return span + 1;
    return span / step + 1 + (span % step ? 1 : 0);
}

unsigned long long TerrainLevelGeometry::stripIndexCount(unsigned int width, unsigned int height)
{
    if (width == 0 || height < 2)
        return 0;
    // The height - 1 row pairs take 2 * width indices each, and the height - 2 joins add 2 each:
    // width 3 and height 3 give 12 + 2 = 14.
    return 2 * (static_cast<unsigned long long>(width) * (height - 1) + height) - 4;
}

namespace
{

/** Where a row or column lies among skirts: -1 the first skirt, 1 the last, 0 inside or unskirted. */
int skirtSide(unsigned int index, unsigned int count, bool skirts)
{
    if (!skirts)
        return 0;
    return index == 0 ? -1 : index == count - 1 ? 1 : 0;
}

/** The sample under a row or column: with skirts the first and last samples come twice. */
unsigned int sampleUnder(const std::vector<unsigned int>& samples, unsigned int index, unsigned int skirt)
{
    // Skirt indices reuse the edge samples: 4 samples with skirts give a width of 6, and indices 0
    // to 5 map to samples 0, 0, 1, 2, 3, 3.
    return samples[std::min<size_t>(index - std::min(index, skirt), samples.size() - 1)];
}

/** A level's vertices as the height grid under them gives them. */
class LevelVertices
{
public:
    LevelVertices(const TerrainLevelGeometry::Source& source, unsigned int step, TerrainLevelGeometry* level)
        : _source(source), _step(step), _level(level)
    {
    }

    /** The vertex of a sample; a skirt's hangs below the edge and its texture reaches past it. */
    void append(unsigned int x, unsigned int z, int sideX, int sideZ)
    {
        const Vector3 p = position(x, z);
        Vector3 placed = p;
        // A skirt vertex drops skirtScale height units below the edge and is left out of the box,
        // so the box covers only the surface.
        if (sideX != 0 || sideZ != 0)
            placed.y -= _source.scale.y * _source.skirtScale;
        else
            extendBox(p);
        push(placed);
        if (_source.normals)
            push(normal(x, z, p));

        // Texture coordinates span the whole terrain grid with v flipped. A skirt vertex's
        // coordinate is pushed outward by skirtScale grid cells, and a corner moves only in u.
        float u = static_cast<float>(x) / _source.columns;
        float v = 1.0f - static_cast<float>(z) / _source.rows;
        if (sideX != 0)
            u += (sideX < 0 ? -_source.skirtScale : _source.skirtScale) / _source.columns;
        else if (sideZ != 0)
            v += (sideZ < 0 ? -_source.skirtScale : _source.skirtScale) / _source.rows;
        _level->vertices.push_back(u);
        _level->vertices.push_back(v);
    }

private:
    Vector3 position(unsigned int x, unsigned int z) const
    {
        const Vector3& s = _source.scale;
        // Heights are stored row by row, columns wide. The offsets centre the grid on the origin
        // before scaling.
        return Vector3((x + _source.xOffset) * s.x, _source.heights[static_cast<size_t>(z) * _source.columns + x] * s.y,
                       (z + _source.zOffset) * s.z);
    }

    /** From the neighbours a step away on each side, those inside the grid. */
    Vector3 normal(unsigned int x, unsigned int z, const Vector3& p) const
    {
        // Widened to 64 bits so that x + step cannot wrap at the top of the range.
        const uint64_t wideStep = _step;
        Vector3 left, right, up, down;
        if (x >= wideStep)
            left = p - position(x - _step, z);
        if (x + wideStep < _source.columns)
            right = p - position(x + _step, z);
        if (z >= wideStep)
            up = p - position(x, z - _step);
        if (z + wideStep < _source.rows)
            down = p - position(x, z + _step);
        Vector3 result = cross(down, left) + cross(left, up) + cross(right, down) + cross(up, right);
        result = -result;
        result.normalize();
        return result;
    }

    void extendBox(const Vector3& p)
    {
        // The first vertex sets the box outright, so the zero box set by build is never merged in.
        if (_boxStarted)
        {
            _level->box.merge(BoundingBox(p, p));
            return;
        }
        _level->box.set(p, p);
        _boxStarted = true;
    }

    void push(const Vector3& v)
    {
        _level->vertices.push_back(v.x);
        _level->vertices.push_back(v.y);
        _level->vertices.push_back(v.z);
    }

    const TerrainLevelGeometry::Source& _source;
    unsigned int _step;
    TerrainLevelGeometry* _level;
    bool _boxStarted = false;
};

// Row pairs run left to right, then right to left, joined by repeated indices.
void appendStrip(std::vector<unsigned short>& indices, unsigned int width, unsigned int height)
{
    // With width 3 and height 3 the indices are 0 3 1 4 2 5, then the join 5 8, then 8 5 7 4 6 3.
    // The repeated indices make degenerate triangles, so one strip covers both row pairs.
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
}

} // namespace

bool TerrainLevelGeometry::build(const Source& source)
{
    // A missing height array, or a range that is reversed or outside the grid, builds nothing.
    if (!source.heights || source.x1 > source.x2 || source.z1 > source.z2 || source.x2 >= source.columns ||
        source.z2 >= source.rows)
        return false;
    const unsigned int step = std::max(source.step, 1u);
    const std::vector<unsigned int> xs = samples(source.x1, source.x2, step);
    const std::vector<unsigned int> zs = samples(source.z1, source.z2, step);
    // A range of one sample along either axis has no cells: x1 == x2 gives a single sample.
    if (xs.size() < 2 || zs.size() < 2)
        return false;

    const bool skirts = source.skirtScale > 0.0f;
    const unsigned int skirt = skirts ? 1 : 0;
    // Skirts add one column or row on each side, so 33 samples become 35.
    width = static_cast<unsigned int>(xs.size()) + 2 * skirt;
    height = static_cast<unsigned int>(zs.size()) + 2 * skirt;
    // Each vertex has 3 position floats, 3 normal floats and 2 texture floats, or 5 floats without
    // normals.
    vertexFloats = source.normals ? 8 : 5;
    // Earlier data is cleared so a level can be built again into the same object.
    vertices.clear();
    vertices.reserve(static_cast<size_t>(width) * height * vertexFloats);
    box.set(Vector3::zero(), Vector3::zero());
    LevelVertices level(source, step, this);
    // Vertices are written row by row, matching the row-major order that appendStrip indexes.
    for (unsigned int row = 0; row < height; ++row)
    {
        for (unsigned int col = 0; col < width; ++col)
            level.append(sampleUnder(xs, col, skirt), sampleUnder(zs, row, skirt), skirtSide(col, width, skirts),
                         skirtSide(row, height, skirts));
    }

    indices.clear();
    indices.reserve(static_cast<size_t>(stripIndexCount(width, height)));
    appendStrip(indices, width, height);
    return true;
}

} // namespace tessera

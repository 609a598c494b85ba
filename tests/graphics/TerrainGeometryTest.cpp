#include "graphics/TerrainGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tessera;

namespace
{

/** A field of columns x rows heights, all `height` unless a function gives them. */
std::vector<float> flatField(unsigned int columns, unsigned int rows, float height = 0.0f)
{
    return std::vector<float>(static_cast<size_t>(columns) * rows, height);
}

TerrainLevelGeometry::Source source(const std::vector<float>& heights, unsigned int columns, unsigned int rows)
{
    TerrainLevelGeometry::Source s;
    s.heights = heights.data();
    s.columns = columns;
    s.rows = rows;
    s.x2 = columns - 1;
    s.z2 = rows - 1;
    return s;
}

Vector3 positionOf(const TerrainLevelGeometry& g, unsigned int vertex)
{
    const float* v = &g.vertices[static_cast<size_t>(vertex) * g.vertexFloats];
    return Vector3(v[0], v[1], v[2]);
}

TEST(TerrainGeometryTest, SamplesEveryStepFromTheFirstToTheLastGridLine)
{
    struct Case
    {
        unsigned int span, step, count;
    };
    const Case cases[] = {{32, 1, 33}, {32, 2, 17}, {32, 4, 9}, {4, 4, 2}, {5, 4, 3}, {3, 8, 2}, {1, 1, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(TerrainLevelGeometry::sampleCount(c.span, c.step), c.count) << c.span << " at " << c.step;

    // x2 - x1 = 5 at step 4: columns x1, x1 + 4 and x2.
    const std::vector<float> heights = flatField(8, 2);
    TerrainLevelGeometry::Source s = source(heights, 8, 2);
    s.x1 = 1;
    s.x2 = 6;
    s.step = 4;
    TerrainLevelGeometry g;
    ASSERT_TRUE(g.build(s));
    ASSERT_EQ(g.width, 3u);
    EXPECT_EQ(positionOf(g, 0).x, 1.0f);
    EXPECT_EQ(positionOf(g, 1).x, 5.0f);
    EXPECT_EQ(positionOf(g, 2).x, 6.0f);
}

TEST(TerrainGeometryTest, VertexAndIndexCountsPerLevelWithAndWithoutSkirts)
{
    struct Case
    {
        unsigned int step;
        float skirt;
        unsigned int side;
    };
    const Case cases[] = {{1, 0, 33}, {2, 0, 17}, {4, 0, 9}, {1, 0.5f, 35}, {2, 0.5f, 19}, {4, 0.5f, 11}};
    const std::vector<float> heights = flatField(33, 33);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " skirt " << c.skirt);
        TerrainLevelGeometry::Source s = source(heights, 33, 33);
        s.step = c.step;
        s.skirtScale = c.skirt;
        TerrainLevelGeometry g;
        ASSERT_TRUE(g.build(s));
        EXPECT_EQ(g.width, c.side);
        EXPECT_EQ(g.height, c.side);
        EXPECT_EQ(g.vertices.size(), size_t(c.side) * c.side * 8);
        EXPECT_EQ(g.indices.size(), 2 * (c.side * (c.side - 1) + c.side) - 4);
    }
    // The finest skirted level: 35 x 35 vertices and 2 x (35 x 34 + 35) - 4 indices.
    EXPECT_EQ(TerrainLevelGeometry::stripIndexCount(35, 35), 2446u);
    // Where 16-bit indices end: 181 x 181 still fits, 182 x 182 does not.
    EXPECT_EQ(TerrainLevelGeometry::stripIndexCount(181, 181), 65518u);
    EXPECT_GT(TerrainLevelGeometry::stripIndexCount(182, 182), 65535u);

    // Fewer than two samples either way build nothing; so does a rectangle outside the grid.
    TerrainLevelGeometry g;
    TerrainLevelGeometry::Source thin = source(heights, 33, 33);
    thin.x2 = 0;
    EXPECT_FALSE(g.build(thin));
    TerrainLevelGeometry::Source outside = source(heights, 33, 33);
    outside.x2 = 33;
    EXPECT_FALSE(g.build(outside));
}

TEST(TerrainGeometryTest, StripRunsRowPairsBackAndForthJoinedByRepeatedIndices)
{
    const std::vector<float> heights = flatField(3, 4);
    TerrainLevelGeometry g;
    ASSERT_TRUE(g.build(source(heights, 3, 4)));
    const std::vector<unsigned short> expected = {0, 3, 1, 4, 2, 5,          // rows 0 and 1, left to right
                                                  5, 8, 8, 5, 7, 4,  6, 3,   // rows 1 and 2, right to left
                                                  3, 6, 6, 9, 7, 10, 8, 11}; // rows 2 and 3, left to right again
    EXPECT_EQ(g.indices, expected);
    EXPECT_EQ(g.indices.size(), TerrainLevelGeometry::stripIndexCount(3, 4));
}

TEST(TerrainGeometryTest, PositionsNormalsAndTextureCoordinatesOfASkirtedLevel)
{
    // A field rising along z: heights 0, 1, 2 by row, scaled to 2 x 3 x 4 world units a step.
    std::vector<float> heights = flatField(3, 3);
    for (unsigned int z = 0; z < 3; ++z)
        for (unsigned int x = 0; x < 3; ++x)
            heights[z * 3 + x] = static_cast<float>(z);
    TerrainLevelGeometry::Source s = source(heights, 3, 3);
    s.xOffset = -1;
    s.zOffset = -1;
    s.scale = Vector3(2, 3, 4);
    s.skirtScale = 0.5f;
    TerrainLevelGeometry g;
    ASSERT_TRUE(g.build(s));
    ASSERT_EQ(g.width, 5u);
    ASSERT_EQ(g.height, 5u);

    // Vertex (1, 1) is the grid's corner (0, 0); the skirt around it repeats it 1.5 units lower.
    const Vector3 corner = positionOf(g, 1 * 5 + 1);
    EXPECT_EQ(corner, Vector3(-2, 0, -4));
    EXPECT_EQ(positionOf(g, 0), Vector3(-2, -1.5f, -4));
    EXPECT_EQ(positionOf(g, 1 * 5 + 0), Vector3(-2, -1.5f, -4));
    EXPECT_EQ(positionOf(g, 4 * 5 + 3), Vector3(2, 6 - 1.5f, 4));
    // The box holds the grid alone, not the skirts.
    EXPECT_EQ(g.box.min, Vector3(-2, 0, -4));
    EXPECT_EQ(g.box.max, Vector3(2, 6, 4));

    // The slope rises 3 over 4 along z: every normal leans back against it.
    const float* centre = &g.vertices[(2 * 5 + 2) * 8];
    const Vector3 normal(centre[3], centre[4], centre[5]);
    EXPECT_NEAR(normal.x, 0.0f, 1e-6f);
    EXPECT_NEAR(normal.y, 0.8f, 1e-6f);
    EXPECT_NEAR(normal.z, -0.6f, 1e-6f);

    // Texture coordinates: s = x / columns, t = 1 - z / rows, skirts pushed outwards by
    // skirt / columns (in a skirt column) or skirt / rows (in a skirt row only).
    auto texCoord = [&](unsigned int vertex)
    {
        const float* v = &g.vertices[static_cast<size_t>(vertex) * 8 + 6];
        return std::make_pair(v[0], v[1]);
    };
    EXPECT_FLOAT_EQ(texCoord(2 * 5 + 2).first, 1.0f / 3);
    EXPECT_FLOAT_EQ(texCoord(2 * 5 + 2).second, 1 - 1.0f / 3);
    EXPECT_FLOAT_EQ(texCoord(2 * 5 + 0).first, -0.5f / 3);
    EXPECT_FLOAT_EQ(texCoord(2 * 5 + 4).first, 2.0f / 3 + 0.5f / 3);
    EXPECT_FLOAT_EQ(texCoord(0 * 5 + 2).second, 1 - 0.5f / 3);
    EXPECT_FLOAT_EQ(texCoord(4 * 5 + 2).second, 1 - 2.0f / 3 + 0.5f / 3);
    EXPECT_FLOAT_EQ(texCoord(0).first, -0.5f / 3);
    EXPECT_FLOAT_EQ(texCoord(0).second, 1.0f);
}

TEST(TerrainGeometryTest, AFlatFieldHasUpwardNormalsEverywhereAtEveryStep)
{
    const std::vector<float> heights = flatField(9, 9, 3.0f);
    for (unsigned int step : {1u, 2u, 4u, 8u})
    {
        TerrainLevelGeometry::Source s = source(heights, 9, 9);
        s.step = step;
        s.skirtScale = 1.0f;
        s.scale = Vector3(2, 5, 0.5f);
        TerrainLevelGeometry g;
        ASSERT_TRUE(g.build(s));
        for (size_t v = 0; v < g.vertices.size(); v += 8)
            ASSERT_EQ(Vector3(g.vertices[v + 3], g.vertices[v + 4], g.vertices[v + 5]), Vector3(0, 1, 0))
                << "step " << step << " vertex " << v / 8;
    }
    // Without normals a vertex is a position and a texture coordinate.
    TerrainLevelGeometry::Source s = source(heights, 9, 9);
    s.normals = false;
    TerrainLevelGeometry g;
    ASSERT_TRUE(g.build(s));
    EXPECT_EQ(g.vertexFloats, 5u);
    EXPECT_EQ(g.vertices.size(), 81u * 5);
}

} // namespace

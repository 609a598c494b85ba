#pragma once

#include "math/BoundingBox.h"
#include "math/Vector3.h"

#include <vector>

namespace tessera
{

/**
 * The vertices and strip indices of one level of detail of a terrain patch, computed without
 * GL so that patches, tests and tools share one definition of the grid.
 */
struct TerrainLevelGeometry
{
    /** What one level samples: the patch rectangle [x1, x2] x [z1, z2] of a height grid. */
    struct Source
    {
        const float* heights = nullptr;
        unsigned int columns = 0;
        unsigned int rows = 0;
        unsigned int x1 = 0;
        unsigned int z1 = 0;
        unsigned int x2 = 0;
        unsigned int z2 = 0;
        float xOffset = 0.0f;
        float zOffset = 0.0f;
        unsigned int step = 1;
        float skirtScale = 0.0f;
        /** World units per grid step (x, z) and per height unit (y). */
        Vector3 scale = Vector3::one();
        /** Vertices carry a normal (POSITION 3, NORMAL 3, TEXCOORD0 2), else POSITION 3, TEXCOORD0 2. */
        bool normals = true;
    };

    /** Vertices per row and rows of vertices, skirts included. */
    unsigned int width = 0;
    unsigned int height = 0;
    /** Floats per vertex: 8 with normals, 5 without. */
    unsigned int vertexFloats = 0;
    std::vector<float> vertices;
    /** One triangle strip; values past 65535 are cut to 16 bits, as the mesh stores them. */
    std::vector<unsigned short> indices;
    /** The box of every vertex but the skirts'. */
    BoundingBox box;

    /** Samples along a span of `span` grid steps at `step`: both ends and every step between. */
    static unsigned int sampleCount(unsigned int span, unsigned int step);

    /** 2 x (width x (height - 1) + height) - 4, in 64 bits so no size can wrap it. */
    static unsigned long long stripIndexCount(unsigned int width, unsigned int height);

    /**
     * Builds the level; false (and nothing built) when the rectangle gives fewer than two
     * samples either way, or the source does not lie inside its grid.
     */
    bool build(const Source& source);
};

} // namespace tessera

#pragma once

#include "bundle/BundleWriter.h"
#include "courses/Plane.h"

#include <cstdint>
#include <vector>

namespace tessera
{
namespace courses
{

/** The colours (0xRRGGBB) of one race's floor, and the seed that varies its checker. */
struct GroundStyle
{
    std::uint32_t light;
    std::uint32_t dark;
    std::uint32_t far;
    std::uint32_t runOff;
    std::uint32_t road;
    std::uint32_t roadStripe;
    std::uint32_t kerb;
    std::uint32_t edge;
    std::uint32_t seed;
};

/** Tiles from the course line to the road's edge, to the outer side of its kerb, and to the run-off's end. */
const double ROAD_HALF_WIDTH = 4.5;
const double KERB_OUTSIDE = 5.1;
const double RUN_OFF_OUTSIDE = 7.5;

/**
 * A race's floor at z = 0 (one part, "Ground"; position, normal and colour per vertex, flat and
 * facing up): the checkered ground of every race, and over it, a few hundredths of a tile up and
 * below the race's lines at 0.1, the course drawn from its map's centre line: a band of run-off,
 * the road with a faint stripe every few tiles, kerbs in two colours where the line bends and the
 * edge colour along straights, and a chequered line across the road at the finish gate. `line`
 * is the map's centre line in driving order; the road closes the loop from its last point (the
 * gate) to its first. The course must fit inside the checker (360 x 320 tiles about the origin).
 */
bundle::Mesh groundMesh(const std::vector<Point>& line, Point gate, const GroundStyle& style);

} // namespace courses
} // namespace tessera

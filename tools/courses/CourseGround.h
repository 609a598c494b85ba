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
 * A race's floor at z = 0 (position, normal, colour and texture coordinates per vertex, flat and
 * facing up) in two parts. The second is the checker: one rectangle of 360 x 320 tiles about the
 * origin, drawn with `checkerTexture` (texture coordinates 0 to 1 across it). The first holds
 * every layer over it, in its vertex colours, written from the top layer down so that it is drawn
 * before what it covers: the plain border round the checker out to the sky dome, and over the
 * checker, a few hundredths of a tile up and below the race's lines at 0.1, the course drawn from
 * its map's centre line: a band of run-off, the road with a faint stripe every few tiles, kerbs in
 * two colours where the line bends and the edge colour along straights, and a chequered line
 * across the road at the finish gate. `line` is the map's centre line in driving order; the road
 * closes the loop from its last point (the gate) to its first. The course must fit inside the
 * checker (360 x 320 tiles about the origin).
 */
bundle::Mesh groundMesh(const std::vector<Point>& line, Point gate, const GroundStyle& style);

/**
 * The checker's texture, as the bytes of a DDS file: 45 x 40 texels of R, G, B, one texel per
 * 8-tile square, the first row along the checker's lowest y. Squares alternate between the
 * light and dark colours, each a little toward the far colour (by the style's seed), so the
 * pattern reads as ground rather than a board. Drawn with nearest filtering, every square keeps
 * its sharp edges.
 */
std::vector<std::uint8_t> checkerTexture(const GroundStyle& style);

} // namespace courses
} // namespace tessera

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessera
{
namespace courses
{

/** A generated file: its path below res/ and its text. */
struct GeneratedMap
{
    std::string path;
    std::string text;
};

/** A generated binary file: its path below res/ and its bytes. */
struct GeneratedFile
{
    std::string path;
    std::vector<std::uint8_t> bytes;
};

/** The pixel size of one map tile; every position the maps hold is a whole number of tiles. */
const int TILE_SIZE = 32;

/**
 * The four race maps, "L1/L1Map.tmx" to "L4/L4Map.tmx": TMX maps whose first object group holds
 * the course's centre line (one polyline from just behind the starting grid, once round the
 * course, to the finish gate a few tiles behind the grid), the grid ("START", type "R=<heading>"),
 * the finish gate ("WIND") and the scenery (Rock, Boulder, Pine, Tree, Barrier, each with its
 * turn as "R=<degrees>"), among it a straight wall of barriers across the course between the gate
 * and the grid, so that the gate is only reached by driving round. Every position is a whole tile, so the game's
 * integer division of pixels by the tile size loses nothing. Throws std::logic_error when a course's own design is
 * inconsistent (corners whose curves overlap, a grid that does not fit on its straight).
 */
std::vector<GeneratedMap> gameCourseMaps();

/**
 * The red bot's lap on each course, L1 to L4, in seconds, as the game's steering drives it at the
 * frame rate that gives the slowest lap. The check of a course's routes drives its road at the
 * lap's length over this time (see CourseRoutes.h).
 */
std::vector<double> redLapTimes();

/**
 * "models/Ground.qmf": the races' floors, Ground1 to Ground4, each drawn from its course's map:
 * the checkered ground with the road along the map's centre line (see CourseGround.h). Each
 * floor's first part takes the material "Ground", its second "Ground<n>Checker".
 */
GeneratedFile gameCourseGrounds();

/** "models/Ground1.dds" to "models/Ground4.dds": each floor's checker texture (see CourseGround.h). */
std::vector<GeneratedFile> gameCourseCheckers();

} // namespace courses
} // namespace tessera
